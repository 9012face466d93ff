// The PDF device: pages of the library's default size (A4 portrait), a
// header image at the top of every page ("pdf_header.png" in the application
// folders, or the report's own image in list 9 element 3), the lines in
// Courier (code page 1252) 10 points apart from (80, page height - 80). The
// text keeps its control characters; a size code (0F 6 pt, 12 and 14 10 pt,
// 0E 14 pt) at the start of a text sets the size of that line, at the end of
// a line the size of the lines after it. A page starts when the device's row
// goes back (the device layer counts pages) and also when the next line would
// fall below the page's bottom edge. Text left after the last line end is
// shown when the document closes.
//
// The file is made beside its target when the device opens (a folder that
// cannot take it fails there, 131 or 175 with the cause); the document is
// saved into it when an ended device closes, and the device layer puts it in
// place; a device closed without an end saves nothing. A libHaru failure
// gives 172 naming the document (or the image that does not load) and the
// cause; a save that fails gives 131.
#include <hpdf.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/files/folders.h"
#include "core/files/path_resolve.h"
#include "core/files/staged_file.h"
#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "output/devices/channels.h"
#include "output/devices/child_programs.h"
#include "output/devices/output_messages.h"
#include "output/devices/output_state.h"

namespace eng {

namespace {

constexpr size_t kPendingMax = 384;
constexpr float kMargin = 80;
constexpr float kLineStep = 10;

PdfDevSlot* SlotOf(const DeviceRecord& d) {
  if (!d.has_channel || d.channel >= kPdfSlots) return nullptr;
  PdfDevSlot& s = Out().pdf[d.channel];
  return s.used ? &s : nullptr;
}

float SizeOf(char c) {
  switch (c) {
    case 0x0F: return 6;
    case 0x0E: return 14;
    case 0x12:
    case 0x14: return 10;
    default: return 0;
  }
}

std::string ReportImage() {
  StrPair t = DynStrGet(sl::kWork, sl::kPdfHeaderImage);
  return t.ok() ? t.str() : std::string();
}

// The header image of a new page, as a path to draw: the report's own image,
// else pdf_header.png of the application folders. The answer is kept for the
// document's later pages while the report's own image stays the same.
std::string HeaderImage(PdfDevSlot& s) {
  std::string own = ReportImage();
  if (!s.image_path.empty() && s.image_for == own) return s.image_path;
  std::string image = own;
  if (image.empty()) {
    ScratchScope scope;
    StrPair found = PathFindFile(DynStrGet(sl::kSettings, sl::kAppFolder), StrOf("pdf_header.png"));
    if (found.ok()) image = found.str();
  }
  if (image.empty()) return {};
  ResolvedPath rp = PathResolve(image);
  s.image_for = std::move(own);
  s.image_path = rp.status ? image : rp.path;
  return s.image_path;
}

// A libHaru failure with the file it concerns (the image for an image that
// does not load) and its cause: 131 for the file's reading or writing, else
// 172.
Status LibFailure(const PdfWriter& w, std::string_view what) {
  unsigned long e = w.error();
  if (e == HPDF_INVALID_PNG_IMAGE || e == HPDF_LIBPNG_ERROR) {
    std::string cause(kMsgBadPng.view());
    if (!w.image_problem().empty()) cause += " (" + w.image_problem() + ")";
    return OutFail(kStDeviceIo, what, cause);
  }
  if (e == HPDF_FILE_IO_ERROR || e == HPDF_FILE_OPEN_ERROR) return OutFail(kStFileIo, what, kMsgNotWritten);
  char code[32];
  std::snprintf(code, sizeof code, " 0x%04lX", e);
  return OutFail(kStDeviceIo, what, std::string(kMsgPdfLibrary.view()) + code);
}

Status NewPage(PdfDevSlot& s) {
  std::string image = HeaderImage(s);
  if (image.empty()) return OutFail(kStFileNotFound, "pdf_header.png", kMsgNoHeaderImage);
  if (!s.doc.AddPage()) return LibFailure(s.doc, s.name);
  float h = s.doc.PageHeight();
  if (s.doc.DrawImage(image, 0, h) <= 0) return LibFailure(s.doc, image);
  if (!s.doc.BeginText(kMargin, h - kMargin) || !s.doc.SetFont("Courier", s.size)) return LibFailure(s.doc, s.name);
  s.y = h - kMargin;
  return kOk;
}

Status SetSize(PdfDevSlot& s, float size) {
  s.size = size;
  return s.doc.SetFont("Courier", size) ? kOk : LibFailure(s.doc, s.name);
}

Status ShowLine(PdfDevSlot& s, std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  float after = 0;
  if (!line.empty() && SizeOf(line.back())) {
    after = SizeOf(line.back());
    line.remove_suffix(1);
  }
  if (s.y < kLineStep) {
    if (Status st = NewPage(s)) return st;
  }
  if (!s.doc.ShowText(line)) return LibFailure(s.doc, s.name);
  if (after) {
    if (Status st = SetSize(s, after)) return st;
  }
  if (!s.doc.MoveText(0, -kLineStep)) return LibFailure(s.doc, s.name);
  s.y -= kLineStep;
  return kOk;
}

bool OnlySeparator(std::string_view text) {
  if (text.find('=') == std::string_view::npos) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '=' || c == ' ' || c == '\r' || c == '\n'; });
}

}  // namespace

