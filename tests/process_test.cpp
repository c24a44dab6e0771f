// Child processes: arguments reach the program untouched by any shell, both
// output streams are collected in full, and the exit status or the failure
// to start is told apart.

#include "util/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace quorvel {
namespace {

TEST(ProcessTest, ArgumentsPassUntouchedAndBothStreamsAndTheStatusComeBack) {
  // Quotes, spaces, globs and variables stay as written: no shell sees them.
  const auto echoed = util::run_process(std::vector<std::string>{"printf", "%s|", "a b", "$HOME", "*", "'q'", ""});
  ASSERT_TRUE(echoed.ok()) << echoed.error().reason();
  EXPECT_EQ(echoed->status, 0);
  EXPECT_EQ(echoed->out, "a b|$HOME|*|'q'||");
  EXPECT_EQ(echoed->err, "");

  // Far more than a pipe holds on both streams at once, then a failing status.
  const auto loud = util::run_process(std::vector<std::string>{
      "sh", "-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2; read -r line; exit 3"});
  ASSERT_TRUE(loud.ok()) << loud.error().reason();
  EXPECT_EQ(loud->status, 3);  // standard input is empty: `read` returns at once
  EXPECT_EQ(loud->out.size(), 300000u);
  EXPECT_EQ(loud->err.size(), 200000u);

  const auto killed = util::run_process(std::vector<std::string>{"sh", "-c", "kill -TERM $$"});
  ASSERT_TRUE(killed.ok());
  EXPECT_EQ(killed->status, 128 + 15);
}

TEST(ProcessTest, AProgramThatCannotStartIsAnError) {
  const auto missing = util::run_process(std::vector<std::string>{"quorvel-no-such-program-here"});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().io(), std::error_code(ENOENT, std::generic_category()));
  EXPECT_FALSE(util::run_process(std::vector<std::string>{}).ok());
}

}  // namespace
}  // namespace quorvel
