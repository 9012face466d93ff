// The sample applications' first screens, opened in windows of each kind on
// the headless window system: the window dump (ids, kinds, pixel and cell
// rectangles, captions, toolbars, footers), the stack and modality, one
// form's cell snapshot, and the headings the lines grids show.
#include <filesystem>

#include "core/numbers/clock.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "data/dict/dictionary.h"
#include "platform/winsys/win_dump.h"
#include "tests/ui/ui_fixture.h"
#include "ui/documents/grid_headings.h"
#include "ui/documents/grid_slots.h"
#include "ui/documents/lins_build.h"
#include "ui/documents/list_level.h"
#include "ui/fields/field_controls.h"
#include "ui/screens/window_procs.h"

namespace eng::test {
namespace {

using plat::Hwnd;

class SampleScreensTest : public UiTest {
 protected:
  // Copies the program's sample into the test folder and loads its dictionary.
  void Sample(const std::string& program, const char* prefix) {
    namespace fs = std::filesystem;
    // Each test copies a sample only once. A second call for the same program would find the files
    // already there, and std::filesystem::copy without an overwrite option reports that by
    // throwing.
    fs::copy(fs::path(SAMPLES_DIR) / program / "sample", dir_ / program, fs::copy_options::recursive);
    fs::create_directories(dir_ / program / "work");
    // Running from the new work folder makes "../apps" resolve to the copied sample's apps folder,
    // both for DictLoad and for the app-folder setting. The expected captions carry "DEMO work",
    // which matches the login's second item and this folder's name.
    fs::current_path(dir_ / program / "work");
    ASSERT_EQ(DictLoad(StrOf("../apps"), StrOf(prefix), StrOf("")), kOk);
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kAppFolder, StrOf("../apps")), kOk);
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kTitle, StrOf(program == "pelmora" ? "Pelmora" : "Truvesca")), kOk);
    // The part of the identity before the colon shows up in the dumps as the main window's class
    // and as the owner of every screen window, e.g. "PLMRQV13" for pelmora.
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kIdentity, StrOf(program == "pelmora" ? "PLMRQV13:Norvique" : "TRVKQZ13:Norvique")), kOk);
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kDatabaseLogin, StrOf("localhost,DEMO")), kOk);
    // A fixed local clock keeps the date in every caption ("12-10-26") the same from run to run.
    ClockSetFixedLocal(LocalTime{2026, 12, 10, 9, 0, 0, 0});
    // An 80-by-24 base grid with the 24-by-12 font below gives the main window's 960x600 pixels.
    // That is 80 columns × 12 = 960 and 25 rows × 24 = 600, as in the dump's "cells=0,0 80x25".
    Ui().base_grid = {80, 24, 0, 0, 0, 0};
    // The font fixes the cell size that every pixel rectangle in the dumps is derived from, e.g.
    // the 6-cell label "Cuenta" is 72x24 pixels.
    FontRegister(24, 12, 400, StrOf("Lucida Console"));
  }
  void TearDown() override {
    // The current path goes back to the test folder before the base teardown, so the process does
    // not stay inside the sample's work folder that Sample made current.
    std::filesystem::current_path(dir_);
    UiTest::TearDown();
  }
  // Opens a window-definition line's screen in a new window of the kind.
  Hwnd Open(const std::string& line, int kind) {
    // For "CUENTAS,1,60,10,8" the window ends up 60 cells wide and the screen's data file is 8, as
    // the chart-of-accounts test checks.
    WinDefRecord r = WinDefParse(StrOf(line));
    // A definition line without columns or rows passes -1, leaving the size to the window kind.
    Hwnd h = WinCreateKind(kind, 0, StrOf(""), 0, r.columns ? r.columns : -1, r.rows ? r.rows : -1, {});
    EXPECT_NE(h, plat::kNoWindow) << line;
    // EXPECT rather than ASSERT, so the handle is still returned to the caller, which is a
    // value-returning helper, even when opening fails.
    EXPECT_EQ(ScreenOpen(StrOf(r.file), StrOf(r.key), r.number, r.columns, r.rows, r.data_file, StrOf(r.entry)),
              kOk)
        << line;
    ScreenWinFirstFocus(h);  // records the window's record, as its first focus does
    return h;
  }
  // Describes a single window in the same one-line format that DumpWindows uses, so loops can
  // compare window after window.
  std::string Line(Hwnd h) { return plat::DescribeWindow(d.ws(), h); }
  // The headings shown by the lines grid of a window-definition line's
  // screen, the grid built as a document window builds it.
  std::string ShownGridHeadings(const std::string& line) {
    // Kind 2 is the "Mant" window in the per-kind dump. The grid is then built from the same
    // definition line's headings.
    Open(line, 2);
    WinShowTop(-1);
    const std::string headings = ListHeadingsFromPan(StrOf(line));
    const uint16_t level = ListLevelOpen(StrOf(""), StrOf(headings), StrOf(""), 0xFFFF, 20, kListHeadingWidth, {});
    // A level number at or beyond kListLevelCount means no level was opened. Returning it as text
    // makes the heading comparison fail and show the number.
    if (level >= kListLevelCount) return "no grid: " + std::to_string(level);
    const std::string shown = GridHeadingsShown(GridWindow(ListLevelGrid(level)));
    // The list level is closed before the screen window that holds it, the reverse of the opening
    // order.
    ListLevelClose(-1);
    EXPECT_EQ(ScreenWinClose(-1), kOk) << line;
    return shown;
  }
};

