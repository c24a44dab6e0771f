// GuideReader: the editor's own guide reader (ui/src/guide/reader-script.ts,
// bundled into one script at build time) run in JavaScriptCore, which needs
// no display, so the command line and the editor always agree on which
// symbol links a guide holds.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::check {

struct GuideLink {
  std::string name;
  std::string version;
  std::string path;
  std::string id;
};

// The links of one guide in document order, or why it cannot be read.
struct GuideLinks {
  bool ok = false;
  std::string message;
  std::vector<GuideLink> links;
};

class GuideReader {
 public:
  // Loads the bundled reader; nothing (with the reason in `failure`) when the
  // script does not load.
  static std::unique_ptr<GuideReader> create(std::string& failure);
  ~GuideReader();
  GuideReader(const GuideReader&) = delete;
  GuideReader& operator=(const GuideReader&) = delete;

  // Reads a guide's text (valid UTF-8) as the editor would open it.
  GuideLinks read(std::string_view text);

 private:
  struct Context;
  explicit GuideReader(std::unique_ptr<Context> context);
  std::unique_ptr<Context> context_;
};

}  // namespace quorvel::check
