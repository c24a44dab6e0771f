// JSON forms of the wire records.

#include "app/message.h"

#include <charconv>
#include <utility>

namespace quorvel::message {
// Writes the wire records as JSON in two ways: small records become nlohmann values through
// to_json, while code ranges and file trees are written straight into a string. The tree has a
// single writer, because to_json for FileNode parses the text that file_tree_to_json_text makes,
// so both forms agree. Names and paths in that text go through append_json_string, which copies
// runs of plain bytes and escapes the rest.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up count as plain because c is unsigned, so multi-byte UTF-8 passes through
    // unescaped.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Copies the run before the escaped byte. For a"b the quote is at 1: this takes "a", plain
    // becomes 2, and the append after the loop takes "b".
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
  out.append(text.substr(plain));
  out.push_back('"');
}


void to_json(Json& j, const Document& d) { j = Json{{"name", d.name}, {"path", d.path}}; }

// Names and paths must be valid UTF-8 here, since the parser throws on anything else.
void to_json(Json& j, const FileNode& n) { j = Json::parse(file_tree_to_json_text(n)); }

void to_json(Json& j, const CodeRange& r) {
  j = Json{{"start_row", r.start_row}, {"start_col", r.start_col}, {"end_row", r.end_row}, {"end_col", r.end_col}};
}

void to_json(Json& j, const CodeRanges& r) { j = Json{{"items", r.items}}; }

void to_json(Json& j, const CodeSymbol& s) {
  j = Json{{"kind", s.kind},         {"id", s.id},           {"name", s.name},
           {"start_line", s.start_line}, {"start_col", s.start_col}, {"end_line", s.end_line},
           {"end_col", s.end_col},   {"parser_version", s.parser_version}};
}

std::string describe_json_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return "boolean `" + value.dump() + "`";
    case Type::number_integer:
    case Type::number_unsigned: return "integer `" + value.dump() + "`";
    case Type::number_float: return "floating point `" + value.dump() + "`";
    // With the default handler, dump throws on invalid UTF-8; replace puts U+FFFD there instead.
    case Type::string: return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Type::array: return "sequence";
    case Type::object: return "map";
    default: return "value";
  }
}

std::string code_ranges_to_json_text(const CodeRanges& ranges) {
  std::string out;
  // 12 bytes for the outer text; each item needs 50 for keys and punctuation, which leaves 22 for
  // its four numbers. Longer numbers only make the string grow.
  out.reserve(12 + ranges.items.size() * 72);
  out += "{\"items\":[";
  auto field = [&out](const char* key, std::uint64_t value) {
    out += key;
    // The largest 64-bit value has 20 digits, so to_chars cannot run out of room.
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

// Walks the tree with its own stack instead of recursion, so a deep tree uses heap memory and not
// the call stack.
std::string file_tree_to_json_text(const FileNode& root) {
  // Size the text up front: 34 bytes of keys and punctuation per node, plus
  // its texts (escapes may add a little more).
  std::size_t estimate = 0;
  std::vector<const FileNode*> nodes{&root};
  while (!nodes.empty()) {
    const FileNode* node = nodes.back();
    nodes.pop_back();
    estimate += 34 + node->name.size() + node->path.size();
    for (const FileNode& child : node->children) nodes.push_back(&child);
  }
  std::string out;
  out.reserve(estimate + estimate / 16);
  // Each frame is a node whose children are being written and the next child.
  std::vector<std::pair<const FileNode*, std::size_t>> stack;
  auto open_node = [&](const FileNode& node) {
    out += "{\"name\":";
    append_json_string(out, node.name);
    out += ",\"path\":";
    append_json_string(out, node.path);
    out += ",\"children\":[";
    stack.emplace_back(&node, 0);
  };
  open_node(root);
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next == node->children.size()) {
      out += "]}";
      stack.pop_back();
      continue;
    }
    if (next > 0) out.push_back(',');
    // Advance next before open_node: its emplace_back may move the stack and leave node and next
    // dangling. The child reference stays valid, as it points into the tree.
    const FileNode& child = node->children[next++];
    open_node(child);
  }
  return out;
}

}  // namespace quorvel::message
