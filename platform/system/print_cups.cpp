#include <cups/cups.h>
#include <dlfcn.h>

#include "platform/system/print_spooler.h"

namespace plat {

namespace {

// The CUPS client library is loaded when the spooler is first asked
// something, not when the program starts: it brings some thirty libraries
// with it (TLS, Kerberos, D-Bus, ...) whose loading and set-up would
// otherwise cost every run, most of which never print through the spooler.
struct CupsApi {
  decltype(&httpConnect2) connect2 = nullptr;
  decltype(&cupsServer) server = nullptr;
  decltype(&ippPort) port = nullptr;
  decltype(&cupsEncryption) encryption = nullptr;
  decltype(&httpSetTimeout) set_timeout = nullptr;
  decltype(&httpClose) close = nullptr;
  decltype(&cupsGetDests2) get_dests2 = nullptr;
  decltype(&cupsFreeDests) free_dests = nullptr;
  decltype(&cupsGetNamedDest) get_named_dest = nullptr;
  decltype(&cupsCreateJob) create_job = nullptr;
  decltype(&cupsStartDocument) start_document = nullptr;
  decltype(&cupsWriteRequestData) write_request_data = nullptr;
  decltype(&cupsFinishDocument) finish_document = nullptr;
  decltype(&cupsCancelJob2) cancel_job2 = nullptr;
  decltype(&cupsLastErrorString) last_error_string = nullptr;
  bool loaded = false;
  std::string error;  // why the library could not be had

  std::string LastError() const {
    const char* e = last_error_string ? last_error_string() : nullptr;
    return e ? e : "";
  }
};

template <class Fn>
bool Bind(void* lib, const char* name, Fn& fn, std::string& error) {
  fn = reinterpret_cast<Fn>(::dlsym(lib, name));
  if (!fn && error.empty()) error = std::string("the CUPS client library lacks ") + name;
  return fn != nullptr;
}

// Loaded once; the library stays loaded until the program ends.
const CupsApi& Cups() {
  static const CupsApi api = [] {
    CupsApi a;
    void* lib = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = ::dlerror();
      a.error = std::string("the CUPS client library cannot be loaded: ") + (why ? why : "libcups.so.2");
      return a;
    }
    bool ok = Bind(lib, "httpConnect2", a.connect2, a.error);
    ok = Bind(lib, "cupsServer", a.server, a.error) && ok;
    ok = Bind(lib, "ippPort", a.port, a.error) && ok;
    ok = Bind(lib, "cupsEncryption", a.encryption, a.error) && ok;
    ok = Bind(lib, "httpSetTimeout", a.set_timeout, a.error) && ok;
    ok = Bind(lib, "httpClose", a.close, a.error) && ok;
    ok = Bind(lib, "cupsGetDests2", a.get_dests2, a.error) && ok;
    ok = Bind(lib, "cupsFreeDests", a.free_dests, a.error) && ok;
    ok = Bind(lib, "cupsGetNamedDest", a.get_named_dest, a.error) && ok;
    ok = Bind(lib, "cupsCreateJob", a.create_job, a.error) && ok;
    ok = Bind(lib, "cupsStartDocument", a.start_document, a.error) && ok;
    ok = Bind(lib, "cupsWriteRequestData", a.write_request_data, a.error) && ok;
    ok = Bind(lib, "cupsFinishDocument", a.finish_document, a.error) && ok;
    ok = Bind(lib, "cupsCancelJob2", a.cancel_job2, a.error) && ok;
    ok = Bind(lib, "cupsLastErrorString", a.last_error_string, a.error) && ok;
    a.loaded = ok;  // one missing function: no spooler at all
    return a;
  }();
  return api;
}

// One connection to the CUPS server for the length of one call, closed on
// every path. Null when the server does not answer in time, or when the
// client library cannot be had.
class Connection {
 public:
  explicit Connection(int timeout_ms) : cups_(Cups()) {
    if (!cups_.loaded) return;
    http_ = cups_.connect2(cups_.server(), cups_.port(), nullptr, AF_UNSPEC, cups_.encryption(), 1, timeout_ms,
                           nullptr);
    // An answer that does not come in time ends the request (no callback).
    if (http_) cups_.set_timeout(http_, timeout_ms / 1000.0, nullptr, nullptr);
  }
  ~Connection() {
    if (http_) cups_.close(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }
  const CupsApi& api() const { return cups_; }
  // Why the connection failed: the library's word, or why it is missing.
  std::string Failure() const { return cups_.loaded ? cups_.LastError() : cups_.error; }

 private:
  const CupsApi& cups_;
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
    int n = c.api().get_dests2(c.get(), &dests);
    for (int i = 0; i < n; ++i) {
      if (dests[i].instance) continue;
      if (dests[i].is_default) {
        out.insert(out.begin(), dests[i].name);
        default_ = true;
      } else {
        out.push_back(dests[i].name);
      }
    }
    c.api().free_dests(n, dests);
    return out;
  }

  PrinterLookup Find(const std::string& name) override {
    Connection c(timeout_ms_);
    if (!c.get()) return PrinterLookup::kNoSpooler;
    if (name.empty()) return PrinterLookup::kUnknown;
    cups_dest_t* d = c.api().get_named_dest(c.get(), name.c_str(), nullptr);
    if (!d) return PrinterLookup::kUnknown;
    c.api().free_dests(1, d);
    return PrinterLookup::kFound;
  }

  bool Submit(const std::string& printer, const std::string& title, JobFormat format, std::string_view data,
              std::string* error) override {
    Connection c(timeout_ms_);
    if (!c.get()) {
      if (error) *error = c.Failure();
      return false;
    }
    const CupsApi& cups = c.api();
    const char* type = format == JobFormat::kPdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
    int job = cups.create_job(c.get(), printer.c_str(), title.c_str(), 0, nullptr);
    bool ok = job > 0 && cups.start_document(c.get(), printer.c_str(), job, title.c_str(), type, 1) ==
                             HTTP_STATUS_CONTINUE;
    if (ok) ok = cups.write_request_data(c.get(), data.data(), data.size()) == HTTP_STATUS_CONTINUE;
    if (job > 0) {
      ipp_status_t st = cups.finish_document(c.get(), printer.c_str());
      if (st > IPP_STATUS_OK_EVENTS_COMPLETE) ok = false;
      if (!ok && error) *error = cups.LastError();
      if (!ok) cups.cancel_job2(c.get(), printer.c_str(), job, 0);
    } else if (error) {
      *error = cups.LastError();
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
