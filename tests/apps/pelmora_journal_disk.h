// pelmora's journal file as the terminal tests read it from the work folder:
// the live lines of "diario.FD" (deleted records skipped), each as
// "date|entry|line|debit|credit|amount|text" with the blanks trimmed, sorted.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace eng::test {

// Journal records: FECHA 8, ASIENTO 6, N_LINE 3, TIPO 1, CTA_DEBE 8,
// CTA_HABER 8, IMPORTE 14, CONCEPTO 40.
inline constexpr size_t kJournalLength = 8 + 6 + 3 + 1 + 8 + 8 + 14 + 40;

inline std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline std::vector<std::string> JournalOnDisk(const std::filesystem::path& file) {
  const std::string bytes = FileBytes(file);
  std::vector<std::string> out;
  for (size_t at = 0; at + kJournalLength <= bytes.size(); at += kJournalLength) {
    if (bytes[at] == '\x1B') continue;
    std::string line;
    const size_t cuts[][2] = {{0, 8}, {8, 6}, {14, 3}, {18, 8}, {26, 8}, {34, 14}, {48, 40}};
    for (const auto& c : cuts) {
      std::string t = bytes.substr(at + c[0], c[1]);
      t.erase(0, t.find_first_not_of(' '));
      t.erase(t.find_last_not_of(' ') + 1);
      line += (line.empty() && c[0] == 0 ? "" : "|") + t;
    }
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The lines of one day ("YYYYMMDD"), without the date.
inline std::vector<std::string> DayOnDisk(const std::filesystem::path& file, const std::string& day) {
  std::vector<std::string> out;
  for (const std::string& l : JournalOnDisk(file))
    if (l.rfind(day + "|", 0) == 0) out.push_back(l.substr(day.size() + 1));
  return out;
}

}  // namespace eng::test
