// The chooser popup: choices by keys and clicks in both modes, cancelling,
// the highlight, the popup left for its caller, layouts and attributes.
#include "ui/menus/chooser.h"

#include <gtest/gtest.h>

#include <set>

#include "core/files/streams.h"
#include "core/start/cmd_line.h"
#include "core/store/sys_vars.h"
#include "platform/controls/ctl_edit.h"
#include "platform/controls/ctl_list.h"
#include "platform/winsys/win_layout.h"
#include "tests/ui/screen_fixture.h"
#include "ui/screens/screen_actions.h"
#include "ui/windows/key_rows.h"

namespace eng::test {
namespace {

constexpr uint16_t kListPopup = kChoiceOwnPopup | kChoiceListBox;

class ChooserTest : public UiTest {
 protected:
  plat::Hwnd Button(int id) { return d.ws().FindChild(WinTop(), id); }
};

TEST_F(ChooserTest, NothingIsShownForAnEmptyTitleOrList) {
  EXPECT_EQ(ChoiceSelect(StrPair{}, StrOf("a,b"), kListPopup), kChoiceNone);
  EXPECT_EQ(ChoiceSelect(StrOf("Elegir"), StrPair{}, kChoiceOwnPopup), kChoiceNone);
  EXPECT_TRUE(d.ws().TopLevels().empty());
  UiSetWinSystem(nullptr);
  EXPECT_EQ(ChoiceSelect(StrOf("Elegir"), StrOf("a,b"), kListPopup), kChoiceNone);
}

TEST_F(ChooserTest, AChoiceLeavesThePopupForItsCallerAndEscTakesItAway) {
  plat::WinSystem& ws = d.ws();
  const plat::Point at{0, 0};
  struct Case {
    const char* what;
    uint16_t flags;
    plat::Script script;
    uint16_t answer;
  };
  // At (0, 0) the list's rows are the screen rows 1, 2, 3 (below the caption).
  const Case cases[] = {
      {"list: Enter on the first row", kListPopup, plat::Script().Key("Enter"), 1},
      {"list: Down twice, Enter", kListPopup, plat::Script().Key("Down").Key("Down").Key("Enter"), 3},
      {"list: a double click on the third row", kListPopup, plat::Script().DblClickCell(2, 3), 3},
      {"buttons: a click on the fourth", kChoiceOwnPopup, plat::Script().Click(1503), 4},
      // The buttons open with the first highlighted: Enter picks it at once,
      // Down goes to the second.
      {"buttons: Enter at once", kChoiceOwnPopup, plat::Script().Key("Enter"), 1},
      {"buttons: Down goes to the second", kChoiceOwnPopup, plat::Script().Key("Down").Key("Enter"), 2},
      {"buttons: Up wraps from the first", kChoiceOwnPopup, plat::Script().Key("Up").Key("Enter"), 4},
      {"buttons: Down wraps from the last", kChoiceOwnPopup,
       plat::Script().Key("Down").Key("Down").Key("Down").Key("Down").Key("Enter"), 1},
      {"buttons: Up, Down, Down", kChoiceOwnPopup, plat::Script().Key("Up").Key("Down").Key("Down").Key("Enter"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.Run(c.script);
    EXPECT_EQ(ChoiceRun(StrOf("Elegir"), StrOf("Uno,Dos,Tres,Cuatro"), c.flags, &at), c.answer);
    EXPECT_EQ(SysVarGet(kVarStat), c.answer);
    // Still on top after the choice, until its caller closes it.
    ASSERT_NE(WinTop(), plat::kNoWindow);
    EXPECT_EQ(ws.GetText(WinTop()), "Elegir");
    EXPECT_EQ(ws.Rec(WinTop())->class_name, "Elegir");
    ChoiceClose();
    EXPECT_EQ(WinTop(), plat::kNoWindow);
    EXPECT_EQ(d.input().remaining(), 0u);
  }

  for (uint16_t flags : {kListPopup, kChoiceOwnPopup}) {
    SCOPED_TRACE(flags);
    d.Run(plat::Script().Key("Esc"));
    SysVarSet(kVarStat, 9);
    EXPECT_EQ(ChoiceRun(StrOf("Elegir"), StrOf("Uno,Dos"), flags, &at), 0);
    EXPECT_EQ(WinTop(), plat::kNoWindow);
    EXPECT_TRUE(ws.TopLevels().empty());
  }
  // The close box cancels.
  d.Run(plat::Script().Close());
  EXPECT_EQ(ChoiceSelect(StrOf("Elegir"), StrOf("Uno,Dos"), kChoiceOwnPopup), 0);
  EXPECT_TRUE(ws.TopLevels().empty());
  EXPECT_EQ(stall, "");
}

// Opened from a field (the focused edit), the chooser starts on the item
// that stands for the field's value: the item's text is the value, or the
// value followed by a blank and more ("57200001  Banco Norte" for
// 57200001); else on the first. The item is highlighted where it shows (the
// button drawn reversed, the list's row selected), Enter picks it, and the
// popup's key row is a list's own, not the form's behind it.
TEST_F(ChooserTest, FromAFieldItStartsOnTheFieldsValue) {
  plat::WinSystem& ws = d.ws();
  const plat::Hwnd form = WinCreateKind(5, 0, StrOf("Diario"), 0, 40, 8, {});
  WinShowTop(-1);
  const plat::Hwnd edit = plat::CreateEdit(ws, form, 2001, {12, 24, 120, 24});
  constexpr const char* kAccounts = "'10000000  Capital social','57200001  Banco Norte','57200002  Banco Sur'";
  struct Case {
    const char* value;
    const char* items;
    uint16_t flags;
    uint16_t answer;
  };
  const Case cases[] = {
      {"57200001", kAccounts, kChoiceOwnPopup, 2},
      {"57200001", kAccounts, kListPopup, 2},
      {"  57200002 ", kAccounts, kChoiceOwnPopup, 3},
      {"5720", kAccounts, kChoiceOwnPopup, 1},  // a part of a code stands for no item
      {"", kAccounts, kListPopup, 1},
      {"Dos", "Uno,Dos,Dosis", kChoiceOwnPopup, 2},
      {"Dosi", "Uno,Dos,Dosis", kChoiceOwnPopup, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.flags));
    ws.SetText(edit, c.value);
    ws.SetFocus(edit);
    std::string row;
    int shown = -1;  // the highlighted button or selected row, as drawn
    ws.SetTimer(plat::kNoWindow, 7, 10, [&](plat::WinSystem& s, plat::Hwnd, int) {
      s.KillTimer(plat::kNoWindow, 7);
      row = s.LegendOf(s.Active());
      const plat::Hwnd list = s.FindChild(s.Active(), kIdChooserList);
      if (list) shown = plat::ListBoxGetSel(s, list);
      for (int i = 0; !list && i < 3; ++i)
        if (s.Send(s.FindChild(s.Active(), 1500 + i), plat::kBmGetState)) shown = i;
    });
    d.Run(plat::Script().Wait(20).Key("Enter"));
    EXPECT_EQ(ChoiceSelect(StrOf("Cuentas"), StrOf(c.items), c.flags), c.answer);
    EXPECT_EQ(shown, c.answer - 1);
    EXPECT_EQ(row, plat::KeyRowText(WinKeyRow(WinKeys::kList), 78));
    ChoiceClose();
    EXPECT_EQ(stall, "");
  }
}

// The INPUT script answers first, nothing shown: an item's text (in any
// letter case) or number; a line that names nothing, or a blank one, is
// left to the user; the script's end answers none. Every answer, however
// it came, is journaled as the item's text; closing after a scripted
// answer leaves the caller's window alone.
TEST_F(ChooserTest, ScriptLinesAnswerTheChooserAndTheJournalKeepsTheItems) {
  ASSERT_EQ(CmdLineStore(StrOf("\"/opt/app/pelmora\" /OUTPUT:'out.txt'")), kOk);
  plat::Hwnd form = WinCreateKind(1, 0, StrOf("Ventas"), 0, 30, 8, {});
  WinShowTop(-1);
  Put("in.txt", "dos\r\n3\r\n'Uno'\r\nCuatro\r\n\r\n");
  const uint16_t stream = StrmOpen(StrOf("in.txt"), kStrmNoUpdate | kStrmQuiet);
  ASSERT_LT(stream, kStreams);
  SysVarSet(kVarInHnd, static_cast<int16_t>(stream));
  const struct {
    const char* what;
    const char* keys;  // for a choice left to the user
    uint16_t answer;
  } cases[] = {
      {"a text in other letters", "", 2}, {"a number", "", 3},      {"a quoted text", "", 1},
      {"no such item", "key Esc\n", 0},  {"blank", "key Enter\n", 1}, {"the end", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.keys) d.Run(c.keys);
    EXPECT_EQ(ChoiceSelect(StrOf("Elegir"), StrOf("Uno,Dos,Tres"), kListPopup), c.answer);
    EXPECT_EQ(SysVarGet(kVarStat), c.answer);
    EXPECT_EQ(d.input().remaining(), 0u);
    if (c.answer) ChoiceClose();
    EXPECT_EQ(WinTop(), form) << "the caller's window stays";
  }
  StrmClose(stream);
  SysVarSet(kVarInHnd, 0);
  EXPECT_EQ(stall, "");
  EXPECT_EQ(Get("out.txt"), "'Dos'\r\n'Tres'\r\n'Uno'\r\n'0'\r\n'Uno'\r\n'0'\r\n");
}

TEST_F(ChooserTest, ThePopupIsOwnedByTheTopWindowWhichItGivesBack) {
  plat::WinSystem& ws = d.ws();
  plat::Hwnd form = WinCreateKind(1, 0, StrOf("Ventas"), 0, 30, 8, {});
  WinShowTop(-1);
  d.Run(plat::Script().Key("Enter"));
  EXPECT_EQ(ChoiceSelect(StrOf("Elegir"), StrOf("a,b"), kListPopup), 1);
  EXPECT_EQ(ws.Owner(WinTop()), form);
  EXPECT_FALSE(ws.IsEnabled(form));
  ChoiceClose();
  EXPECT_EQ(WinTop(), form);
  EXPECT_TRUE(ws.IsEnabled(form));
  EXPECT_EQ(ws.Active(), form);
  // The grid in force before the run is in force after it.
  EXPECT_EQ(WinGridOverride(), (ScreenGrid{0, 0, 0, 0, 0, 0}));
}

TEST_F(ChooserTest, TheListBoxLayout) {
  d.Run(plat::Script().Key("Enter"));
  ASSERT_EQ(ChoiceSelect(StrOf("Elegir"), StrOf("Uno,Dos,Tres"), kListPopup), 1);
  plat::WinSystem& ws = d.ws();
  const plat::Hwnd popup = WinTop();
  const plat::Hwnd list = ws.FindChild(popup, kIdChooserList);
  ASSERT_NE(list, plat::kNoWindow);
  // w = 4 + 5 = 9, at least 15 columns, 3 whole rows (items of 21 pixels).
  EXPECT_EQ(ws.ClientRect(popup).w, 15 * 12);
  EXPECT_EQ(ws.ClientRect(popup).h, 3 * 24);
  EXPECT_EQ(plat::ListBoxItemHeight(ws, list), 21);
  EXPECT_EQ(plat::ListBoxCount(ws, list), 3);
  EXPECT_EQ(plat::ListBoxText(ws, list, 2), "Tres");
  ChoiceClose();
  // A single item still has its row.
  d.Run(plat::Script().Key("Enter"));
  ASSERT_EQ(ChoiceSelect(StrOf("Elegir"), StrOf("Uno"), kListPopup), 1);
  EXPECT_EQ(ws.GetRect(ws.FindChild(WinTop(), kIdChooserList)).h, 24);
  ChoiceClose();
}

TEST_F(ChooserTest, ManyButtonsOnALowDesktopTakeSeveralColumns) {
  std::string items;
  for (int i = 1; i <= 40; ++i) items += (i > 1 ? "," : "") + std::to_string(i);
  d.Run(plat::Script().Click(1539));
  ASSERT_EQ(ChoiceSelect(StrOf("Elegir"), StrOf(items), kChoiceOwnPopup), 40);
  plat::WinSystem& ws = d.ws();
  std::set<int> xs;
  for (int id = 1500; id < 1540; ++id) {
    plat::Hwnd b = Button(id);
    ASSERT_NE(b, plat::kNoWindow) << id;
    xs.insert(ws.GetRect(b).x);
    // Every button lies inside the popup's client area.
    const plat::Rect r = ws.GetRect(b), c = ws.ClientRect(WinTop());
    EXPECT_LE(r.x + r.w, c.w) << id;
    EXPECT_LE(r.y + r.h, c.h) << id;
  }
  EXPECT_EQ(Button(1540), plat::kNoWindow);
  EXPECT_GE(xs.size(), 2u);
  ChoiceClose();
}

// Long items, too many for the desktop's height: once their columns are
// doubled to fit it the buttons would be wider than the desktop, so the
// popup shows them in a list box instead, every item there, and Down and
// Enter choose as in any list box. Few long items stay buttons.
TEST_F(ChooserTest, LongItemsTooManyForButtonsGoIntoAListBox) {
  std::string items;
  for (int i = 1; i <= 40; ++i)
    items += (i > 1 ? "," : "") + std::string("'") + std::to_string(10000000 + i) + "  Cuenta de nombre largo " +
             std::to_string(i) + "'";
  d.Run(plat::Script().Key("Down").Key("Down").Key("Enter"));
  ASSERT_EQ(ChoiceSelect(StrOf("Cuentas"), StrOf(items), kChoiceOwnPopup), 3);
  plat::WinSystem& ws = d.ws();
  const plat::Hwnd list = ws.FindChild(WinTop(), kIdChooserList);
  ASSERT_NE(list, plat::kNoWindow) << "a list box";
  EXPECT_EQ(Button(1500), plat::kNoWindow) << "no buttons";
  EXPECT_EQ(plat::ListBoxCount(ws, list), 40);
  EXPECT_EQ(plat::ListBoxText(ws, list, 39), "10000040  Cuenta de nombre largo 40");
  ChoiceClose();

  d.Run(plat::Script().Click(1501));
  ASSERT_EQ(ChoiceSelect(StrOf("Cuentas"), StrOf("'10000001  Capital social','57200001  Banco Norte'"),
                         kChoiceOwnPopup),
            2);
  EXPECT_EQ(d.ws().FindChild(WinTop(), kIdChooserList), plat::kNoWindow) << "two items fit as buttons";
  ChoiceClose();
}

// On the terminal the popup stays between the menu bar and the last row,
// which tells its keys: buttons that would reach the last row share a lower
// popup instead; without the terminal the layout is the grid's.
TEST_F(ChooserTest, OnTheTerminalThePopupLeavesTheLastRowToItsKeys) {
  plat::WinSystem& ws = d.ws();
  // The main window and its menu bar, which the popup stays below.
  const int bar = ws.MenuCreate();
  ws.MenuAppend(bar, "Procesos", 1500);
  WinCreateKind(0, 0, StrOf("Main"), bar, -1, -1, {});
  WinShowTop(-1);
  // Eight items: three rows each, the grid's 24 rows and the caption, the
  // whole height of 80 x 25.
  std::string items;
  for (int i = 21; i <= 28; ++i) items += (i > 21 ? "," : "") + std::to_string(i) + "  Cliente " + std::to_string(i);
  for (bool desk : {false, true}) {
    SCOPED_TRACE(desk);
    ws.SetTerminalDesk(desk);
    int bottom = 0;
    ws.SetTimer(plat::kNoWindow, 7, 10, [&](plat::WinSystem& s, plat::Hwnd, int) {
      s.KillTimer(plat::kNoWindow, 7);
      const plat::CellRect c = plat::WindowCells(s, s.Active());
      bottom = c.row + c.rows;
      for (int id = 1500; id < 1508; ++id) {
        const plat::CellRect b = plat::WindowCells(s, s.FindChild(s.Active(), id));
        EXPECT_LE(b.row + b.rows, bottom) << id << ": every button inside the popup";
      }
    });
    d.Run(plat::Script().Wait(20).Key("Enter"));
    EXPECT_EQ(ChoiceSelect(StrOf("Clientes"), StrOf(items), kChoiceOwnPopup), 1);
    if (desk) { EXPECT_LE(bottom, 24) << "the last row stays free"; }
    if (!desk) { EXPECT_EQ(bottom, 25) << "without the terminal the grid's height, down to the last row"; }
    ChoiceClose();
  }
  ws.SetTerminalDesk(false);
}

TEST_F(ChooserTest, ButtonsThatCannotShrinkFurtherStillAllGetTheirPlace) {
  // A window far too small for its items: shrinking stops at a few pixels,
  // and the rows grow instead, so every item has its button.
  plat::Hwnd w = WinCreateKind(1, 0, StrOf("Poco"), 0, 4, 1, {});
  ASSERT_NE(w, plat::kNoWindow);
  std::string items;
  for (int i = 0; i < 300; ++i) items += (i ? "," : "") + std::string("item") + std::to_string(i);
  ChoiceButtonGrid(w, 0xFFFF, 0xFFFF, 0xFFFF, StrOf(items), 2000, 0);
  for (int id = 2000; id < 2300; ++id) ASSERT_NE(d.ws().FindChild(w, id), plat::kNoWindow) << id;
}

TEST_F(ChooserTest, AttributeSuffixesAreTakenOffTheCaptions) {
  plat::WinSystem& ws = d.ws();
  struct Case {
    const char* items;
    std::vector<std::string> captions;
  } cases[] = {
      {"Nombre/#2,'Otro'", {"Nombre", "Otro"}},
      {"/#3,a,b", {"a", "b"}},
      {"'x/#1',y/#z", {"x", "y/#z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    d.Run(plat::Script().Click(1500));
    ASSERT_EQ(ChoiceSelect(StrOf("Elegir"), StrOf(c.items), kChoiceOwnPopup), 1);
    for (size_t i = 0; i < c.captions.size(); ++i) EXPECT_EQ(ws.GetText(Button(1500 + int(i))), c.captions[i]);
    EXPECT_EQ(Button(1500 + int(c.captions.size())), plat::kNoWindow);
    ChoiceClose();
  }
}

TEST_F(ChooserTest, ButtonsInOneRow) {
  plat::Hwnd w = WinCreateKind(1, 0, StrOf("Barra"), 0, 60, 6, {});
  ChoiceButtons(w, StrOf("Uno,Dos,Tres"), 1500, 8);
  plat::WinSystem& ws = d.ws();
  const int y = ws.GetRect(ws.FindChild(w, 1500)).y;
  EXPECT_EQ(ws.GetRect(ws.FindChild(w, 1501)).y, y);
  EXPECT_EQ(ws.GetRect(ws.FindChild(w, 1502)).y, y);
  EXPECT_LT(ws.GetRect(ws.FindChild(w, 1500)).x, ws.GetRect(ws.FindChild(w, 1501)).x);
}

class ChooserScreenTest : public ScreenTest {};

TEST_F(ChooserScreenTest, AnAttributeTheScreenAcceptsMakesAnOwnerDrawnButton) {
  Def("B.PAN", 1, {FieldLine(2, 10, 0, 0, 10, 'A')});
  Def("B.PPN", 1, {"MAX_IDS_ATTR%:=2"});
  ASSERT_EQ(Open("B,1,60,12,1"), kOk);
  plat::WinSystem& ws = d.ws();
  const plat::Hwnd w = WinTop();
  // Two attribute entries: the first two attributed buttons take them, the
  // third finds none free and is a push button; an item without one is too.
  ChoiceButtons(w, StrOf("Nombre/#2,Otro,Alta/#5,Baja/#7"), kIdChoiceFirst, 3);
  struct Case {
    int id;
    const char* caption;
    plat::WinKind kind;
    int value;
  } cases[] = {
      {1500, "Nombre", plat::WinKind::kOwnerDrawButton, 2},
      {1501, "Otro", plat::WinKind::kButton, 0},
      {1502, "Alta", plat::WinKind::kOwnerDrawButton, 5},
      {1503, "Baja", plat::WinKind::kButton, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const plat::Hwnd b = ws.FindChild(w, c.id);
    ASSERT_NE(b, plat::kNoWindow);
    EXPECT_EQ(ws.GetText(b), c.caption);
    EXPECT_EQ(ws.Rec(b)->kind, c.kind);
    EXPECT_EQ(ws.Rec(b)->value, c.value);
  }
  EXPECT_EQ(ScreenWinAttribute(w, 1500, -1), 2);
  EXPECT_EQ(ScreenWinAttribute(w, 1502, -1), 5);
}

}  // namespace
}  // namespace eng::test
