/*
 * Checks how codes become texts. ErrCodeName and ErrModuleName index fixed name lists. ErrName
 * also draws on the register's code, the incident text and an application's naming hook. ErrText
 * builds the user's message from those pieces plus the recorded module. Expected non-ASCII names
 * go through Cp1252 so they compare as one-byte text.
 */
#include "core/messages/err_names.h"

#include <string>

#include "core/messages/err_register.h"
#include "core/start/hooks.h"
#include "core/text/cp1252.h"
#include "tests/support/core_fixture.h"

namespace eng::test {
namespace {

using ErrNamesTest = CoreTest;

TEST_F(ErrNamesTest, StatusNamesByNumber) {
  struct Case { Status code; std::string name; };
  const Case cases[] = {
      {122, "Cancelado por el usuario"}, {126, "Datos incorrectos"},   {127, "No hay datos"},
      {128, "Tipos Incompatibles"},      {132, std::string(Cp1252("Ejecución de Procedimiento").view())},
      {145, "OUTOFMEMORY"},              {146, "STRINGTOOLONG"},       {163, "de Datos"},
      {164, "Fichero no encontrado"},    {181, "Variable ScreenField"}, {183, "Datos Existentes"},
      {185, "Soporte Grafico Insuficiente"},
      // No name: 121, the gaps 182 and 184, anything past the list.
      {121, "Indefinido"}, {182, "Indefinido"}, {184, "Indefinido"}, {186, "Indefinido"},
      {0xFFFF, "Indefinido"}, {5, "Indefinido"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(ErrCodeName(c.code)), c.name) << c.code;
  // Cp1252 turns the accented letter into one byte, so this 26-character name is 26 bytes long.
  EXPECT_EQ(ErrCodeName(132).len, 26);  // "ó" is one byte
}

TEST_F(ErrNamesTest, ModuleNamesFromOne) {
  EXPECT_EQ(S(ErrModuleName(kModStringInit)), "STRINGINIT");
  EXPECT_EQ(S(ErrModuleName(kModMemAcums)), "Malloc-MemAcums");
  EXPECT_EQ(S(ErrModuleName(kModStreams)), "Streams");
  EXPECT_EQ(S(ErrModuleName(kModHtmlScan)), "HtmlScan");
  // Module numbers start at 1, and both 0 and 23 give an empty name.
  EXPECT_EQ(S(ErrModuleName(0)), "");
  EXPECT_EQ(S(ErrModuleName(23)), "");
}

TEST_F(ErrNamesTest, NameOfInformationalCodesAndOfTheRegister) {
  // Code 0 and codes 5 and 120 read the same texts as engine messages 5 and 8.
  EXPECT_EQ(S(ErrName(0)), "Proceso Completado Satisfactoriamente");
  EXPECT_EQ(S(ErrName(5)), std::string(Cp1252("Precaución ").view()));
  EXPECT_EQ(S(ErrName(120)), std::string(Cp1252("Precaución ").view()));
  // -1 stands for the register's code: it reads "Indefinido" while nothing is recorded, and the
  // recorded code's name after ErrRecord.
  EXPECT_EQ(S(ErrName(-1)), "Indefinido");
  ErrRecord(kModStreams, kStFileNotFound);
  EXPECT_EQ(S(ErrName(-1)), "Fichero no encontrado");
}

TEST_F(ErrNamesTest, DetailCodesShowTheIncidentText) {
  EXPECT_EQ(S(ErrName(126)), "Datos incorrectos");
  EXPECT_EQ(S(ErrName(121)), "Indefinido");
  ErrIncident(0, StrOf("campo"), false);
  // Once an incident is set, codes 126 and 121 give way to its text, while 127 keeps its own name.
  EXPECT_EQ(S(ErrName(126)), "campo");
  EXPECT_EQ(S(ErrName(121)), "campo");
  EXPECT_EQ(S(ErrName(127)), "No hay datos");
}

// Names only kStFileNotFound and returns the empty pair for any other code.
StrPair AppNames(Status code) { return code == kStFileNotFound ? StrFromC("File not found") : StrPair{}; }

TEST_F(ErrNamesTest, ApplicationMayNameTheStatuses) {
  AppFunctions app;
  app.error_name = &AppNames;
  AppFunctionsSet(app);
  EXPECT_EQ(S(ErrName(164)), "File not found");
  // With the hook installed, 145 reads "Indefinido" rather than "OUTOFMEMORY", so the built-in
  // list is not consulted; the incident still takes precedence for 126.
  EXPECT_EQ(S(ErrName(145)), "Indefinido");
  EXPECT_EQ(S(ErrText(164)), "Error File not found");
  ErrIncident(0, StrOf("campo"), false);
  EXPECT_EQ(S(ErrName(126)), "campo");
}

TEST_F(ErrNamesTest, ErrorTextWithModuleAndIncident) {
  EXPECT_EQ(S(ErrText(145)), "Error OUTOFMEMORY");
  EXPECT_EQ(S(ErrText(122)), "Cancelado por el usuario");  // below 128: the name alone
  ErrRecord(kModStreams, kStFileNotFound);
  ErrIncident(0, StrOf("X.FD"), false);
  // With a recorded module and an incident, the text is "Error ", then the name, then the module
  // in brackets, then ": " and the incident.
  EXPECT_EQ(S(ErrText(164)), "Error Fichero no encontrado(Streams): X.FD");
  // The recorded module is shown whatever code the text is for.
  EXPECT_EQ(S(ErrText(130)), "Error Disco (I/O)(Streams): X.FD");
  // For 126 the incident replaces the whole text.
  EXPECT_EQ(S(ErrText(126)), "X.FD");
}

TEST_F(ErrNamesTest, IncidentTextIsNeverReadAsAFormat) {
  ErrRecord(kModDataFile, kStRead);
  ErrIncident(0, StrOf("%s%n%x%%"), false);
  // The incident's % signs come out exactly as given.
  EXPECT_EQ(S(ErrText(136)), "Error de Lectura(DataFile): %s%n%x%%");
}

TEST_F(ErrNamesTest, TextsLeaveOneEntryInTheArena) {
  uint16_t mark = ScratchMark(-1);
  ErrRecord(kModStreams, kStFileNotFound);
  ErrIncident(0, StrOf("a.txt"), false);
  StrPair t = ErrText(164);
  // Building the text leaves exactly one new entry in the scratch arena, and that entry is the
  // returned text.
  EXPECT_EQ(ScratchMark(-1), mark + 1);
  EXPECT_EQ(ScratchTop().ptr, t.ptr);
}

}  // namespace
}  // namespace eng::test
