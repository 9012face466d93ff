/*
 * Adds and deletes journal lines through the hooked write and checks that entries balance by
 * walking journal key 1, whose key begins with the date text followed by the entry number padded
 * to entry_len. AcPostLine fills the record buffer field by field and then adds the record.
 * AcEntryImbalance and AcEntriesBalance both sum LineImbalance over a key range, and the latter
 * resets its sum each time the date-plus-entry prefix changes. AcLastEntry locates the first key
 * of the following day and reads the entry number out of the key of the record it moves to.
 */
#include "apps/pelmora/ac_post.h"

#include <cstdio>

#include "apps/pelmora/ac_balance.h"
#include "apps/pelmora/ac_dates.h"
#include "apps/pelmora/ac_text.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/field_format.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_query.h"
#include "data/records/file_ctrl.h"
#include "data/records/hooked_write.h"
#include "data/records/record_layer.h"
#include "data/rules/relup_rules.h"

namespace eng::pelmora {

Status AcRulesOn(const AcBooks& b) {
  DataFileSetTriggers(true);
  return RelUpdLoad(b.journal, StrPair{});
}

Status AcPostLine(const AcBooks& b, const AcLine& l) {
  // Any answer other than 3 stops the post before a field is touched: an error status is passed on
  // as it is, and any other status becomes kStDataError.
  if (Status s = DataFileMove(b.journal, 1); s != 3) return s >= kStFirstError ? s : Status{kStDataError};
  char num[16];
  struct Field {
    uint16_t field;
    std::string value;
  };
  // The entry number is copied out into its own string because the same buffer is then overwritten
  // with the line number.
  std::snprintf(num, sizeof num, "%d", static_cast<int>(l.entry));
  std::string entry = num;
  std::snprintf(num, sizeof num, "%d", static_cast<int>(l.line));
  const Field fields[] = {
      {b.j_date, AcDateText(l.date)}, {b.j_entry, entry},       {b.j_line, num},
      {b.j_type, l.type},             {b.j_debit, l.debit_account}, {b.j_credit, l.credit_account},
  };
  // Fields are written in array order, and the first failing write returns without the record
  // being added.
  for (const Field& f : fields)
    if (Status s = AcSetFieldText(b.journal, f.field, f.value)) return s;
  if (Status s = AcSetFieldAmount(b.journal, b.j_amount, l.amount)) return s;
  {
    ScratchScope scope;
    // The concept field is optional: 0xFFFF means the journal has no such field and the text is
    // dropped; an empty text leaves the field as the buffer holds it.
    uint16_t text_field = DictFindField(b.journal, StrOf("CONCEPTO"));
    if (text_field != 0xFFFF && !l.text.empty())
      if (Status s = AcSetFieldText(b.journal, text_field, l.text)) return s;
    return DataFileWriteHooked(kWriteAdd, b.journal, StrPair{}, StrPair{});
  }
}

Status AcDeleteLine(const AcBooks& b) {
  ScratchScope scope;
  return DataFileWriteHooked(kWriteDelete, b.journal, StrPair{}, StrPair{});
}

std::string AcEntryPrefix(const AcBooks& b, DateYmd date, int32_t entry) {
  char num[16];
  // The width `*` right-aligns the entry number in entry_len columns padded with blanks, so with
  // entry_len 5 entry 6 becomes "    6" after the date text, which keeps keys in numeric order.
  std::snprintf(num, sizeof num, "%*d", static_cast<int>(b.entry_len), static_cast<int>(entry));
  return AcDateText(date) + num;
}

namespace {

// The current journal line's share of its entry's imbalance: its amount on
// the debit side, minus it on the credit side.
DecValue LineImbalance(const AcBooks& b) {
  const DecValue amount = AcFieldAmount(b.journal, b.j_amount);
  DecValue diff = 0;
  // A line naming both accounts adds and subtracts the same amount and so contributes 0, as does a
  // line naming neither.
  if (!AcFieldText(b.journal, b.j_debit).empty()) diff += amount;
  if (!AcFieldText(b.journal, b.j_credit).empty()) diff -= amount;
  return diff;
}

}  // namespace

DecValue AcEntryImbalance(const AcBooks& b, std::string_view prefix) {
  DecValue diff = 0;
  AcWalk(b.journal, 1, prefix, prefix, [&]() -> Status {
    diff += LineImbalance(b);
    return kOk;
  });
  return diff;
}

Status AcEntriesBalance(const AcBooks& b, std::string_view from, std::string_view to) {
  // Each entry balances on its own: the first that does not is the one
  // reported.
  const size_t entry_key = DictFieldLength(b.journal, b.j_date) + b.entry_len;
  std::string entry;
  DecValue diff = 0;
  AcWalk(b.journal, 1, from, to, [&]() -> Status {
    std::string key = AcKeyText(b.journal, 1).substr(0, entry_key);
    // On a change of prefix the previous entry must have summed to 0; otherwise the walk stops,
    // leaving `entry` and `diff` holding the unbalanced entry for the message.
    if (key != entry) {
      if (diff != 0) return kStBadData;
      entry = std::move(key);
    }
    diff += LineImbalance(b);
    return kOk;
  });
  // Whether the walk stopped early or ran to the end, `diff` belongs to the entry held in `entry`,
  // so a non-zero value always names the right entry.
  if (diff == 0) return kOk;
  ScratchScope scope;
  const size_t date_len = DictFieldLength(b.journal, b.j_date);
  std::string text = MsgText(kAcEntryUnbalancedMsg).str() + ": " + AcTrim(entry.substr(date_len)) + " del " +
                     AcShownDate(AcDateOf(StrOf(entry.substr(0, date_len)))) + ", diferencia " + AcShownAmount(diff);
  return ErrIncident(kStBadData, StrOf(text), false);
}

Status AcEntryCheck(const AcBooks& b, std::string_view prefix) { return AcEntriesBalance(b, prefix, prefix); }

std::string AcShownDate(DateYmd date) {
  ScratchScope scope;
  StrPair t = FmtFieldToText('D', StrOf(AcDateText(date)), 8);
  // Falls back to the raw date text when formatting fails.
  return t.ok() ? t.str() : AcDateText(date);
}

std::string AcShownAmount(DecValue amount) {
  ScratchScope scope;
  StrPair plain = DecToText(amount);
  // An amount that cannot be turned into text is shown as an empty string.
  if (!plain.ok()) return {};
  StrPair t = FmtFieldToText('2', plain, 14);
  return t.ok() ? AcTrim(t.view()) : plain.str();
}

int32_t AcLastEntry(const AcBooks& b, DateYmd date, DateYmd since) {
  // The record before the first key of the next day holds the highest
  // entry number on or before the date.
  DataFileSetKeyNumber(b.journal, 1);
  Status s;
  {
    ScratchScope scope;
    s = DataFileLocate(b.journal, 1, StrOf(AcDateText(DateShift(date, 1, kDateDay))), 2);
  }
  s = DataFileMove(b.journal, s == 2 ? 0x20 : 0x14);
  if (s != kOk) return 0;
  std::string k = AcKeyText(b.journal, 1);
  if (k.compare(0, 8, AcDateText(date)) > 0 || k.compare(0, 8, AcDateText(since)) < 0) return 0;
  // The entry number is the entry_len characters after the 8-character date; atoi skips the
  // leading blanks added by the `%*d` padding.
  return std::atoi(k.substr(8, b.entry_len).c_str());
}

}  // namespace eng::pelmora
