// Printers through the spooler (platform/system/print_spooler.h). Two kinds of job,
// one of each at a time (a second job of a kind while one is open is refused
// with 168 and the open one is left alone):
//   raw: the bytes go to the printer unchanged, handed over when the job ends;
//   drawn ("WINPRN"): the text is laid out on a page of the printer's
//   resolution (A4 at 600 dpi) and drawn into a PDF for the spooler. Font
//   codes at the start of a line set width and style; lines go down by the
//   line height and a new page starts past 97 % of the page.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/files/script_io.h"
#include "core/text/status.h"

namespace eng {

// 0 when the spooler knows the printer, 163 when it does not, 141 when no
// spooler answers or it knows no printer at all.
Status PrnTestPrinter(std::string_view name);
// 141 "no printer available" for the name, with the spooler's absence as
// its cause when no spooler answers.
Status PrnNoPrinter(std::string_view name);
// An empty name takes the default printer (141 when there is none); 163 (the
// name and the cause as incident text) for an unknown printer, 141 when the
// spooler knows none.
Status PrnRawOpen(std::string_view name, std::string_view document);
Status PrnRawWrite(std::string_view bytes);
// Hands the job to the spooler: 172 with its reason when it is refused.
Status PrnRawEnd();
// Drops the job unprinted (a failed report prints nothing).
Status PrnRawDiscard();

struct PrnGdiLayout {
  int lines = 0;        // per page
  int line_height = 0;
  int left = 0;         // x of a line start
  int top = 0;          // y of the first line
  int page_break = 0;   // a new page once y lies beyond this
  int cell = 0;         // default cell width
  int font_height = 0;
};
PrnGdiLayout PrnGdiLayoutOf(int horzres, int vertres);
// The font width of a width code: half the code in 7 bits (0 and 0xFF stand
// for the default cell width).
int PrnGdiFontWidth(int width_code, int cell);

// Asks for the printer: a line of the INPUT script names it (a blank line
// nobody will answer cancels), else the print dialog; with nobody to ask (no
// window system, a run without a person) the default printer, else the only
// one. 122 when cancelled, 141 when there is no printer to choose, 163 for
// a scripted name the spooler does not know. "/LANDSCAPE" in the device text
// turns the page.
Status PrnGdiOpen(std::string_view device_text, std::string_view document);
// The script, journal and attendance services of the print dialog.
void OutputSetDialogServices(ScriptInput (*answer)(std::string*), void (*journal)(std::string_view),
                             bool (*attended)());
// Draws the bytes. `device_page`: the page of the device the bytes start on
// (-1: not paged); a text on a later page of the device than the text before
// it begins a sheet of its own, so that each page a report prints is a sheet.
// A sheet reaches the job only when something is drawn on it.
Status PrnGdiWrite(std::string_view bytes, int device_page = -1);
// Ends the page and the document and hands the PDF to the spooler: 172 when refused.
Status PrnGdiEnd();
// Drops the pages unprinted.
Status PrnGdiDiscard();

}  // namespace eng
