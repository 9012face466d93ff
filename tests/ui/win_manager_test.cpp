// The window stack, window kinds and sizes, modality and the modal loops,
// on the headless window system (work area 960 x 600 pixels).
#include <sys/resource.h>

#include "core/start/app_run.h"
#include "core/start/app_state.h"
#include "core/start/app_verbs.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "platform/frontends/poll_wait.h"
#include "platform/winsys/win_dump.h"
#include "tests/ui/ui_fixture.h"
#include "ui/windows/ui_install.h"

namespace eng::test {
namespace {

using plat::Hwnd;

class WinManagerTest : public UiTest {
 protected:
  // Each test starts from an 80 x 24 base grid and an identity whose part before ':' is the class
  // name used by kinds 0, 8 and 11.
  void SetUp() override {
    UiTest::SetUp();
    Ui().base_grid = {80, 24, 0, 0, 0, 0};
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kIdentity, StrOf("PLMRQV13:Norvique")), kOk);
  }
  // Creates a window of the kind, captioned T, with the given size in cells; the other arguments
  // are zero or empty.
  Hwnd Make(int kind, int columns = 40, int rows = 10) {
    return WinCreateKind(kind, 0, StrOf("T"), 0, columns, rows, {});
  }
  // Copies the first n entries of the order WinStackOrder returns, with n set by that call.
  std::vector<Hwnd> Order() {
    uint16_t n = 0;
    auto all = WinStackOrder(n);
    return std::vector<Hwnd>(all.begin(), all.begin() + n);
  }
};

TEST_F(WinManagerTest, StackMovesAWindowAlreadyOnItToTheTop) {
  // A count of 0xFFFF marks a stack not yet set up, and the first WinTop sets it up empty.
  EXPECT_EQ(Ui().stack.count, 0xFFFF);
  EXPECT_EQ(WinTop(), plat::kNoWindow) << "first use sets the stack up";
  EXPECT_EQ(WinStackCount(), 0);
  // Push returns the window. Pushing 11 again moves it to the top and replaces its value 1 with 5,
  // so the count stays 2.
  EXPECT_EQ(WinStackPush(11, 1), 11u);
  EXPECT_EQ(WinStackPush(12, 2), 12u);
  EXPECT_EQ(WinStackPush(11, 5), 11u);
  EXPECT_EQ(WinStackCount(), 2);
  EXPECT_EQ(WinTop(), 11u);
  EXPECT_EQ(WinStackValue(11), 5);
  EXPECT_EQ(WinStackValue(99), -1);
  // The window that leaves takes only its own entry, even when not on top.
  EXPECT_FALSE(WinStackPop(12));
  EXPECT_EQ(Order(), std::vector<Hwnd>{11});
  EXPECT_FALSE(WinStackPop(77)) << "not on the stack: nothing changes";
  EXPECT_EQ(WinStackCount(), 1);
  EXPECT_TRUE(WinStackPop(11));
  EXPECT_EQ(WinTop(), plat::kNoWindow);
}

TEST_F(WinManagerTest, TheThirtyThirdWindowIsRefusedAndNotLeftBehind) {
  std::vector<Hwnd> made;
  // Kinds 0, 1 and 2 in turn fill 32 places. The 33rd creation returns kNoWindow, destroys what it
  // made and re-enables the owner it had disabled.
  for (int i = 0; i < 32; ++i) made.push_back(Make(i % 3));
  for (Hwnd h : made) ASSERT_NE(h, plat::kNoWindow);
  const size_t before = d.ws().TopLevels().size();
  Hwnd top = WinTop();
  EXPECT_EQ(Make(5), plat::kNoWindow);
  EXPECT_EQ(d.ws().TopLevels().size(), before) << "the refused window was destroyed again";
  EXPECT_EQ(WinTop(), top);
  EXPECT_TRUE(d.ws().IsEnabled(top)) << "its owner is enabled again";
  EXPECT_EQ(WinStackCount(), 32);
}

