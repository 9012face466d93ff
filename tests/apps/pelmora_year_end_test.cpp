// The year-end windows of the pelmora sample (PLCIE) as the menu opens them
// (hook windows on the headless window system, over the demo year): each
// process runs from its window's fields and definition, step by step as
// its contexts say, and leaves its end in a box.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/pelmora/ac_close.h"
#include "apps/pelmora/ac_post.h"
#include "apps/pelmora/ac_recovery.h"
#include "apps/pelmora/ac_regen.h"
#include "core/start/hooks.h"
#include "core/store/module_parms.h"
#include "platform/winsys/win_dump.h"
#include "tests/apps/pelmora_close_steps.h"
#include "tests/apps/pelmora_entry_fixture.h"
#include "ui/accept/accept_win.h"
#include "ui/accept/hook_win.h"
#include "ui/fields/field_store_words.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_parms.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/win_loop.h"

namespace eng::test {
namespace {

using namespace pelmora;

constexpr int kOkButton = 3100;

DateYmd D(const char* t) { return AcDateOf(StrFromC(t)); }

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class PelmoraYearEndTest : public PelmoraEntryWindowTest {
 protected:
  void SetUp() override {
    PelmoraEntryWindowTest::SetUp();
    HookSetFn(&ScreenFieldProvider, kHookFieldProvider);
    AcceptInstall();
    MantHookWinInstall();
    // An account deleted: its record's place is free.
    {
      ScratchScope scope;
      ASSERT_EQ(DataFileReadByKeyText(books_.chart, 1, StrOf("62900000")), kOk);
      ASSERT_EQ(DataFileLocate(books_.chart, 1, StrOf("62900000"), 0), kOk);
      ASSERT_EQ(DataFileDelete(books_.chart, 0), kOk);
    }
    // The books as the rules and a regeneration keep them.
    ASSERT_EQ(WithYearEndDefinition(work_, 3, [&] { return AcRegenBalances(books_, D("20240101"), D("20241231"), nullptr); }),
              kOk);
  }
  // The window of definition n, as the menu opens it: its fields get the
  // texts given as typed, the check script runs, Ok confirms it; the box of
  // its end is answered; the close box ends the window.
  using Fields = std::vector<std::pair<int, std::string>>;
  void RunWindow(int n, const Fields& fields = {}, const std::string& check = "") {
    {
      ScratchScope scope;
      const std::string line = "PLCIE," + std::to_string(n) + ",60,16";
      ASSERT_EQ(AcceptRunVerb(StrOf(line)), kOk) << ::testing::PrintToString(Boxes());
    }
    const plat::Hwnd form = WinTop();
    ASSERT_NE(form, root_);
    ScreenWinFirstFocus(form);
    // The close asks first; a No ends there, with no box after it.
    if (n == 1) box_.Queue(close_answer_);
    if (n != 1 || close_answer_ == plat::MsgAnswer::kYes) box_.Queue(plat::MsgAnswer::kOk);
    // The window's Ok as its button gives it to the hook (a script waiting
    // behind it would be taken by the process's progress window, which
    // pumps the window messages while it runs).
    for (const auto& [field, text] : fields) {
      ScratchScope scope;
      ASSERT_EQ(ScreenFieldStore(kStoreUser, field, StrOf(text)), kOk) << field;
    }
    if (!check.empty()) DriveIn(form, check);
    const int32_t hook = std::atoi(ScreenParmText(kParmAcceptPrc, 0).c_str());
    ASSERT_EQ(HookCallAction(hook, kAcCommand),
              std::optional<Status>(last_status_))
        << ::testing::PrintToString(Boxes());
    ASSERT_TRUE(driver_.ws().IsWindow(form));
    // Its close box.
    driver_.ws().Send(form, plat::kWmClose);
    EXPECT_FALSE(driver_.ws().IsWindow(form)) << plat::DumpWindows(driver_.ws());
    // The window's files went with it: the books are read open again.
    ASSERT_EQ(AcBooksOpen(&books_), kOk);
  }
  Status last_status_ = kOk;  // the status the next window's process ends with
  plat::MsgAnswer close_answer_ = plat::MsgAnswer::kYes;  // to the close's question
  std::string LastBox() { return Boxes().empty() ? std::string() : Boxes().back(); }
  // The step lines of the close's log, its journal lines left out.
  std::vector<std::string> LogSteps() {
    std::vector<std::string> out;
    std::istringstream in(ReadFile(work_ / kAcCloseLog));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("Step#", 0) == 0) out.push_back(line);
    }
    return out;
  }
};

