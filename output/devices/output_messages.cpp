/*
 * OutFail joins a subject and its cause into the incident text. OutRecord records statuses from
 * kStFirstError up under the devices module and passes each status back.
 */
#include "output/devices/output_messages.h"

#include "core/messages/err_register.h"
#include "core/text/str_pair.h"

namespace eng {

Status OutFail(Status status, std::string_view what, std::string_view cause) {
  std::string text(what);
  if (!cause.empty()) {
    text += ": ";
    text += cause;
  }
  return ErrIncident(status, StrOf(text), true);
}

Status OutRecord(Status status) {
  if (status >= kStFirstError) ErrRecord(kModDevices, status);
  return status;
}

}  // namespace eng
