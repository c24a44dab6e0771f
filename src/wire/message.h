// The records that cross the command boundary, and their JSON forms with keys
// in a fixed order.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::message {

using Json = nlohmann::ordered_json;

struct Document {
  std::string name;
  std::string path;
};

struct FileNode {
  std::string name;
  std::string path;
  std::vector<FileNode> children;
};

struct CodeRange {
  std::uint64_t start_row = 0;
  std::uint64_t start_col = 0;
  std::uint64_t end_row = 0;
  std::uint64_t end_col = 0;
};

struct CodeRanges {
  std::vector<CodeRange> items;
};

struct CodeSymbol {
  std::string kind;
  std::string id;
  std::string name;
  std::uint64_t start_line = 0;
  std::uint64_t start_col = 0;
  std::uint64_t end_line = 0;
  std::uint64_t end_col = 0;
  std::string parser_version;
};

// A symbol a broken link may point to now: the file it is in (as the link
// names files) and why it was picked: "edited in place", "renamed", "moved in
// the file" or "moved to another file".
struct SymbolSuggestion {
  CodeSymbol symbol;
  std::string file_path;
  std::string reason;
};

// A language whose files have symbols: its name and the extensions of its
// files, without the dot.
struct Language {
  std::string name;
  std::vector<std::string> extensions;
};

struct Languages {
  std::vector<Language> items;
};

void to_json(Json& j, const Document& d);
void to_json(Json& j, const FileNode& n);
void to_json(Json& j, const CodeRange& r);
void to_json(Json& j, const CodeRanges& r);
void to_json(Json& j, const CodeSymbol& s);
void to_json(Json& j, const SymbolSuggestion& s);
void to_json(Json& j, const Language& l);
void to_json(Json& j, const Languages& l);

// Names a decoded JSON value the way decoding failures report it, for example
// "floating point `3.0`" or "string \"x\"" (a long string shortened).
std::string describe_json_value(const nlohmann::json& value);

// Appends `text` (valid UTF-8) to `out` as a JSON string literal.
void append_json_string(std::string& out, std::string_view text);

// Writes CodeRanges straight to text, as `to_json` would: a large file's
// ranges skip the intermediate JSON document.
std::string code_ranges_to_json_text(const CodeRanges& ranges);

// The same ranges as one flat array of small numbers, four per range:
// {"compact":[start_row - the previous range's start_row (0 before the
// first), start_col, end_row - start_row, end_col, ...]}. Ranges in file
// order make every number short, so a file with tens of thousands of
// symbols answers in a fraction of the text.
std::string code_ranges_to_compact_json_text(const CodeRanges& ranges);

// A FileNode tree as a stream, root first: a folder's entries come between
// its own add_entry and its leave_folder; a file has no leave_folder.
class FileNodeSink {
 public:
  virtual ~FileNodeSink() = default;
  virtual void add_entry(std::string_view name, std::string_view path, bool is_folder) = 0;
  virtual void leave_folder() = 0;
};

// Builds the FileNode tree of a stream.
class FileNodeBuilder final : public FileNodeSink {
 public:
  void add_entry(std::string_view name, std::string_view path, bool is_folder) override;
  void leave_folder() override { open_.pop_back(); }
  FileNode& root() { return root_; }

 private:
  FileNode root_;
  bool started_ = false;
  std::vector<FileNode*> open_;  // the folders whose entries are coming
};

// Writes the JSON text of a stream, as to_json would write the tree. Large
// trees skip the intermediate document and nothing recurses on the C++ stack.
class FileNodeJsonWriter final : public FileNodeSink {
 public:
  void add_entry(std::string_view name, std::string_view path, bool is_folder) override;
  void leave_folder() override;
  // The finished text; call once, after the stream.
  std::string take_text() { return std::move(out_); }

 private:
  std::string out_;
  std::vector<bool> has_entries_;  // per open folder: an entry was written
};

// Writes the compact JSON text of a stream: {"names": [...], "depths": [...]},
// every entry's name in the order of the full form (a folder before its
// entries) and its depth (the root 0, its entries 1, ...). A path is the
// names below the root joined by "/"; the root's path is its name.
class FileNodeCompactWriter final : public FileNodeSink {
 public:
  void add_entry(std::string_view name, std::string_view path, bool is_folder) override;
  void leave_folder() override { --depth_; }
  // The finished text; call once, after the stream.
  std::string take_text();

 private:
  std::string names_ = "{\"names\":[";
  std::string depths_;
  std::size_t depth_ = 0;
};

// Streams an existing tree, without recursion.
void stream_file_tree(const FileNode& root, FileNodeSink& sink);

// The JSON text of a tree.
std::string file_tree_to_json_text(const FileNode& root);

}  // namespace quorvel::message
