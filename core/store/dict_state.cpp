/*
 * Stores a fresh number from VarNewGeneration as the dictionary's epoch in the runtime context.
 */
#include "core/store/dict_state.h"

#include "core/store/runtime.h"
#include "core/store/var_store.h"

namespace eng {

void DictEpochRenew() { Core().dict.epoch = VarNewGeneration(); }

}  // namespace eng
