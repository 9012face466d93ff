/*
 * Finds the module's chart, journal and period files and the field numbers the balance code reads,
 * then opens those files. It provides field readers and writers over each file's current record
 * buffer. AcWalk walks a key range and calls a callback on each record. AcFileState captures a
 * file's open flags, rule base and key number so Reopen can restore them. AcBooksResolve must fill
 * an AcBooks before any of its fields or lengths are used.
 */
#include "apps/pelmora/ac_books.h"

#include "apps/pelmora/ac_text.h"
#include "apps/pelmora/pelmora_head.h"
#include "core/messages/err_register.h"
#include "core/numbers/num_text.h"
#include "core/store/runtime.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"

namespace eng::pelmora {

namespace {

// The field named by item n of the field-name list; 0xFFFF when absent.
uint16_t FieldOf(uint16_t file, uint16_t n) {
  ScratchScope scope;
  StrPair name = AcFieldName(n);
  std::string text = name.ok() ? name.str() : std::string();
  // Only item 14 carries a brace suffix; its name is cut before the brace, so DIARIO is looked up
  // without the suffix.
  if (n == 14) {  // "DIARIO{%s}": the name before the file suffix
    size_t brace = text.find('{');
    if (brace != std::string::npos) text.resize(brace);
  }
  return DictFindField(file, StrOf(text));
}

}  // namespace

Status AcBooksResolve(AcBooks* b) {
  b->chart = AppModuleFile(3);
  b->journal = AppModuleFile(4);
  b->period = AppModuleFile(5);
  struct Want {
    uint16_t* field;
    uint16_t file;
    uint16_t name;
  };
  const Want wants[] = {
      {&b->c_code, b->chart, 1},     {&b->c_debit, b->chart, 2},     {&b->c_credit, b->chart, 3},
      {&b->j_date, b->journal, 4},   {&b->j_entry, b->journal, 5},   {&b->j_type, b->journal, 6},
      {&b->j_debit, b->journal, 7},  {&b->j_credit, b->journal, 8},  {&b->j_amount, b->journal, 9},
      {&b->p_account, b->period, 10}, {&b->p_date, b->period, 11},   {&b->p_debit, b->period, 12},
      {&b->p_credit, b->period, 13}, {&b->p_diary, b->period, 14},
  };
  for (const Want& w : wants) {
    *w.field = FieldOf(w.file, w.name);
    // The first field that is missing raises an incident naming it and ends the resolve; fields
    // resolved before it stay set.
    if (*w.field == 0xFFFF) {
      ScratchScope scope;
      return ErrIncident(kStDataError, AcFieldName(w.name), false);
    }
  }
  b->j_line = DictLineField(b->journal);
  b->code_len = DictFieldLength(b->chart, b->c_code);
  b->entry_len = DictFieldLength(b->journal, b->j_entry);
  return kOk;
}

Status AcBooksOpen(AcBooks* b) {
  if (Status s = AcBooksResolve(b)) return s;
  for (uint16_t f : {b->chart, b->journal, b->period}) {
    Status s = DataFileOpen(f, 0);
    // Status 2 from DataFileOpen is accepted just like kOk.
    if (s != kOk && s != 2) return s;
  }
  return kOk;
}

std::string AcFieldText(uint16_t file, uint16_t field) {
  StrPair t = BufFieldText(file, field, kBufCurrent);
  return t.ok() ? AcTrim(t.view()) : std::string();
}

DecValue AcFieldAmount(uint16_t file, uint16_t field) {
  ScratchScope scope;
  std::string t = AcFieldText(file, field);
  // Empty text gives 0 without being parsed.
  return t.empty() ? 0 : DecFromText(StrOf(t));
}

Status AcSetFieldText(uint16_t file, uint16_t field, std::string_view text) {
  ScratchScope scope;
  return BufSetField(file, field, StrOf(text));
}

Status AcSetFieldAmount(uint16_t file, uint16_t field, DecValue amount) {
  ScratchScope scope;
  StrPair t = DecToText(amount);
  // A failed or empty conversion writes "0", never an empty field.
  return BufSetField(file, field, t.ok() && t.len ? t : StrOf("0"));
}

std::string AcKeyText(uint16_t file, uint16_t key) {
  ScratchScope scope;
  StrPair k = BufFileKeyValue(file, key);
  return k.ok() ? k.str() : std::string();
}

AcFileState::AcFileState(uint16_t file) : file_(file) {
  const DataFileCtrlBlock& c = DataFileCtrl(file);
  // A data_stream of 0xFFFF is taken to mean the file is closed.
  open_ = c.data_stream != 0xFFFF;
  flags_ = c.open_flags;
  rule_base_ = c.rule_base;
  key_ = c.current_key;
}

Status AcFileState::Reopen() const {
  // Reopen acts only on a file that was open at capture and is closed now; it restores the rule
  // base and key number after opening.
  if (!open_ || DataFileCtrl(file_).data_stream != 0xFFFF) return kOk;
  Status s = DataFileOpen(file_, flags_);
  if (s != kOk && s != 2) return s;
  DataFileCtrl(file_).rule_base = rule_base_;
  DataFileSetKeyNumber(file_, key_);
  return kOk;
}

Status AcWalk(uint16_t file, uint16_t key, std::string_view from, std::string_view to,
              const std::function<Status()>& each) {
  // The key number is set first so that the locate and every later move follow this key.
  DataFileSetKeyNumber(file, key);
  Status s;
  {
    ScratchScope scope;
    s = DataFileLocate(file, key, StrOf(from), 2);
  }
  // The key's layout, looked up again only when the file or the dictionary
  // (its epoch; 0 keeps no count) changed; the value built in storage kept
  // from record to record.
  DictKeyLayout layout;
  uint16_t layout_file = 0;
  uint32_t layout_epoch = 0;
  std::string value;
  // Locate and move statuses 0 and 1 continue the walk; any other status ends it, and only
  // statuses at or above kStFirstError are returned.
  while (s == 0 || s == 1) {
    {
      ScratchScope scope;
      std::string_view v;
      const uint16_t n = DictFileNumber(file);
      const uint32_t epoch = Core().dict.epoch;
      // The key's layout is looked up again when the dictionary epoch or the file number changes;
      // an epoch of 0 disables the cache, and the buffer's key value is read each time instead.
      if (epoch == 0 || layout_epoch != epoch || layout_file != n) {
        layout_epoch = 0;
        if (epoch != 0 && DictCheckField(n, kDictAnyField) == kOk && DictCheckKey(n, key) == kOk) {
          layout = DictKeyParts(n, key);
          layout_file = n;
          layout_epoch = epoch;
        }
      }
      if (layout_epoch != 0) {
        StrPair record = BufRecord(n, kBufCurrent);
        if (record.ok()) {
          BufKeyValueOf(layout, record, value);
          v = value;
        }
      } else {
        StrPair k = BufFileKeyValue(file, key);
        if (k.ok()) v = k.view();
      }
      // Only the first to.size() characters are compared: with to "43", key "430100" passes and
      // "440000" ends the walk with kOk.
      if (v.substr(0, to.size()).compare(to) > 0) return kOk;
    }
    // A non-zero callback status ends the walk and is returned as is.
    if (Status e = each()) return e;
    s = DataFileMove(file, 0x10);
  }
  return s >= kStFirstError ? s : kOk;
}

std::string AcPadCode(std::string_view code, char fill, uint16_t length) {
  std::string c(code);
  // A code already at least the length is returned unchanged.
  if (c.size() < length) c.append(length - c.size(), fill);
  return c;
}

}  // namespace eng::pelmora
