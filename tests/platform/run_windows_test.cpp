// The window system of a run without a terminal: windows are made and work
// as in one; a loop that would wait for a person writes one line naming the
// window, ends at once, and every later loop ends too, so a batch run never
// hangs; message boxes are answered with their safe default on the error
// stream.
#include "platform/frontends/run_windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/controls/ctl_edit.h"
#include "platform/controls/ctl_static.h"
#include "platform/winsys/win_core.h"

namespace plat {
namespace {

std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

Hwnd Top(WinSystem& ws, std::string_view caption, std::string_view class_name = {}) {
  CreateParams p;
  p.text = caption;
  p.class_name = class_name;
  p.style = kWsCaption;
  p.x = 0;
  p.y = 0;
  p.w = 240;
  p.h = 96;
  Hwnd h = ws.Create(p);
  ws.Show(h, ShowCmd::kShow);
  ws.Activate(h);
  return h;
}

class RunWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { err_ = std::tmpfile(); }
  void TearDown() override { std::fclose(err_); }
  std::FILE* err_ = nullptr;
};

TEST_F(RunWindowsTest, ABatchRunWorksItsWindowsAndCancelsTheOneThatWaits) {
  RunWindows run("pelmora", err_);
  run.Open(false);
  ASSERT_TRUE(run.batch());
  WinSystem& ws = run.ws();
  // Windows and controls work without anybody there.
  Hwnd form = Top(ws, "Cierre del ejercicio");
  Hwnd edit = CreateEdit(ws, form, 2001, {12, 24, 96, 24});
  ws.SetText(edit, "20241231");
  EXPECT_EQ(ws.GetText(edit), "20241231");
  EXPECT_FALSE(run.cancelled());

  // The form's loop would wait: it ends at once, once, with one line.
  Msg m;
  EXPECT_FALSE(ws.GetMessage(m));
  EXPECT_TRUE(run.cancelled());
  EXPECT_EQ(ReadAll(err_), "pelmora: la ventana \xC2\xAB" "Cierre del ejercicio\xC2\xBB espera una respuesta y no hay "
                           "terminal ni guion que pueda darla: cancelado\n");
  // Every later loop ends too, and says nothing more.
  Hwnd other = Top(ws, "Otra");
  EXPECT_EQ(ws.RunLoop(), -1);
  EXPECT_TRUE(ws.IsWindow(other));
  EXPECT_EQ(ReadAll(err_).find("Otra"), std::string::npos);
}

TEST_F(RunWindowsTest, MessageBoxesOfABatchRunTakeTheirSafeAnswerOnTheErrorStream) {
  RunWindows run("truvesca", err_);
  run.Open(false);
  MsgBoxRequest r;
  r.text = "\xBFSeguir?";
  r.kind = 5;
  r.style = MsgBoxKindStyle(5);
  EXPECT_EQ(run.msgbox().Show(r), MsgAnswer::kNo);
  EXPECT_EQ(ReadAll(err_), "truvesca: \xC2\xBFSeguir? -> No\n");
  EXPECT_FALSE(run.cancelled()) << "a box never waits";
}

TEST(RunWindowsLine, NamesTheWindowThatWaits) {
  struct Case {
    const char* what;
    const char* caption;
    const char* class_name;
    bool active;
    std::string line;
  };
  const Case cases[] = {
      {"the caption, code page 1252 as UTF-8", "Selecci\xF3n de Tabla ", "", true,
       "p: la ventana \xC2\xABSelecci\xC3\xB3n de Tabla\xC2\xBB espera una respuesta"},
      {"no caption: the class name", "", "Chooser", true, "p: la ventana \xC2\xAB" "Chooser\xC2\xBB espera una respuesta"},
      {"nothing active: the topmost shown window", "Informe", "", false, "p: la ventana \xC2\xABInforme\xC2\xBB espera una respuesta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WinSystem ws;
    Hwnd h = Top(ws, c.caption, c.class_name);
    if (!c.active) {
      Hwnd hidden = Top(ws, "Oculta");
      ws.Show(hidden, ShowCmd::kHide);
    }
    ASSERT_TRUE(ws.IsWindow(h));
    EXPECT_EQ(RunWindows::WaitingLine("p", ws).rfind(c.line, 0), 0u) << RunWindows::WaitingLine("p", ws);
  }
  WinSystem none;
  EXPECT_EQ(RunWindows::WaitingLine("p", none).rfind("p: el programa espera una respuesta", 0), 0u) << "a key awaited";
}

}  // namespace
}  // namespace plat
