/*
 * Gives readable names to message numbers for logs and dumps. Each window-system message named in
 * the switch, and the two private engine messages, maps to a fixed upper-case name. Any other
 * number, including the edit, button and list messages and kWmUser, falls back to its value in
 * hexadecimal.
 */
#include "platform/winsys/win_messages.h"

#include <cstdio>

namespace plat {

std::string MsgName(uint32_t msg) {
  switch (msg) {
    case kWmNull: return "NULL";
    case kWmCreate: return "CREATE";
    case kWmDestroy: return "DESTROY";
    case kWmMove: return "MOVE";
    case kWmSize: return "SIZE";
    case kWmActivate: return "ACTIVATE";
    case kWmSetFocus: return "SETFOCUS";
    case kWmKillFocus: return "KILLFOCUS";
    case kWmEnable: return "ENABLE";
    case kWmShow: return "SHOW";
    case kWmSetText: return "SETTEXT";
    case kWmClose: return "CLOSE";
    case kWmQuit: return "QUIT";
    case kWmKeyDown: return "KEYDOWN";
    case kWmKeyUp: return "KEYUP";
    case kWmChar: return "CHAR";
    case kWmCommand: return "COMMAND";
    case kWmHScroll: return "HSCROLL";
    case kWmVScroll: return "VSCROLL";
    case kWmLButtonDown: return "LBUTTONDOWN";
    case kWmLButtonUp: return "LBUTTONUP";
    case kWmRButtonDown: return "RBUTTONDOWN";
    case kWmRButtonUp: return "RBUTTONUP";
    case kWmLButtonDblClk: return "LBUTTONDBLCLK";
    case kWmTimer: return "TIMER";
    case kWmSetFont: return "SETFONT";
    case kWmMenuBarClick: return "MENUBARCLICK";
    case kMsgSerialData: return "SERIALDATA";
    case kMsgScanReady: return "SCANREADY";
    default: break;
  }
  // Sixteen bytes hold "0x", up to eight hex digits of a 32-bit number and the terminator; for
  // example kEmSetSel (0x100) comes back as "0x100".
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", msg);
  return buf;
}

}  // namespace plat
