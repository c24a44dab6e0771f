// The operating system calls the layers above need and POSIX does not give
// them: unnamed files for crash-safe saving, reserving disk space, the
// process's file-creation mask, the running executable's path, the user's
// settings and data folders, and how the allocator hands memory back.
// platform_linux.cpp implements them for Linux.
// Outside this layer only files named for their platform use such calls: the
// watcher's (watch/watch_linux.cpp) and the window's (shell/gtk/).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "errors/errors.h"

namespace quorvel::platform {

// A new file without a name in the folder open as `dir`, opened read-write and
// close-on-exec with permission bits `mode`; its descriptor. An IOError
// operation_not_supported when the folder's file system has no unnamed files
// (the caller then creates a named temporary file); any other IOError is why
// the file could not be created.
errors::Result<int> create_unnamed_file(int dir, unsigned mode);

// Gives the unnamed file `fd` (from create_unnamed_file) the name `name` in
// the folder open as `dir`. An IOError file_exists when the name is taken (the
// caller may try another); any other IOError is final.
errors::Result<errors::Done> name_unnamed_file(int fd, int dir, const std::string& name);

// Reserves disk space for the first `size` bytes of the open file `fd` without
// changing its size, so that writing that much cannot fail for want of space.
// Done, reserving nothing, where the file system cannot reserve; an IOError
// (no_space_on_device, for one) when it can and the space is not there.
errors::Result<errors::Done> reserve_space(int fd, std::uint64_t size);

// The process's file-creation mask, read without changing it (changing it to
// read it would race with threads creating files); 022 when it cannot be read.
unsigned file_creation_mask();

// The absolute path of the running executable: an IOError when it cannot be
// read, Unavailable when the file was removed or replaced since it started.
errors::Result<std::string> executable_path();

// The user's folder for settings of applications ($XDG_CONFIG_HOME when it is
// absolute, else ~/.config); the application adds a folder of its own below
// it. Unavailable when neither variable names one.
errors::Result<std::filesystem::path> user_config_folder();

// The same for files applications keep that are not settings
// ($XDG_DATA_HOME, else ~/.local/share).
errors::Result<std::filesystem::path> user_data_folder();

// Asks the allocator to keep the memory that a large parse frees for the
// next one, up to tens of megabytes, instead of handing it back to the system
// at once: the symbol walk of a large file frees megabytes of lists, and
// taking fresh pages for them on every parse costs a page fault per page.
// It also merges small blocks as they are freed, so that the release of a
// syntax tree is not paid later by an unrelated allocation. Called once at
// start, before any thread; a no-op where the allocator has no such setting.
void keep_freed_memory_for_reuse();

}  // namespace quorvel::platform
