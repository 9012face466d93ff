/*
 * Implements the headless message box, which answers without a screen and writes a short account
 * of each box to an error stream. For that output it converts the code page 1252 caption and text
 * to UTF-8. In batch mode Show takes the request's unattended answer when the buttons offer it,
 * and otherwise a safe default. Otherwise it pops the next answer from a script queue, and it
 * aborts the process when the queue is empty. Each box answered is appended to a log with its
 * request fields and the answer.
 */
#include "platform/controls/msgbox_headless.h"

#include <cstdlib>

#include "platform/controls/ctl_msgbox.h"

namespace plat {

namespace {

// Code points of bytes 0x80-0x9F; 0 marks the bytes the code page leaves undefined.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Encodes a code point as one to three UTF-8 bytes; the callers pass nothing above U+FFFF. For
// example, 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    char32_t cp = c;
    // Bytes below 0x80 and from 0xA0 upward keep their own value as the code point. Bytes
    // 0x80-0x9F go through the table, and the undefined ones become U+FFFD.
    if (c >= 0x80 && c < 0xA0) cp = kHigh[c - 0x80] ? kHigh[c - 0x80] : U'\uFFFD';
    AppendUtf8(out, cp);
  }
  return out;
}

// Prefers Cancel, then No, then OK, so Yes and No answers No and Retry and Cancel answers Cancel.
MsgAnswer HeadlessMsgBox::SafeDefault(MsgButtons buttons) {
  if (MsgButtonsOffer(buttons, MsgAnswer::kCancel)) return MsgAnswer::kCancel;
  if (MsgButtonsOffer(buttons, MsgAnswer::kNo)) return MsgAnswer::kNo;
  return MsgAnswer::kOk;
}

MsgAnswer HeadlessMsgBox::UnattendedAnswer(const MsgBoxRequest& r) {
  // kFailed, or a button the box does not show, falls back to the safe default.
  if (r.unattended != MsgAnswer::kFailed && MsgButtonsOffer(r.style.buttons, r.unattended)) return r.unattended;
  return SafeDefault(r.style.buttons);
}

std::string HeadlessMsgBox::Describe(std::string_view program, const MsgBoxRequest& r, MsgAnswer answer,
                                     std::string_view note) {
  // The text's lines (CR LF, LF or CR end a line), each without trailing
  // blanks; empty lines are left out.
  std::vector<std::string_view> lines;
  std::string_view text = r.text;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    // A CR LF pair is consumed as one line break, so "a\r\nb" yields "a" and "b" with no empty
    // line between them.
    text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
  }
  std::string out;
  if (!program.empty()) out.append(program).append(": ");
  std::string_view caption = r.caption;
  while (!caption.empty() && caption.back() == ' ') caption.remove_suffix(1);
  // The caption is printed only when the caller named it or the text has no lines, and never when
  // it is blank after trimming.
  if ((r.own_caption || lines.empty()) && !caption.empty()) {
    out += Cp1252ToUtf8(caption);
    if (!lines.empty()) out += ": ";
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\n  ";
    out += Cp1252ToUtf8(lines[i]);
  }
  // The answer is added only for boxes that offered a choice.
  if (r.style.buttons != MsgButtons::kOk && answer != MsgAnswer::kFailed) out.append(" -> ").append(Cp1252ToUtf8(MsgBoxLabel(MsgBoxLabels{}, answer)));
  out += '\n';
  if (!note.empty()) out.append("  (").append(note).append(")\n");
  return out;
}

void HeadlessMsgBox::Write(const MsgBoxRequest& r, MsgAnswer answer, std::string_view note) const {
  if (!err_) return;
  std::string line = Describe(program_, r, answer, note);
  // The flush pushes the line out at once, including the note written just before std::abort in
  // script mode.
  std::fwrite(line.data(), 1, line.size(), err_);
  std::fflush(err_);
}

MsgAnswer HeadlessMsgBox::Show(const MsgBoxRequest& r) {
  MsgAnswer answer;
  if (mode_ == Mode::kBatch) {
    answer = UnattendedAnswer(r);
    Write(r, answer, {});
  } else if (script_.empty()) {
    // An empty script in script mode is fatal: the note is written and the process ends without
    // returning an answer.
    Write(r, MsgAnswer::kFailed, "no queda ninguna respuesta en el guion: la ejecución se detiene");
    std::abort();
  } else {
    answer = script_.front();
    script_.pop_front();
  }
  // Only boxes that were answered reach the log, since the abort path never gets here.
  log_.push_back(MsgBoxLogEntry{std::string(r.caption), std::string(r.text), r.kind, r.style, r.owner, answer});
  return answer;
}

}  // namespace plat
