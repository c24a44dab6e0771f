// A test fixture for the identifier rules: parses a text written to a
// temporary file under a given parser version, and lists a name's uses.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "code_file/code_file.h"
#include "test_support.h"

namespace quorvel::testing {

class IdentifierTest : public ::testing::Test {
 protected:
  code_file::CodeFile parse(const std::string& name, const std::string& content, const char* version) {
    auto file = code_file::CodeFile::with_parser_version(dir_.write(name, content).string(), version);
    if (!file) throw std::runtime_error("no CodeFile for " + name);
    return std::move(*file);
  }
  // Indexes of the symbols named `name`, in walk order.
  static std::vector<std::size_t> uses(const code_file::CodeFile& file, const std::string& name) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < file.symbol_count(); ++i) {
      if (file.symbol(i).name == name) out.push_back(i);
    }
    return out;
  }

  // Links the `linked`-th use of `name` in `before` under `version`, checks
  // that the link opens it there, then expects it to open the `opens`-th use
  // of `name` in `after` (nothing: the link is broken), the batch lookup
  // answering the same. Answers the identifier.
  std::string expect_link_after_edit(const std::string& file, const std::string& before, const std::string& after,
                                     const std::string& name, std::size_t linked, const char* version,
                                     std::optional<std::size_t> opens) {
    SCOPED_TRACE(version);
    const code_file::CodeFile was = parse(file, before, version);
    const auto named = uses(was, name);
    if (linked >= named.size()) {
      ADD_FAILURE() << "no use " << linked << " of " << name;
      return {};
    }
    std::string id = was.symbol(named[linked]).id;
    EXPECT_EQ(was.find_symbol_by_id(id), named[linked]) << id;
    const code_file::CodeFile now = parse(file, after, version);
    const auto found = now.find_symbol_by_id(id);
    EXPECT_EQ(now.find_symbols_by_ids({id})[0], found) << id;
    if (!opens) {
      EXPECT_EQ(found, std::nullopt) << id;
      return id;
    }
    const auto named_now = uses(now, name);
    if (*opens >= named_now.size()) {
      ADD_FAILURE() << "no use " << *opens << " of " << name << " after the edit";
    } else {
      EXPECT_EQ(found, std::optional<std::size_t>(named_now[*opens])) << id;
    }
    return id;
  }

  TempDir dir_;
};

}  // namespace quorvel::testing
