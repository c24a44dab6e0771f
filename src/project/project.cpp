// Reading quorvel.json, resolving the guides directory, listing and creating
// guides.

#include "project/project.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>

#include "util/files.h"
#include "util/path.h"
#include "util/utf8.h"

namespace quorvel::project {
namespace {

using errors::AppError;
using Json = nlohmann::json;

// Thrown by the parser callback, the only way to stop nlohmann's parser.
struct DuplicateKey {
  // The repeated key, carried out of the parser so that parse_record can name it in its error.
  std::string key;
};

errors::Result<std::string> decode_string(const Json& value) {
  if (!value.is_string()) {
    return AppError::serialisation("invalid type: " + message::describe_json_value(value) + ", expected a string");
  }
  return value.get<std::string>();
}

errors::Result<std::vector<std::string>> decode_patterns(const Json& value) {
  if (!value.is_array()) {
    return AppError::serialisation("invalid type: " + message::describe_json_value(value) + ", expected a sequence");
  }
  std::vector<std::string> patterns;
  patterns.reserve(value.size());
  // The first item that is not a string ends the decoding with its error, and the patterns
  // gathered so far are dropped. An empty array gives an empty list.
  for (const auto& item : value) {
    auto pattern = decode_string(item);
    if (!pattern.ok()) return pattern.error();
    patterns.push_back(std::move(pattern.value()));
  }
  return patterns;
}

// The record from its two decoded parts.
errors::Result<ConfigFile> config_from(const Json& directory, const Json& exclude) {
  // The directory is decoded first, so when both parts have the wrong type the error speaks of the
  // directory.
  auto folder = decode_string(directory);
  if (!folder.ok()) return folder.error();
  auto patterns = decode_patterns(exclude);
  if (!patterns.ok()) return patterns.error();
  return ConfigFile{std::move(folder.value()), std::move(patterns.value())};
}

// The parsed record; the parser's exceptions stop here.
errors::Result<Json> parse_record(std::string_view text) {
  // Keys of the top-level object must be unique; the parser alone would keep the last.
  std::set<std::string> top_level_keys;
  // Depth 1 is the inside of the outermost value, so only keys of a top-level object are compared.
  // In {"directory": "a", "x": {"directory": "b"}} the second "directory" arrives at depth 2 and
  // passes. The check has to run during parsing because the finished object no longer shows that a
  // key came twice.
  auto reject_duplicates = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::key && depth == 1 && !top_level_keys.insert(parsed.get<std::string>()).second) {
      throw DuplicateKey{parsed.get<std::string>()};
    }
    // Returning false would make the parser discard the value, so every key that is not a
    // duplicate is answered with true.
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), reject_duplicates);
  } catch (const DuplicateKey& duplicate) {
    return AppError::serialisation("duplicate field `" + duplicate.key + "`");
  } catch (const Json::exception& error) {
    return AppError::serialisation(error.what());
  }
}

// Whether `path` names something, links followed.
bool exists_following_links(const std::string& path) {
  struct stat st {};
  // c_str() ends at the first NUL for stat, so without the search a path holding one would be
  // tested by its leading part alone.
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// Works in three steps: refuse NUL bytes, parse while watching for repeated keys, then pick the
// two parts out of an object or an array. Both forms end in config_from, so they get the same type
// checks.
errors::Result<ConfigFile> decode_config_file(std::string_view text) {
  // The JSON parser takes a NUL byte for the end of input and would accept
  // whatever follows it; no valid record holds one, and after the record
  // only white space may follow.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    return AppError::serialisation("NUL byte at offset " + std::to_string(nul) +
                                   ", only white space may follow the record");
  }
  const auto parsed = parse_record(text);
  if (!parsed.ok()) return parsed.error();
  const Json& value = parsed.value();
  if (value.is_object()) {
    const auto directory = value.find("directory");
    if (directory == value.end()) return AppError::serialisation("missing field `directory`");
    const auto exclude = value.find("exclude");
    if (exclude == value.end()) return AppError::serialisation("missing field `exclude`");
    return config_from(*directory, *exclude);
  }
  if (value.is_array()) {
    // The array form has no field names to go by, so its length must match exactly: ["docs"] is
    // refused with "invalid length 1".
    if (value.size() != 2) {
      return AppError::serialisation("invalid length " + std::to_string(value.size()) +
                                     ", expected struct ConfigFile with 2 elements");
    }
    return config_from(value[0], value[1]);
  }
  return AppError::serialisation("invalid type: " + message::describe_json_value(value) +
                                 ", expected struct ConfigFile");
}

errors::Result<ConfigFile> Project::get_config_file() const {
  const std::string file = util::join_path(path, "quorvel.json");
  // Tested before reading so that a folder without the file is reported as no project. Once stat
  // succeeds, a failure to read is passed on as its own error.
  if (!exists_following_links(file)) return AppError::project_not_found();
  const auto text = util::read_file(file);
  if (!text.ok()) return text.error();
  // Checked ahead of decoding, so bytes that are not UTF-8 give an IOError and not the
  // SerialisationError that malformed JSON gives.
  if (!util::is_valid_utf8(text.value())) {
    return AppError::io_error(std::make_error_code(std::errc::illegal_byte_sequence));
  }
  return decode_config_file(text.value());
}

