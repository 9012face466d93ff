/*
 * Builds what a file dialog proposes for one dialog kind. FileDlgSpecOf takes the kind from the
 * low flag bits and looks it up in a fixed table of filter message, definition-file kind and
 * optional fixed name. Filled formats a catalog message with the pattern. FileDlgFilters splits
 * such a comma list back into label and pattern pairs.
 */
#include "core/files/file_dlg_kinds.h"

#include <array>

#include "core/files/def_lines.h"
#include "core/files/folders.h"
#include "core/messages/msg_catalog.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_format.h"
#include "core/text/str_items.h"

namespace eng {

namespace {

struct DlgKind {
  const char* message;
  uint16_t def_kind;
  const char* fixed_name;  // after the prefix; null: the pattern is the initial name
};

// Dialog kinds 1-10 (kind 9 has no entry).
constexpr std::array<DlgKind, 10> kKinds = {{
    {"0061", kDefKindStruct, "DICC.DAT"},
    {"0062", kDefKindPan, nullptr},
    {"0063", kDefKindPdc, nullptr},
    {"0064", kDefKindPrx, nullptr},
    {"0065", kDefKindKva, nullptr},
    {"0066", kDefKindPpn, "MENU.PPN"},
    {"0067", kDefKindPdf, nullptr},
    {"0068", kDefKindTxt, nullptr},
    {nullptr, 0, nullptr},
    {"0061", kDefKindStruct, nullptr},
}};

constexpr uint16_t kFormatLimit = 0xFFFF;

std::string Filled(const char* message, const std::string& pattern) {
  ScratchScope scope;
  const StrPair p = StrOf(pattern);
  return StrFormat(kFormatLimit, MsgText(message), {p, p}).str();
}

}  // namespace

std::string FileDlgAllFiles() { return Filled("0060", "*.*"); }

FileDlgKindSpec FileDlgSpecOf(uint16_t flags) {
  const uint16_t kind = flags & kFileDlgKindMask;
  FileDlgKindSpec spec;
  // Kind 0, kinds above 10 and kind 9 (whose entry has a null message) all get only the all-files
  // filter, with empty initial name and extension.
  const DlgKind* k = kind >= 1 && kind <= kKinds.size() && kKinds[kind - 1].message ? &kKinds[kind - 1] : nullptr;
  if (!k) {
    spec.filter = FileDlgAllFiles();
    return spec;
  }
  spec.ext = std::string(DefFileKindExt(k->def_kind));
  std::string prefix = "??";
  std::string pattern_prefix;
  if (flags & kFileDlgPrefix) {
    ScratchScope scope;
    prefix = pattern_prefix = AppPrefix().str();
  }
  spec.initial = k->fixed_name ? prefix + k->fixed_name : pattern_prefix + "*." + spec.ext;
  spec.filter = Filled(k->message, "*." + spec.ext) + "," + FileDlgAllFiles();
  return spec;
}

std::vector<plat::FileDlgFilter> FileDlgFilters(const std::string& filter) {
  std::vector<plat::FileDlgFilter> pairs;
  ScratchScope scope;
  const StrPair text = StrOf(filter);
  const uint16_t items = filter.empty() ? 0 : StrItemCount(text, ',');
  // Items pair up as 1-2, 3-4 and so on; an odd last item has no partner and is dropped.
  for (uint16_t i = 1; i + 1 <= items; i += 2)
    pairs.push_back({StrItem(text, ',', i).str(), StrItem(text, ',', static_cast<uint16_t>(i + 1)).str()});
  return pairs;
}

}  // namespace eng
