#include "output/devices/device_statements.h"

#include <any>

#include "core/messages/msg_box.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_keywords.h"
#include "core/store/sys_vars.h"
#include "output/devices/child_programs.h"
#include "output/devices/device.h"
#include "output/devices/output_messages.h"
#include "output/devices/output_state.h"
#include "output/reports/report_runner.h"

namespace eng {

namespace {

DeviceRecord* Top() {
  std::any* top = ExecDeviceTop();
  return top ? std::any_cast<DeviceRecord>(top) : nullptr;
}

Status Device(const ExecArgs& args) {
  std::string text = args.Text(1).str();
  if (text.empty()) {
    DeviceAsker ask = Out().config.device_asker;
    Status s = ask ? ask(text) : Status{kStCancelled};
    if (s || text.empty()) {
      SysVarSet(kVarStat, static_cast<int16_t>(kStCancelled));
      return kOk;
    }
  }
  DeviceRecord d = DeviceOpen(text);
  Status s = OutRecord(d.status);
  if (Status p = ExecDevicePush(std::any(std::move(d)))) return p;
  SysVarSet(kVarStat, static_cast<int16_t>(s));
  return s;
}

Status RunDevices(uint16_t code, const ExecArgs& args) {
  switch (code) {
    case kExecDevice:
      return Device(args);
    case kExecDLocate:
    case kExecDPrint:
    case kExecEndDevice: {
      DeviceRecord* d = Top();
      if (!d) return kStDataOutBound;
      if (code == kExecEndDevice) {
        // A device that cannot finish (a PDF that cannot be saved, a job the
        // printer refuses) says so: its status stops the procedure.
        Status s = DeviceFinish(*d);
        ExecDevicePop();
        SysVarSet(kVarStat, static_cast<int16_t>(s));
        return s;
      }
      if (d->status) return OutRecord(d->status);
      Status s = code == kExecDLocate       ? DeviceGotoRowCol(*d, args.Int(1), args.Int(2))
                 : args.Int(2) != 0 ? DeviceWriteRaw(*d, args.Text(1).view())
                                    : DeviceWrite(*d, args.Text(1).view());
      return OutRecord(s);
    }
    case kExecSystem: {
      // The status goes to _STAT (the procedure goes on); a viewer that
      // cannot start is told at once.
      Status s = ChildViewFile(static_cast<uint16_t>(args.Int(1)), args.Text(2).view());
      if (s >= kStFirstError) MsgErrorBox(s);
      return s;
    }
    default:
      return kExecNotServed;
  }
}

}  // namespace

void OutputSetDeviceAsker(DeviceAsker asker) { Out().config.device_asker = asker; }

namespace {

// Finishes the devices a procedure run left open above `depth`.
Status EndOpenDevices(uint16_t depth) {
  Status first = kOk;
  while (ExecDevices().depth > depth) {
    DeviceRecord* d = Top();
    Status s = d ? DeviceFinish(*d) : kOk;
    ExecDevicePop();
    if (!first) first = s;
  }
  return first;
}

}  // namespace

void OutputInstall() {
  ExecServices sv = ExecGetServices();
  sv.devices_end = &EndOpenDevices;
  ExecSetServices(sv);
  ExecHandlerExtend(kExecSlotDevices, &RunDevices);
  ReportInstall();
}

}  // namespace eng
