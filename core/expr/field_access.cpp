/*
 * Forwards field reads and assignments to a table of functions held in one file-local pointer, set
 * by FieldAccessInstall. Before a table is installed, most calls answer status 161; a missing
 * optional entry falls back to a simpler one instead. Slot calls fall back to the slotless calls,
 * and numbers are stored as their DecToText text.
 */
#include "core/expr/field_access.h"

#include "core/text/scratch_arena.h"

namespace eng {
namespace {
const FieldAccess* g_access = nullptr;
}

void FieldAccessInstall(const FieldAccess* access) { g_access = access; }

Status FieldTypeOf(StrPair ref, char* type) {
  return g_access && g_access->type_of ? g_access->type_of(ref, type) : Status{kStFileOutBound};
}
Status FieldRead(StrPair ref, std::string* value, char* type) {
  return g_access && g_access->read ? g_access->read(ref, value, type) : Status{kStFileOutBound};
}
Status FieldReadView(StrPair ref, StrPair* value, char* type, bool* in_place) {
  *in_place = false;
  // With no view entry, kOk and *in_place false tell the caller to read through FieldRead.
  if (!g_access || !g_access->read_view) return kOk;
  return g_access->read_view(ref, value, type, in_place);
}

Status FieldAssign(StrPair ref, StrPair value) {
  return g_access && g_access->assign ? g_access->assign(ref, value) : Status{kStFileOutBound};
}

Status FieldAssignNumber(StrPair ref, DecValue value) {
  if (g_access && g_access->assign_number) return g_access->assign_number(ref, value);
  // The rendered text lives in the scratch arena; the scope releases it once FieldAssign returns.
  ScratchScope scope;
  StrPair rendered = DecToText(value);
  if (!rendered.ok()) return StrError(rendered);
  return FieldAssign(ref, rendered);
}

Status FieldReadView(StrPair ref, FieldSlot* slot, StrPair* value, char* type, bool* in_place) {
  // The slot is left untouched on this path.
  if (!g_access || !g_access->read_view_slot) return FieldReadView(ref, value, type, in_place);
  *in_place = false;
  return g_access->read_view_slot(ref, slot, value, type, in_place);
}

Status FieldAssignNumber(StrPair ref, FieldSlot* slot, DecValue value) {
  if (!g_access || !g_access->assign_number_slot) return FieldAssignNumber(ref, value);
  return g_access->assign_number_slot(ref, slot, value);
}

}  // namespace eng