TEST_F(WinManagerTest, ClassNamesOfKinds) {
  // Kinds 0, 8 and 11 use the identity's first part, and 12 is out of range. With an empty
  // identity, kind 0 takes the caption; an empty caption then leaves no name, so creation fails.
  struct Case { int kind; const char* want; } cases[] = {
      {0, "PLMRQV13"}, {1, "LnMant"}, {2, "Mant"}, {3, "MantDlg"}, {4, "Grid"}, {5, "Dialogx"},
      {6, "DevSel"}, {7, "Progress"}, {8, "PLMRQV13"}, {11, "PLMRQV13"}};
  for (const Case& c : cases) EXPECT_EQ(GeomWinKindClass(c.kind, StrOf("T")).str(), c.want) << c.kind;
  EXPECT_EQ(StrError(GeomWinKindClass(12, StrOf("T"))), kStDataError);
  ASSERT_EQ(DynStrSet(sl::kSettings, sl::kIdentity, StrOf("")), kOk);
  EXPECT_EQ(GeomWinKindClass(0, StrOf("Titulo")).str(), "Titulo");
  EXPECT_EQ(StrError(GeomWinKindClass(0, StrOf(""))), kStDataError);
  EXPECT_EQ(Make(12), plat::kNoWindow);
  EXPECT_EQ(WinCreateKind(9, 0, StrOf(""), 0, 40, 10, {}), plat::kNoWindow) << "no class name can be formed";
}

TEST_F(WinManagerTest, FittingSizesAndPositions) {
  const GeomSize area{960, 600};
  // Traced: a width of 1000 is cut to 960, and the height grows by 24, to 524. A height of 700 is
  // cut to 600, and the width grows to 924. With both too big, 960 + 24 is cut back to 960. The
  // extra 24 matches the tall window below, which is 24 wider with a vertical bar.
  EXPECT_EQ(WinFitSize({960, 700}, area), (GeomSize{960, 600})) << "both cut, then kept inside";
  EXPECT_EQ(WinFitSize({1000, 500}, area), (GeomSize{960, 524}));
  EXPECT_EQ(WinFitSize({900, 700}, area), (GeomSize{924, 600}));
  EXPECT_EQ(WinFitSize({900, 500}, area), (GeomSize{900, 500}));
  // Positions move back inside 960 x 600. x 900 with a width of 200 becomes 760; y 550 with a
  // height of 100 becomes 500.
  EXPECT_EQ(WinFitPosition({900, 0}, {200, 100}), (plat::Point{760, 0}));
  EXPECT_EQ(WinFitPosition({10, 550}, {200, 100}), (plat::Point{10, 500}));
  // A width of 2000, wider than the area, gives x 0 rather than a negative value. A height of 100
  // gives (600 - 100) / 2 = 250.
  EXPECT_EQ(WinCentre(2000, 100), (plat::Point{0, 250}));
  // Content 972 wide exceeds 960, and the first bar then leaves 576 too short, so both are needed.
  // Content 600 high in 576 needs only the second bar.
  EXPECT_EQ(WinScrollBarsNeeded(0, {972, 576}, {960, 576}), (ScrollNeed{true, true})) << "one bar brings the other";
  EXPECT_EQ(WinScrollBarsNeeded(0, {960, 576}, {960, 576}), (ScrollNeed{false, false}));
  EXPECT_EQ(WinScrollBarsNeeded(0, {900, 600}, {960, 576}), (ScrollNeed{false, true}));
}

TEST_F(WinManagerTest, CreatedWindowsTakeTheirSizeFromTheGrid) {
  Hwnd main = Make(0, 80, 24);
  ASSERT_NE(main, plat::kNoWindow);
  EXPECT_EQ(d.ws().GetRect(main), (plat::Rect{0, 0, 960, 600})) << "within a cell of the work area";
  EXPECT_FALSE(d.ws().IsVisible(main)) << "shown by its loop";
  Hwnd mant = Make(2, 40, 10);
  // 40 columns of 12 pixels give the width of 480. The window is placed (100, 60) from the top
  // window.
  EXPECT_EQ(d.ws().GetRect(mant), (plat::Rect{100, 60, 480, 264})) << "cascaded from the top window";
  EXPECT_EQ(d.ws().Owner(mant), main);
  EXPECT_EQ(WinStackValue(mant), -1);
  Hwnd tall = Make(2, 40, 30);
  EXPECT_EQ(d.ws().GetRect(tall), (plat::Rect{200, 0, 504, 600})) << "cut to the area, 24 wider, moved up";
  EXPECT_TRUE(d.ws().Rec(tall)->vbar.shown);
  EXPECT_FALSE(d.ws().Rec(tall)->hbar.shown);
  Hwnd big = Make(11, 80, 24);
  // The fourth window made, at z index 3, is recorded to show maximised. It becomes maximised only
  // when WinShowTop shows it.
  EXPECT_EQ(Ui().stack.slots[Ui().stack.z[3]].show, kShowMaximised);
  WinShowTop(-1);
  EXPECT_TRUE(d.ws().Rec(big)->maximized);
}

