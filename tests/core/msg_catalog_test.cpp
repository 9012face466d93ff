/*
 * Checks how message texts are looked up by four-digit reference: built-in Spanish texts, default
 * text carried after the number, application texts from 1000 upward through a hook, and
 * KV_LANG_<code>.MSJ catalogue files. A catalogue replaces texts only inside the number ranges its
 * lines cover. It is searched for once per MsgCatalogReset, and MsgCatalogCurrentState and
 * MsgCatalogLoadStatus report the outcome. MsgCatalogAdd takes lines from the shared kLineQueue,
 * while file loading does not touch it. The last test covers language indexes and
 * language-specific file names.
 */
#include "core/messages/msg_catalog.h"

#include <string>

#include "core/messages/err_register.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/cp1252.h"
#include "core/text/str_format.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

class MsgCatalogTest : public TempFolderTest {
 protected:
  // The base setup runs first, then the language is set to ES, so every test starts with Spanish
  // unless it calls Lang itself.
  void SetUp() override {
    TempFolderTest::SetUp();
    Lang("ES");
  }
  // The code goes into the settings list; an empty code means no language is chosen.
  static void Lang(const char* code) { DynStrSet(sl::kSettings, sl::kLanguage, StrFromC(code)); }
  // Looks the reference up and returns the text as std::string for comparison.
  static std::string L(const char* ref) { return S(MsgText(ref)); }
};

TEST_F(MsgCatalogTest, BuiltInTextsWithoutACatalogue) {
  EXPECT_EQ(L("0033"), "Recuerde sus Copias de Seguridad");
  EXPECT_EQ(L("0012"), "Mensaje Informativo");
  // A number without a built-in text, number zero and a non-numeric reference all give an empty
  // text, not a failure.
  EXPECT_EQ(L("0069"), "");
  EXPECT_EQ(L("0000"), "");
  EXPECT_EQ(L("abcd"), "");
  EXPECT_EQ(L("1020"), "");  // no application table installed
  // No catalogue file exists here, so the state stays kNone while the load status is kOk: a
  // missing file is no error.
  EXPECT_EQ(MsgCatalogCurrentState(), MsgCatalogState::kNone);
  EXPECT_EQ(MsgCatalogLoadStatus(), kOk);
  std::string menu = L("0110");
  // Built-in texts may be menu definitions; tabs and %APNAME% come back as stored, unexpanded.
  EXPECT_EQ(menu, "'Informes','\tCrear Nuevo,[$]','\tInformes,[$]%APNAME%report.ppn'");
}

TEST_F(MsgCatalogTest, ReferenceCarriesItsOwnDefaultText) {
  // The text after the number and one space is returned, and it wins over a built-in text for the
  // same number.
  EXPECT_EQ(L("0031 Proceso no definido"), "Proceso no definido");
  EXPECT_EQ(L("0004 Otro texto"), "Otro texto");  // not the built-in "Fichero no encontrado:%s"
  // An empty carried text is still returned as empty, not replaced by the built-in one.
  EXPECT_EQ(L("0004 "), "");
  EXPECT_EQ(L("0000 texto"), "");  // number 0 has no text of its own
}

// Hook that answers only 1002; an empty StrPair for any other number makes the lookup give an
// empty text.
StrPair AppTexts(StrPair number) {
  if (number == "1002") return StrFromC("Asiento Predefinido");
  return StrPair{};
}

TEST_F(MsgCatalogTest, ApplicationTextsFromOneThousand) {
  AppFunctions app;
  app.message_text = &AppTexts;
  // Numbers from 1000 go to the hook, while lower numbers still come from the built-in table.
  AppFunctionsSet(app);
  EXPECT_EQ(L("1002"), "Asiento Predefinido");
  EXPECT_EQ(L("1004"), "");
  EXPECT_EQ(L("0033"), "Recuerde sus Copias de Seguridad");
}

TEST_F(MsgCatalogTest, LanguageFileReplacesTexts) {
  Put("KV_LANG_ES.MSJ",
      "0005 Cinco\r\n"
      "0007 Siete\\nLinea\r\n"
      "# a comment line\r\n"
      "0008 Ocho\r\n"
      "1020 X,Y\r\n");
  // The first lookup triggers the load, so the state is only checked after it.
  EXPECT_EQ(L("0006"), "");                   // a gap inside the range
  EXPECT_EQ(MsgCatalogCurrentState(), MsgCatalogState::kLoaded);
  EXPECT_EQ(L("0005"), "Cinco");
  EXPECT_EQ(L("0007"), "Siete\r\nLinea");
  EXPECT_EQ(L("0008"), "Ocho");
  EXPECT_EQ(L("1020"), "X,Y");                // a second range far from the first
  EXPECT_EQ(L("0004"), "Fichero no encontrado:%s");  // outside every range: built in
  EXPECT_EQ(L("0031 Proceso no definido"), "Proceso no definido");
  // Inside a loaded range the catalogue wins even over a carried default text.
  EXPECT_EQ(L("0006 Seis"), "");              // the loaded catalogue wins, even empty
  // Loaded texts are stored back to back, with no separators, in the work string kCatalogText.
  EXPECT_EQ(S(DynStrGet(sl::kWork, sl::kCatalogText)), "CincoSiete\r\nLineaOchoX,Y");
}

