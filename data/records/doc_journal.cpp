/*
 * Keeps a document's save journal: a file beside the header file's records holding the document
 * key and the record images. It is written as one checksummed block and read back with
 * bounds-checked reads. DocJournalRestore deletes the document's current records by key and adds
 * the images back. DocJournalRecoverAll does this at start-up for every file with a journal,
 * opening and closing files as needed, and removes each journal once restored.
 */
#include "data/records/doc_journal.h"

#include <cstring>

#include "core/files/block_file.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_file_path.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/files/data_file_path.h"
#include "data/records/file_ctrl.h"
#include "data/records/hooked_write.h"
#include "data/records/record_layer.h"

namespace eng {

namespace {

constexpr char kMark[8] = {'D', 'O', 'C', 'S', 'A', 'V', 'E', '1'};

// A 32-bit hash: each byte is XORed in, then the value is multiplied, wrapping modulo 2^32.
uint32_t Checksum(const std::string& bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

void PutU16(std::string& out, uint16_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// Reads the journal's fields in order; any read past the end marks it bad.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : b_(bytes) {}
  // Once a read runs past the end, ok_ turns false, and every later read yields 0 or empty without
  // moving.
  uint16_t U16() {
    uint16_t v = 0;
    if (Have(2)) v = uint16_t(Byte(0) | (Byte(1) << 8));
    Skip(2);
    return v;
  }
  uint32_t U32() {
    uint32_t v = 0;
    if (Have(4))
      for (int i = 0; i < 4; ++i) v |= uint32_t(Byte(i)) << (8 * i);
    Skip(4);
    return v;
  }
  std::string Bytes(uint32_t n) {
    std::string v;
    if (Have(n)) v.assign(b_.substr(pos_, n));
    Skip(n);
    return v;
  }
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && pos_ == b_.size(); }

 private:
  // b_.size() - pos_ cannot underflow, because pos_ only advances by amounts checked here.
  bool Have(size_t n) const { return ok_ && b_.size() - pos_ >= n; }
  unsigned Byte(size_t i) const { return static_cast<unsigned char>(b_[pos_ + i]); }
  void Skip(size_t n) {
    if (Have(n)) pos_ += n;
    else ok_ = false;
  }
  std::string_view b_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// A data stream of 0xFFFF marks a file that is not open.
bool FileIsOpen(uint16_t file) { return DataFileCtrl(file).data_stream != 0xFFFF; }

}  // namespace

// Only a dot after the last slash counts as the extension. For example, "D:\APP\ORDERS.DAT" gives
// "D:\APP\ORDERS.DJN", and "D:\A.B\ORDERS" gives "D:\A.B\ORDERS.DJN". An empty record path gives
// an empty journal path.
std::string DocJournalPath(uint16_t header_file) {
  std::string path = DictFilePath(header_file, kPathRecords);
  if (path.empty()) return path;
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".DJN";
}

bool DocJournalPending(uint16_t header_file) {
  std::string path = DocJournalPath(header_file);
  return !path.empty() && BlockFileExists(path);
}

Status DocJournalWrite(const DocJournal& journal) {
  std::string path = DocJournalPath(journal.header);
  if (path.empty()) return kStDataOutBound;
  // Layout, little-endian: the 8-byte mark, header u16, lines u16, key length u32 and the key,
  // record count u32, then file u16, length u32 and image for each record. A u32 checksum of
  // everything before it ends the block.
  std::string out(kMark, sizeof kMark);
  PutU16(out, journal.header);
  PutU16(out, journal.lines);
  PutU32(out, uint32_t(journal.key.size()));
  out += journal.key;
  PutU32(out, uint32_t(journal.records.size()));
  for (const auto& [file, image] : journal.records) {
    PutU16(out, file);
    PutU32(out, uint32_t(image.size()));
    out += image;
  }
  PutU32(out, Checksum(out));
  return BlockFileReplace(path, out.data(), out.size(), true) ? Status{kStFileIo} : Status{kOk};
}

Status DocJournalRead(uint16_t header_file, DocJournal* journal) {
  std::string path = DocJournalPath(header_file);
  if (path.empty() || !BlockFileExists(path)) return kStFileNotFound;
  BlockFile file;
  if (file.Open(path, false, false)) return kStFileIo;
  int64_t size = file.Size();
  // Anything shorter than the mark plus the checksum cannot be a journal.
  if (size < int64_t(sizeof kMark) + 4) return kStFileIo;
  std::string bytes(size_t(size), '\0');
  if (!file.ReadAt(0, bytes.data(), bytes.size())) return kStFileIo;
  std::string body = bytes.substr(0, bytes.size() - 4);
  Reader tail(std::string_view(bytes).substr(body.size()));
  // The checksum covers everything before its own 4 bytes, and the mark is checked after it.
  if (tail.U32() != Checksum(body) || std::memcmp(body.data(), kMark, sizeof kMark) != 0) return kStFileIo;
  Reader r(std::string_view(body).substr(sizeof kMark));
  DocJournal j;
  j.header = r.U16();
  j.lines = r.U16();
  j.key = r.Bytes(r.U32());
  uint32_t count = r.U32();
  for (uint32_t i = 0; i < count && r.ok(); ++i) {
    uint16_t f = r.U16();
    j.records.emplace_back(f, r.Bytes(r.U32()));
  }
  // The fields must use up the body exactly and name this header file; a short or overlong body
  // gives kStFileIo.
  if (!r.AtEnd() || j.header != header_file) return kStFileIo;
  *journal = std::move(j);
  return kOk;
}

Status DocJournalRemove(uint16_t header_file) {
  std::string path = DocJournalPath(header_file);
  if (path.empty() || !BlockFileExists(path)) return kOk;
  return BlockFileRemove(path) ? Status{kStFileIo} : Status{kOk};
}

Status DocDeleteKeyRecords(uint16_t file, std::string_view key, uint16_t extra_flags, StrPair slot_list,
                           StrPair test) {
  const std::string slots(slot_list.ok() ? slot_list.view() : std::string_view());
  const std::string test_text(test.ok() ? test.view() : std::string_view());
  for (;;) {
    ScratchScope scope;
    // Each deletion removes the record from key 1, so the next locate finds
    // the following record of the document, until none is left.
    Status found = DataFileLocate(file, 1, StrOf(key), 0);
    // An error is returned; any other non-kOk status means no record is left.
    if (found >= kStFirstError) return found;
    if (found != kOk) return kOk;
    if (Status s = DataFileWriteHooked(kWriteDelete | extra_flags, file, StrOf(slots), StrOf(test_text)))
      return s;
  }
}

Status DocJournalRestore(const DocJournal& journal, uint16_t extra_flags, StrPair slot_list) {
  const std::string slots(slot_list.ok() ? slot_list.view() : std::string_view());
  Status s = DocDeleteKeyRecords(journal.header, journal.key, extra_flags, StrOf(slots), StrOf(""));
  // The lines file is cleared only when it differs from the header file, so the same file is not
  // scanned twice.
  if (!s && journal.lines != journal.header)
    s = DocDeleteKeyRecords(journal.lines, journal.key, extra_flags, StrOf(slots), StrOf(""));
  for (const auto& [file, image] : journal.records) {
    if (s) break;
    ScratchScope scope;
    // An image whose length differs from the record length stops the restore with kStFileIo, after
    // the deletions are done.
    if (image.size() != DictRecordLength(file)) return kStFileIo;
    // The image is stored only when DataFileMove returns 3; the add then follows when the store
    // succeeds.
    if ((s = DataFileMove(file, 1)) == 3) s = BufStore(file, kBufCurrent, StrOf(image));
    if (!s) s = DataFileWriteHooked(kWriteAdd | extra_flags, file, StrOf(slots), StrOf(""));
  }
  return s;
}

// Opens only those files not yet open and remembers which, then closes them in reverse. A close
// error counts only when nothing failed before it. The journal is removed only after a clean
// restore.
Status DocJournalRecoverAll() {
  for (uint16_t f = 1; f <= DictFileCount(); ++f) {
    if (!DocJournalPending(f)) continue;
    DocJournal j;
    if (Status s = DocJournalRead(f, &j)) return s;
    if (!DictFileDefined(j.lines)) return kStFileIo;
    bool opened[2] = {false, false};
    const uint16_t files[2] = {j.header, j.lines};
    Status s = kOk;
    for (int i = 0; i < 2 && !s; ++i) {
      if (FileIsOpen(files[i])) continue;
      Status o = DataFileOpen(files[i], 0);
      if (o >= kStFirstError) s = o;
      else opened[i] = true;
    }
    if (!s) s = DocJournalRestore(j, kWriteNoRules, StrOf(""));
    for (int i = 1; i >= 0; --i) {
      if (!opened[i]) continue;
      Status c = DataFileClose(files[i]);
      if (!s) s = c;
    }
    if (!s) s = DocJournalRemove(f);
    if (s) return s;
  }
  return kOk;
}

}  // namespace eng