TEST_F(SampleScreensTest, ChartOfAccountsInAMaintenanceWindow) {
  Sample("pelmora", "PL");
  // Kind 0 is the full-size main window, 960x600 at 0,0, under which the screen window opens.
  Hwnd main = WinCreateKind(0, 0, StrOf("Pelmora"), 0, 80, 24, {});
  WinShowTop(-1);
  Hwnd w = Open("CUENTAS,1,60,10,8", 2);
  // The last list picks the 1st, 4th, 5th, 7th and 8th of the eight codes. Those give the five
  // buttons Nueva, Siguiente, Ultima, Grabar and Borrar in the dump.
  CtlToolbarCreate(w, 6, StrOf("NEW,TOP,PRV,NXT,BOT,FND,SVE,DEL"),
                   StrOf("Nueva,Primera,Anterior,Siguiente,Ultima,Buscar,Grabar,Borrar"), 24, StrOf("1,4,5,7,8"));
  // With 0x70 the dump shows a button and two disabled edits on the bottom row. The form's footer
  // with 0x40 shows only the disabled edit 1481.
  CtlDialogFooter(w, 0x70);
  WinShowTop(-1);

  const ScreenDesc s = ScreenCurrent();
  EXPECT_EQ(s.field_count, 4);
  EXPECT_EQ(s.data_file, 8);
  // 76 bytes for the four fields.
  EXPECT_EQ(s.record_length, 8 + 40 + 14 + 14);
  EXPECT_EQ(ScreenFieldGet(2).file_field, 2);
  EXPECT_EQ(ScreenFieldGet(3).order, kOrderReadOnly) << "NOEDIT$";
  // A maintenance window counts 0 on the stack, where the modal form later counts 1.
  EXPECT_EQ(WinStackValue(w), 0);
  EXPECT_TRUE(d.ws().IsEnabled(main)) << "a maintenance window leaves the main window enabled";

  EXPECT_EQ(plat::DumpWindows(d.ws()),
            "window \"PLMRQV13\" id=0 px=0,0 960x600 cells=0,0 80x25 \"Pelmora\"\n"
            "window \"Mant\" id=0 px=100,60 720x264 cells=8,3 60x11 \" Plan de cuentas  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"PLMRQV13\"\n"
            "  static \"static\" id=4123 px=25,25 72x24 cells=10,5 6x1 \"Cuenta\"\n"
            "  static \"static\" id=4243 px=25,73 72x24 cells=10,7 6x1 \"Nombre\"\n"
            "  static \"static\" id=4363 px=25,121 48x24 cells=10,9 4x1 \"Debe\"\n"
            "  static \"static\" id=4423 px=25,145 60x24 cells=10,10 5x1 \"Haber\"\n"
            "  static \"static\" id=4543 px=25,193 192x24 cells=10,12 16x1 \"F9: cuenta nueva\"\n"
            "  button \"button\" id=3001 px=135,2 90x24 cells=19,4 8x1 \"Nueva\"\n"
            "  button \"button\" id=3005 px=225,2 90x24 cells=27,4 7x1 \"Siguiente\"\n"
            "  button \"button\" id=3006 px=315,2 90x24 cells=34,4 8x1 \"Ultima\"\n"
            "  button \"button\" id=3008 px=405,2 90x24 cells=42,4 7x1 \"Grabar\"\n"
            "  button \"button\" id=3010 px=495,2 90x24 cells=49,4 8x1 \"Borrar\"\n"
            "  button \"button\" id=3101 px=0,217 60x24 cells=8,13 5x1 \"\"\n"
            "  edit \"edit\" id=1480 px=1,217 84x24 cells=8,13 7x1 \"\" disabled\n"
            "  edit \"edit\" id=1481 px=84,217 636x24 cells=15,13 53x1 \"\" disabled\n"
            "active: window \"Mant\" \" Plan de cuentas  |  12-10-26  |  DEMO work |  www.norvique.example  \"; focus: window \"Mant\" \" Plan de cuentas  |  12-10-26  |  DEMO work |  www.norvique.example  \"\n");
}

