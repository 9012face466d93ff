/*
 * Builds the comma list of a lines grid's column headings from the current screen's bounded field
 * range. It first lays every label whose row is two above the range's first field into a blank
 * line of kHeadingLineWidth characters, at the label's own column. It then walks the fields in
 * order and cuts one heading per field out of that line. Each field's slice starts where the
 * previous one ended and is at least as wide as the field's span.
 */
#include "ui/documents/grid_headings.h"

#include <algorithm>

#include "core/text/str_pair.h"
#include "ui/screens/screen_lines.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/win_def.h"

namespace eng {

namespace {

// Reads a two-character number at the given offset, where blanks count as nothing. For example, "
// 7" gives 7, "12" gives 12 and "  " gives 0. The answer is -1 when the text is too short or holds
// any other character.
int Number2(std::string_view s, size_t at) {
  if (s.size() < at + 2) return -1;
  int n = 0;
  for (size_t i = at; i < at + 2; ++i) {
    const char c = s[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  // A text that is empty or all blanks trims to the empty string.
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

}  // namespace

std::string ListHeadingsFromPan(StrPair line) {
  const ScreenDesc screen = ScreenCurrent();
  if (screen.bounded_first == 0) return {};
  const ScreenFieldDesc first = ScreenFieldGet(screen.bounded_first);
  const int r = first.row;
  if (r == 0) return {};
  std::string labels(kHeadingLineWidth, ' ');
  const WinDefRecord def = WinDefParse(line);
  const ScreenLabelFn place = [&](StrPair label) -> Status {
    const std::string_view t = label.view();
    // A label text is '0', then two characters of row, then two of column, then the label itself
    // from offset 5. Labels on any other row are skipped with kOk so that loading goes on.
    if (t.empty() || t[0] != '0' || Number2(t, 1) != r - 2) return kOk;
    // A column that cannot be read gives -1 here and is raised to 1, so such a label lands at the
    // line's start.
    const int column = std::max(1, Number2(t, 3));
    const std::string_view text = t.size() > 5 ? t.substr(5) : std::string_view();
    const size_t at = static_cast<size_t>(column - 1);
    // A label starting past the line's end is dropped, and a longer one is cut at the line's end.
    if (at < labels.size()) labels.replace(at, std::min(text.size(), labels.size() - at), text.substr(0, labels.size() - at));
    return kOk;
  };
  ScreenLoadFieldLines(StrOf(def.file), def.number, kOpenMissingOk, nullptr, place);

  std::string out;
  // A first field at column 0 is taken as column 1, since p counts columns from 1.
  size_t p = first.column ? first.column : 1;
  for (uint16_t n = screen.bounded_first; n <= screen.bounded_last; ++n) {
    const ScreenFieldDesc f = ScreenFieldGet(n);
    size_t span = static_cast<size_t>(f.display_len) + 1;
    if (n < screen.bounded_last) {
      const int next = ScreenFieldGet(n + 1).column;
      if (next > f.column) span = static_cast<size_t>(next - f.column);
    }
    // Once p runs past the label line, every later field gets the empty heading.
    const std::string_view rest = p - 1 < labels.size() ? std::string_view(labels).substr(p - 1) : std::string_view();
    const std::string_view inside = rest.substr(0, std::min(span, rest.size()));
    size_t cut = inside.rfind(' ');
    // Example: with a span of 12 and "Unit price  Qty" at p, the last blank inside the span is at
    // 11 and "Unit price" stands before it. If the span holds no blank, or only blanks before the
    // last one, the cut moves to the first blank at or after the span, or to the end.
    if (cut == std::string_view::npos || Trim(inside.substr(0, cut)).empty()) {
      cut = rest.find(' ', std::min(span, rest.size()));
      if (cut == std::string_view::npos) cut = rest.size();
    }
    // A comma goes before every heading but the first, so an empty heading still keeps its place
    // in the list.
    if (!out.empty() || n > screen.bounded_first) out += ',';
    out += Trim(rest.substr(0, cut));
    // The next field starts at least a full span further on, or further when the heading ran past
    // its span.
    p += std::max(cut, span);
  }
  return out;
}

}  // namespace eng
