// The channels of the device layer, one per kind: the CON viewer file
// (report_viewer), serial ports (com_ports), PDF documents (pdf_device) and
// printers (printers). Each takes the device record it serves.
#pragma once

#include <string_view>

#include "core/text/status.h"
#include "output/devices/device.h"

namespace eng {

Status DeviceOpenConsoleFile(DeviceRecord& d);
Status ReportWinWrite(DeviceRecord& d, std::string_view text);
Status ReportWinShow(DeviceRecord& d);
// The text a file device wrote (its channel still open), shown in the
// viewer captioned by the file's path; the channel stays the device's.
Status ReportWinShowFile(DeviceRecord& d, std::string_view caption);

Status PdfDevOpen(DeviceRecord& d);
Status PdfDevWrite(DeviceRecord& d, std::string_view text);
// Saves an ended device's document into its staged file; frees the slot.
Status PdfDevClose(DeviceRecord& d);
// Frees the slot of a device whose open failed, saving nothing.
void PdfDevDiscard(DeviceRecord& d);

}  // namespace eng
