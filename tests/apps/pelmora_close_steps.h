// The step lines CLOSEYEAR.LOG holds after a close of the sample with its
// usual switches: the three parameter-file steps skipped, the others
// started and completed.
#pragma once

#include <string>
#include <vector>

namespace eng::test {

inline const std::vector<std::string>& PelmoraCloseSteps() {
  static const std::vector<std::string> steps = {
      "Step#1. Amortization (no elegido)",
      "Step#2. Stocks (no elegido)",
      "Step#3. Taxes (no elegido)",
      "Step#4. Loss & Profits (Proceso en progreso.....)",
      "Step#4. Loss & Profits (Proceso Completado Satisfactoriamente)",
      "Step#5. Reset Accounts (Proceso en progreso.....)",
      "Step#5. Reset Accounts (Proceso Completado Satisfactoriamente)",
      "Step#6. Close Year (Proceso en progreso.....)",
      "Step#6. Close Year (Proceso Completado Satisfactoriamente)",
      "Step#7. Open Year (Proceso en progreso.....)",
      "Step#7. Open Year (Proceso Completado Satisfactoriamente)",
      "Step#8. Set account balances (Proceso en progreso.....)",
      "Step#8. Set account balances (Proceso Completado Satisfactoriamente)",
  };
  return steps;
}

}  // namespace eng::test
