/*
 * Stands in for a print spooler by writing each accepted job as a file in a folder. Submit checks
 * the refusing list before asking Find, so a refusing printer refuses even when unknown or down;
 * the job counter rises only after the rename succeeds, so a failed write leaves the next number
 * unchanged.
 */
#include <cstdio>

#include "platform/system/print_spooler.h"

namespace plat {

PrinterLookup FolderSpooler::Find(const std::string& name) {
  if (down) return PrinterLookup::kNoSpooler;
  for (const std::string& p : printers_)
    if (p == name) return PrinterLookup::kFound;
  return PrinterLookup::kUnknown;
}

bool FolderSpooler::Submit(const std::string& printer, const std::string& /*title*/, JobFormat format,
                           std::string_view data, std::string* error) {
  for (const std::string& p : refusing)
    if (p == printer) {
      if (error) *error = "printer refused the job";
      return false;
    }
  if (Find(printer) != PrinterLookup::kFound) {
    if (error) *error = "no such printer";
    return false;
  }
  // With jobs at 2, a PDF for printer "lp" in folder "out" becomes "out/job-3-lp.pdf".
  std::string name = folder_ + "/job-" + std::to_string(jobs + 1) + "-" + printer +
                     (format == JobFormat::kPdf ? ".pdf" : ".raw");
  std::string part = name + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  bool ok = f != nullptr;
  if (ok) ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (f && std::fclose(f) != 0) ok = false;
  // The final name appears only once complete; on any failure the partial file is removed.
  if (ok) ok = std::rename(part.c_str(), name.c_str()) == 0;
  if (!ok) {
    std::remove(part.c_str());
    if (error) *error = "cannot write the job";
    return false;
  }
  ++jobs;
  return true;
}

}  // namespace plat
