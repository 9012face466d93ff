/*
 * Shows message boxes through an installed service, or a headless batch box when none is set, and
 * maps each answer to a letter or code. The Yes and No letters come from catalog message 0011,
 * falling back to the built-in table. MsgErrorBox and MsgStopBox build the text from ErrText and
 * clear the incident text after the box, so the next error starts without it.
 */
#include "core/messages/msg_box.h"

#include <string>
#include <string_view>

#include "core/messages/engine_messages.h"
#include "core/messages/err_names.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_catalog.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "platform/controls/msgbox.h"
#include "platform/controls/msgbox_headless.h"

namespace eng {

namespace {

// Kinds 1 and 4 take caption 0012, kind 3 takes 0013, and every other kind takes 0014.
const char* DefaultCaption(int kind) {
  switch (kind) {
    case 1:
    case 4: return "0012";
    case 3: return "0013";
    default: return "0014";
  }
}

char AnswerLetter(uint16_t item) {
  StrPair letters = StrItem(MsgText("0011"), ',', item);
  if (letters.ok() && !letters.empty()) return letters.ptr[0];
  // Falls back to the built-in "Ss,Nn", whose byte 0 is 'S' and byte 3 is 'N'.
  return EngineMessageText(11).ptr[item == 1 ? 0 : 3];
}

}  // namespace

void MsgBoxSetService(plat::MsgBoxService* service) { Core().msgbox.service = service; }
void MsgBoxSetHooks(const MsgBoxHooks& hooks) { Core().msgbox.hooks = hooks; }

char MsgYesLetter() { return AnswerLetter(1); }
char MsgNoLetter() { return AnswerLetter(2); }

namespace {

// MsgBox with the answer a run without a person takes.
uint16_t ShowBox(StrPair text, StrPair caption, int kind, plat::MsgAnswer unattended) {
  ScratchScope scope;
  MsgBoxState& st = Core().msgbox;
  const bool own_caption = caption.ok() && !caption.empty();
  // An empty or failed caption is replaced by the catalog caption for the kind. own_caption still
  // tells the service it was not the caller's.
  if (!own_caption) caption = MsgText(DefaultCaption(kind));
  if (!text.ok()) text = StrPair{};
  bool window_open = st.hooks.engine_window_open && st.hooks.engine_window_open();
  // Pending messages are dropped only when no engine window is open.
  if (!window_open && st.hooks.drop_pending_messages) st.hooks.drop_pending_messages();

  plat::MsgBoxRequest request;
  request.caption = caption.view();
  request.text = text.view();
  request.kind = kind;
  request.style = plat::MsgBoxKindStyle(kind);
  request.owner = st.hooks.top_window ? st.hooks.top_window() : 0;
  request.unattended = unattended;
  request.own_caption = own_caption;

  plat::MsgAnswer answer;
  if (st.service) {
    answer = st.service->Show(request);
  } else {
    plat::HeadlessMsgBox batch(plat::HeadlessMsgBox::Mode::kBatch);
    answer = batch.Show(request);
  }
  switch (answer) {
    case plat::MsgAnswer::kOk:
    case plat::MsgAnswer::kYes:
    // OK, Yes and Retry all count as the Yes letter. The letter is widened as unsigned char so
    // bytes above 0x7F stay positive.
    case plat::MsgAnswer::kRetry: return static_cast<unsigned char>(MsgYesLetter());
    case plat::MsgAnswer::kNo: return static_cast<unsigned char>(MsgNoLetter());
    case plat::MsgAnswer::kCancel:
    case plat::MsgAnswer::kAbort:
    case plat::MsgAnswer::kIgnore: return kMsgAnswerCancel;
    case plat::MsgAnswer::kFailed: break;
  }
  // A failed show, and any answer not listed, gives kMsgAnswerFailed.
  return kMsgAnswerFailed;
}

}  // namespace

uint16_t MsgBox(StrPair text, StrPair caption, int kind) {
  // A plain box passes kFailed as the unattended answer.
  return ShowBox(text, caption, kind, plat::MsgAnswer::kFailed);
}

namespace {

// Emptied in place: removing the element would move the texts after it (the
// log path, element 10) into its place.
void ClearIncident() {
  // Setting the element is skipped when the list is too short to hold it.
  if (DynStrCount(sl::kWork) > sl::kIncident) DynStrSet(sl::kWork, sl::kIncident, StrPair{});
}

}  // namespace

uint16_t MsgErrorBox(Status code) {
  uint16_t answer;
  {
    ScratchScope scope;
    // Statuses below kStFirstError get kind 1 and the rest kind 3. The inner scope frees the
    // text's scratch before the incident is cleared.
    answer = MsgBox(ErrText(code), StrPair{}, code < kStFirstError ? 1 : 3);
  }
  ClearIncident();
  return answer;
}

uint16_t MsgStopBox(Status code) {
  // Errors take the error box path, which gives kind 3 and the module and incident in the text.
  if (code >= kStFirstError) return MsgErrorBox(code);
  uint16_t answer;
  {
    ScratchScope scope;
    StrPair name = ErrText(code);
    // Trailing blanks are trimmed, such as the one after message 0008, so the next ": " joins
    // cleanly.
    std::string text(name.ok() ? name.view() : std::string_view());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // The record statuses that maintenance windows name by message 0023
    // ("Clave Repetida" for a record added beside another with its key).
    if (code == 1 || code == 2 || code == 5 || code == 6) {
      // The status is the item number, so status 6 reads item 6 of message 0023. Empty items 3 and
      // 4 would add nothing.
      StrPair what = StrItem(MsgText("0023"), ',', code);
      if (what.ok() && !what.empty()) {
        text += ": ";
        text.append(what.view());
      }
    }
    text += " (" + std::to_string(code) + ")";
    // Statuses 121 and 126 take the incident text as their name.
    StrPair incident = ErrIncidentText();
    // Skips the incident when it is the same text as the name, so 121 and 126 do not show it
    // twice.
    if (incident.ok() && !incident.empty() && incident.view() != name.view()) {
      text += ": ";
      text.append(incident.view());
    }
    if (text.size() > kMaxText) text.resize(kMaxText);
    answer = MsgBox(StrOf(text), StrPair{}, 1);
  }
  ClearIncident();
  return answer;
}

int MsgAskYesNo(StrPair text, bool yes_unattended) {
  // Kind 5 asks for Yes or No. An unattended run answers Yes only when yes_unattended is set, and
  // any other answer, failure included, gives 0.
  uint16_t answer = ShowBox(text, StrPair{}, 5, yes_unattended ? plat::MsgAnswer::kYes : plat::MsgAnswer::kFailed);
  return answer == static_cast<unsigned char>(MsgYesLetter()) ? 1 : 0;
}

}  // namespace eng
