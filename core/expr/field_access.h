// Field references in expressions ("NAME{file}", "3{CLIENTES}", "NAME{}") are
// served by the data layer, which the core does not know. The data layer
// installs this table of functions once; until it does, every call answers
// status 161 (file out of range). A reference is passed whole, braces included.
// A table without assign_number has a number stored as its text (DecToText).
#pragma once

#include <cstdint>
#include <string>

#include "core/numbers/dec_value.h"
#include "core/text/status.h"
#include "core/text/str_pair.h"

namespace eng {

// A reference resolved once, kept by a compiled program beside the
// reference's text: while the dictionary's epoch (and, for a reference to
// the current file, that file) is as it was, a read or an assignment goes
// to the field without looking for the name again. The data layer fills it;
// a zeroed slot (epoch 0) is resolved at its first use; failures leave it
// as it was, so that they are met and recorded again.
struct FieldSlot {
  uint32_t epoch = 0;
  int16_t current = 0;      // _CURFIL when resolved
  bool by_current = false;  // "NAME{}": the file is the current one
  alignas(8) unsigned char resolved[24] = {};  // the data layer's resolved form
};

struct FieldAccess {
  // The field's type letter ("A", "N", "D", ...), or a failing status.
  Status (*type_of)(StrPair ref, char* type);
  // The field's value in the current record, as text; its type letter.
  Status (*read)(StrPair ref, std::string* value, char* type);
  // Stores a value (text) into the field in the current record.
  Status (*assign)(StrPair ref, StrPair value);
  // Stores a number into the field as assign stores its text.
  Status (*assign_number)(StrPair ref, DecValue value) = nullptr;
  // The field's value where it lies in the current record, without a copy
  // (valid until the record buffers change), and its type letter, with
  // *in_place true; *in_place false (and 0) when the read converts the
  // stored bytes or the reference names no single field: read tells then.
  Status (*read_view)(StrPair ref, StrPair* value, char* type, bool* in_place) = nullptr;
  // read_view and assign_number through a slot kept for ref (see FieldSlot);
  // the same results as the calls without one.
  Status (*read_view_slot)(StrPair ref, FieldSlot* slot, StrPair* value, char* type, bool* in_place) = nullptr;
  Status (*assign_number_slot)(StrPair ref, FieldSlot* slot, DecValue value) = nullptr;
};

// Installs the data layer's table (nullptr removes it).
void FieldAccessInstall(const FieldAccess* access);

Status FieldTypeOf(StrPair ref, char* type);
Status FieldRead(StrPair ref, std::string* value, char* type);
// The value where it lies (see read_view); *in_place false when FieldRead
// must give it.
Status FieldReadView(StrPair ref, StrPair* value, char* type, bool* in_place);
Status FieldAssign(StrPair ref, StrPair value);
Status FieldAssignNumber(StrPair ref, DecValue value);
// FieldReadView and FieldAssignNumber with a slot kept for ref.
Status FieldReadView(StrPair ref, FieldSlot* slot, StrPair* value, char* type, bool* in_place);
Status FieldAssignNumber(StrPair ref, FieldSlot* slot, DecValue value);

}  // namespace eng
