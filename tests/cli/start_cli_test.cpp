// What quarvel-cli loads to start: the system's C and C++ runtimes and the CRC
// library, and none of the libraries its modules bring, so that a command that
// needs none of them (check, info) costs a start no more than that.
#include <gtest/gtest.h>

#include "support/run_cli.h"

namespace quarvel {
namespace {

TEST(CliStart, LoadsNoneOfTheLibrariesItsModulesBring) {
  // The dynamic loader lists what it would load, and stops there.
  const test::CliRun r = test::runCli({"--version"}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_NE(r.out.find("libc.so"), std::string::npos) << r.out;
  for (const char* heavy :
       {"libarchive", "libicu", "libQt6", "libmgba", "libpng", "libz.so", "libpugixml"}) {
    SCOPED_TRACE(heavy);
    EXPECT_EQ(r.out.find(heavy), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace quarvel