errors::Result<std::string> Project::get_docs_directory() const {
  auto config = get_config_file();
  if (!config.ok()) return config.error();
  // Only joins the path. Whether the folder exists is left to the callers: get_documents tests it
  // with stat, get_real_docs_directory through realpath.
  return util::join_path(path, config.value().directory);
}

errors::Result<std::vector<message::Document>> Project::get_documents() const {
  auto directory = get_docs_directory();
  if (!directory.ok()) return directory.error();
  const std::string& folder = directory.value();
  if (!exists_following_links(folder)) return AppError::guides_folder_missing();
  // The stream is closed on each way out of the method, error returns included; a null result of
  // opendir is not passed to closedir.
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) return AppError::io_error({errno, std::generic_category()});
  std::vector<message::Document> documents;
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end.
    // Clearing it before each call keeps an older error from being taken for a failed read.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (!entry) {
      if (errno != 0) return AppError::io_error({errno, std::generic_category()});
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A name that is not UTF-8 cannot be sent; the other entries are still listed.
    if (!util::is_valid_utf8(name)) continue;
    // The name is copied because `name` points into the directory entry, which the next readdir
    // may overwrite. Entries keep the order readdir gives, and sub-folders are listed like files.
    documents.push_back({std::string(name), util::join_path(folder, name)});
  }
  return documents;
}

errors::Result<std::string> Project::get_real_docs_directory() const {
  auto directory = get_docs_directory();
  if (!directory.ok()) return directory.error();
  // realpath reads a C string and would resolve only the part before the NUL.
  if (directory.value().find('\0') != std::string::npos)
    return AppError::io_error(std::make_error_code(std::errc::invalid_argument));
  // Given a null buffer, realpath allocates the result with malloc, hence std::free as the
  // deleter.
  std::unique_ptr<char, void (*)(void*)> real(::realpath(directory.value().c_str(), nullptr), std::free);
  if (!real)
    return errno == ENOENT ? AppError::guides_folder_missing() : AppError::io_error({errno, std::generic_category()});
  return std::string(real.get());
}

// The name is checked as text first, then its folder is resolved and compared with the guides
// folder, and only then is the file created. A refused name therefore never touches the disk.
errors::Result<errors::Done> Project::create_document(const std::string& name) const {
  using Kind = AppError::Kind;
  if (name.empty()) return AppError::refused(Kind::InvalidName, "a guide needs a name");
  if (name.find('\0') != std::string::npos)
    return AppError::refused(Kind::InvalidName, "a guide name cannot hold a NUL character");
  if (name.front() == '/') return AppError::refused(Kind::InvalidName, "a guide name cannot start with \"/\"");
  // Walks the components between slashes. For "a/../b" it looks at "a" (0 to 1), then at ".." (2
  // to 4) and refuses; "a..b" is one component and passes. Without a further slash `end` becomes
  // the size, so the next start lies past it and the loop ends.
  for (std::size_t start = 0; start <= name.size();) {
    const auto end = std::min(name.find('/', start), name.size());
    if (std::string_view(name).substr(start, end - start) == "..") {
      return AppError::refused(Kind::InvalidName, "a guide name cannot hold a \"..\" component");
    }
    start = end + 1;
  }
  auto guides = get_real_docs_directory();
  if (!guides.ok()) return guides.error();

  // For "notes/intro" the file is "notes/intro.md", split at offset 5 into the sub-folder "notes"
  // and the leaf "intro.md". A name without a slash leaves the sub-folder empty.
  const std::string file = name + ".md";
  const auto slash = file.rfind('/');
  const std::string sub_folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? file : file.substr(slash + 1);
  std::string folder = guides.value();
  if (!sub_folder.empty()) {
    // realpath needs every component to exist, so a missing sub-folder fails here and is not
    // created. It also resolves links, which the comparison with the guides folder below depends
    // on.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(util::join_path(folder, sub_folder).c_str(), nullptr),
                                                std::free);
    if (!real) {
      AppError error = AppError::io_error({errno, std::generic_category()});
      if (errno == ENOENT || errno == ENOTDIR)
        error.message = "there is no folder " + util::shorten_for_message(sub_folder);
      return error;
    }
    folder = real.get();
  }
  // Both paths have been through realpath, so a sub-folder that is a link to somewhere else shows
  // its real place here.
  if (!util::is_inside_folder(folder, guides.value())) {
    return AppError::refused(Kind::OutsideGuidesFolder, "the folder lies outside the guides folder");
  }
  // The new file is created relative to this descriptor, so the folder path is not looked up a
  // second time for it.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return AppError::io_error({errno, std::generic_category()});
  // O_CREAT with O_EXCL makes the test for an existing file and the creation one step: a taken
  // name, even a dangling link, fails with EEXIST. The process's file-creation mask reduces the
  // 0666.
  const int fd = ::openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  // Kept because close may change errno before the result is examined.
  const int saved_errno = errno;
  ::close(dir);
  if (fd < 0) {
    AppError error = AppError::io_error({saved_errno, std::generic_category()});
    if (saved_errno == EEXIST) error.message = "a file of that name already exists";
    return error;
  }
  ::close(fd);
  return errors::Done{};
}

}  // namespace quorvel::project
