// Fields for expression tests, without a data file: N{} a number field,
// T{} a text field, BAD{} a reference that fails; what is assigned is kept
// as the field's text (ExpTestFields::number and ::text).
#pragma once

#include <string>

#include "core/expr/field_access.h"
#include "core/text/status.h"
#include "core/text/str_pair.h"

namespace eng::test {

struct ExpTestFields {
  static inline std::string number, text;

  static Status Type(StrPair ref, char* type) {
    if (ref.view() == "N{}") *type = 'N';
    else if (ref.view() == "T{}") *type = 'A';
    else return kStSyntax;
    return kOk;
  }
  static Status Value(StrPair ref, std::string* value, char* type) {
    if (Status s = Type(ref, type)) return s;
    *value = ref.view() == "N{}" ? number : text;
    return kOk;
  }
  static Status Store(StrPair ref, StrPair value) {
    char type = 0;
    if (Status s = Type(ref, &type)) return s;
    (ref.view() == "N{}" ? number : text).assign(value.view());
    return kOk;
  }
  static inline const FieldAccess kAccess{Type, Value, Store};
};

}  // namespace eng::test
