// Printers reached through a spooler. A job is handed over whole when it
// ends: raw bytes for the printer as they stand, or a PDF document of drawn
// pages. The Linux spooler is CUPS (the server of CUPS_SERVER, or the
// machine's); FolderSpooler writes each job to a folder instead (tests).
//
// No call waits for long: a spooler that does not answer within a few
// seconds counts as absent, and the caller tells the user so.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class JobFormat { kRaw, kPdf };

// What the spooler says of a printer name.
enum class PrinterLookup { kFound, kUnknown, kNoSpooler };

class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;
  // Whether the spooler answers at all.
  virtual bool Available() = 0;
  // The default printer's name; empty when there is none (or no spooler).
  virtual std::string DefaultPrinter() = 0;
  // The printers the spooler knows, the default one first when there is one.
  virtual std::vector<std::string> Printers() = 0;
  virtual PrinterLookup Find(const std::string& name) = 0;
  // Hands a finished job over; false (with the spooler's reason) when it is refused.
  virtual bool Submit(const std::string& printer, const std::string& title, JobFormat format,
                      std::string_view data, std::string* error) = 0;
};

// The CUPS spooler: each call connects anew (the server may start or stop
// while the program runs), waiting at most `timeout_ms` for the connection
// and for each answer.
std::unique_ptr<PrintSpooler> MakeCupsSpooler(int timeout_ms = 5000);

// Knows the printers it is given (the first is the default). Each job becomes
// a file "job-N-<printer>.raw" or ".pdf" in the folder, with N counting from
// 1, written under a temporary name and renamed when complete; a printer
// named in `refusing` refuses its jobs; with `down` set it answers as a
// spooler that is not running.
class FolderSpooler : public PrintSpooler {
 public:
  FolderSpooler(std::string folder, std::vector<std::string> printers)
      : folder_(std::move(folder)), printers_(std::move(printers)) {}
  bool Available() override { return !down; }
  std::string DefaultPrinter() override {
    return down || printers_.empty() ? std::string() : printers_.front();
  }
  std::vector<std::string> Printers() override { return down ? std::vector<std::string>() : printers_; }
  PrinterLookup Find(const std::string& name) override;
  bool Submit(const std::string& printer, const std::string& title, JobFormat format, std::string_view data,
              std::string* error) override;

  std::vector<std::string> refusing;
  bool down = false;
  int jobs = 0;

 private:
  std::string folder_;
  std::vector<std::string> printers_;
};

}  // namespace plat
