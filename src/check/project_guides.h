// A project's guides and their resolved links, as the command-line tools
// (`quorvel check`, `quorvel export`) see them: the project opened as the
// application does with its guides in order, each guide read with the
// editor's reader while the files its links point at are parsed on other
// threads, where each link's target is written in the guide, and the
// byte-exact rewrite of written targets, kept only when the guide reads the
// same afterwards.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/guide_reader.h"
#include "code_file/code_file.h"
#include "errors/errors.h"
#include "parser/versions.h"
#include "project/project.h"

namespace quorvel::check {

// The identifier version new links are written in.
inline constexpr std::string_view kNewest = parser::kNewestVersion;

// The identifier versions before kNewest.
bool older_version(std::string_view version);

struct Position {
  std::size_t line = 0, column = 0;  // from 1
};

// A guide's text and the links the editor's reader finds in it.
struct GuideContent {
  std::string text;
  std::vector<GuideLink> links;
};

// A guide of the project: its name as reported (relative to the project
// folder), its path, and its content or why it cannot be read.
struct ReadGuide {
  std::string label, path;
  errors::Result<GuideContent> content = errors::AppError::refused(errors::AppError::Kind::Unavailable,
                                                                   "the guide was not read");
};

// A project opened as the application opens it: its settings, its guides
// (the ".md" files of the guides folder, by name; not yet read) and the
// editor's reader.
struct ProjectGuides {
  project::Project project;
  project::ConfigFile config;
  std::vector<ReadGuide> guides;
  std::unique_ptr<GuideReader> reader;
};

// Opens the project in `folder`; the failure's reason() is the sentence to
// print (not a project, its settings or guides folder unreadable, the reader
// not loading).
errors::Result<ProjectGuides> open_project_guides(const std::string& folder);

// The files that links point at, each parsed once per identifier version.
class LinkedFiles {
 public:
  explicit LinkedFiles(std::string project_path) : project_path_(std::move(project_path)) {}

  // Reads the guides on this thread (and, for many guides, on one more with
  // a reader of its own) while other threads parse the files their links
  // point at as soon as a guide names them (with `also_newest`, a link of an
  // older version's file under kNewest too); this thread joins the parsing
  // once every guide is read.
  void read_and_parse(std::vector<ReadGuide>& guides, GuideReader& reader, bool also_newest);

  // The file at `path` in the project as parsed under `version`; null when
  // it could not be.
  const code_file::CodeFile* file(const std::string& path, std::string_view version) const;

  // The symbol a link names, at its current place; none when the link is broken.
  std::optional<message::CodeSymbol> resolve(const GuideLink& link) const;

 private:
  using FileKey = std::pair<std::string, std::string>;  // path in the project, identifier version
  std::string project_path_;
  std::map<FileKey, std::shared_ptr<code_file::CodeFile>> files_;
};

// The target written for a symbol link.
std::string target_of(std::string_view version, std::string_view path, std::string_view id);
std::string target_of(const GuideLink& link);

// Lines and columns of byte offsets in one text, its line starts found once
// so that asking for every link of a long guide stays linear.
class TextPositions {
 public:
  explicit TextPositions(std::string_view text);
  // The line and column (in characters) of byte `offset`; none for npos.
  Position at(std::size_t offset) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> line_starts_;
};

// True for a link target that can be written as it is, without markdown escapes.
bool plain_target(std::string_view text);

// Where each link's target is written in `text`: the next occurrence after
// the previous link with the same target, or else the first (a shared
// reference definition); npos when it is not written plainly.
std::vector<std::size_t> target_offsets(std::string_view text, const std::vector<GuideLink>& links);

// A written target to replace: where it is, its length, the text written
// instead, the link read there afterwards (none when it is no longer a
// symbol link) and the links that read it.
struct Rewrite {
  std::size_t offset, length;
  std::string text;
  std::optional<GuideLink> reads_as;
  std::vector<std::size_t> links;
};

// Adds `rewrite` (of one link) to `rewrites`; links sharing one written
// target share its rewrite. False, and nothing added, when that target is
// already to be rewritten to another text.
bool plan_rewrite(std::vector<Rewrite>& rewrites, Rewrite rewrite);

// `text` with each rewrite made, when reading it gives exactly `links` with
// the rewritten ones read as planned; otherwise InvalidInput, "the rewritten
// guide would read differently".
errors::Result<std::string> rewrite_guide(GuideReader& reader, const std::string& text,
                                          const std::vector<GuideLink>& links, std::vector<Rewrite> rewrites);

// "GUIDE:LINE:COLUMN", the place of a report line.
std::string location(const std::string& guide, Position at);

// What a report says of a broken link.
std::string broken_text(const GuideLink& link);

// `text` as a JSON string, for names in messages.
std::string json_escape(const std::string& text);

}  // namespace quorvel::check
