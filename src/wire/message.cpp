// JSON forms of the wire records.

#include "wire/message.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "util/utf8.h"

namespace quorvel::message {
// Turns the wire records into JSON by two routes: to_json overloads build an ordered Json
// document, while ranges and file trees are appended straight to a string. Tree text is made from
// a stream: stream_file_tree, or another caller of a FileNodeSink, sends add_entry for an entry
// and leave_folder once a folder's entries are done. The sinks remember just what is open (a stack
// of folders or a depth), so these calls must balance. A writer's take_text moves its buffer out,
// so one writer serves one tree.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Ordinary bytes stay in the pending run and are copied in one append. Bytes from 0x80 up pass
    // unescaped, and without the unsigned cast they would compare as negative where char is
    // signed.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    }
  }
  // When the last byte was escaped, or the text is empty, plain equals the size and this appends
  // nothing.
  out.append(text.substr(plain));
  out.push_back('"');
}

void to_json(Json& j, const Document& d) { j = Json{{"name", d.name}, {"path", d.path}}; }

// Parses the streamed text back, so the document and the text form cannot differ; the parser
// throws if a name or path is not valid UTF-8.
void to_json(Json& j, const FileNode& n) { j = Json::parse(file_tree_to_json_text(n)); }

void to_json(Json& j, const CodeRange& r) {
  j = Json{{"start_row", r.start_row}, {"start_col", r.start_col}, {"end_row", r.end_row}, {"end_col", r.end_col}};
}

void to_json(Json& j, const CodeRanges& r) { j = Json{{"items", r.items}}; }

void to_json(Json& j, const CodeSymbol& s) {
  j = Json{{"kind", s.kind},           {"id", s.id},
           {"name", s.name},           {"start_line", s.start_line},
           {"start_col", s.start_col}, {"end_line", s.end_line},
           {"end_col", s.end_col},     {"parser_version", s.parser_version}};
}

void to_json(Json& j, const SymbolSuggestion& s) {
  j = Json{{"symbol", s.symbol}, {"filePath", s.file_path}, {"reason", s.reason}};
}

void to_json(Json& j, const Language& l) { j = Json{{"name", l.name}, {"extensions", l.extensions}}; }

void to_json(Json& j, const Languages& l) { j = Json{{"items", l.items}}; }

std::string describe_json_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return "boolean `" + value.dump() + "`";
    case Type::number_integer:
    case Type::number_unsigned: return "integer `" + value.dump() + "`";
    case Type::number_float: return "floating point `" + value.dump() + "`";
    case Type::string:
      // The default dump throws on invalid UTF-8; with replace, a bad string is still described,
      // with U+FFFD in place of the bad bytes.
      return "string " + nlohmann::json(util::shorten_for_message(value.get_ref<const std::string&>()))
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Type::array: return "sequence";
    case Type::object: return "map";
    // Binary and discarded values are what is left for this branch.
    default: return "value";
  }
}

std::string code_ranges_to_json_text(const CodeRanges& ranges) {
  std::string out;
  // 12 is the length of the outer text; of the 72 per range, 50 go to keys and punctuation and 22
  // to digits. Longer numbers just make the string grow.
  out.reserve(12 + ranges.items.size() * 72);
  out += "{\"items\":[";
  auto field = [&out](const char* key, std::uint64_t value) {
    out += key;
    // A 64-bit number needs at most 20 characters, sign included, so to_chars cannot run out of
    // room and its error code is not looked at.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  for (std::size_t i = 0; i < ranges.items.size(); ++i) {
    const CodeRange& r = ranges.items[i];
    field(i ? ",{\"start_row\":" : "{\"start_row\":", r.start_row);
    field(",\"start_col\":", r.start_col);
    field(",\"end_row\":", r.end_row);
    field(",\"end_col\":", r.end_col);
    out += '}';
  }
  out += "]}";
  return out;
}

