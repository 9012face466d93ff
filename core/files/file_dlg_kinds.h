// What the file dialog proposes for a kind of definition file: the filter
// list, the initial name and the default extension of a save. The window
// layer's file dialog and the output layer's device dialog both ask with it.
//
// FileDlgSpecOf (flags): the kind is flags & 0x3F, each with its filter
//   message and definition-file extension:
//   1 0061 DAT (initial name prefix + "DICC.DAT"), 2 0062 PAN, 3 0063 PDC,
//   4 0064 PRX, 5 0065 KVA, 6 0066 PPN (prefix + "MENU.PPN"), 7 0067 PDF,
//   8 0068 TXT, 10 0061 DAT; the others propose the pattern as the name.
//   Flag 0x40 takes the application's two-letter prefix for the names
//   (without it the prefix is "??" and the pattern has none). The pattern is
//   the prefix, "*." and the extension. The filter list is the kind's
//   message filled with "*." and the extension twice, then message 0060
//   filled with "*.*" twice: comma-separated label and pattern pairs. A kind
//   outside the table gets only the all-files pair, no initial name and no
//   extension.
// FileDlgAllFiles: the all-files pair (message 0060 filled with "*.*").
// FileDlgFilters (filter): the label and pattern pairs of a filter list, as
//   the platform's dialog takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/dlg_file.h"

namespace eng {

inline constexpr uint16_t kFileDlgKindMask = 0x3F;
inline constexpr uint16_t kFileDlgPrefix = 0x40;
inline constexpr uint16_t kFileDlgKeepFolder = 0x80;

// Dialog kinds the device dialog asks with.
inline constexpr uint16_t kFileDlgKindPdf = 7;
inline constexpr uint16_t kFileDlgKindTxt = 8;

struct FileDlgKindSpec {
  std::string filter;
  std::string initial;
  std::string ext;
};

FileDlgKindSpec FileDlgSpecOf(uint16_t flags);
std::string FileDlgAllFiles();
std::vector<plat::FileDlgFilter> FileDlgFilters(const std::string& filter);

}  // namespace eng
