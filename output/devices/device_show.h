// What becomes of a file a device wrote, once it is in place: shown when the
// device text asked for it (/VW), told otherwise where a person asked for
// it (a report of the Report verb, in a run with a person there).
//
// DeviceShowFile (record, viewer): a text file (viewer 1) or a PDF (viewer
// 3) put in place with /VW. The viewer program when there is one (its
// failure to start is the device's failure); without one a text is shown in
// the engine's report viewer when a person is there to read it, and
// otherwise, and for a PDF, an information box says where the file is and
// what would open it ("Fichero grabado: /srv/work/saldos.PDF (no hay ningún
// programa para abrir ficheros PDF: ...)"). A missing viewer is no failure:
// 0, the file is there.
// DeviceNoteWritten (record): a file put in place without being shown is
// remembered, with its full path, as the last file the devices wrote.
// DeviceWrittenTake (): that path, forgotten as it is taken; empty when none.
// DeviceFullPath (name): the path from the root, ".." and "." folded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/cp1252.h"
#include "core/text/status.h"
#include "output/devices/device.h"

namespace eng {

inline constexpr auto kMsgFileWritten = Cp1252("Fichero grabado: ");

Status DeviceShowFile(DeviceRecord& d, uint16_t viewer);
void DeviceNoteWritten(const DeviceRecord& d);
std::string DeviceWrittenTake();
std::string DeviceFullPath(std::string_view name);
// Tells in an information box that the file was written (and why it is not
// shown, when a cause is given).
void DeviceTellWritten(std::string_view path, std::string_view cause = {});

}  // namespace eng
