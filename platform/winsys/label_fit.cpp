/*
 * Shortens button labels and captions to a budget of cells, one byte each. Helpers trim blanks,
 * split on blanks and abbreviate a word, and the two fitters combine them without keeping state; a
 * budget of zero or less gives an empty string.
 */
#include "platform/winsys/label_fit.h"

#include <vector>

namespace plat {

namespace {

std::string Trim(std::string_view v) {
  const size_t a = v.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(v.substr(a, v.find_last_not_of(' ') - a + 1));
}

std::vector<std::string> Words(std::string_view v) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < v.size()) {
    const size_t start = v.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    size_t end = v.find(' ', start);
    if (end == std::string_view::npos) end = v.size();
    out.emplace_back(v.substr(start, end - start));
    at = end;
  }
  return out;
}

// The first letters of a word and a point, in `cells` cells (at least 1).
std::string Abbreviate(std::string word, int cells) {
  if (static_cast<int>(word.size()) <= cells) return word;
  // One cell or less leaves no room for a point, so the word is only cut; the points stripped next
  // keep one closing point, so "A..." in 3 cells gives "A.".
  if (cells <= 1) return word.substr(0, cells < 0 ? 0 : static_cast<size_t>(cells));
  while (!word.empty() && word.back() == '.') word.pop_back();
  return word.substr(0, static_cast<size_t>(cells - 1)) + ".";
}

}  // namespace

std::string FitButtonLabel(std::string_view label, int cells) {
  if (cells <= 0) return {};
  const std::string text = Trim(label);
  if (static_cast<int>(text.size()) <= cells) return text;
  const std::vector<std::string> words = Words(text);
  if (words.size() > 1) {
    std::string head;
    for (size_t i = 0; i + 1 < words.size(); ++i) head += words[i].substr(0, 1) + ".";
    // "Anular Linea" in 8 cells gives head "A." and room 6, so "A.Linea"; in 3 cells room is 1 and
    // the whole text is abbreviated to "An.".
    const int room = cells - static_cast<int>(head.size());
    if (room >= 2) return head + Abbreviate(words.back(), room);
  }
  return Abbreviate(text, cells);
}

std::string FitCaption(std::string_view caption, int cells) {
  if (cells <= 0) return {};
  std::string text(caption);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (static_cast<int>(text.size()) > cells) {
    // Each pass drops everything from the last bar on, then the blanks before it: "Alta | Clientes
    // | Norte" in 12 cells gives "Alta | Clientes" (15 cells), then "Alta".
    const size_t bar = text.rfind('|');
    if (bar == std::string::npos) break;
    text.erase(bar);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  if (static_cast<int>(text.size()) <= cells) return text;
  if (cells == 1) return text.substr(0, 1);
  return text.substr(0, static_cast<size_t>(cells - 1)) + "\x85";
}

}  // namespace plat
