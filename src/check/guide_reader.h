// GuideReader: the editor's own guide reader (ui/src/guide-format/readerScript.ts,
// bundled into one script at build time) run in JavaScriptCore, which needs
// no display, so the command line and the editor always agree on which
// symbol links a guide holds. The same script renders guides for the static
// site export.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "errors/errors.h"

namespace quorvel::check {

struct GuideLink {
  std::string name;
  std::string version;
  std::string path;
  std::string id;
};

// The links of one guide in document order; a guide that cannot be read is
// InvalidInput, its reason() the reader's message.
using GuideLinks = errors::Result<std::vector<GuideLink>>;

// A guide rendered for the static site: its body as sanitised HTML, and the
// relative addresses of the images it shows.
struct RenderedGuide {
  std::string html;
  std::vector<std::string> images;
};

class GuideReader {
 public:
  // Loads the bundled reader; Unavailable, with the reason, when the script
  // does not load.
  static errors::Result<std::unique_ptr<GuideReader>> create();
  ~GuideReader();
  GuideReader(const GuideReader&) = delete;
  GuideReader& operator=(const GuideReader&) = delete;

  // Reads a guide's text (valid UTF-8) as the editor would open it.
  GuideLinks read(std::string_view text);

  // Renders a guide's text as HTML. `targets_json` maps each symbol link's
  // written target to {"href": URL or null when broken, "title": tooltip}.
  // A guide the editor would not open is InvalidInput, as in `read`.
  errors::Result<RenderedGuide> render(std::string_view text, std::string_view targets_json);

 private:
  struct Context;
  explicit GuideReader(std::unique_ptr<Context> context);
  std::unique_ptr<Context> context_;
};

}  // namespace quorvel::check
