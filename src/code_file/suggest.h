// Relink suggestions: for a symbol link that no longer resolves, the symbols
// it most likely points to now, each with a "0.5" identifier whatever the
// link's version. Looks in the link's own file for the symbol whose place a
// fingerprinted ("0.3" and later) link still names ("edited in place": its statement changed), for the
// same name elsewhere ("moved in the file") or, when the name is gone from
// it, for a symbol in the same place under another name ("renamed"), and in
// other files whose text holds the name ("moved to another file").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "wire/message.h"

namespace quorvel::code_file {

struct Suggestion {
  message::CodeSymbol symbol;
  std::string file_path;  // as given in `SuggestionQuery`
  std::string reason;
  double score = 0;
};

struct SuggestionQuery {
  // The link's file: its full path and the path the answer names it by.
  std::string link_file;
  std::string link_path;
  std::string id;
  std::string version;
  std::string name;
  // Other files that may hold the symbol now, as (full path, answer path).
  std::vector<std::pair<std::string, std::string>> other_files;
};

// Up to `limit` suggestions, best first; none when the link still resolves
// under its own version, its version is unknown or nothing fits. Of the other
// files, only those whose extension has symbols are read, at most `max_read`
// of them, and only those whose bytes contain the name are parsed, at most
// `max_parsed`.
std::vector<Suggestion> suggest_symbols(const SuggestionQuery& query, std::size_t limit = 5,
                                        std::size_t max_read = 5000, std::size_t max_parsed = 50);

}  // namespace quorvel::code_file