// Ranges 2:4 to 5:1 and 7:0 to 7:9 (row:column) give 2,4,3,1,5,0,0,9: the second range's 5 is 7 -
// 2, counted from the first one's start row and not from its end row.
std::string code_ranges_to_compact_json_text(const CodeRanges& ranges) {
  std::string out;
  out.reserve(14 + ranges.items.size() * 16);
  out += "{\"compact\":[";
  auto number = [&out](std::int64_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  std::uint64_t previous_row = 0;
  for (std::size_t i = 0; i < ranges.items.size(); ++i) {
    const CodeRange& r = ranges.items[i];
    if (i) out += ',';
    // Differences of unsigned rows, read back as signed: a range that starts
    // above the one before it gives a negative step.
    number(static_cast<std::int64_t>(r.start_row - previous_row));
    out += ',';
    number(static_cast<std::int64_t>(r.start_col));
    out += ',';
    number(static_cast<std::int64_t>(r.end_row - r.start_row));
    out += ',';
    number(static_cast<std::int64_t>(r.end_col));
    previous_row = r.start_row;
  }
  out += "]}";
  return out;
}

// The first entry becomes the root and a later one goes under the innermost open folder, so
// nothing may follow once the root is left or if it came as a file.
void FileNodeBuilder::add_entry(std::string_view name, std::string_view path, bool is_folder) {
  FileNode* node;
  if (!started_) {
    started_ = true;
    root_ = {std::string(name), std::string(path), {}};
    node = &root_;
  } else {
    // Entries of a folder only arrive while it is the innermost open one, so
    // pointers into its parent's children stay valid until it is left.
    node = &open_.back()->children.emplace_back(FileNode{std::string(name), std::string(path), {}});
  }
  if (is_folder) open_.push_back(node);
}

void FileNodeJsonWriter::add_entry(std::string_view name, std::string_view path, bool is_folder) {
  // Grow eightfold rather than twofold: each growth copies the text into
  // fresh pages, and untouched capacity costs no memory.
  const std::size_t needed = out_.size() + name.size() + path.size() + 48;
  if (needed > out_.capacity())
    out_.reserve(std::max<std::size_t>(needed, std::max<std::size_t>(out_.capacity() * 8, 1 << 16)));
  if (!has_entries_.empty()) {
    // The flag belongs to the parent folder, so the comma is settled before this entry pushes a
    // flag of its own. The root has no parent and gets no comma.
    if (has_entries_.back()) out_.push_back(',');
    has_entries_.back() = true;
  }
  out_ += "{\"name\":";
  append_json_string(out_, name);
  out_ += ",\"path\":";
  append_json_string(out_, path);
  out_ += ",\"children\":[";
  if (is_folder) {
    has_entries_.push_back(false);
  } else {
    out_ += "]}";
  }
}

// Closes the array and object that add_entry left open for a folder; a file was closed there
// already, so calling this for one would pop its parent's flag.
void FileNodeJsonWriter::leave_folder() {
  has_entries_.pop_back();
  out_ += "]}";
}

void FileNodeCompactWriter::add_entry(std::string_view name, std::string_view /*path*/, bool is_folder) {
  // An entry writes at least one digit, so empty depths mean that this is the first entry and
  // needs no comma.
  if (!depths_.empty()) {
    names_.push_back(',');
    depths_.push_back(',');
  }
  append_json_string(names_, name);
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, depth_);
  depths_.append(digits, written.ptr);
  // Raised after the folder's own depth is written: a root holding folder a with b in it, then c,
  // gives depths 0,1,2,1.
  if (is_folder) ++depth_;
}

std::string FileNodeCompactWriter::take_text() {
  // The names are written in place; the depths follow them.
  std::string out = std::move(names_);
  out += "],\"depths\":[";
  out += depths_;
  out += "]}";
  depths_.clear();
  return out;
}

void stream_file_tree(const FileNode& root, FileNodeSink& sink) {
  // Each frame: a folder whose entries are being streamed, and the next one.
  std::vector<std::pair<const FileNode*, std::size_t>> stack;
  // The root is announced as a folder even when it has no children, which matches the leave_folder
  // its frame sends at the end.
  sink.add_entry(root.name, root.path, true);
  stack.emplace_back(&root, 0);
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next == node->children.size()) {
      sink.leave_folder();
      stack.pop_back();
      continue;
    }
    const FileNode& child = node->children[next++];
    // A node with children is a folder; an empty one is written the same either way.
    sink.add_entry(child.name, child.path, !child.children.empty());
    // This push may move the stack's storage and leave node and next dangling, so next was
    // advanced beforehand; child points into the tree and stays valid.
    if (!child.children.empty()) stack.emplace_back(&child, 0);
  }
}

std::string file_tree_to_json_text(const FileNode& root) {
  FileNodeJsonWriter writer;
  stream_file_tree(root, writer);
  return writer.take_text();
}

}  // namespace quorvel::message