// Each window is closed before the next opens, so every kind opens over the main window alone. The
// "enabled-below" column records whether that kind disables the main window: 1 for kinds 1, 2, 8
// and 11.
TEST_F(SampleScreensTest, ItemsInWindowsOfEachKind) {
  Sample("truvesca", "TR");
  Hwnd main = WinCreateKind(0, 0, StrOf("Truvesca"), 0, 80, 24, {});
  WinShowTop(-1);
  std::string lines;
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    Hwnd w = Open("ARTICULOS,1,60,8,3", kind);
    WinShowTop(-1);
    lines += Line(w) + " enabled-below=" + std::to_string(d.ws().IsEnabled(main)) + "\n";
    EXPECT_EQ(ScreenWinClose(-1), kOk) << kind;
    EXPECT_TRUE(d.ws().IsEnabled(main)) << kind;
    EXPECT_EQ(WinTop(), main);
  }
  // After the eleven opens and closes no screen remains counted.
  EXPECT_EQ(ScreenCounterGet(kScreenCount), 0);
  // Kinds 9 to 11 take the identity as class. Only the last fills the whole 960x600 area despite
  // the 60-by-8 definition.
  EXPECT_EQ(lines,
            "window \"LnMant\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=1\n"
            "window \"Mant\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=1\n"
            "window \"MantDlg\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=0\n"
            "window \"Grid\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=0\n"
            "window \"Dialogx\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=0\n"
            "window \"DevSel\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=0\n"
            "window \"Progress\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=0\n"
            "window \"TRVKQZ13\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=1\n"
            "window \"TRVKQZ13\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=0\n"
            "window \"TRVKQZ13\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=0\n"
            "window \"TRVKQZ13\" id=0 px=0,0 960x600 cells=0,0 80x25 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"TRVKQZ13\" enabled-below=1\n");
}

