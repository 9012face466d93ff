#include <cups/cups.h>

#include "platform/print_spooler.h"

namespace plat {

namespace {

// One connection to the CUPS server for the length of one call, closed on
// every path. Null when the server does not answer in time.
class Connection {
 public:
  explicit Connection(int timeout_ms) {
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeout_ms, nullptr);
    // An answer that does not come in time ends the request (no callback).
    if (http_) httpSetTimeout(http_, timeout_ms / 1000.0, nullptr, nullptr);
  }
  ~Connection() {
    if (http_) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }

 private:
  http_t* http_ = nullptr;
};

class CupsSpooler : public PrintSpooler {
 public:
  explicit CupsSpooler(int timeout_ms) : timeout_ms_(timeout_ms) {}

  bool Available() override { return Connection(timeout_ms_).get() != nullptr; }

  std::string DefaultPrinter() override {
    std::vector<std::string> all = Printers();
    return default_ && !all.empty() ? all.front() : std::string();
  }

  std::vector<std::string> Printers() override {
    std::vector<std::string> out;
    default_ = false;
    Connection c(timeout_ms_);
    if (!c.get()) return out;
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(c.get(), &dests);
    for (int i = 0; i < n; ++i) {
      if (dests[i].instance) continue;
      if (dests[i].is_default) {
        out.insert(out.begin(), dests[i].name);
        default_ = true;
      } else {
        out.push_back(dests[i].name);
      }
    }
    cupsFreeDests(n, dests);
    return out;
  }

  PrinterLookup Find(const std::string& name) override {
    Connection c(timeout_ms_);
    if (!c.get()) return PrinterLookup::kNoSpooler;
    if (name.empty()) return PrinterLookup::kUnknown;
    cups_dest_t* d = cupsGetNamedDest(c.get(), name.c_str(), nullptr);
    if (!d) return PrinterLookup::kUnknown;
    cupsFreeDests(1, d);
    return PrinterLookup::kFound;
  }

  bool Submit(const std::string& printer, const std::string& title, JobFormat format, std::string_view data,
              std::string* error) override {
    Connection c(timeout_ms_);
    if (!c.get()) {
      if (error) *error = cupsLastErrorString() ? cupsLastErrorString() : "";
      return false;
    }
    const char* type = format == JobFormat::kPdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
    int job = cupsCreateJob(c.get(), printer.c_str(), title.c_str(), 0, nullptr);
    bool ok = job > 0 && cupsStartDocument(c.get(), printer.c_str(), job, title.c_str(), type, 1) ==
                             HTTP_STATUS_CONTINUE;
    if (ok) ok = cupsWriteRequestData(c.get(), data.data(), data.size()) == HTTP_STATUS_CONTINUE;
    if (job > 0) {
      ipp_status_t st = cupsFinishDocument(c.get(), printer.c_str());
      if (st > IPP_STATUS_OK_EVENTS_COMPLETE) ok = false;
      if (!ok && error) *error = cupsLastErrorString() ? cupsLastErrorString() : "";
      if (!ok) cupsCancelJob2(c.get(), printer.c_str(), job, 0);
    } else if (error) {
      *error = cupsLastErrorString() ? cupsLastErrorString() : "";
    }
    return ok;
  }

 private:
  int timeout_ms_;
  bool default_ = false;  // the last list began with the default printer
};

}  // namespace

std::unique_ptr<PrintSpooler> MakeCupsSpooler(int timeout_ms) { return std::make_unique<CupsSpooler>(timeout_ms); }

}  // namespace plat
