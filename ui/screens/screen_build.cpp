/*
 * Builds a screen record from a template, its field records and the parameter string on top of
 * kModuleParms. The text is copied and FD$ is completed. Screen-wide values are derived next. Each
 * field then gets, in a fixed order, its item positions, its binding, its order, its flags, its
 * width and its record offset; Order and Flags read the binding. The fields and the text move into
 * a new ScreenBlock. The descriptor is stored in the screens object table at the current screen
 * count, which becomes the current screen.
 */
#include "ui/screens/screen_build.h"

#include <string>

#include "core/expr/macros.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/obj_table.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_keys.h"
#include "core/text/str_search.h"
#include "data/dict/dict_query.h"
#include "data/dict/field_ref.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_def.h"

namespace eng {

namespace {


std::string_view Name(uint16_t parameter) { return ParmBaseName(parameter); }

StrPair Value(uint16_t parameter, StrPair text) { return ParmItemIn(parameter, 0, text); }

bool HasKey(StrPair text, std::string_view name) { return StrKeyLocate(text, StrOf(name), kKeyRaw).found(); }

// A TextPos packs the offset into its low 16 bits and the length into its high 16 bits. For
// example, 0x0005000C gives 5 characters from offset 12.
std::string FieldName(const std::string& text, TextPos pos) {
  return text.substr(pos & 0xFFFF, pos >> 16);
}

// The 1-based place of a name in a comma list of names, 0 when absent.
uint16_t NamePlace(StrPair list, std::string_view name) {
  // An empty name never matches, so a field without an FD$ name is never found in HIDDEN$, NOEDIT$
  // or EDIT$.
  if (name.empty()) return 0;
  const uint16_t n = StrItemCount(list, ',');
  for (uint16_t i = 1; i <= n; ++i)
    if (StrTrim(StrItem(list, ',', i), 3).view() == name) return i;
  return 0;
}

// The completed FD$ list: every field's own name or its made-up one.
std::string CompletedNames(StrPair fd, const std::vector<ScreenFieldDesc>& fields) {
  // For example, FD$ "COD,,PREC" with four fields gives "COD,_SCRF2$,PREC,_SCRF4#" when field 2
  // has type A and field 4 has a type outside A, B, C, D and F.
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    std::string name = StrTrim(StrItem(fd, ',', static_cast<uint16_t>(i + 1)), 3).str();
    if (name.empty()) {
      const char t = fields[i].type;
      const bool text = t == 'A' || t == 'B' || t == 'C' || t == 'D' || t == 'F';
      name = "_SCRF" + std::to_string(i + 1) + (text ? "$" : "#");
    }
    out += name;
  }
  return out;
}

void Bind(ScreenFieldDesc& f, uint16_t i, StrPair text, const ScreenDesc& d, const std::string& name) {
  // A FILEDEF$ item holding '{' is first tried as a dictionary field reference. When that fails,
  // it is read as "file;field", just like an item without '{'.
  StrPair item = StrTrim(StrItem(Value(kParmFileDef, text), ',', i), 3);
  if (!item.empty()) {
    if (StrFindChar(item, '{', true) != kNotFound) {
      DictFieldRefResult r = DictFieldRef(item);
      if (r.status == kOk) {
        f.file = static_cast<uint8_t>(r.file);
        f.file_field = r.field;
        return;
      }
    }
    f.file = static_cast<uint8_t>(StrToInt(StrTrim(StrItem(item, ';', 1), 3)));
    f.file_field = static_cast<uint16_t>(StrToInt(StrTrim(StrItem(item, ';', 2), 3)));
    return;
  }
  // Binding by name needs the open flag, a non-zero data file and that file defined in the
  // dictionary.
  if (!(d.open_flags & kOpenBindByName) || d.data_file == 0 || !DictFileDefined(d.data_file)) return;
  const uint16_t count = DictFieldCount(d.data_file);
  for (uint16_t k = 1; k <= count; ++k) {
    if (DictFieldName(d.data_file, k).view() != name) continue;  // a later equal name wins
    f.file = d.data_file;
    f.file_field = k;
    f.type = 'A';
    // The cell width and both lengths take the dictionary field's length.
    f.display_len = f.storage_len = f.width = DictFieldLength(d.data_file, k);
  }
}

// A text field bound to a longer text field of a data file holds the file
// field's whole value: its cell keeps the width the screen draws it with and
// scrolls while it is edited, but the value read, shown and written back is
// never cut to the cell (a line passed over would lose the end of its text).
void WidenToFileField(ScreenFieldDesc& f) {
  if (f.type != 'A' || !f.file || !f.file_field || !DictFileDefined(f.file)) return;
  if (f.file_field > DictFieldCount(f.file) || DictFieldType(f.file, f.file_field) != 'A') return;
  const uint16_t length = DictFieldLength(f.file, f.file_field);
  // Lengths only grow, and the width stays the same. For example, a storage length of 10 bound to
  // a 40-byte field becomes 40 for storage and display.
  if (length > f.storage_len) f.storage_len = f.display_len = length;
}

uint16_t Order(const ScreenFieldDesc& f, uint16_t i, StrPair text, const ScreenDesc& d, const std::string& name) {
  // HIDDEN$ wins over every other rule, even for the begin field.
  if (NamePlace(Value(kParmHidden, text), name)) return kOrderHidden;
  const bool other_file = f.file != 0 && f.file != d.data_file;
  if (i != d.begin_field) {
    ScratchScope scope;
    // NOEDIT$ is macro-expanded before it is searched, whereas HIDDEN$ and EDIT$ are searched as
    // written.
    StrPair noedit = MacroExpand(Value(kParmNoEdit, text), 0);
    if ((!name.empty() && NamePlace(noedit, name)) || other_file) return kOrderReadOnly;
  }
  const uint16_t place = NamePlace(Value(kParmEdit, text), name);
  // For example, field 3 named second in EDIT$ gets order 2, and a field absent from EDIT$ keeps
  // its own number.
  return place ? place : i;
}

uint16_t Flags(const ScreenFieldDesc& f, uint16_t i, StrPair text, const ScreenDesc& d, TextPos windows) {
  uint16_t flags = 0;
  // A CLEAR$ item whose integer value is 0 makes the field clearable.
  if (StrToInt(StrTrim(StrItem(Value(kParmClear, text), ',', i), 3)) == 0) flags |= kFldClearable;
  if (f.file) flags |= kFldBound;
  if (f.assign) flags |= kFldAssign;
  if (f.file && f.file == d.data_file) flags |= kFldOwnFile;
  if (f.perform) flags |= kFldPerform;
  if (f.dependants) flags |= kFldDependants;
  if (windows) {
    StrPair entry = StrMake(text.ptr + (windows & 0xFFFF), windows >> 16);
    // A WINDOWS$ entry needs more than one ';' item and a non-empty last item. "A;B" sets
    // kFldWindow, while "A;" and "A" do not.
    if (!StrTrim(StrItem(entry, ';', StrItemCount(entry, ';')), 3).empty() && StrItemCount(entry, ';') > 1)
      flags |= kFldWindow;
  }
  // Every order except kOrderReadOnly, kOrderHidden included, sets kFldEditable.
  if (f.order != kOrderReadOnly) flags |= kFldEditable;
  if (f.alarm) flags |= kFldAlarm;
  return flags;
}

// A field's own parameter ("NAME$"), read when the screen has no PERFORM$.
void OwnParameter(ScreenFieldDesc& f, StrPair text, const std::string& name) {
  if (name.empty()) return;
  std::string key = name + "$";
  StrSpan v = ScreenParmSpan(text, StrOf(key));
  if (!v.found() || v.len == 0) return;
  // The value is non-empty here, so reading its first byte stays in range.
  StrPair value = StrMake(text.ptr + v.pos, v.len);
  if (value.at(0) == '_') {
    f.dependants = TextPosOf(v);
    return;
  }
  StrSpan first = StrItemSpan(value, ',', 1);
  // For example, NAME$ with value "CALC,A,B" at offset 100 gives perform {100, 4} and dependants
  // {105, 3}.
  f.perform = TextPosOf({v.pos, first.len});
  if (first.len < v.len) {
    const uint16_t rest = static_cast<uint16_t>(first.len + 1);
    f.dependants = TextPosOf({static_cast<uint16_t>(v.pos + rest), static_cast<uint16_t>(v.len - rest)});
  }
}

}  // namespace