Status PdfDevOpen(DeviceRecord& d) {
  OutputState& o = Out();
  uint16_t slot = 0;
  while (slot < kPdfSlots && o.pdf[slot].used) ++slot;
  if (slot == kPdfSlots) return kStOutOfMemory;
  PdfDevSlot& s = o.pdf[slot];
  // The document is saved at the end into a file made now beside the
  // target, so that a folder that cannot take it fails here.
  if (Status st = StagedCreate(d.name, false, d.staged)) return st;
  if (!s.doc.Create()) return OutFail(kStOutOfMemory, d.name, kMsgPdfLibrary);
  s.used = true;
  s.name = d.name;
  s.pending.clear();
  s.image_for.clear();
  s.image_path.clear();
  s.size = 10;
  d.channel = slot;
  d.has_channel = true;
  Status st = NewPage(s);
  s.row = d.row;
  s.column = d.column;
  return st;
}

Status PdfDevWrite(DeviceRecord& d, std::string_view text) {
  PdfDevSlot* s = SlotOf(d);
  if (!s) return kStDeviceIo;
  if (OnlySeparator(text)) {
    StrPair own = DynStrGet(sl::kWork, sl::kPdfHeaderImage);
    if (own.ok() && !own.empty()) return kOk;
  }
  if (!text.empty() && SizeOf(text.front())) {
    if (Status st = SetSize(*s, SizeOf(text.front()))) return st;
    text.remove_prefix(1);
  }
  if (d.row < s->row || (d.row == s->row && d.column < s->column)) {
    if (Status st = NewPage(*s)) return st;
  }
  s->row = d.row;
  s->column = d.column;
  for (;;) {
    size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      s->pending.append(text.substr(0, kPendingMax - std::min(kPendingMax, s->pending.size())));
      return kOk;
    }
    // The line is gathered in the pending text, whose room stays for the next.
    s->pending.append(text.substr(0, end));
    Status st = ShowLine(*s, s->pending);
    s->pending.clear();
    if (st) return st;
    text.remove_prefix(end + 2);
    if (text.empty()) return kOk;
  }
}

void PdfDevDiscard(DeviceRecord& d) {
  if (PdfDevSlot* s = SlotOf(d)) {
    s->doc.Free();
    s->used = false;
    s->pending.clear();
  }
  d.has_channel = false;
}

Status PdfDevClose(DeviceRecord& d) {
  PdfDevSlot* s = SlotOf(d);
  if (!s) return kOk;
  Status st = kOk;
  if (d.ended) {
    if (!s->pending.empty()) st = ShowLine(*s, s->pending);
    if (!st && !s->doc.Save(d.staged.path())) st = LibFailure(s->doc, d.name);
  }
  s->doc.Free();
  s->used = false;
  s->pending.clear();
  DynStrSet(sl::kWork, sl::kPdfHeaderImage, StrPair{});
  return st;
}

}  // namespace eng
