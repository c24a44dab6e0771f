// FileCache: the most recently queried CodeFiles, kept between queries so a
// run of picks and link clicks on one file parses it once. An entry is reused
// only while the bytes read from disk now equal the bytes it was built from,
// so an edit is never missed and answers match a fresh build byte for byte.
// Safe to use from several threads at once.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "code_file/code_file.h"

namespace quorvel::code_file {

class FileCache {
 public:
  // Keeps at most `max_files` files whose estimated memory adds up to at
  // most `max_bytes`; the least recently used go first.
  FileCache(std::size_t max_files, std::size_t max_bytes) : max_files_(max_files), max_bytes_(max_bytes) {}

  // The process-wide cache the symbol commands share: 8 files, 256 MB.
  static FileCache& shared();

  // The file at `path` built with the rules of `version`: the kept one when
  // its bytes equal the file's bytes now, else a fresh build, which is kept.
  // Fails where `CodeFile::with_parser_version` fails.
  errors::Result<std::shared_ptr<const CodeFile>> get(const std::string& path, std::string_view version);

  std::size_t size() const;
  void clear();

 private:
  struct Entry {
    std::string version;
    std::shared_ptr<const CodeFile> file;
    std::size_t bytes;
  };

  std::shared_ptr<const CodeFile> find(const std::string& path, std::string_view version);
  void keep(std::shared_ptr<const CodeFile> file);

  const std::size_t max_files_;
  const std::size_t max_bytes_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::size_t total_bytes_ = 0;
};

}  // namespace quorvel::code_file
