/*
 * Lays a key row out as one line of text: HintText renders one hint, Join strings the shown hints
 * together with a given gap, and KeyRowText tries wider gaps first and hides ranked hints until
 * the line fits.
 */
#include "platform/winsys/key_row.h"

#include <algorithm>

namespace plat {

namespace {

std::string HintText(const KeyHint& h) { return h.action.empty() ? h.key : h.key + " " + h.action; }

std::string Join(const KeyRow& row, const std::vector<bool>& shown, size_t gap) {
  std::string out;
  for (size_t i = 0; i < row.size(); ++i) {
    if (!shown[i]) continue;
    if (!out.empty()) out.append(gap, ' ');
    out += HintText(row[i]);
  }
  return out;
}

}  // namespace

std::string KeyRowText(const KeyRow& row, int cells) {
  std::vector<bool> shown(row.size(), true);
  const size_t room = static_cast<size_t>(std::max(cells, 0));
  for (;;) {
    for (size_t gap : {3, 2}) {
      std::string text = Join(row, shown, gap);
      if (text.size() <= room) return text;
    }
    // The rightmost hint of the highest rank above 0 gives way.
    int drop = -1;
    // The >= lets a later hint win a tie, so with ranks 2, 1, 2 the third hint goes before the
    // first.
    for (size_t i = 0; i < row.size(); ++i)
      if (shown[i] && row[i].rank > 0 && (drop < 0 || row[i].rank >= row[static_cast<size_t>(drop)].rank))
        drop = static_cast<int>(i);
    if (drop < 0) return Join(row, shown, 1);
    shown[static_cast<size_t>(drop)] = false;
  }
}

}  // namespace plat
