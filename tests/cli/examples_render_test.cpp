// The shipped example projects render with texmill-render as they are:
// every value read, nothing noted after "Done.".

#include "tests/cli/cli_test_util.h"

#include "project/examples.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string ExamplePath(std::size_t n)
{
  return std::string(TEXMILL_SOURCE_DIR) + "/data/examples/" + texmill::GetExample(n).fileName;
}

TEST(Examples, EachRendersStrictlyWithoutANote)
{
  ASSERT_GE(texmill::ExampleCount(), 8u);
  cli_test::Folder folder;
  for (std::size_t n = 0; n < texmill::ExampleCount(); ++n) {
    const std::string name = texmill::GetExample(n).fileName;
    const std::string out = folder / (name + ".png");
    // A small size keeps the run short; the project is read in full all the same.
    const cli_test::RunResult run = cli_test::RunRender({"--strict", "--size", "48x48", ExamplePath(n), out}, folder.Path());
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    EXPECT_NE(run.err.find("Done.\n"), std::string::npos) << name << ": " << run.err;
    EXPECT_EQ(run.err.find("Done. "), std::string::npos) << name << " has a note: " << run.err;
    EXPECT_TRUE(cli_test::Exists(out)) << name;
  }
}

} // namespace