TEST_F(WinManagerTest, PlacementNearTheFocus) {
  // With no window, the point is the centre of the 80 x 24 grid at 12 x 24 pixels: 960 / 2 = 480
  // and 576 / 2 = 288. A kVarScrStat of 8 moves it to 580, 348.
  EXPECT_EQ(WinPlaceNearFocus(0), (plat::Point{480, 288})) << "no window: the grid's centre";
  SysVarSet(kVarScrStat, 8);
  EXPECT_EQ(WinPlaceNearFocus(0), (plat::Point{580, 348}));
  SysVarSet(kVarScrStat, 0);
  Hwnd top = Make(2, 40, 10);
  WinShowTop(-1);
  Hwnd edit = CtlEditCreate(top, 121, 241, 120, 24, 2001, 0);
  d.ws().SetFocus(edit);
  const plat::Rect tr = d.ws().GetRect(top);
  // With an edit focused, the point is just past its right and bottom edges: 121 + 120 across and
  // 241 + 24 down from the top window's corner.
  EXPECT_EQ(WinPlaceNearFocus(kPlaceNearFocus), (plat::Point{tr.x + 121 + 120, tr.y + 24 + 241}));
  // With kVarWMaxRow set to 3, the y offset becomes 72, which is 3 x 24.
  SysVarSet(kVarWMaxRow, 3);
  EXPECT_EQ(WinPlaceNearFocus(kPlaceNearFocus), (plat::Point{tr.x + 241, tr.y + 72}));
  // Without kPlaceNearFocus, the point is the top window's corner plus (100, 60), the same step as
  // the cascade seen when windows are created.
  EXPECT_EQ(WinPlaceNearFocus(0), (plat::Point{tr.x + 100, tr.y + 60}));
}

TEST_F(WinManagerTest, ModalKindsDisableTheirOwnerUntilTheyGo) {
  // Kind 2 leaves its owner enabled; kind 5 disables it. Destroying the dialog re-enables and
  // activates the window below, and destroying it a second time answers -1.
  Hwnd main = Make(0, 80, 24);
  WinShowTop(-1);
  Hwnd mant = Make(2);
  EXPECT_TRUE(d.ws().IsEnabled(main)) << "plain kinds leave the owner enabled";
  WinShowTop(-1);
  Hwnd dialog = Make(5);
  EXPECT_FALSE(d.ws().IsEnabled(mant));
  WinShowTop(-1);
  EXPECT_EQ(d.ws().Active(), dialog);
  EXPECT_EQ(WinDestroy(dialog), 0);
  EXPECT_EQ(WinTop(), mant);
  EXPECT_TRUE(d.ws().IsEnabled(mant));
  EXPECT_EQ(d.ws().Active(), mant);
  EXPECT_EQ(WinDestroy(dialog), -1);
  // An older plain window closed while another is on top takes only its entry.
  d.ws().Destroy(main);
  EXPECT_EQ(WinStackCount(), 0) << "the owned window went with it";
}

TEST_F(WinManagerTest, DestroyingTheLastWindowEndsEveryLoop) {
  Hwnd main = Make(0, 80, 24);
  int inner_ran = 0;
  plat::Script s;
  s.Wait(10);
  d.Run(s);
  // The 5 ms timer fires within the script's 10 ms wait, so the nested loop runs inside the outer
  // one.
  d.ws().SetTimer(main, 1, 5, [&](plat::WinSystem& ws, Hwnd, int) {
    ws.KillTimer(main, 1);
    // A handler opens a nested window and runs its loop; the inner window
    // is closed from the script, the outer loop goes on.
    Hwnd inner = Make(5);
    // This Close is queued before the inner loop, so it closes the inner window. The second Close,
    // queued after, closes main once the handler returns.
    d.Run(plat::Script().Close());
    WinModalLoop(inner);
    inner_ran = WinTop() == main ? 1 : -1;
    d.Run(plat::Script().Close());
  });
  WinModalLoop(main);
  EXPECT_EQ(inner_ran, 1);
  EXPECT_EQ(WinTop(), plat::kNoWindow);
  EXPECT_FALSE(d.ws().IsWindow(main));
  EXPECT_EQ(stall, "") << "the loop ended by the quit, not by running out of input";
  EXPECT_EQ(WinPumpMessages(), 1);
}

