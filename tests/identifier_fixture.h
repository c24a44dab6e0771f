// A test fixture for the identifier rules: parses a text written to a
// temporary file under a given parser version, and lists a name's uses.
#pragma once

#include <gtest/gtest.h>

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

  TempDir dir_;
};

}  // namespace quorvel::testing