TEST_F(PelmoraYearEndTest, TheCloseWindowShowsTheYearAndRunsTheStepsItsSwitchesAsk) {
  const std::vector<std::string> chart = Records(books_.chart);
  RunWindow(1);
  EXPECT_EQ(LastBox(), "Proceso Completado Satisfactoriamente") << ::testing::PrintToString(Boxes());
  EXPECT_EQ(LogSteps(), PelmoraCloseSteps());
  EXPECT_EQ(Text("FAPE$"), "20250101");
  EXPECT_EQ(Records(books_.chart).size(), chart.size()) << ::testing::PrintToString(Records(books_.chart));
  for (auto [date, entry] : {std::pair{"20241231", 8}, std::pair{"20241231", 9}, std::pair{"20250101", 10}})
    EXPECT_EQ(AcEntryCheck(books_, AcEntryPrefix(books_, D(date), entry)), kOk) << date << " " << entry;
  EXPECT_EQ(Num("AcGetBalance('57200001';'20250131')"), 102300) << "the opening gives the bank its balance back";
  EXPECT_EQ(Num("AcGetBalance('60000000';'20250131')"), 0);
  EXPECT_FALSE(AcBooksMarked());
}

// The close asks before it runs, naming the year from its opening day to
// the closing date typed; No leaves the books, the year's start and the log
// as they were, and the window open for another try.
TEST_F(PelmoraYearEndTest, TheCloseAsksFirstAndNoChangesNothing) {
  const std::vector<std::string> journal = Records(books_.journal), period = Records(books_.period),
                                 chart = Records(books_.chart);
  close_answer_ = plat::MsgAnswer::kNo;
  RunWindow(1, {{1, "20241130"}});
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "\xBF" "Cerrar el ejercicio del 01-01-2024 al 30-11-2024?") << ::testing::PrintToString(Boxes());
  EXPECT_EQ(Records(books_.journal), journal);
  EXPECT_EQ(Records(books_.period), period);
  EXPECT_EQ(Records(books_.chart), chart);
  EXPECT_EQ(Text("FAPE$"), "20240101");
  EXPECT_FALSE(std::filesystem::exists(work_ / kAcCloseLog));

  close_answer_ = plat::MsgAnswer::kYes;
  RunWindow(1);
  EXPECT_EQ(Boxes()[Boxes().size() - 2], "\xBF" "Cerrar el ejercicio del 01-01-2024 al 31-12-2024?");
  EXPECT_EQ(LastBox(), "Proceso Completado Satisfactoriamente");
  EXPECT_EQ(Text("FAPE$"), "20250101");
}

