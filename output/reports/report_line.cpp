#include "output/reports/report_line.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/expr/exp_code.h"
#include "core/expr/exp_diagnose.h"
#include "core/expr/exp_eval.h"
#include "core/messages/err_register.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "output/devices/output_messages.h"
#include "output/reports/report_compiled.h"
#include "output/reports/report_mask.h"
#include "output/reports/report_totals.h"

namespace eng::rpt_detail {

// Adds the template, the line and the expression that failed to the
// message (the procedure's statement names only the report); the status.
Status FailedAt(const ReportState& st, Status s, std::string_view expr) {
  if (s < kStFirstError || s == kStLowFailure || expr.empty()) return s;
  const std::string where =
      st.tmpl + ", " + std::string(kMsgTemplateLine.view()) + " " + std::to_string(st.current - st.first + 1);
  // A mistake the expression shows by itself is named, with a caret.
  if (ExpTellTextFailure(s, where, expr)) return s;
  return OutFail(s, where, std::string(kMsgNotEvaluated.view()) + " " + std::string(expr));
}

// How a body line prints field `field` of the record file `file` when its
// expression is empty: the field's qualified reference, and whether that
// reference is a text field read straight from the record buffer (what
// evaluating it gives, without parsing it). Looked up once per run.
struct FieldRef {
  std::string reference;
  bool direct = false;
  // A direct field read in place from the current record: its bytes as
  // they stand (a type that the read converts is not taken in place).
  bool in_place = false;
  uint16_t offset = 0, length = 0;
};

// Where a field's value comes from: its expression (compiled once, null
// when the compiler does not take it) or, for a text field of the record
// file, the record buffer itself.
struct FieldSource {
  const std::string* expr = nullptr;  // empty or null: the piece is printed as it is
  const ExpCode* code = nullptr;
  uint16_t file = 0;                  // a reference to a field of this record file (compiled when used)
  uint16_t field = 0;                 // a text field read straight from the buffer
  const FieldRef* ref = nullptr;      // the field reference (its place in the record)
  bool number_literal = false;        // the expression is digits only: its run changes nothing
  // A number literal's value and text, worked out on its first print and
  // kept while the decimals in effect (precis) stay the same.
  mutable int literal_precis = -1;
  mutable DecValue literal_value = 0;
  mutable std::string literal_text;
};

namespace {

// Field types whose values the expression evaluator reads as numbers.
constexpr std::string_view kNumberFieldTypes = "NL123456789";

std::unordered_map<uint32_t, FieldRef>& FieldRefs() {
  static std::unordered_map<uint32_t, FieldRef> refs;
  return refs;
}

const FieldRef& FieldRefOf(uint16_t file, uint16_t field) {
  auto& refs = FieldRefs();
  const uint32_t key = uint32_t(file) << 16 | field;
  auto it = refs.find(key);
  if (it != refs.end()) return it->second;
  ScratchScope scope;
  FieldRef r;
  StrPair q = DictFieldQualName(file, field);
  if (q.ok()) r.reference.assign(q.view());
  // The reference names the field: the first field of that name must be it,
  // and only a plain name reads as a single field reference. Number fields
  // go through the evaluator.
  StrPair name = DictFieldName(file, field);
  if (name.ok() && !name.empty() && DictFindField(file, name) == field) {
    std::string_view n = name.view();
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    bool plain = letter(n[0]);
    for (char c : n)
      if (!letter(c) && !(c >= '0' && c <= '9')) plain = false;
    const DictFieldDesc desc = DictField(file, field);
    const char type = desc.type;
    r.direct = plain && !(type && kNumberFieldTypes.find(type) != std::string_view::npos);
    // The read converts old-format dates and "D"-coded numbers (core/numbers/field_compat.h).
    r.in_place = r.direct && std::string_view("FfNn").find(type) == std::string_view::npos;
    r.offset = desc.offset;
    r.length = desc.length;
  }
  return refs.emplace(key, std::move(r)).first->second;
}

// One field: the value through the piece as a mask, appended to the line's
// text. A direct field whose read fails goes through the evaluator, which
// reports the failure its own way.
Status PrintField(ReportState& st, const std::string& piece, const MaskPlan& plan, const FieldSource& src,
                  uint16_t total, bool first, std::string& line) {
  ScratchScope scope;
  if (!src.expr || src.expr->empty()) {
    if (first && st.device.row == 1) DevicePublishPos(st.device, true);
    line += piece;
    return kOk;
  }
  std::string_view value;
  bool direct = false;
  if (src.field) {
    StrPair t = BufGetField(src.file, src.field);
    direct = t.ok();
    if (direct) value = t.view();
  }
  // A number literal gives the same number, and text, while the decimals
  // in effect stay: they are worked out once for its source (its evaluation
  // leaves nothing behind the scratch scope).
  const bool known_literal = !direct && src.number_literal && src.literal_precis == DecPrecis();
  const ExpCode* code = src.code ? src.code : src.file && !direct ? CodeOf(*src.expr) : nullptr;
  if (!direct && !src.number_literal) ++g_ran;
  Status s = direct          ? Status{1}
             : known_literal ? Status{kOk}
             : code          ? ExpCodeEvalText(*code)
                             : ExpEvalText(StrOf(*src.expr));
  if (s >= kStFirstError) return s;
  bool number = s == 0;
  if (direct) {
    // The field's text, read above.
  } else if (s == 0) {
    DecValue v = known_literal ? src.literal_value : NumAccValue();
    if (total) {
      if (Status a = AddTotal(total, v)) return a;
    }
    if (known_literal) {
      value = src.literal_text;
    } else {
      StrPair t = DecToText(v);
      if (t.ok()) value = t.view();
      if (src.number_literal && t.ok()) {
        src.literal_text.assign(t.view());
        src.literal_precis = DecPrecis();
        src.literal_value = v;
      }
    }
  } else if (s == 1) {
    StrPair t = ScratchTop();
    if (t.ok()) value = t.view();
  } else {
    value = piece;
  }
  // A literal's text goes through its mask the same way on every record.
  const Status a = known_literal ? AppendKept(piece, plan, value, number, line)
                                 : AppendMasked(piece, plan, value, number, line);
  if (a) return a;
  if (first && st.device.row == 1) DevicePublishPos(st.device, true);
  return kOk;
}

// The field reference of a line's (empty) expression i, looked up once per
// run and record file.
const FieldRef& LineFieldRef(LineInfo& info, uint16_t file, size_t i) {
  if (info.refs_run != g_compiled_run || info.refs_file != file) {
    info.refs_run = g_compiled_run;
    info.refs_file = file;
    info.refs.assign(info.trimmed->size(), nullptr);
  }
  if (!info.refs[i]) info.refs[i] = &FieldRefOf(file, static_cast<uint16_t>(i + 1));
  return *info.refs[i];
}

// The compiled form of a line's expression i, looked up once per run.
const ExpCode* LineCode(LineInfo& info, size_t i) {
  if (info.code_run != g_compiled_run) {
    info.code_run = g_compiled_run;
    info.codes.assign(info.trimmed->size(), {nullptr, false});
  }
  auto& [code, known] = info.codes[i];
  if (!known) {
    code = CodeOf((*info.trimmed)[i]);
    known = true;
  }
  return code;
}

// Where each field of a line comes from, worked out once per run and record
// file (file 0: no record file; an empty expression then prints its piece).
// An empty expression prints field i + 1 of the record file.
[[gnu::noinline]] const std::shared_ptr<const std::vector<FieldSource>>& MakeLineSources(LineInfo& info,
                                                                                       uint16_t file,
                                                                                       uint16_t file_fields) {
  const std::vector<std::string>& exprs = *info.trimmed;
  auto sources = std::make_shared<std::vector<FieldSource>>(exprs.size());
  for (size_t i = 0; i < exprs.size(); ++i) {
    FieldSource& src = (*sources)[i];
    src.expr = &exprs[i];
    if (!src.expr->empty()) {
      src.code = LineCode(info, i);
      src.number_literal = src.expr->size() <= 18 && src.expr->find_first_not_of("0123456789") == std::string::npos;
    } else if (file && i + 1 <= file_fields) {
      const FieldRef& ref = LineFieldRef(info, file, i);
      src.expr = &ref.reference;
      src.field = ref.direct ? static_cast<uint16_t>(i + 1) : 0;
      src.file = file;
      src.ref = &ref;
    }
  }
  bool quiet = true;
  for (const FieldSource& src : *sources)
    if (src.expr && !src.expr->empty() && !(src.ref && src.ref->in_place) && !src.number_literal) quiet = false;
  for (const std::string& piece : *info.pieces)
    if (piece.find(']') != std::string::npos) quiet = false;
  info.quiet = quiet;
  info.sources = std::move(sources);
  info.sources_run = g_compiled_run;
  info.sources_file = file;
  info.sources_fields = file_fields;
  return info.sources;
}

// The sources as worked out for this run and record file, else made anew.
inline const std::shared_ptr<const std::vector<FieldSource>>& LineSources(LineInfo& info, uint16_t file,
                                                                         uint16_t file_fields) {
  if (info.sources && info.sources_run == g_compiled_run && info.sources_file == file &&
      info.sources_fields == file_fields)
    return info.sources;
  return MakeLineSources(info, file, file_fields);
}

// A text field's bytes read in place from the current record (viewed once
// per line while nothing else runs): false when the field cannot be read so,
// and BufGetField's way then gives the value or the failure.
bool InPlaceValue(const FieldSource& src, StrPair& record, bool& have_record, std::string_view& value) {
  if (!src.ref || !src.ref->in_place || src.expr->empty()) return false;
  if (!have_record) {
    record = BufRecord(src.file, kBufCurrent);
    have_record = true;
  }
  if (!record.ok() || size_t(src.ref->offset) + src.ref->length > record.len) return false;
  value = src.ref->length ? std::string_view(record.ptr + src.ref->offset, src.ref->length) : std::string_view();
  return true;
}

// The parts of a line being printed, held while something runs that could
// make a nested report reuse the line's entry.
struct LineHold {
  std::shared_ptr<const std::vector<std::string>> pieces, exprs;
  std::shared_ptr<const std::vector<MaskPlan>> masks;
  std::shared_ptr<const std::vector<FieldSource>> sources;
  std::string exprs_text;
  bool held = false;
  void Hold(const LineInfo& info) {
    if (held) return;
    held = true;
    pieces = info.pieces;
    exprs = info.trimmed;
    masks = info.masks;
    exprs_text = info.parts.exprs;
  }
};

}  // namespace

LineFile LineFileOf(const ReportState& st) {
  LineFile lf;
  lf.file = (st.flags & kRptBody) && st.input == 0 ? ReportCurrentFile() : 0;
  lf.fields = lf.file ? DictFieldCount(lf.file) : 0;
  return lf;
}

Status PrintLineOf(ReportState& st, LineInfo& info, int progress_field, const LineFile* known,
                   const StrPair* walked) {
  // The parts are read through the entry while nothing can change it, and
  // held (LineHold) before anything runs that could.
  LineHold hold;
  const std::vector<std::string>& pieces = *info.pieces;
  const std::vector<std::string>& exprs = *info.trimmed;
  const std::vector<MaskPlan>& masks = *info.masks;
  const std::string& exprs_text = info.parts.exprs;
  if (!QuietParm(info, kParmTotalBase) || !QuietParm(info, kParmWd)) hold.Hold(info);
  Status status = kOk;
  int base = ParmIntOf(info, kParmTotalBase, 0, &status);
  int wd = ParmIntOf(info, kParmWd, st.device.width, &status);
  if (status) return status;
  uint16_t width = st.device.width;
  st.device.width = static_cast<uint16_t>(wd);
  const LineFile lf = known ? *known : LineFileOf(st);
  const uint16_t file = lf.file;
  const uint16_t file_fields = lf.fields;
  // Where each field comes from, worked out before any expression of the
  // line runs.
  const std::vector<FieldSource>* sources_at = nullptr;
  if (hold.held) {
    hold.sources = LineSources(info, file, file_fields);
    sources_at = hold.sources.get();
  } else {
    const auto& list = LineSources(info, file, file_fields);
    sources_at = list.get();
    if (!info.quiet || (progress_field == 1 && ReportShowsProgress(st))) {
      hold.Hold(info);
      hold.sources = list;
    }
  }
  const std::vector<FieldSource>& sources = *sources_at;
  // Nothing of a line that holds nothing (no parts to hold) reads the
  // device's position between its line ends and its text: the position the
  // line ends reach is published with the text's, or before the first field
  // on row 1 (which reads it back), or before a failure is told.
  bool owed = false;
  // A line that holds nothing runs nothing that reads the position: below
  // row 1 it moves to its place with its text (DeviceWriteAt).
  const bool deferred = !hold.held && st.row > 1 && st.device.row != 1;
  Status s = deferred ? Status{kOk} : DeviceGotoRowCol(st.device, st.row, st.column, hold.held ? nullptr : &owed);
  auto publish_owed = [&] {
    if (owed) DevicePublishPos(st.device, false);
    owed = false;
  };
  if (st.device.row == 1) publish_owed();
  // The line is built in storage kept from line to line (a nested report
  // run by an expression of the line takes storage of its own).
  static thread_local std::string spare;
  static thread_local bool spare_taken = false;
  std::string own;
  struct Taken {
    bool mine;
    ~Taken() {
      if (mine) spare_taken = false;
    }
  } taken{!spare_taken};
  std::string& line = taken.mine ? spare : own;
  spare_taken = true;
  line.clear();
  StrPair record;
  bool have_record = false;
  if (walked && walked->ok() && file) {
    record = *walked;
    have_record = true;
  }
  static const FieldSource kNoSource;
  // The parts never change (an entry made anew gets parts of its own).
  const size_t piece_count = pieces.size(), expr_count = exprs.size(), source_count = sources.size();
  for (size_t i = 0; i < piece_count && s == kOk; ++i) {
    const FieldSource* at = &kNoSource;
    if (i < expr_count) {
      if (exprs[i].empty() && file && i + 1 > file_fields) {
        publish_owed();
        s = ErrIncident(kStDataOutBound, StrOf(hold.held ? hold.exprs_text : exprs_text), true);
        break;
      }
      if (i < source_count) at = &sources[i];
    }
    const FieldSource& src = *at;
    std::string_view value;
    if (InPlaceValue(src, record, have_record, value)) {
      s = AppendMasked(pieces[i], masks[i], value, false, line);
      if (s == kOk && i == 0 && st.device.row == 1) DevicePublishPos(st.device, true);
    } else {
      // Anything else may change the record buffers: the record is viewed again.
      have_record = false;
      uint16_t total = base ? static_cast<uint16_t>(base + static_cast<int>(i)) : 0;
      s = PrintField(st, pieces[i], masks[i], src, total, i == 0, line);
      if (s >= kStFirstError && src.expr) FailedAt(st, s, *src.expr);
    }
    if (s == kOk && i == 0 && progress_field == 1 && ReportShowsProgress(st)) {
      have_record = false;  // the progress service may change the buffers
      if (ReportProgress(st) == kStCancelled) s = kStCancelled;
    }
    if (i + 1 < piece_count) line += ' ';
  }
  // The line goes to the device in one write, which publishes the position.
  if (deferred) {
    if (s == kOk) s = DeviceWriteAt(st.device, st.row, st.column, line);
    else DeviceGotoRowCol(st.device, st.row, st.column, &owed);  // the place, as without a failure
  } else if (s == kOk && !line.empty()) {
    s = DeviceWrite(st.device, line);
    if (s == kOk) owed = false;
  }
  publish_owed();
  st.device.width = width;
  return s;
}

Status PrintLine(ReportState& st, int progress_field) { return PrintLineOf(st, Info(st.current), progress_field); }

void ForgetFieldRefs() { FieldRefs().clear(); }

}  // namespace eng::rpt_detail