Status ScreenBuild(const ScreenDesc& tmpl, std::vector<ScreenFieldDesc> fields, StrPair key) {
  ScratchScope scope;
  StrPair parms = DynStrCount(sl::kModuleParms) ? DynStrTop(sl::kModuleParms) : StrOf("");
  // The text is copied because it is edited below and later moved into the block.
  std::string text = parms.str();
  {
    StrPair fd = Value(kParmFd, StrOf(text));
    if (StrItemCount(fd, ',') < fields.size()) {
      std::string item = "FD$:=\"" + CompletedNames(fd, fields) + "\"";
      // Prepending the item shifts every offset in the text, so all TextPos values below are taken
      // from the final t.
      text = text.empty() ? item : item + ":" + text;
    }
  }
  // The length limit is checked after completion, since the FD$ item adds to the text.
  if (text.size() > kMaxText) return kStStringTooLong;
  StrPair t = StrOf(text);

  ScreenDesc d = tmpl;
  d.use_count = 0;
  if (d.bounded_first == 0 && !fields.empty()) {
    StrPair fd = Value(kParmFd, t);
    StrPair bounds = Value(kParmBounds, t);
    // A BOUNDS$ name missing from FD$ gives 0, and the template's bounds are kept when already
    // set.
    d.bounded_first = NamePlace(fd, StrTrim(StrItem(bounds, ',', 1), 3).view());
    d.bounded_last = NamePlace(fd, StrTrim(StrItem(bounds, ',', 2), 3).view());
  }
  // BEGINFLD% 1 gives field 0. A missing or zero value gives -1, which is clamped to 0.
  const int begin = StrToInt(Value(kParmBeginFld, t)) - 1;
  d.begin_field = static_cast<uint16_t>(begin < 0 ? 0 : begin);
  d.rule_mark = DynStrCount(sl::kRelUpdateRules);
  if (d.data_file == 0) {
    StrPair filedef = Value(kParmFileDef, t);
    d.data_file = static_cast<uint8_t>(
        StrToInt(StrTrim(StrItem(filedef, ',', static_cast<uint16_t>(fields.size() + 1)), 3)));
  }
  // Either parameter being non-zero sets index flags to 2.
  d.index_flags = (StrToInt(Value(kParmUnicNdx, t)) || StrToInt(Value(kParmAutoNdx, t))) ? 2 : 0;
  d.keymap_set = static_cast<uint8_t>(StrToInt(Value(kParmKeyMap, t)));
  SysVarSet(kVarKeyMap, d.keymap_set);
  if (fields.empty() && HasKey(t, Name(kParmFd))) {
    const uint16_t n = StrItemCount(Value(kParmFd, t), ',');
    // Without field records, one default field is made per FD$ name, up to kScreenMaxFields.
    fields.assign(std::min<uint16_t>(n, kScreenMaxFields), ScreenFieldDesc{});
  }
  d.field_count = static_cast<uint16_t>(fields.size());
  d.set = TextPosOf(ScreenParmSpan(t, StrOf(Name(kParmSet))));
  d.ik1 = ScreenParmItemPos(t, StrOf(Name(kParmIk1)), 1);
  d.relopt = TextPosOf(ScreenParmSpan(t, StrOf(Name(kParmRelOpt))));
  // A negative MAXIDSATTR value is clamped to 0, and the attribute store is sized to this count.
  d.attr_count = static_cast<uint16_t>(std::max<int>(StrToInt(Value(kParmMaxIdsAttr, t)), 0));

  const bool has_perform = HasKey(t, Name(kParmPerform));
  StrPair widths = Value(kParmWidths, t);
  StrPair types = Value(kParmTypes, t);
  auto pos = [&](uint16_t parameter, uint16_t i) { return ScreenParmItemPos(t, StrOf(Name(parameter)), i); };
  const ScreenGrid grid = WinGridGet();
  uint16_t offset = 0;
  for (uint16_t i = 1; i <= fields.size(); ++i) {
    ScreenFieldDesc& f = fields[i - 1];
    f.status = kOk;
    f.alarm = pos(kParmAlarm, i);
    f.assign = pos(kParmAssign, i);
    f.perform = pos(kParmPerform, i);
    f.name = pos(kParmFd, i);
    f.dependants = pos(kParmUpdFields, i);
    f.windows = pos(kParmWindows, i);
    const int w = StrToInt(StrTrim(StrItem(widths, ',', i), 3));
    if (w > 0) f.width = static_cast<uint16_t>(w);
    const int type = StrToInt(StrTrim(StrItem(types, ',', i), 3));
    // TYPES$ holds a character code; for example, 65 gives 'A'. Values outside 1 to 255 keep the
    // template's type.
    if (type > 0 && type < 256) f.type = static_cast<char>(type);
    f.control = plat::kNoWindow;
    const std::string name = FieldName(text, f.name);
    // This runs after the PERFORM$ and UPDFIELDS$ positions are taken, so a field's own parameter
    // overrides them.
    if (!has_perform) OwnParameter(f, t, name);

    Bind(f, i, t, d, name);
    WidenToFileField(f);
    f.order = Order(f, i, t, d, name);
    f.flags = Flags(f, i, t, d, f.windows);
    // For example, 80 grid columns, left 2 and column 70 give room 8. A negative room gives width
    // 0.
    const int room = int(grid.columns) - int(grid.left) - int(f.column);
    f.width = static_cast<uint16_t>(std::max(0, std::min<int>(f.width, room)));
    f.record_offset = offset;
    // Offsets add up storage lengths. A record past 0xFFFF bytes fails before any block is made.
    if (uint32_t(offset) + f.storage_len > 0xFFFF) return kStDataOutBound;
    offset = static_cast<uint16_t>(offset + f.storage_len);
  }
  d.record_length = offset;

  UiState& u = Ui();
  const uint16_t n = u.counters[kScreenCount];
  // The block number is taken before the table store. On failure the block is erased, but
  // next_block stays advanced.
  d.block = u.next_block++;
  ScreenBlock& b = u.screen_blocks[d.block];
  b.fields = std::move(fields);
  b.key = key.str();
  b.text = std::move(text);
  b.attr_ids.assign(d.attr_count, 0);
  b.attr_values.assign(d.attr_count, 0);
  if (!ObjTableSet(kObjScreens, n, d)) {
    u.screen_blocks.erase(d.block);
    return kStStructMem;
  }
  u.counters[kCurScreen] = n;
  u.counters[kScreenCount] = static_cast<uint16_t>(n + 1);
  return kOk;
}

}  // namespace eng
