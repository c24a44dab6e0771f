// One bare tree-sitter parse of a file, as a whole process: the baseline for
// bench/first_query.sh. Usage: quorvel_bare_parse FILE
#include <tree_sitter/api.h>

#include <cstdio>
#include <string>

#include "code_file/code_file.h"
#include "util/files.h"

// NOLINTNEXTLINE(bugprone-exception-escape): running out of memory may end a measuring tool
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvel_bare_parse FILE\n");
    return 2;
  }
  const auto read = quorvel::util::read_file(argv[1]);
  if (!read) {
    std::fprintf(stderr, "%s: %s\n", argv[1], read.error().reason().c_str());
    return 1;
  }
  const std::string& bytes = *read;
  using namespace quorvel::code_file;
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, language_grammar(get_language(argv[1])));
  TSTree* tree = ts_parser_parse_string(parser, nullptr, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  const bool parsed = tree != nullptr;
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  return parsed ? 0 : 1;
}
