// The CUPS spooler, whose client library is loaded on its first use: it
// answers on a machine without printers or without a spooler running, and a
// job for a printer that does not exist is refused with a reason.
#include <gtest/gtest.h>

#include "platform/print_spooler.h"

namespace plat {
namespace {

TEST(CupsSpoolerTest, AnswersAndRefusesAJobForAPrinterThatDoesNotExist) {
  std::unique_ptr<PrintSpooler> cups = MakeCupsSpooler();
  EXPECT_FALSE(cups->HasPrinter(""));
  EXPECT_FALSE(cups->HasPrinter("no-such-printer-of-the-tests"));
  for (const std::string& name : cups->Printers()) EXPECT_FALSE(name.empty());
  std::string error;
  EXPECT_FALSE(cups->Submit("no-such-printer-of-the-tests", "test", JobFormat::kRaw, "bytes", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace plat
