#include "apps/pelmora/ac_renumber.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "apps/pelmora/ac_balance.h"
#include "apps/pelmora/ac_text.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_query.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/rules/relup_rules.h"

namespace eng::pelmora {

namespace {

// A file whose records carry an entry number, and the field that holds it.
struct EntryFile {
  uint16_t file = 0;
  uint16_t field = 0;
};

// The files of OPEN$ with their entry fields of STRUCT$, the walked file
// last; the journal alone when the definition names none.
std::vector<EntryFile> EntryFiles(const AcBooks& b) {
  const std::vector<std::string> files = AcSplit(AcParm(kParmOpen), ','), fields = AcSplit(AcParm(kParmStruct), ',');
  std::vector<EntryFile> out;
  for (size_t i = 0; i < files.size() && i < fields.size(); ++i) {
    ScratchScope scope;
    const std::string name = AcTrim(files[i].substr(0, files[i].find(';')));
    const std::string field = AcTrim(fields[i].substr(0, fields[i].find(';')));
    const uint16_t f = DictFileByName(StrOf(name));
    const uint16_t n = f ? DictFindField(f, StrOf(field)) : 0xFFFF;
    if (f && n != 0xFFFF) out.push_back({f, n});
  }
  if (out.empty()) out.push_back({b.journal, b.j_entry});
  return out;
}

// The rules off while the renumbering runs, back as they were afterwards.
class RulesOff {
 public:
  RulesOff() : was_on_(SysVarHas(kVarUpStat, kUpStatRules)) { DataFileSetTriggers(false); }
  ~RulesOff() { DataFileSetTriggers(was_on_); }

 private:
  bool was_on_;
};

int32_t EntryOf(uint16_t file, uint16_t field) { return std::atoi(AcFieldText(file, field).c_str()); }

// Every record of the file's day whose entry is `from` gets `to`.
Status Renumber(const EntryFile& e, const std::string& day, int32_t from, int32_t to, AcSteps& steps) {
  std::vector<std::string> keys;
  if (Status s = AcWalk(e.file, 1, day, day, [&]() -> Status {
        if (EntryOf(e.file, e.field) == from) keys.push_back(AcKeyText(e.file, 1));
        return kOk;
      }))
    return s;
  for (const std::string& k : keys) {
    ScratchScope scope;
    if (DataFileLocate(e.file, 1, StrOf(k), 0) != kOk) continue;
    if (Status w = AcSetFieldText(e.file, e.field, std::to_string(to))) return w;
    if (Status w = DataFileUpdateRecord(e.file); w >= kStFirstError) return w;
    if (Status p = steps.Step()) return p;
  }
  return kOk;
}

}  // namespace

Status AcRenumberEntries(const AcBooks& b, DateYmd from, DateYmd to, int32_t first, const AcProgress& progress) {
  if (from == 0 || to == 0 || from > to || first < 1) return kStDataError;
  const std::vector<EntryFile> files = EntryFiles(b);
  // The window opened its files; a caller without one gets them opened.
  for (const EntryFile& e : files)
    if (DataFileCtrl(e.file).data_stream == 0xFFFF)
      if (Status o = DataFileOpen(e.file, 0); o != kOk && o != 2) return o;
  const EntryFile walked = files.back();
  const int index = std::atoi(AcParm(kParmIndex).c_str());
  const uint16_t key = index > 0 ? static_cast<uint16_t>(index) : 1;
  const uint16_t date_len = DictFieldLength(walked.file, b.j_date);
  RulesOff rules;
  AcSteps steps{progress};
  int32_t n = first;
  const std::string last = AcDateText(to);
  std::string day = AcDateText(from);
  while (day <= last) {
    // The entries of the day in key order.
    std::vector<int32_t> entries;
    std::string next_day;
    Status s = AcWalk(walked.file, key, day, "\xff", [&]() -> Status {
      const std::string k = AcKeyText(walked.file, key);
      if (k.compare(0, date_len, day) != 0) {
        next_day = k.substr(0, date_len);
        return 2;
      }
      const int32_t v = EntryOf(walked.file, walked.field);
      if (entries.empty() || entries.back() != v) entries.push_back(v);
      return kOk;
    });
    if (s >= kStFirstError) return s;
    // The new numbers keep the order, so entries moving down are renumbered
    // from the first and entries moving up from the last: no new number
    // meets an old one on its way.
    std::map<int32_t, int32_t> to_number;
    for (size_t i = 0; i < entries.size(); ++i) to_number[entries[i]] = n + static_cast<int32_t>(i);
    std::vector<int32_t> order;
    for (int32_t v : entries)
      if (to_number[v] < v) order.push_back(v);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (to_number[*it] > *it) order.push_back(*it);
    for (int32_t v : order)
      for (auto f = files.rbegin(); f != files.rend(); ++f)
        if (Status r = Renumber(*f, day, v, to_number[v], steps)) return r;
    n += static_cast<int32_t>(entries.size());
    if (next_day.empty()) break;
    day = next_day;
  }
  return kOk;
}

}  // namespace eng::pelmora
