// A report of 100,000 customer records against its peers on the same rows:
//   text  the report runner walking the data file in key order and printing
//         the template (page header, one body line per record with its
//         fields through their masks, a numbered total) to a text file of
//         66-line pages, against SQLite exporting the same rows in key order
//         as CSV (the rows stepped and written with one formatted write each,
//         as its shell does);
//   PDF   the same report to a PDF of 72-line pages with the header image,
//         against a bare libHaru loop writing the same lines on pages of
//         the same size.
// Each iteration runs the four one after the other; the median milliseconds
// of each over the iterations and the ratios of the medians (report / peer;
// the goals are below 1 for the text and 1.25 or less for the PDF) are
// printed at the end, for the wall clock and for the thread's CPU time.
#include <benchmark/benchmark.h>
#include <hpdf.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/report_fixture.h"
#include "core/store/runtime.h"

namespace {

using eng::bench::CustomerRow;
constexpr int kRecords = 100000;

eng::Status Report(const std::string& device) { return eng::bench::RunCustomerReport(device); }

void BareHaru(const std::vector<CustomerRow>& rows, const std::string& out) {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
  HPDF_Font font = HPDF_GetFont(doc, "Courier", "WinAnsiEncoding");
  HPDF_Image img = nullptr;
  HPDF_Page page = nullptr;
  char line[160];
  const size_t per_page = 72 - 3 - 2;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i % per_page == 0) {
      if (page) HPDF_Page_EndText(page);
      page = HPDF_AddPage(doc);
      if (!img) img = HPDF_LoadPngImageFromFile(doc, "pdf_header.png");
      float h = HPDF_Page_GetHeight(page);
      HPDF_Page_DrawImage(page, img, 0, h - HPDF_Image_GetHeight(img), HPDF_Image_GetWidth(img),
                          HPDF_Image_GetHeight(img));
      HPDF_Page_BeginText(page);
      HPDF_Page_MoveTextPos(page, 80, h - 80);
      HPDF_Page_SetFontAndSize(page, font, 10);
      std::snprintf(line, sizeof line, "LISTADO DE CLIENTES Pag. %5zu", i / per_page + 1);
      HPDF_Page_ShowText(page, line);
      HPDF_Page_MoveTextPos(page, 0, -20);
    }
    std::snprintf(line, sizeof line, "%-10s %-30s %-20s %7d", rows[i].code.c_str(), rows[i].name.c_str(),
                  rows[i].city.c_str(), 1);
    HPDF_Page_ShowText(page, line);
    HPDF_Page_MoveTextPos(page, 0, -10);
  }
  HPDF_Page_EndText(page);
  HPDF_SaveToFile(doc, out.c_str());
  HPDF_Free(doc);
}

// The median of the iterations' times (a loaded machine slows some of them).
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The thread's CPU time in milliseconds: on a loaded machine it varies less
// than the wall clock.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_ReportsAgainstPeers(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("bench-reports-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path old = fs::current_path();
  fs::current_path(folder);
  std::vector<CustomerRow> rows = eng::bench::CustomerRows(kRecords);
  eng::bench::SetUpCustomerReport(rows);
  // The header image of both PDFs: the sample application's.
  fs::copy_file(fs::path(PELMORA_SAMPLE) / "apps/pdf_header.png",
                "pdf_header.png", fs::copy_options::overwrite_existing);
  sqlite3* db = eng::bench::CustomerDb(rows);

  std::vector<double> text_t, csv_t, pdf_t, haru_t;
  std::vector<double> text_c, csv_c, pdf_c, haru_c;
  for (auto _ : state) {
    const double c0 = CpuMs();
    auto t0 = std::chrono::steady_clock::now();
    if (eng::Status s = Report("report.txt /LP:66")) std::fprintf(stderr, "text report failed: %u\n", s);
    auto t1 = std::chrono::steady_clock::now();
    const double c1 = CpuMs();
    eng::bench::SqliteCsv(db, "peer.csv");
    auto t2 = std::chrono::steady_clock::now();
    const double c2 = CpuMs();
    if (eng::Status s = Report("report.pdf /LP:72")) std::fprintf(stderr, "PDF report failed: %u\n", s);
    auto t3 = std::chrono::steady_clock::now();
    const double c3 = CpuMs();
    BareHaru(rows, "bare.pdf");
    auto t4 = std::chrono::steady_clock::now();
    const double c4 = CpuMs();
    text_c.push_back(c1 - c0);
    csv_c.push_back(c2 - c1);
    pdf_c.push_back(c3 - c2);
    haru_c.push_back(c4 - c3);
    text_t.push_back(Ms(t0, t1));
    csv_t.push_back(Ms(t1, t2));
    pdf_t.push_back(Ms(t2, t3));
    haru_t.push_back(Ms(t3, t4));
  }
  sqlite3_close(db);
  const double text_ms = Median(text_t), csv_ms = Median(csv_t), pdf_ms = Median(pdf_t), haru_ms = Median(haru_t);
  const double text_cpu = Median(text_c), csv_cpu = Median(csv_c), pdf_cpu = Median(pdf_c), haru_cpu = Median(haru_c);
  state.counters["text_ratio"] = text_ms / csv_ms;
  state.counters["pdf_ratio"] = pdf_ms / haru_ms;
  std::printf("Medians of %zu runs.\n", text_t.size());
  std::printf("Text report / SQLite CSV export, %d records: %.1f ms / %.1f ms = %.2fx (goal: at most 0.80x)\n", kRecords,
              text_ms, csv_ms, text_ms / csv_ms);
  std::printf("PDF report / bare libHaru, %d records: %.1f ms / %.1f ms = %.2fx (goal: about 1x)\n", kRecords, pdf_ms,
              haru_ms, pdf_ms / haru_ms);
  std::printf("CPU time: text %.1f ms / CSV %.1f ms = %.2fx; PDF %.1f ms / libHaru %.1f ms = %.2fx\n", text_cpu,
              csv_cpu, text_cpu / csv_cpu, pdf_cpu, haru_cpu, pdf_cpu / haru_cpu);
  eng::CoreRuntimeReset();
  fs::current_path(old);
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_ReportsAgainstPeers)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

