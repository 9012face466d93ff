// A fresh runtime in a temporary folder with the variable store started, for
// the output layer's tests; helpers for the printer-codes file.
#pragma once

#include <string>

#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "output/devices/device.h"
#include "output/devices/output_state.h"
#include "platform/winsys/win_core.h"
#include "tests/support/temp_folder.h"

namespace eng::test {

class OutputTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_EQ(VarInitSystem(), kOk);
  }

  // A codes file whose entry n has the code bytes of field k = codes(n, k),
  // width and lines as given.
  template <typename Codes>
  static std::string CodesFile(int entries, Codes codes, int width = 80, int lines = 72) {
    std::string f = "Cond on,Cond off,Wide on,Wide off,Und on,Und off,Bold on,Bold off,It on,It off,Width,Lines\r\n";
    f.resize(160, ' ');
    for (int n = 1; n <= entries; ++n) {
      std::string e(96, '\0');
      for (int k = 0; k < 10; ++k) {
        std::string c = codes(n, k);
        e.replace(static_cast<size_t>(k) * 8, c.size(), c);
      }
      e[80] = static_cast<char>(width);
      e[88] = static_cast<char>(lines);
      f += e;
    }
    return f;
  }

  // What an open device has written so far: its staged file (a file device
  // writes beside its target until it ends), else the file itself.
  static std::string Written(const DeviceRecord& d, const std::string& file) {
    return Get(d.staged.empty() ? file : d.staged.path());
  }

  // Forgets the codes table, so the next use reads the file again.
  static void ResetTable() { DynStrSet(sl::kWork, sl::kPrinterCodes, StrPair{}); }

  // A captioned window of 80 x 24 cells, shown and active: the owner of the
  // viewer and the dialogs under test.
  static plat::Hwnd MainWindow(plat::WinSystem& ws) {
    plat::CreateParams p;
    p.text = "main";
    p.style = plat::kWsCaption;
    p.w = 80 * 12;
    p.h = 24 * 24;
    const plat::Hwnd main = ws.Create(p);
    ws.Show(main, plat::ShowCmd::kShow);
    ws.Activate(main);
    return main;
  }

  static void DeclareText(const std::string& name, const std::string& value) {
    ScratchScope scope;
    ASSERT_EQ(VarAssign(StrOf(name), StrOf(value)), kOk);
  }
};

}  // namespace eng::test