TEST_F(SampleScreensTest, CustomerFormOverTheItems) {
  Sample("truvesca", "TR");
  Hwnd main = WinCreateKind(0, 0, StrOf("Truvesca"), 0, 80, 24, {});
  WinShowTop(-1);
  Hwnd items = Open("ARTICULOS,1,60,8,3", 2);
  WinShowTop(-1);
  // Kind 5 is the modal "Dialogx" window. It is opened over the items window, which becomes its
  // owner.
  Hwnd form = Open("CLIENTES,1,64,12,2", 5);
  ASSERT_EQ(ScreenSetWin(0), kOk);
  // Ids from 2000 up are the form's edit fields in the dump. 2000 is right-aligned, 2012
  // read-only.
  ASSERT_EQ(CtlSetText(form, 2000, StrOf("17")), kOk);
  ASSERT_EQ(CtlSetText(form, 2001, StrOf("Pe\xF1" "a Hermanos S.L.")), kOk);
  ASSERT_EQ(CtlSetText(form, 2006, StrOf("CO")), kOk);
  CtlAddOkButton(form);
  CtlDialogFooter(form, 0x40);
  WinShowTop(-1);
  uint16_t n = 0;
  // WinStackOrder fills n, and only its first n entries are the stack, bottom to top.
  auto order = WinStackOrder(n);
  EXPECT_EQ(std::vector<Hwnd>(order.begin(), order.begin() + n), (std::vector<Hwnd>{main, items, form}));
  EXPECT_EQ(WinStackValue(items), 0);
  EXPECT_EQ(WinStackValue(form), 1);
  // Modality disables just the window directly below the dialog; the main window further down
  // stays enabled.
  EXPECT_FALSE(d.ws().IsEnabled(items)) << "the dialog is modal";
  EXPECT_TRUE(d.ws().IsEnabled(main));
  EXPECT_EQ(ScreenFieldGet(7).order, 7) << "the order of the fields";
  EXPECT_EQ(plat::DumpWindows(d.ws()),
            "window \"TRVKQZ13\" id=0 px=0,0 960x600 cells=0,0 80x25 \"Truvesca\"\n"
            "window \"Mant\" id=0 px=100,60 720x216 cells=8,3 60x9 \" Art\xED" "culos  |  12-10-26  |  DEMO work |  www.norvique.example  \" disabled owner=\"TRVKQZ13\"\n"
            "  static \"static\" id=4122 px=13,25 72x24 cells=9,5 6x1 \"C\xF3" "digo\"\n"
            "  static \"static\" id=4182 px=13,49 132x24 cells=9,6 11x1 \"Descripci\xF3n\"\n"
            "  static \"static\" id=4302 px=13,97 72x24 cells=9,8 6x1 \"Precio\"\n"
            "  static \"static\" id=4362 px=13,121 36x24 cells=9,9 3x1 \"IVA\"\n"
            "window \"Dialogx\" id=0 px=192,120 768x312 cells=16,5 64x13 \" Clientes  |  12-10-26  |  DEMO work |  www.norvique.example  \" active focus owner=\"Mant\"\n"
            "  static \"static\" id=4130 px=13,25 72x24 cells=17,7 6x1 \"C\xF3" "digo\"\n"
            "  static \"static\" id=4194 px=13,49 72x24 cells=17,8 6x1 \"Nombre\"\n"
            "  static \"static\" id=4258 px=13,73 36x24 cells=17,9 3x1 \"NIF\"\n"
            "  static \"static\" id=4322 px=13,97 108x24 cells=17,10 9x1 \"Direcci\xF3n\"\n"
            "  static \"static\" id=4386 px=13,121 108x24 cells=17,11 9x1 \"Poblaci\xF3n\"\n"
            "  static \"static\" id=4514 px=13,169 120x24 cells=17,13 10x1 \"Forma pago\"\n"
            "  static \"static\" id=4536 px=277,169 108x24 cells=39,13 9x1 \"D\xED" "as pago\"\n"
            "  static \"static\" id=4642 px=13,217 60x24 cells=17,15 5x1 \"Banco\"\n"
            "  static \"static\" id=4660 px=229,217 96x24 cells=35,15 8x1 \"Sucursal\"\n"
            "  static \"static\" id=4675 px=409,217 84x24 cells=50,15 7x1 \"Control\"\n"
            "  static \"static\" id=4706 px=13,241 72x24 cells=17,16 6x1 \"Cuenta\"\n"
            "  static \"static\" id=4770 px=13,265 48x24 cells=17,17 4x1 \"IBAN\"\n"
            "  edit \"edit\" id=2000 px=154,25 60x24 cells=29,7 5x1 \"17\" right\n"
            "  edit \"edit\" id=2001 px=154,49 480x24 cells=29,8 40x1 \"Pe\xF1" "a Hermanos S.L.\"\n"
            "  edit \"edit\" id=2002 px=154,73 108x24 cells=29,9 9x1 \"\"\n"
            "  edit \"edit\" id=2003 px=154,97 480x24 cells=29,10 40x1 \"\"\n"
            "  edit \"edit\" id=2004 px=154,121 360x24 cells=29,11 30x1 \"\"\n"
            "  edit \"edit\" id=2005 px=154,169 24x24 cells=29,13 2x1 \"\"\n"
            "  edit \"edit\" id=2006 px=394,169 120x24 cells=49,13 10x1 \"CO\"\n"
            "  edit \"edit\" id=2007 px=154,217 48x24 cells=29,15 4x1 \"\"\n"
            "  edit \"edit\" id=2008 px=334,217 48x24 cells=44,15 4x1 \"\"\n"
            "  edit \"edit\" id=2009 px=502,217 24x24 cells=58,15 2x1 \"\"\n"
            "  edit \"edit\" id=2010 px=154,241 120x24 cells=29,16 10x1 \"\"\n"
            "  edit \"edit\" id=2012 px=154,265 348x24 cells=29,17 29x1 \"\" readonly\n"
            "  button \"button\" id=3100 px=589,349 144x24 cells=65,21 12x1 \"Ok\"\n"
            "  edit \"edit\" id=1481 px=0,361 768x24 cells=16,21 64x1 \"\" disabled\n"
            "active: window \"Dialogx\" \" Clientes  |  12-10-26  |  DEMO work |  www.norvique.example  \"; focus: window \"Dialogx\" \" Clientes  |  12-10-26  |  DEMO work |  www.norvique.example  \"\n");
  // The snapshot draws the windows' cells over each other. "Descripción" at column 9 is cut to
  // "Descrip" because the form starts at cell 16, and 9 + 7 = 16.
  EXPECT_EQ(d.Snapshot(),
            " Truvesca                                                                      x\n"
            "\n"
            "\n"
            "          Art\xED" "culos  |  12-10-26  |  DEMO work                     x\n"
            "\n"
            "         C\xF3" "digo   Clientes  |  12-10-26  |  DEMO work |  www.norvique.example  x\n"
            "         Descrip\n"
            "                 C\xF3" "digo         17\n"
            "         Precio  Nombre      Pe\xF1" "a Hermanos S.L.\n"
            "         IVA     NIF\n"
            "                 Direcci\xF3" "n\n"
            "                 Poblaci\xF3" "n\n"
            "\n"
            "                 Forma pago            D\xED" "as pago CO\n"
            "\n"
            "                 Banco             Sucursal       Control\n"
            "                 Cuenta\n"
            "                 IBAN\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n");
  // The dialog's close box ends its loop; the maintenance window is on top again.
  d.Run(plat::Script().Close());
  // The close queued just above is the event that ends this modal loop. Afterwards the items
  // window must be on top, enabled and active again.
  WinModalLoop(form);
  EXPECT_EQ(WinTop(), items);
  EXPECT_TRUE(d.ws().IsEnabled(items));
  EXPECT_EQ(d.ws().Active(), items);
}

