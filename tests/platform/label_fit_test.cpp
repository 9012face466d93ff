/*
 * Table-driven checks of the two label-fitting functions. Each case gives a text, a width in cells
 * and the exact result, and a failing case prints its input and width.
 */
#include "platform/winsys/label_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace plat {
namespace {

struct Case {
  const char* text;
  int cells;
  const char* want;
};

// Blanks around a label are trimmed. A single word is cut and ended with a dot, except at one
// cell, where no dot is added. A two-word label becomes an initial plus a shortened second word.
// Zero cells give the empty string.
TEST(LabelFit, ButtonLabelsShortenWordByWord) {
  const Case cases[] = {
      {"Grabar", 6, "Grabar"},
      {"  Buscar ", 6, "Buscar"},
      {"Cancelar", 6, "Cance."},
      {"Grabar", 5, "Grab."},
      {"Anular Lin.", 6, "A.Lin."},  // two buttons that share a first word stay apart
      {"Anular Doc.", 6, "A.Doc."},
      {"Modo Impr.", 6, "M.Imp."},
      {"Modo Impr.", 10, "Modo Impr."},
      {"Ok", 1, "O"},
      {"Ok", 0, ""},
      {"Nueva alta de cuenta", 6, "Nueva."},  // too many words for initials: the phrase cut
  };
  for (const Case& c : cases) EXPECT_EQ(FitButtonLabel(c.text, c.cells), c.want) << c.text << " in " << c.cells;
}

// Whole bar-separated parts are dropped from the end. Only when even the first part does not fit
// is that part itself cut and ended with one marker byte.
TEST(LabelFit, CaptionsDropWholePartsFromTheEnd) {
  const std::string full = " Albaranes de venta  |  12-12-26  |   work |  www.norvique.example  ";
  const Case cases[] = {
      {full.c_str(), 80, " Albaranes de venta  |  12-12-26  |   work |  www.norvique.example"},
      {full.c_str(), 61, " Albaranes de venta  |  12-12-26  |   work"},
      {full.c_str(), 32, " Albaranes de venta  |  12-12-26"},
      {full.c_str(), 31, " Albaranes de venta"},
      {full.c_str(), 12, " Albaranes \x85"},
      {"Diario", 3, "Di\x85"},
  };
  for (const Case& c : cases) EXPECT_EQ(FitCaption(c.text, c.cells), c.want) << c.text << " in " << c.cells;
}

}  // namespace
}  // namespace plat
