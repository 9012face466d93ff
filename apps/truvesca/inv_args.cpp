/*
 * Reads argument i of a procedure function as a text or a number through FnArgValue: an omitted
 * argument becomes empty or 0, one of the other type answers kStSyntax, and a failing read is
 * passed on.
 */
#include "apps/truvesca/inv_args.h"

#include "core/builtins/fn_builtins_detail.h"

namespace eng::truvesca {

Status InvTextArg(FnArgs& a, uint16_t i, std::string* out) {
  FnArg v = FnArgValue(a, i, StrPair{}, kFnArgText);
  if (v.status) return v.status;
  if (v.omitted) {
    out->clear();
    return kOk;
  }
  if (v.type != kFnArgText) return kStSyntax;
  *out = v.value.str();
  return kOk;
}

Status InvNumberArg(FnArgs& a, uint16_t i, DecValue* out) {
  FnArg v = FnArgValue(a, i, StrPair{}, kFnArgNum);
  if (v.status) return v.status;
  if (v.type == kFnArgText) return kStSyntax;
  *out = v.omitted ? 0 : fn::NumOf(v.value);
  return kOk;
}

}  // namespace eng::truvesca
