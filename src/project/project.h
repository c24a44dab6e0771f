// An open project: its folder, its configuration file quorvel.json and its
// guides. The configuration is read afresh by every operation that needs it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors/errors.h"
#include "wire/message.h"

namespace quorvel::project {

struct ConfigFile {
  std::string directory;
  std::vector<std::string> exclude;
};

// Decodes the text of quorvel.json: one JSON value with optional white space
// around it; an object with `directory` (string) and `exclude` (array of
// strings), each exactly once, other keys ignored; or the two-element array
// [directory, exclude]. Failures are SerialisationError.
errors::Result<ConfigFile> decode_config_file(std::string_view text);

struct Project {
  // The folder as opened, always ending in "/".
  std::string path;

  errors::Result<ConfigFile> get_config_file() const;
  errors::Result<std::string> get_docs_directory() const;
  errors::Result<std::vector<message::Document>> get_documents() const;
  // The guides directory with every symbolic link resolved.
  errors::Result<std::string> get_real_docs_directory() const;
  // Creates the empty guide name + ".md" in the guides directory; a "/" in the
  // name leads into an existing sub-folder. An existing file is never emptied
  // or replaced. A name that is empty, absolute, holds a NUL or a ".."
  // component is InvalidName; a folder that resolves (through symbolic links)
  // outside the guides directory is OutsideGuidesFolder; an existing file or a
  // missing sub-folder is an IOError that says so.
  errors::Result<errors::Done> create_document(const std::string& name) const;
};

}  // namespace quorvel::project
