// `quorvel check` on a generated project: 200 guides holding 5,000 symbol
// links into 1,000 real source files (JavaScript and TypeScript from
// ui/node_modules), against one bare tree-sitter parse of those files, timed
// in interleaved pairs in one process. Prints the ratio of the medians.
// Usage: quorvel_check_bench [rounds]

#include <tree_sitter/api.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/guide_reader.h"
#include "code_file/code_file.h"
#include "platform/platform.h"
#include "util/files.h"

namespace fs = std::filesystem;
using quorvel::code_file::CodeFile;

namespace {

// Everything is prepared before a clock starts: main builds a throwaway project in the temp
// directory, pick_sources fills its src folder, and the relative paths it returns drive both the
// links in the guides and the bytes that the bare parse reads from memory. The timed rounds then
// run both sides over those same files and collect one sample each. The guide reader is timed once
// afterwards, on the guide texts still held in memory, and the project is deleted at the end.
constexpr std::size_t kFiles = 1000, kGuides = 200, kLinks = 5000;

// Seconds on the monotonic clock, which setting the system time does not move; only differences
// between two calls mean anything.
double wall_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Source files below `root` of 2 KB to 200 KB with at least 5 symbols, in a
// fixed order; copied into the project under src/<n>.<ext>. Hidden folders
// (tool caches such as node_modules/.vite) are passed over: what they hold
// changes from one build to the next.
std::vector<std::string> pick_sources(const fs::path& root, const fs::path& project) {
  std::vector<fs::path> found;
  for (auto entry = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
       entry != fs::recursive_directory_iterator(); ++entry) {
    if (entry->is_directory() && entry->path().filename().string().starts_with('.')) {
      entry.disable_recursion_pending();
      continue;
    }
    if (!entry->is_regular_file()) continue;
    const auto ext = entry->path().extension();
    if (ext != ".js" && ext != ".ts") continue;
    const auto size = entry->file_size();
    if (size >= 2048 && size <= std::uintmax_t{200} * 1024) found.push_back(entry->path());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> picked;
  for (const auto& path : found) {
    if (picked.size() == kFiles) break;
    const std::string relative = "src/" + std::to_string(picked.size()) + path.extension().string();
    fs::copy_file(path, project / relative, fs::copy_options::overwrite_existing);
    const auto file = CodeFile::with_parser_version((project / relative).string(), "0.2");
    if (file && file->symbol_count() >= 5) picked.push_back(relative);
  }
  return picked;
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator as the application sets it.
  quorvel::platform::keep_freed_memory_for_reuse();
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const fs::path project = fs::temp_directory_path() / "quorvel-check-bench";
  fs::remove_all(project);
  fs::create_directories(project / "src");
  fs::create_directories(project / "docs");
  std::ofstream(project / "quorvel.json") << R"({"directory": "docs", "exclude": []})";
  const auto sources = pick_sources(fs::path(QUORVEL_SOURCE_DIR) / "ui/node_modules", project);
  if (sources.size() < kFiles) {
    std::fprintf(stderr, "only %zu usable source files found\n", sources.size());
    return 1;
  }

  // Link i points at a symbol of file i % 1000, spread over its symbols; names
  // and identifiers that would need markdown escapes are passed over.
  std::vector<std::string> guides(kGuides);
  std::size_t written = 0;
  for (std::size_t i = 0; i < kLinks; ++i) {
    const auto file = CodeFile::with_parser_version((project / sources[i % kFiles]).string(), "0.2");
    for (std::size_t k = 0; k < file->symbol_count(); ++k) {
      const auto symbol = file->symbol((i / kFiles * 7919 + k) % file->symbol_count());
      if (symbol.name.find_first_of("[]\\`*_&<>|") != std::string::npos ||
          symbol.id.find_first_of(" \t\r\n()<>[]\\") != std::string::npos) {
        continue;
      }
      guides[i % kGuides] += "See [" + symbol.name + "](quorvels||0.2||" + sources[i % kFiles] + "||" + symbol.id +
                             ").\n\n";
      ++written;
      break;
    }
  }
  for (std::size_t g = 0; g < kGuides; ++g) {
    std::ofstream(project / "docs" / ("guide" + std::to_string(g) + ".md")) << guides[g];
  }

  std::vector<std::string> bytes(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    bytes[i] = quorvel::util::read_file((project / sources[i]).string()).value();
  }
  auto bare_parse_all = [&] {
    TSParser* parser = ts_parser_new();
    for (std::size_t i = 0; i < sources.size(); ++i) {
      ts_parser_set_language(parser,
                             quorvel::code_file::language_grammar(quorvel::code_file::get_language(sources[i])));
      ts_tree_delete(
          ts_parser_parse_string(parser, nullptr, bytes[i].data(), static_cast<std::uint32_t>(bytes[i].size())));
    }
    ts_parser_delete(parser);
  };

  std::vector<double> bare, checked;
  std::string summary;
  for (int round = 0; round < rounds; ++round) {
    for (int half = 0; half < 2; ++half) {
      const double start = wall_seconds();
      if ((half == 0) == (round % 2 == 0)) {
        bare_parse_all();
        bare.push_back(wall_seconds() - start);
      } else {
        std::ostringstream out, err;
        const int status = quorvel::check::run_check({std::vector<std::string>{project.string()}}, out, err);
        checked.push_back(wall_seconds() - start);
        summary = out.str();
        if (status != 0) {
          std::fprintf(stderr, "check failed (%d): %s%s\n", status, out.str().substr(0, 2000).c_str(),
                       err.str().c_str());
          return 1;
        }
      }
    }
  }
  // The share of the guide reader alone: every guide read once in JavaScriptCore.
  const auto reader = quorvel::check::GuideReader::create();
  if (!reader.ok()) {
    std::fprintf(stderr, "the guide reader did not load: %s\n", reader.error().reason().c_str());
    return 1;
  }
  const double read_start = wall_seconds();
  for (const auto& guide : guides) reader.value()->read(guide);
  const double reading = wall_seconds() - read_start;

  std::sort(bare.begin(), bare.end());
  std::sort(checked.begin(), checked.end());
  const double b = bare[bare.size() / 2], c = checked[checked.size() / 2];
  std::printf("%zu links written; %s", written, summary.c_str());
  std::printf("bare parse of %zu files: %.3f s; quorvel check: %.3f s; ratio %.3f (median of %d)\n", sources.size(), b,
              c, c / b, rounds);
  std::printf("of which reading the %zu guides in JavaScriptCore: %.3f s\n", guides.size(), reading);
  fs::remove_all(project);
  return 0;
}