TEST_F(MsgCatalogTest, LookedForOnceAndResetLooksAgain) {
  EXPECT_EQ(L("0033"), "Recuerde sus Copias de Seguridad");
  Put("KV_LANG_ES.MSJ", "0033 No olvide las copias\r\n");
  // The file is searched for only on the first lookup after a reset; a file created later is
  // ignored until MsgCatalogReset.
  EXPECT_EQ(L("0033"), "Recuerde sus Copias de Seguridad");  // not looked for again
  MsgCatalogReset();
  EXPECT_EQ(L("0033"), "No olvide las copias");
}

TEST_F(MsgCatalogTest, AnyLanguageFileServesWithoutALanguage) {
  Lang("");
  Put("KV_LANG_FR.MSJ", "0012 Message d'information\n");
  Put("KV_LANG_DE.MSJ", "0012 Hinweis\n");
  // With no language code, any catalogue file is taken, the first in name order: DE sorts before
  // FR.
  EXPECT_EQ(L("0012"), "Hinweis");  // the first in name order
}

TEST_F(MsgCatalogTest, ApplicationFolderFirstThenCurrentFolder) {
  std::filesystem::create_directory("app");
  DynStrSet(sl::kSettings, sl::kAppFolder, StrFromC("app"));
  Put("KV_LANG_ES.MSJ", "0012 Del directorio actual\n");
  // The lowercase name is still found, and the application folder is searched before the current
  // one.
  Put("app/kv_lang_es.msj", "0012 De la aplicacion\n");
  EXPECT_EQ(L("0012"), "De la aplicacion");
  std::filesystem::remove("app/kv_lang_es.msj");
  MsgCatalogReset();
  EXPECT_EQ(L("0012"), "Del directorio actual");
}

TEST_F(MsgCatalogTest, OutOfOrderLinesAreSkipped) {
  Put("KV_LANG_ES.MSJ", "0010 Diez\n0005 Cinco\n0012 Doce\n");
  // A number lower than the one before it makes the load report kStAtypical; that line is dropped
  // and the rest load.
  EXPECT_EQ(MsgCatalogLoad(), kStAtypical);
  EXPECT_EQ(L("0010"), "Diez");
  // 0011 lies inside the 0010–0012 range, so it is empty; 0005 lies outside it and falls back to
  // the built-in text.
  EXPECT_EQ(L("0011"), "");
  EXPECT_EQ(L("0012"), "Doce");
  EXPECT_EQ(L("0005"), "Proceso Completado Satisfactoriamente");
}

TEST_F(MsgCatalogTest, MalformedFilesLeaveTheBuiltInTexts) {
  struct Case { std::string language; std::string file; std::string bytes; Status want; };
  std::string many;
  // Builds 256 lines numbered 0101 to 0356, each with the text "t".
  for (int i = 1; i <= 256; ++i) many += "0" + std::to_string(100 + i) + " t\r\n";
  // Five failures: a file name over the length limit, a code that is a path, one line more than
  // the 255 that fit, a text longer than one string, and 62000 bytes that fit one string yet
  // exceed the room for catalogue text.
  const Case cases[] = {
      {"ESPA", "", "", kStStringTooLong},        // "KV_LANG_ESPA.MSJ" is 16 characters
      {"../", "", "", kStBadData},               // a language code is no path
      {"ES", "KV_LANG_ES.MSJ", many, kStDataOutBound},
      {"ES", "KV_LANG_ES.MSJ", "0012 " + std::string(70000, 'x') + "\n", kStStringTooLong},
      {"ES", "KV_LANG_ES.MSJ", "0012 " + std::string(62000, 'x') + "\n", kStStrOutBound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + " " + std::to_string(c.want));
    // The reset makes MsgCatalogLoad search again; a file from an earlier case may still be in the
    // folder.
    MsgCatalogReset();
    Lang(c.language.c_str());
    if (!c.file.empty()) Put(c.file, c.bytes);
    EXPECT_EQ(MsgCatalogLoad(), c.want);
    // After any failure the state stays kNone, the failure is kept as the load status, and lookups
    // use the built-in texts.
    EXPECT_EQ(MsgCatalogCurrentState(), MsgCatalogState::kNone);
    EXPECT_EQ(MsgCatalogLoadStatus(), c.want);
    EXPECT_EQ(L("0012"), "Mensaje Informativo");
    EXPECT_EQ(L("0101"), "Contados %s registros en %s");
  }
}