// The quit that the last window's going posted belongs to that run of
// windows: a window opened before any loop took it (a script's command
// after another's form, the main window after an INPUT script) runs its
// own loop until it is closed.
TEST_F(WinManagerTest, AFirstWindowAfterTheLastOneWentIsNotEndedByItsQuit) {
  Hwnd form = Make(5);
  d.ws().Destroy(form);
  ASSERT_EQ(WinTop(), plat::kNoWindow);
  Hwnd main = Make(0, 80, 24);
  // remaining() being 0 shows the quit left over from the form did not end this loop before the
  // script closed main.
  d.Run(plat::Script().Wait(10).Close());
  WinModalLoop(main);
  EXPECT_EQ(stall, "");
  EXPECT_EQ(d.input().remaining(), 0u) << "the loop ran until the script closed its window";
  EXPECT_FALSE(d.ws().IsWindow(main));
}

TEST_F(WinManagerTest, AWaitingLoopWithNoInputFailsFastHeadless) {
  Hwnd main = Make(0, 80, 24);
  // No script is queued, so the loop stalls at once. The handler records the report instead of
  // aborting, and the window stays.
  WinModalLoop(main);
  EXPECT_FALSE(stall.empty()) << "the exhausted script stops the run with the dump";
  EXPECT_TRUE(d.ws().IsWindow(main));
}

// A front end on the real clock that never has input: its waits sleep.
class IdleFrontEnd : public plat::FrontEnd {
 public:
  uint64_t NowMs() override { return plat::MonotonicMs(); }
  bool Poll(plat::InputEvent&) override { return false; }
  // With no deadline, the wait sleeps at most 5000 ms on descriptor -1, so each wait returns
  // within 5 s. It reports true every time.
  bool Wait(uint64_t deadline) override {
    plat::WaitReadable(-1, deadline == plat::kNoDeadline ? plat::MonotonicMs() + 5000 : deadline);
    return true;
  }
};

// User plus system processor time of this process, in seconds, from getrusage.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The test runs on its own window system over the idle front end and puts the headless one back at
// the end. The 1000 ms timer destroys main and ends the loop. At most 5 waits and under 0.1 s of
// processor time over that second show the loop slept.
TEST_F(WinManagerTest, AnIdleModalLoopUsesNoProcessorTime) {
  IdleFrontEnd idle;
  plat::WinSystem ws(&idle);
  UiSetWinSystem(&ws);
  Hwnd main = Make(0, 80, 24);
  ASSERT_NE(main, plat::kNoWindow);
  ws.SetTimer(main, 1, 1000, [](plat::WinSystem& w, Hwnd h, int) { w.Destroy(h); });
  const uint64_t start = plat::MonotonicMs();
  const double cpu = CpuSeconds();
  WinModalLoop(main);
  const double used = CpuSeconds() - cpu;
  EXPECT_GE(plat::MonotonicMs() - start, 1000u);
  EXPECT_LT(used, 0.1) << "the loop waited instead of spinning";
  EXPECT_LE(ws.waits(), 5u);
  EXPECT_EQ(WinTop(), plat::kNoWindow);
  UiSetWinSystem(&d.ws());
}

TEST_F(WinManagerTest, InstanceAndCommandLine) {
  int seen = 0;
  int instance = 7;
  // The instance pointer is handed to the callback. The command line is stored with the double
  // blank between the quoted items squeezed to one.
  ASSERT_EQ(WinInitInstance(&instance, StrOf("\"a\"  \"b\" x"), [&](void* p) { seen = *static_cast<int*>(p); }), kOk);
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(WinInstance(), &instance);
  EXPECT_EQ(DynStrGet(sl::kSettings, sl::kCommandLine).str(), "\"a\" \"b\" x");
}

