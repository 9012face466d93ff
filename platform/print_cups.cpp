/*
 * Provides a print spooler on the CUPS client library, reached through function pointers bound at
 * run time with dlopen and dlsym. Cups loads the library and binds all functions on first use and
 * keeps the result; each spooler method checks Loaded first and gives an empty result, false or
 * the load error when it fails. Destination lists come from the default connection and are freed
 * with the library's own call. Submit creates, starts, writes and finishes a job in that order and
 * cancels it when a step fails.
 */
#include <cups/cups.h>
#include <dlfcn.h>

#include "platform/print_spooler.h"

namespace plat {

namespace {

// The CUPS client library is loaded when a printer is first asked for, not
// when the program starts: it brings some thirty libraries with it (TLS,
// Kerberos, D-Bus, ...) whose loading and set-up would otherwise cost every
// run, most of which never print through the spooler.
struct CupsApi {
  decltype(&cupsGetDests2) get_dests2 = nullptr;
  decltype(&cupsGetDest) get_dest = nullptr;
  decltype(&cupsFreeDests) free_dests = nullptr;
  decltype(&cupsGetNamedDest) get_named_dest = nullptr;
  decltype(&cupsCreateJob) create_job = nullptr;
  decltype(&cupsStartDocument) start_document = nullptr;
  decltype(&cupsWriteRequestData) write_request_data = nullptr;
  decltype(&cupsFinishDocument) finish_document = nullptr;
  decltype(&cupsCancelJob2) cancel_job2 = nullptr;
  decltype(&cupsLastErrorString) last_error_string = nullptr;
  std::string error;  // why the library could not be had
};

// Only the first missing name is kept in error, so the message names the first function that could
// not be bound.
template <class Fn>
bool Bind(void* lib, const char* name, Fn& fn, std::string& error) {
  fn = reinterpret_cast<Fn>(::dlsym(lib, name));
  if (!fn && error.empty()) error = std::string("the CUPS client library lacks ") + name;
  return fn != nullptr;
}

// Loaded once; the library stays loaded until the program ends.
const CupsApi& Cups() {
  // A static local is initialised once, even when several threads make the first call together, so
  // the library is opened and bound only once.
  static const CupsApi api = [] {
    CupsApi a;
    void* lib = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = ::dlerror();
      a.error = std::string("the CUPS client library cannot be loaded: ") + (why ? why : "libcups.so.2");
      return a;
    }
    // Bind comes before && on each line, so every function is still looked up after a failure
    // while ok gathers the outcome.
    bool ok = Bind(lib, "cupsGetDests2", a.get_dests2, a.error);
    ok = Bind(lib, "cupsGetDest", a.get_dest, a.error) && ok;
    ok = Bind(lib, "cupsFreeDests", a.free_dests, a.error) && ok;
    ok = Bind(lib, "cupsGetNamedDest", a.get_named_dest, a.error) && ok;
    ok = Bind(lib, "cupsCreateJob", a.create_job, a.error) && ok;
    ok = Bind(lib, "cupsStartDocument", a.start_document, a.error) && ok;
    ok = Bind(lib, "cupsWriteRequestData", a.write_request_data, a.error) && ok;
    ok = Bind(lib, "cupsFinishDocument", a.finish_document, a.error) && ok;
    ok = Bind(lib, "cupsCancelJob2", a.cancel_job2, a.error) && ok;
    ok = Bind(lib, "cupsLastErrorString", a.last_error_string, a.error) && ok;
    // Loaded tests get_dests2 alone, so clearing it marks the whole set unusable.
    if (!ok) a.get_dests2 = nullptr;  // one missing function: no spooler at all
    return a;
  }();
  return api;
}

bool Loaded(const CupsApi& c) { return c.get_dests2 != nullptr; }

class CupsSpooler : public PrintSpooler {
 public:
  std::string DefaultPrinter() override {
    const CupsApi& c = Cups();
    if (!Loaded(c)) return "";
    cups_dest_t* dests = nullptr;
    int n = c.get_dests2(CUPS_HTTP_DEFAULT, &dests);
    std::string name;
    // A null name asks for the default destination among dests; the name is copied into a string
    // before the list is freed.
    if (cups_dest_t* d = c.get_dest(nullptr, nullptr, n, dests)) name = d->name;
    c.free_dests(n, dests);
    return name;
  }

  std::vector<std::string> Printers() override {
    const CupsApi& c = Cups();
    if (!Loaded(c)) return {};
    cups_dest_t* dests = nullptr;
    int n = c.get_dests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      // Entries with an instance are skipped, so each printer appears once; the default one is
      // moved to the front.
      if (dests[i].instance) continue;
      if (dests[i].is_default) out.insert(out.begin(), dests[i].name);
      else out.push_back(dests[i].name);
    }
    c.free_dests(n, dests);
    return out;
  }

  bool HasPrinter(const std::string& name) override {
    const CupsApi& c = Cups();
    if (name.empty() || !Loaded(c)) return false;
    // A destination found by name is one allocated entry, freed with a count of 1.
    cups_dest_t* d = c.get_named_dest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (!d) return false;
    c.free_dests(1, d);
    return true;
  }

  bool Submit(const std::string& printer, const std::string& title, JobFormat format, std::string_view data,
              std::string* error) override {
    const CupsApi& c = Cups();
    if (!Loaded(c)) {
      if (error) *error = c.error;
      return false;
    }
    const char* type = format == JobFormat::kPdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
    // A job id of 0 means creation failed; start and write then never run.
    int job = c.create_job(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), 0, nullptr);
    bool ok = job > 0 && c.start_document(CUPS_HTTP_DEFAULT, printer.c_str(), job, title.c_str(), type, 1) ==
                             HTTP_STATUS_CONTINUE;
    if (ok) ok = c.write_request_data(CUPS_HTTP_DEFAULT, data.data(), data.size()) == HTTP_STATUS_CONTINUE;
    // A created job is always finished, and cancelled when start, write or the finish status
    // failed; a status above IPP_STATUS_OK_EVENTS_COMPLETE counts as failure.
    if (job > 0) {
      ipp_status_t st = c.finish_document(CUPS_HTTP_DEFAULT, printer.c_str());
      if (st > IPP_STATUS_OK_EVENTS_COMPLETE) ok = false;
      if (!ok) c.cancel_job2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
    }
    if (!ok && error) *error = c.last_error_string() ? c.last_error_string() : "job refused";
    return ok;
  }
};

}  // namespace

std::unique_ptr<PrintSpooler> MakeCupsSpooler() { return std::make_unique<CupsSpooler>(); }

}  // namespace plat
