// The kept CodeFiles: lookup by path and version, byte comparison, and
// eviction by count and estimated memory. Reading and parsing run outside the
// lock so queries on different files do not wait for each other.

#include "code_file/file_cache.h"

#include <utility>

namespace quorvel::code_file {

FileCache& FileCache::shared() {
  static FileCache cache(8, std::size_t{256} << 20);
  return cache;
}

errors::Result<std::shared_ptr<const CodeFile>> FileCache::get(const std::string& path, std::string_view version) {
  auto bytes = CodeFile::read_source(path);
  if (!bytes.ok()) return bytes.error();
  if (auto kept = find(path, version); kept && kept->content() == bytes.value()) return kept;

  auto built = CodeFile::from_bytes(path, version, std::move(bytes.value()));
  if (!built.ok()) return built.error();
  auto file = std::make_shared<const CodeFile>(std::move(built.value()));
  keep(file);
  return file;
}

std::shared_ptr<const CodeFile> FileCache::find(const std::string& path, std::string_view version) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->file->path() == path && it->version == version) {
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().file;
    }
  }
  return nullptr;
}

void FileCache::keep(std::shared_ptr<const CodeFile> file) {
  const std::size_t bytes = file->memory_size();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->file->path() == file->path() && it->version == file->parser_version()) {
      total_bytes_ -= it->bytes;
      entries_.erase(it);
      break;
    }
  }
  // A file larger than the whole budget is answered but not kept.
  if (bytes > max_bytes_ || max_files_ == 0) return;
  while (!entries_.empty() && (entries_.size() >= max_files_ || total_bytes_ + bytes > max_bytes_)) {
    total_bytes_ -= entries_.back().bytes;
    entries_.pop_back();
  }
  entries_.push_front(Entry{file->parser_version(), std::move(file), bytes});
  total_bytes_ += bytes;
}

std::size_t FileCache::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

void FileCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  total_bytes_ = 0;
}

}  // namespace quorvel::code_file