TEST_F(WinManagerTest, TextsAndMenus) {
  Hwnd top = Make(0, 80, 24);
  WinSetText(top, StrOf(std::string(400, 'x')));
  // A length of -1 returns the whole text, which is cut to 384 characters; a length of 5 takes the
  // first five.
  EXPECT_EQ(WinGetText(top, -1).len, 384);
  EXPECT_EQ(WinGetText(top, 5).str(), "xxxxx");
  CtlEditCreate(top, 1, 1, 60, 24, 2001, 0);
  // WinSetCtrlText returns false for an id with no control.
  EXPECT_TRUE(WinSetCtrlText(2001, StrOf("Hola")));
  EXPECT_FALSE(WinSetCtrlText(2002, StrOf("Hola")));
  int menu = d.ws().MenuCreate();
  // The command text is kept in kMenuCommands and read back at index 2. Passing a menu as the id
  // appends it as a popup item.
  EXPECT_EQ(WinMenuAppend(menu, 1502, StrOf("Clientes"), StrOf("Mant clientes")), 0);
  EXPECT_EQ(DynStrGet(sl::kMenuCommands, 2).str(), "Mant clientes");
  int popup = d.ws().MenuCreate();
  EXPECT_EQ(WinMenuAppend(menu, popup, StrOf("Ficheros"), StrOf("")), 0);
  EXPECT_EQ(d.ws().MenuRec(menu)->items.size(), 2u);
  EXPECT_EQ(d.ws().MenuRec(menu)->items[1].popup, popup);
}

TEST_F(WinManagerTest, TopWindowPlacedAndSized) {
  Make(0, 80, 24);
  Hwnd top = Make(2, 40, 10);
  // x 0 centres: (960 - 400) / 2 = 280, and y becomes (600 - 200) / 2 = 200.
  WinTopSetPos(0, 0, 400, 200);
  EXPECT_EQ(d.ws().GetRect(top), (plat::Rect{280, 200, 400, 200})) << "x 0 centres";
  WinTopSetPos(900, 10, 400, 200);
  EXPECT_EQ(d.ws().GetRect(top), (plat::Rect{900, 10, 400, 200})) << "placed as given";
  // -1 keeps the corner at 900, 10, but 900 + 400 passes 960, so x moves to 560. A width of 2000
  // is then cut to 960.
  WinTopSetPos(-1, 0, 400, 200);
  EXPECT_EQ(d.ws().GetRect(top), (plat::Rect{560, 10, 400, 200})) << "-1 keeps the corner, moved inside";
  WinTopSetPos(-1, 0, 2000, 200);
  EXPECT_EQ(d.ws().GetRect(top).w, 960);
}

TEST_F(WinManagerTest, ServicesForTheLowerLayers) {
  // The size set before the layer is installed is picked up at install; later calls reach the grid
  // directly.
  AppSetScreenSize(100, 30, 1, 0, 0, 0);
  UiInstallServices(&d.ws());
  EXPECT_EQ(WinGridBase(), (ScreenGrid{100, 30, 1, 0, 0, 0})) << "the size set before the layer came";
  AppSetScreenSize(80, 24, 0, 0, 0, 0);
  EXPECT_EQ(WinGridBase(), (ScreenGrid{80, 24, 0, 0, 0, 0}));
  // window_open reports whether a window is up, and modal_loop returns kOk once the queued Close
  // takes the last one.
  const AppRunServices& run = Core().run.services;
  ASSERT_NE(run.window_open, nullptr);
  EXPECT_FALSE(run.window_open());
  Hwnd main = Make(0, 80, 24);
  EXPECT_TRUE(run.window_open());
  EXPECT_EQ(Core().msgbox.hooks.top_window(), main);
  d.Run(plat::Script().Close());
  EXPECT_EQ(run.modal_loop(), kOk);
  EXPECT_FALSE(run.window_open()) << "the loop ran until the last window went";
  // The font verb answers 0 with nothing to choose from and when nothing
  // is chosen.
  EXPECT_EQ(AppVerbDispatch(AppVerbWord(kVerbFontSet, kOk), StrOf("")), kOk) << "no KVFONT.PPN";
  EXPECT_EQ(d.ws().TopLevels().size(), 0u) << "no chooser without lines";
  // With a line to choose from, the verb opens a chooser, and the queued Esc cancels it.
  Put("KVFONT.PPN", "24;12;;Lucida Console\r\n");
  EXPECT_EQ(AppGetStartServices().font_cfg_load(), kOk);
  d.Run("key Esc\n");
  EXPECT_EQ(AppVerbDispatch(AppVerbWord(kVerbFontSet, kOk), StrOf("")), kOk) << "the chooser cancelled";
  EXPECT_EQ(stall, "");
}

}  // namespace
}  // namespace eng::test
