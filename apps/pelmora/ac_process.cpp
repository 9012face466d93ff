/*
 * Parameter-context handling and small helpers shared by the batch processes. AcProcessContext
 * saves the context text in its constructor and restores it in its destructor, so any context
 * chosen with Select lasts only for the object's scope.
 */
#include "apps/pelmora/ac_process.h"

#include "apps/pelmora/ac_balance.h"
#include "apps/pelmora/ac_dates.h"
#include "apps/pelmora/ac_text.h"
#include "core/expr/exp_parm_file.h"
#include "core/store/module_parms.h"
#include "core/text/scratch_arena.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"

namespace eng::pelmora {

AcProcessContext::AcProcessContext() {
  ScratchScope scope;
  StrPair saved = ParmCtxSave();
  // When the save fails, saved_ stays empty and the destructor restores from an empty text.
  if (saved.ok()) saved_ = saved.str();
}

AcProcessContext::~AcProcessContext() {
  ScratchScope scope;
  ParmCtxRestore(StrOf(saved_));
}

void AcProcessContext::Select(uint16_t k, std::string_view names) {
  ScratchScope scope;
  ParmCtxSet(k, StrOf(names));
}

std::string AcParm(uint16_t n) {
  ScratchScope scope;
  // With a screen open, item n comes from that screen's parameters; otherwise it comes from the
  // global parameter list.
  StrPair v = ScreenGet(ScreenCounterGet(kCurScreen)) ? ScreenParmItem(n, 0) : ParmGet(n);
  return v.ok() ? AcTrimRight(v.view()) : std::string();
}

Status AcSetYearOpening(DateYmd date) {
  ScratchScope scope;
  // The date is stored as the assignment item FAPE$='<date text>' in the start file.
  std::string item = "FAPE$='" + AcDateText(date) + "'";
  return ExpSaveParmFile(StrOf("%APPPATH_DATA%\\%APNAME%PARINI.DAT"), StrOf(item));
}

DateYmd AcVarDate(const char* name) {
  ScratchScope scope;
  return AcDateOf(StrOf(AcVarText(name)));
}

}  // namespace eng::pelmora