// Each lines grid of the samples shows its column headings, taken from the
// label line that its screen places on the grid's top row.
TEST_F(SampleScreensTest, TruvescaDocumentGridsShowTheirHeadings) {
  Sample("truvesca", "TR");
  WinCreateKind(0, 0, StrOf("Truvesca"), 0, 80, 24, {});
  WinShowTop(-1);
  // The headings come from the label line that each screen places on its grid's top row, joined
  // with commas. On a mismatch the snapshot is printed.
  EXPECT_EQ(ShownGridHeadings("ALBARANES,1,64,18,8"), "Art\xED" "culo,Cantidad,Precio") << d.Snapshot();
  EXPECT_EQ(ShownGridHeadings("FACTURAS,1,64,20,14"), "Albar\xE1" "n,Fecha,Base,IVA,Total") << d.Snapshot();
}

TEST_F(SampleScreensTest, PelmoraLineGridsShowTheirHeadings) {
  Sample("pelmora", "PL");
  WinCreateKind(0, 0, StrOf("Pelmora"), 0, 80, 24, {});
  WinShowTop(-1);
  // The pelmora journal uses the full 80-column width, and its grid shows seven headings.
  EXPECT_EQ(ShownGridHeadings("PLDIA,1,80,22,9"), "Fecha,Asto.,L\xEDn,Debe,Haber,Concepto,Importe") << d.Snapshot();
  EXPECT_EQ(ShownGridHeadings("CTALINEAS,1,60,16,8"), "Cuenta,Nombre") << d.Snapshot();
}

}  // namespace
}  // namespace eng::test
