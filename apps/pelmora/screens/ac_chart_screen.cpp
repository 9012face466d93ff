/*
 * Keeps a chart of accounts window from deleting an account the books still use.
 * AcChartWindowGuard installs AcChartAction or AcChartLinesAction on a window whose screen keeps
 * the chart. On DEL, RefusedDelete resolves the books, and AcChartUseText reads the saved record's
 * code and looks for it on the journal's debit and credit keys, then compares its debit and credit
 * totals. A reason found is shown in a box and the action is swallowed; any other action goes to
 * the window's own handler.
 */
#include "apps/pelmora/screens/ac_chart_screen.h"

#include "apps/pelmora/ac_text.h"
#include "apps/pelmora/pelmora_head.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/num_text.h"
#include "core/text/scratch_arena.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_command.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "ui/documents/movs_win.h"
#include "ui/documents/nav_win.h"
#include "ui/maint/maint_win.h"
#include "ui/maint/maint_win_state.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"

namespace eng::pelmora {

namespace {

constexpr const char* kUsedByJournalMsg = "1004";
constexpr const char* kHasBalanceMsg = "1005";
// The journal keys searched for the account code, debit side first.
constexpr uint16_t kDebitKey = 2, kCreditKey = 3;

std::string SavedField(uint16_t file, uint16_t field) {
  ScratchScope scope;
  StrPair t = BufFieldText(file, field, kBufSaved);
  return t.ok() ? AcTrim(t.view()) : std::string();
}

DecValue SavedAmount(uint16_t file, uint16_t field) {
  const std::string t = SavedField(file, field);
  ScratchScope scope;
  // A blank total counts as 0, so an account with both totals blank has no balance.
  return t.empty() ? 0 : DecFromText(StrOf(t));
}

// Whether a journal line names the account on the key (debit or credit).
bool JournalNames(uint16_t journal, uint16_t key, const std::string& code) {
  ScratchScope scope;
  return DataFileSeekRead(journal, key, StrOf(code), 0) == kOk;
}

bool UsedByJournal(const AcBooks& b, const std::string& code) {
  // A data_stream of 0xFFFF is taken as "not open", and only then is the journal opened and closed
  // again here.
  const bool was_open = DataFileCtrl(b.journal).data_stream != 0xFFFF;
  if (!was_open) {
    // End of data is accepted as an open journal with no lines.
    const Status s = DataFileOpen(b.journal, 0);
    // No journal yet: no line names the account.
    if (s != kOk && s != kStEndOfData) return false;
  }
  DataFileSaved kept;
  DataFileCtrlSave(b.journal, kept);
  const bool used = JournalNames(b.journal, kDebitKey, code) || JournalNames(b.journal, kCreditKey, code);
  // The same saved block passed again puts back the position and buffer the first call took, so a
  // journal window underneath keeps its record.
  DataFileCtrlSave(b.journal, kept);
  if (!was_open) DataFileClose(b.journal);
  return used;
}

std::string Filled(const char* message, const std::string& code) {
  ScratchScope scope;
  std::string text = MsgText(message).str();
  // Only the first "%s" is filled; a message without one comes back unchanged.
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, code);
  return text;
}

}  // namespace

std::string AcChartUseText(const AcBooks& b) {
  const std::string code = SavedField(b.chart, b.c_code);
  if (code.empty()) return {};
  // The journal key holds the code blank-padded to code_len, while the message shows the trimmed
  // code.
  if (UsedByJournal(b, AcPadCode(code, ' ', b.code_len))) return Filled(kUsedByJournalMsg, code);
  // Totals that differ mean the account still has a balance.
  if (SavedAmount(b.chart, b.c_debit) != SavedAmount(b.chart, b.c_credit)) return Filled(kHasBalanceMsg, code);
  return {};
}

namespace {

// True when the action deletes an account the books use; the box then
// says why and nothing is deleted.
bool RefusedDelete(uint16_t action) {
  if (ActionClassOf(action) != kAcCommand || ActionSubOf(action) != kCmdDel) return false;
  AcBooks books;
  // The books must resolve and the chart's last read must have succeeded; otherwise the delete is
  // left to the window.
  if (AcBooksResolve(&books) != kOk || DataFileCtrl(books.chart).last_status != kOk) return false;
  const std::string why = AcChartUseText(books);
  if (why.empty()) return false;
  ScratchScope scope;
  MsgBox(StrOf(why), StrPair{}, 1);
  return true;
}

}  // namespace

Status AcChartAction(uint16_t action) { return RefusedDelete(action) ? Status{kOk} : MantActionWin(action); }

Status AcChartLinesAction(uint16_t action) { return RefusedDelete(action) ? Status{kOk} : NavActionWin(action); }

void AcChartWindowGuard(bool lines) {
  // With no current window, or a screen over another file, nothing is installed.
  if (ScreenCounterGet(kCurWin) < 0 || ScreenCurrent().data_file != AppModuleFile(3)) return;
  if (lines) ScreenActionSet(&AcChartLinesAction, &MovsKeyFilter, nullptr);
  else ScreenActionSet(&AcChartAction, &MantKeyNext, nullptr);
}

}  // namespace eng::pelmora
