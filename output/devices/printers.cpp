#include "output/devices/printers.h"

#include <algorithm>
#include <string>

#include "core/messages/err_register.h"
#include "core/numbers/dec_value.h"
#include "core/text/str_pair.h"
#include "output/devices/output_messages.h"
#include "output/devices/output_state.h"
#include "platform/controls/dlg_print.h"
#include "platform/winsys/win_core.h"

namespace eng {

namespace {

int Div(int64_t a, int64_t b) { return static_cast<int>(NumDivRound(a, b)); }

// Pixels of the 600 dpi page to points.
float Pt(int px) { return static_cast<float>(px) * 72.0f / 600.0f; }

// Selects the font of the width code and style bits into the PDF page.
bool SelectFont(PrnGdiState& g) {
  PrnGdiLayout l = PrnGdiLayoutOf(g.horzres, g.vertres);
  int width = PrnGdiFontWidth(g.width_code, l.cell);
  bool bold = g.style & 2, italic = g.style & 4;
  const char* face = bold ? (italic ? "Courier-BoldOblique" : "Courier-Bold") : (italic ? "Courier-Oblique" : "Courier");
  g.font_pt = Pt(l.font_height);
  // Courier advances 0.6 of its size; scale it to the font width.
  g.font_hscale = 100.0f * Pt(width) / (0.6f * g.font_pt);
  g.underline = g.style & 1;
  return g.pdf->SetFont(face, g.font_pt) && g.pdf->SetHorizontalScale(g.font_hscale);
}

// The page begun goes into the document, with the font in use.
Status AddPage(PrnGdiState& g) {
  if (!g.pdf->AddPage()) return kStDeviceIo;
  g.drawn = true;
  return SelectFont(g) ? kOk : Status{kStDeviceIo};
}

}  // namespace

namespace {

// What the spooler says of a name, a spooler that knows no printer at all
// counting as none: there is then no printer the name could mean.
plat::PrinterLookup Lookup(const std::string& name) {
  plat::PrinterLookup found = OutSpooler().Find(name);
  if (found == plat::PrinterLookup::kUnknown && OutSpooler().Printers().empty()) return plat::PrinterLookup::kNoSpooler;
  return found;
}

}  // namespace

Status PrnTestPrinter(std::string_view name) {
  switch (Lookup(std::string(name))) {
    case plat::PrinterLookup::kFound: return kOk;
    case plat::PrinterLookup::kNoSpooler: return kStInternal;
    default: return kStDataError;
  }
}

Status PrnNoPrinter(std::string_view name) {
  std::string cause(kMsgNoPrinter.view());
  if (!OutSpooler().Available()) cause += std::string(": ") + std::string(kMsgNoSpooler.view());
  return OutFail(kStInternal, name, cause);
}

Status PrnRawOpen(std::string_view name, std::string_view document) {
  PrnRawState& r = Out().raw;
  if (r.open) return OutFail(kStDataOutBound, name, kMsgJobOpen);
  std::string printer(name);
  if (printer.empty()) {
    printer = OutSpooler().DefaultPrinter();
    if (printer.empty()) return PrnNoPrinter(name);
  }
  switch (Lookup(printer)) {
    case plat::PrinterLookup::kFound: break;
    case plat::PrinterLookup::kNoSpooler: return PrnNoPrinter(printer);
    default: return OutFail(kStDataError, printer, kMsgUnknownPrinter);
  }
  r = PrnRawState{};
  r.open = true;
  r.printer = printer;
  r.title = std::string(document);
  return kOk;
}

Status PrnRawWrite(std::string_view bytes) {
  PrnRawState& r = Out().raw;
  if (!r.open) return kStDeviceIo;
  r.data.append(bytes);
  return kOk;
}

namespace {

// Hands a job to the spooler: 0, or 172 with the printer and the spooler's reason.
Status Submit(const std::string& printer, const std::string& title, plat::JobFormat format, std::string_view data) {
  std::string error;
  if (OutSpooler().Submit(printer, title, format, data, &error)) return kOk;
  std::string cause(kMsgJobRefused.view());
  if (!error.empty()) cause += " (" + error + ")";
  return OutFail(kStDeviceIo, printer, cause);
}

}  // namespace

Status PrnRawEnd() {
  PrnRawState& r = Out().raw;
  if (!r.open) return kOk;
  PrnRawState job = std::move(r);
  r = PrnRawState{};
  return Submit(job.printer, job.title, plat::JobFormat::kRaw, job.data);
}

Status PrnRawDiscard() {
  Out().raw = PrnRawState{};
  return kOk;
}

PrnGdiLayout PrnGdiLayoutOf(int horzres, int vertres) {
  PrnGdiLayout l;
  bool portrait = horzres < vertres;
  l.lines = portrait ? 64 : 36;
  l.line_height = Div(Div(int64_t{vertres} * 92, 100), l.lines);
  l.left = Div(int64_t{vertres} * 4, 100);
  l.top = Div(int64_t{vertres} * 5, 100);
  l.page_break = Div(int64_t{vertres} * 97, 100);
  l.cell = Div(int64_t{horzres} * 175, portrait ? 8000 : 13600);
  l.font_height = Div((l.cell & 0xFF) * 3, 4);
  return l;
}

int PrnGdiFontWidth(int width_code, int cell) {
  if (width_code == 0 || width_code == 0xFF) width_code = cell;
  return (width_code >> 1) & 0x7F;
}

Status PrnGdiOpen(std::string_view device_text, std::string_view document) {
  OutputState& o = Out();
  PrnGdiState& g = o.gdi;
  if (g.open) return OutFail(kStDataOutBound, "WINPRN", kMsgJobOpen);
  std::vector<std::string> printers = OutSpooler().Printers();
  if (printers.empty()) return PrnNoPrinter("WINPRN");
  std::string printer;
  const OutputConfig& c = o.config;
  const ScriptInput scripted = c.dialog_answer ? c.dialog_answer(&printer) : kScriptNone;
  if (scripted == kScriptEnd) return kStCancelled;
  if (scripted == kScriptLine) {
    if (std::find(printers.begin(), printers.end(), printer) == printers.end())
      return OutFail(kStDataError, printer, kMsgUnknownPrinter);
  } else if (c.win && (!c.attended || c.attended())) {
    plat::PrintDlgRequest req;
    req.printers = printers;
    req.owner = c.win->Active();
    int i = plat::RunPrintDialog(*c.win, req);
    if (i < 0 || static_cast<size_t>(i) >= printers.size()) return kStCancelled;
    printer = printers[static_cast<size_t>(i)];
  } else {
    // Nobody to ask: the default printer (the dialog's proposal), else the only one.
    printer = OutSpooler().DefaultPrinter();
    if (printer.empty() && printers.size() == 1) printer = printers.front();
    if (printer.empty()) return OutFail(kStInternal, "WINPRN", kMsgNoDefaultPrinter);
  }
  if (c.dialog_journal) c.dialog_journal(printer);
  g = PrnGdiState{};
  g.printer = printer;
  g.title = std::string(document);
  g.horzres = o.config.gdi_horzres;
  g.vertres = o.config.gdi_vertres;
  if (device_text.find("/LANDSCAPE") != std::string_view::npos) std::swap(g.horzres, g.vertres);
  if (!g.pdf->Create()) return OutFail(kStDeviceIo, printer, kMsgPdfLibrary);
  g.open = true;
  return kOk;
}

void OutputSetDialogServices(ScriptInput (*answer)(std::string*), void (*journal)(std::string_view),
                             bool (*attended)()) {
  OutputConfig& c = Out().config;
  c.dialog_answer = answer;
  c.dialog_journal = journal;
  c.attended = attended;
}

Status PrnGdiWrite(std::string_view text, int device_page) {
  PrnGdiState& g = Out().gdi;
  if (!g.open) return kStDeviceIo;
  PrnGdiLayout l = PrnGdiLayoutOf(g.horzres, g.vertres);
  // The device moved on to a later page: so does the sheet.
  if (device_page >= 0 && g.device_page >= 0 && device_page != g.device_page) g.y = 0;
  g.device_page = device_page;
  while (!text.empty()) {
    // A page is begun where the text needs one; it goes into the document
    // only with the first text drawn on it, so that line ends alone (a
    // report moving on to its next page at its end) print no blank page.
    if (g.y == 0 || g.y > l.page_break) {
      g.y = l.top;
      g.x = l.left;
      g.drawn = false;
    }
    // Font codes at the start of the line.
    bool found = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == 0x0F) g.width_code = 0x40;
      else if (c == 0x12 || c == 0x14) g.width_code = 0;
      else if (c == 0x0E) g.width_code = 0xD0;
      else if (c == 0x10) g.style |= 1;
      else if (c == 0x1C) g.style |= 2;
      else if (c == 0x1E) g.style |= 4;
      else if (c == 0x11 || c == 0x1D || c == 0x1F) {
      } else break;
      found = true;
    }
    text.remove_prefix(i);
    if (found && g.drawn && !SelectFont(g)) return kStDeviceIo;
    size_t end = text.find("\r\n");
    std::string_view line = text.substr(0, end);
    if (!line.empty()) {
      if (!g.drawn) {
        if (Status s = AddPage(g)) return s;
      }
      float x = Pt(g.x), y = Pt(g.vertres) - Pt(g.y + l.font_height);
      if (!g.pdf->BeginText(x, y) || !g.pdf->ShowText(line) || !g.pdf->EndText()) return kStDeviceIo;
      int advance = static_cast<int>(line.size()) * PrnGdiFontWidth(g.width_code, l.cell);
      if (g.underline && !g.pdf->Line(x, y - 1, Pt(g.x + advance), y - 1)) return kStDeviceIo;
      g.x += advance;
    }
    if (end == std::string_view::npos) break;
    g.y += l.line_height;
    g.x = l.left;
    g.width_code = 0xFF;
    g.style = 0;
    text.remove_prefix(end + 2);
  }
  return kOk;
}

Status PrnGdiEnd() {
  PrnGdiState& g = Out().gdi;
  if (!g.open) return kOk;
  std::string pdf;
  Status st = g.pdf->SaveToMemory(pdf) ? Submit(g.printer, g.title, plat::JobFormat::kPdf, pdf)
                                       : OutFail(kStDeviceIo, g.printer, kMsgPdfLibrary);
  g.pdf->Free();
  g = PrnGdiState{};
  return st;
}

Status PrnGdiDiscard() {
  PrnGdiState& g = Out().gdi;
  if (g.open) g.pdf->Free();
  g = PrnGdiState{};
  return kOk;
}

}  // namespace eng
