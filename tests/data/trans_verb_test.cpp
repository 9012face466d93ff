/*
 * Drives the export and import verbs through stubbed TransServices and MaintServices. A static
 * list records each form caption in the order the verb asks for it, and the accept lambdas answer
 * by caption. TransBoundsForm and TransKeyOfBounds turn a per-field choice string into the bounds
 * form and a key number. The tests then follow TransMenuVerb, TransRun and TransRunWithProgress to
 * the file they write or read, and check confirmation, cancellation and progress reporting.
 * TearDown clears both service sets so that lambdas with static state do not reach later tests.
 */
#include "data/trans/trans_verb.h"

#include "core/proc/exec_keywords.h"
#include "core/start/app_verbs.h"
#include "data/scans/maint_services.h"
#include "data/trans/trans_services.h"
#include "tests/data/trans_fixture.h"

namespace eng::test {
namespace {

using V = std::vector<std::string>;

class TransVerbTest : public TransTest {
 protected:
  void TearDown() override {
    TransSetServices({});
    MaintSetServices({});
    TransTest::TearDown();
  }
  // The forms asked, by caption, and the answers given by caption.
  static V& Asked() {
    // A function-local static lets the capture-free accept lambdas, which are plain function
    // pointers, record captions.
    static V v;
    return v;
  }
};

TEST_F(TransVerbTest, BoundsFormFollowsTheChoices) {
  struct Case {
    std::string choices;
    std::string form;
    uint16_t key;
  };
  // Position i of the choice string belongs to field i of clientes. An L gives a lower and an
  // upper item, and an S gives one equality item. The key expected is 1 for "L S", 2 for "  L" and
  // 0 when the L is absent.
  const Case cases[] = {
      {"L S", "'CODE (Desde):':'A10':CODE{}>=,'CODE (Hasta):':'A10':CODE{}<=,'CITY :':'A20':CITY{}==", 1},
      {" S", "'NAME :':'A30':NAME{}==", 0},
      {"  L", "'CITY (Desde):':'A20':CITY{}>=,'CITY (Hasta):':'A20':CITY{}<=", 2},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransBoundsForm(fx::kClientes, c.choices), c.form) << "[" << c.choices << "]";
    EXPECT_EQ(TransKeyOfBounds(fx::kClientes, c.choices), c.key) << "[" << c.choices << "]";
  }
}

TEST_F(TransVerbTest, TheVerbAsksItsFormsAndRunsTheExport) {
  AddCustomers();
  Asked().clear();
  TransServices ts;
  ts.accept = [](StrPair caption, StrPair items, std::string* values, std::string* cond) -> Status {
    Asked().push_back(caption.str());
    // The caption is matched both through StrPair's own comparison and through its view of the
    // 1252 bytes.
    if (caption == "Límites de Transacción" || caption.view() == "L\xEDmites de Transacci\xF3n") {
      *values = "'B','C'";
      *cond = "";
      return kOk;
    }
    if (caption.view() == "Selecci\xF3n de Campos") {
      EXPECT_EQ(items.str(), "'CODE (Y/N):':'L1'::1,'NAME (Y/N):':'L1'::1,'CITY (Y/N):':'L1'::1");
      *values = "'1','0','1'";
      return kOk;
    }
    if (caption.view() == "Selecci\xF3n de Fichero") {
      EXPECT_EQ(items.str(), "'Fichero:':'A255'::'verb.csv','Modo a\xF1" "adir:':'L1'::'1'");
      *values = "'verb.csv','0'";
      return kOk;
    }
    if (caption.view() == "Actualizacion Relacional") {
      *values = "'0'";
      return kOk;
    }
    return kStCancelled;
  };
  ts.choose_external = [](bool save, std::string* chosen) -> Status {
    EXPECT_TRUE(save);
    *chosen = "verb.csv";
    return kOk;
  };
  TransSetServices(ts);
  // The third argument 'L' skips the form of bound choices; bounds B to C keep BETO and CARLA, and
  // a finished run returns kStDetailText.
  EXPECT_EQ(TransMenuVerb(StrOf("52,clientes,'L'")), kStDetailText);
  EXPECT_EQ(Asked(), (V{"Selecci\xF3n de Campos", "Actualizacion Relacional", "Selecci\xF3n de Fichero",
                        "L\xEDmites de Transacci\xF3n"}));
  EXPECT_EQ(Get("verb.csv"), "\"BETO\",\"Sevilla\"\r\n\"CARLA\",\"\"\r\n");
  // A cancelled form ends the verb with 122 and runs nothing.
  Asked().clear();
  std::filesystem::remove("verb.csv");
  // Without the third argument, the first form asked has a caption this lambda does not answer, so
  // it returns kStCancelled and the verb stops before writing.
  EXPECT_EQ(TransMenuVerb(StrOf("52,clientes")), kStCancelled);
  EXPECT_FALSE(Has("verb.csv"));
  // A cancelled verb leaves no bounds parameter behind.
  EXPECT_EQ(TransParm(kTpAcBound), "");
}

// The forms say what their letters mean; the fields marked yes, as "1" or
// as the letter typed, are exported, exactly those and in their order; a
// first form confirmed with no bound chosen asks the range of the first
// field instead of answering that the user cancelled.
TEST_F(TransVerbTest, TheExportTakesExactlyTheFieldsMarked) {
  AddCustomers();
  Asked().clear();
  TransServices ts;
  ts.accept = [](StrPair caption, StrPair items, std::string* values, std::string* cond) -> Status {
    Asked().push_back(caption.str());
    *cond = "";
    if (caption.view() == "Selecci\xF3n de Campos de Limites") {
      EXPECT_EQ(items.str(), "'CODE (L desde-hasta, S igual a):':'A1','NAME (L desde-hasta, S igual a):':'A1',"
                             "'CITY (L desde-hasta, S igual a):':'A1'");
      *values = "'','',''";  // nothing chosen
      return kOk;
    }
    if (caption.view() == "L\xEDmites de Transacci\xF3n") {
      EXPECT_EQ(items.str(), "'CODE (Desde):':'A10':CODE{}>=,'CODE (Hasta):':'A10':CODE{}<=")
          << "the range of the first field";
      *values = "'',''";
      return kOk;
    }
    if (caption.view() == "Selecci\xF3n de Campos") {
      *values = "'Y','n','1'";  // CODE as typed, NAME no, CITY as shown
      return kOk;
    }
    if (caption.view() == "Selecci\xF3n de Fichero") {
      *values = "'marked.csv','0'";
      return kOk;
    }
    *values = "'0'";
    return kOk;
  };
  ts.choose_external = [](bool, std::string* chosen) -> Status {
    *chosen = "marked.csv";
    return kOk;
  };
  TransSetServices(ts);
  EXPECT_EQ(TransMenuVerb(StrOf("52,clientes")), kStDetailText);
  // With no 'L' argument, the form of bound choices comes first and the range form comes last.
  EXPECT_EQ(Asked(), (V{"Selecci\xF3n de Campos de Limites", "Selecci\xF3n de Campos", "Actualizacion Relacional",
                        "Selecci\xF3n de Fichero", "L\xEDmites de Transacci\xF3n"}));
  // "Y" and "1" both mark a field, "n" does not, so CODE and CITY are written in field order.
  EXPECT_EQ(Get("marked.csv"), "\"ANA\",\"Madrid\"\r\n\"BETO\",\"Sevilla\"\r\n\"CARLA\",\"\"\r\n");
}

TEST_F(TransVerbTest, EachRecordIsConfirmedAndACancelEndsTheRun) {
  AddCustomers();
  static int confirmations;
  confirmations = 0;
  TransServices ts;
  ts.accept = [](StrPair caption, StrPair items, std::string*, std::string*) -> Status {
    // Any other form gets kStNotAvailable, so only the confirmation form takes part here.
    if (caption.view() != "Confirmaci\xF3n de Transacci\xF3n") return kStNotAvailable;
    EXPECT_EQ(items.str(), "'Seguir:':'L1'");
    // The first record is confirmed and the second cancelled, which ends the whole run.
    return ++confirmations == 1 ? Status{kOk} : Status{kStCancelled};
  };
  TransSetServices(ts);
  TransParmsClear();
  TransParmSet(kTpFile, "1");
  TransParmSet(kTpStruct, "CODE{}");
  TransParmSet(kTpAcConfirm, "'Seguir:':'L1'");
  // The confirmation items come from kTpAcConfirm; ANA is written before the cancel and nothing
  // after it.
  EXPECT_EQ(TransRun("conf.csv", 0xFFFF, 52, nullptr, nullptr), kStCancelled);
  EXPECT_EQ(confirmations, 2);
  EXPECT_EQ(Get("conf.csv"), "\"ANA\"\r\n");
  EXPECT_EQ(Count(), 1u);
}

TEST_F(TransVerbTest, AnExportShowsEachRecordsKeyInItsProgressWindow) {
  static std::vector<std::string> shown;
  shown.clear();
  TransServices ts;
  // Each step text is recorded so that the record keys shown can be checked.
  ts.progress_step = [](uint32_t, StrPair text) -> Status {
    shown.push_back(text.str());
    return kOk;
  };
  TransSetServices(ts);
  AddCustomers();
  TransParmsClear();
  TransParmSet(kTpFile, "1");
  EXPECT_EQ(TransRunWithProgress("c.rel", 0xFFFF, 4, nullptr), kStDetailText);
  ASSERT_FALSE(shown.empty());
  for (const std::string& text : shown) EXPECT_FALSE(text.empty());
  // The window shows ANA's key first and CARLA's last, one step per record in order.
  EXPECT_NE(shown.front().find("ANA"), std::string::npos) << shown.front();
  EXPECT_NE(shown.back().find("CARLA"), std::string::npos) << shown.back();
}

TEST_F(TransVerbTest, AFileImportCountsItsBytesOverBothPassesUnderItsTitle) {
  static uint32_t opened, advanced;
  static std::string title;
  opened = advanced = 0;
  title.clear();
  MaintServices ms;
  // Stores the step total and the title the import's progress window opens with.
  ms.progress_open = [](uint32_t steps, StrPair t) {
    opened = steps;
    title = t.str();
  };
  MaintSetServices(ms);
  TransServices ts;
  ts.progress_step = [](uint32_t amount, StrPair text) -> Status {
    // A file import passes no text with its steps, only an amount.
    EXPECT_TRUE(text.empty()) << "a file import's window counts bytes";
    advanced += amount;
    return kOk;
  };
  TransSetServices(ts);
  AddCustomers();
  // Mode 4 exports the table to c.rel, which the mode 5 import then reads back into the emptied
  // table.
  ASSERT_EQ(Run(fx::kClientes, "c.rel", 4), kOk);
  Empty(fx::kClientes);
  TransParmsClear();
  TransParmSet(kTpFile, "1");
  EXPECT_EQ(TransRunWithProgress("c.rel", 0xFFFF, 5, nullptr), kStDetailText);
  // The window opens for 360 and the steps add up to the same 360, so both passes together fill
  // the total.
  EXPECT_EQ(opened, 360u);
  EXPECT_EQ(advanced, 360u);
  EXPECT_EQ(title, "Proceso en progreso.....c.rel");
  // The IMPORT statement's window carries the file name part of its name.
  Empty(fx::kClientes);
  std::filesystem::create_directories("sub");
  std::filesystem::copy_file("c.rel", "sub/c.rel");
  ExecArgs args;
  args.count = 3;
  // Three arguments, the first a text holding the path and the others integers, as TransStatements
  // reads them for kExecImport.
  args.kinds = {1, 0, 0};
  args.texts[0] = "sub/c.rel";
  args.ints = {0, 0, 1};
  TransParmsClear();
  TransParmSet(kTpFile, "1");
  EXPECT_EQ(TransStatements(kExecImport, args), kOk);
  // The title takes only the file name part, c.rel, not the sub folder.
  EXPECT_EQ(title, "Proceso en progreso.....c.rel");
  EXPECT_EQ(Records(fx::kClientes).size(), 3u);
}

}  // namespace
}  // namespace eng::test