TEST_F(MsgCatalogTest, AFileOf255LinesStillLoads) {
  std::string lines;
  // Zero-pads each number to four digits, giving 0001 m1 up to 0255 m255.
  for (int i = 1; i <= 255; ++i) lines += (i < 10 ? "000" : i < 100 ? "00" : "0") + std::to_string(i) + " m" + std::to_string(i) + "\n";
  Put("KV_LANG_ES.MSJ", lines);
  EXPECT_EQ(MsgCatalogLoad(), kOk);
  EXPECT_EQ(L("0001"), "m1");
  EXPECT_EQ(L("0255"), "m255");
  EXPECT_EQ(L("0256"), "");  // past the range: the built-in table has no 0256
}

TEST_F(MsgCatalogTest, AddOf256LinesOrNoneRemovesThemAndAddsNothing) {
  for (int i = 0; i < 256; ++i) DynStrPush(sl::kLineQueue, StrFromC("0012 x"));
  // 256 lines exceed the limit: Add returns kOk and loads nothing, yet still takes all 256 off the
  // queue.
  EXPECT_EQ(MsgCatalogAdd(256), kOk);
  EXPECT_EQ(DynStrCount(sl::kLineQueue), 0);
  EXPECT_EQ(StrError(MsgCatalogText(12)), kStNoData);
  EXPECT_EQ(MsgCatalogAdd(0), kOk);
}

TEST_F(MsgCatalogTest, CatalogueTextsAreNotRunAsFormats) {
  Put("KV_LANG_ES.MSJ", "0101 %n%s%s%s%x%p\n");
  StrPair text = MsgText("0101");
  EXPECT_EQ(S(text), "%n%s%s%s%x%p");
  // The text comes back verbatim. When formatted with one argument, the first %s takes "a", the %s
  // with no argument vanish, and %n, %x and %p stay literal.
  EXPECT_EQ(S(StrFormat(200, text, {"a"})), "%na%x%p");
}

TEST_F(MsgCatalogTest, AddTakesLinesFromTheQueue) {
  DynStrPush(sl::kLineQueue, StrFromC("0020 Veinte"));
  DynStrPush(sl::kLineQueue, StrFromC("0022 Veintidos"));
  DynStrPush(sl::kLineQueue, StrFromC("left for another reader"));
  // Only the first two lines are taken; the third stays for another reader.
  EXPECT_EQ(MsgCatalogAdd(2), kOk);
  EXPECT_EQ(DynStrCount(sl::kLineQueue), 1);
  EXPECT_EQ(S(MsgCatalogText(20)), "Veinte");
  // 21 lies between 20 and 22, so it is empty; 19 and 23 lie outside the range and give kStNoData.
  EXPECT_EQ(S(MsgCatalogText(21)), "");
  EXPECT_EQ(S(MsgCatalogText(22)), "Veintidos");
  EXPECT_EQ(StrError(MsgCatalogText(23)), kStNoData);
  EXPECT_EQ(StrError(MsgCatalogText(19)), kStNoData);
}

TEST_F(MsgCatalogTest, LoadLeavesTheLineQueueAlone) {
  DynStrPush(sl::kLineQueue, StrFromC("0001 a line of a procedure being read"));
  Put("KV_LANG_ES.MSJ", "0012 Aviso\n");
  EXPECT_EQ(L("0012"), "Aviso");
  EXPECT_EQ(DynStrCount(sl::kLineQueue), 1);
}

TEST_F(MsgCatalogTest, LanguageIndexAndFileNames) {
  // ES is index 2 and an unknown code such as PT is 0. The calls below show index 1 as en, 3 as fr
  // and 5 as it.
  EXPECT_EQ(MsgLangIndex(), 2);
  // Index -1 uses the current language. The lowercase suffix goes before the first dot of the last
  // path part, so the dot in the folder c:\a.b is passed over.
  EXPECT_EQ(S(MsgLangFileName(StrFromC("ayuda.HLP"), -1)), "ayuda_es.HLP");
  EXPECT_EQ(S(MsgLangFileName(StrFromC("c:\\a.b\\ayuda.HLP"), 1)), "c:\\a.b\\ayuda_en.HLP");
  EXPECT_EQ(S(MsgLangFileName(StrFromC("dir/ayuda.tar.gz"), 5)), "dir/ayuda_it.tar.gz");
  EXPECT_EQ(S(MsgLangFileName(StrFromC("ayuda"), 3)), "ayuda_fr");
  // Indexes 0 and 6 leave the name unchanged, and so does -1 once the language has index 0.
  EXPECT_EQ(S(MsgLangFileName(StrFromC("ayuda.HLP"), 0)), "ayuda.HLP");
  EXPECT_EQ(S(MsgLangFileName(StrFromC("ayuda.HLP"), 6)), "ayuda.HLP");
  Lang("PT");
  EXPECT_EQ(MsgLangIndex(), 0);
  EXPECT_EQ(S(MsgLangFileName(StrFromC("ayuda.HLP"), -1)), "ayuda.HLP");
  Lang("DE");
  EXPECT_EQ(MsgLangIndex(), 4);
}

}  // namespace
}  // namespace eng::test