// Undo, regeneration and renumbering from their windows: the undo takes the
// close's lines out through the rules and gives the books back record for
// record; the regeneration rebuilds a spoiled month; the renumbering gives
// the entries numbers from the one typed.
TEST_F(PelmoraYearEndTest, UndoRegenerationAndRenumberingRunFromTheirWindows) {
  const std::vector<std::string> journal = Records(books_.journal), period = Records(books_.period),
                                 chart = Records(books_.chart);
  RunWindow(1);
  ASSERT_EQ(Text("FAPE$"), "20250101");
  // The undo's field shows the last closing date.
  RunWindow(2, {}, "expect text id=2000 \"31-12-24\"\n");
  EXPECT_EQ(LastBox(), "Proceso Completado Satisfactoriamente") << ::testing::PrintToString(Boxes());
  EXPECT_EQ(Text("FAPE$"), "20240101");
  EXPECT_EQ(Records(books_.journal), journal);
  EXPECT_EQ(Records(books_.period), period);
  EXPECT_EQ(Records(books_.chart), chart);

  ASSERT_EQ(DataFileLocate(books_.period, 1, StrOf("43000001"), 2), kOk);
  ASSERT_EQ(AcSetFieldAmount(books_.period, books_.p_debit, 123456), kOk);
  ASSERT_EQ(DataFileUpdateRecord(books_.period), kOk);
  RunWindow(3, {{1, "20240301"}, {2, "20240331"}});
  EXPECT_EQ(Records(books_.period), period);
  EXPECT_EQ(Records(books_.chart), chart);

  RunWindow(4, {{3, "20"}});
  EXPECT_EQ(AcLastEntry(books_, D("20241231")), 26);
  EXPECT_EQ(Records(books_.period), period) << "a number changes no total";
}

// Books whose entry does not balance are not closed: the box names the
// entry, nothing is written, the year stays open.
TEST_F(PelmoraYearEndTest, AnUnbalancedEntryStopsTheCloseBeforeAnythingIsWritten) {
  ASSERT_EQ(AcPostLine(books_, {D("20240601"), 8, 1, "60000000", "", 5000, "Compra", ""}), kOk);
  ASSERT_EQ(AcPostLine(books_, {D("20240601"), 8, 2, "", "57200001", 3000, "Compra", ""}), kOk);
  const std::vector<std::string> journal = Records(books_.journal), period = Records(books_.period);
  last_status_ = kStBadData;
  RunWindow(1);
  EXPECT_NE(LastBox().find("Asiento descuadrado: 8 del 01-06-24, diferencia 20,00"), std::string::npos) << LastBox();
  EXPECT_EQ(Records(books_.journal), journal);
  EXPECT_EQ(Records(books_.period), period);
  EXPECT_EQ(Text("FAPE$"), "20240101");
  EXPECT_EQ(LogSteps(), std::vector<std::string>{});
}

// The amortization, stock and tax steps load their parameter files; a
// missing one stops the close with the file's status and the books as they
// were; with every switch off but the last only step 8 runs.
TEST_F(PelmoraYearEndTest, ParameterFileStepsAndSwitchesOff) {
  const std::vector<std::string> journal = Records(books_.journal);
  std::filesystem::remove(work_.parent_path() / "apps" / "PLSTOCK.PRC");
  last_status_ = kStFileNotFound;
  RunWindow(1, {{6, "1"}, {7, "1"}});
  EXPECT_EQ(Num("AMOR_TASA#"), 10) << "PLAMORT.PRC ran";
  const std::vector<std::string> steps = LogSteps();
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps[0], "Step#1. Amortization (Proceso en progreso.....)");
  EXPECT_EQ(steps[1], "Step#1. Amortization (Proceso Completado Satisfactoriamente)");
  EXPECT_EQ(steps[2], "Step#2. Stocks (Proceso en progreso.....)");
  EXPECT_EQ(steps.size(), 4u) << "the failing step is logged, the later ones are not";
  EXPECT_EQ(Records(books_.journal), journal);
  EXPECT_EQ(Text("FAPE$"), "20240101");

  last_status_ = kOk;
  RunWindow(1, {{3, "0"}, {4, "0"}, {5, "0"}});
  EXPECT_EQ(LastBox(), "Proceso Completado Satisfactoriamente") << ::testing::PrintToString(Boxes());
  const std::vector<std::string> off = LogSteps();
  ASSERT_EQ(off.size(), 9u) << ::testing::PrintToString(off);
  for (size_t i = 0; i < 7; ++i) EXPECT_NE(off[i].find("(no elegido)"), std::string::npos) << off[i];
  EXPECT_EQ(Records(books_.journal), journal);
  EXPECT_EQ(Text("FAPE$"), "20250101");
}

}  // namespace
}  // namespace eng::test
