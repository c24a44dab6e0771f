// Benchmarks of the three symbol commands on large JavaScript, TypeScript and
// Rust files, each beside a bare tree-sitter parse of the same bytes: a first
// query (nothing kept), a query on a kept file, and a session's sequence of
// symbols_for_file then 20 find_symbol_in_position. Google
// Benchmark reports the absolute times; the ratio table comes from
// interleaved pairs (a bare parse, then the command, on the same bytes) so
// that a machine whose speed drifts under other load skews both sides alike.
// Usage: quorvel_code_bench [google-benchmark flags] [--rules=VERSION] [file...]
// The commands run under the identifier rules of VERSION, "0.1" unless told
// (the languages added with "0.3" have symbols only from it on). With no
// files it uses react-dom's development build and lib.dom.d.ts from
// ui/node_modules, and writes a generated Rust file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/guides_app.h"
#include "code_file/code_file.h"
#include "code_file/file_cache.h"
#include "commands/code.h"
#include "parser/tree_walk.h"
#include "platform/platform.h"
#include "util/files.h"

namespace {

using quorvel::app::GuidesApp;
namespace code = quorvel::commands::code;

constexpr std::size_t kPicks = 20;

struct Subject {
  Subject(std::string label_, std::string path_, std::string version_)
      : label(std::move(label_)), path(std::move(path_)), version(std::move(version_)) {}
  std::string label;
  std::string path;
  std::string version;  // the identifier rules the commands run under
  std::string bytes;
  std::size_t symbols = 0;
  std::uint64_t middle_row = 0, middle_col = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> picks;  // 20 symbol starts spread over the file
  std::string last_id;
};

// A Rust source of about `target` bytes: structs, impls and functions with
// distinct names, nested blocks, strings and macros.
std::string generate_rust(std::size_t target) {
  std::string out = "use std::collections::HashMap;\n\n";
  for (int i = 0; out.size() < target; ++i) {
    const std::string n = std::to_string(i);
    out += "/// Item " + n + ".\n#[derive(Debug, Clone)]\npub struct Record" + n +
           " {\n    pub id: u64,\n    name: String,\n    tags: Vec<&'static str>,\n    index: HashMap<String, "
           "usize>,\n}\n\n"
           "impl Record" +
           n +
           " {\n    pub fn new(id: u64) -> Self {\n        Self { id, name: format!(\"record-{}\", id), "
           "tags: vec![\"a\", \"b\"], index: HashMap::new() }\n    }\n\n"
           "    pub fn score_" +
           n +
           "(&self, factor: f64) -> Option<f64> {\n"
           "        let mut total = 0.0;\n        for (key, value) in self.index.iter() {\n"
           "            if key.len() > 3 && *value % 2 == 0 { total += (*value as f64) * factor; } else { continue; }\n"
           "        }\n        match self.tags.first() { Some(t) if !t.is_empty() => Some(total), _ => None }\n    "
           "}\n}\n\n";
  }
  return out;
}

void prepare(Subject& subject) {
  auto bytes = quorvel::util::read_file(subject.path);
  if (!bytes.ok()) {
    std::fprintf(stderr, "cannot read %s\n", subject.path.c_str());
    std::exit(1);
  }
  subject.bytes = std::move(bytes.value());
  const auto file = quorvel::code_file::CodeFile::with_parser_version(subject.path, subject.version);
  if (!file || file->symbol_count() == 0) {
    std::fprintf(stderr, "no symbols in %s under the rules of %s\n", subject.path.c_str(), subject.version.c_str());
    std::exit(1);
  }
  subject.symbols = file->symbol_count();
  const auto middle = file->symbol_range(file->symbol_count() / 2);
  subject.middle_row = middle.start_row;
  subject.middle_col = middle.start_col;
  subject.last_id = file->symbol(file->symbol_count() - 1).id;
  for (std::size_t i = 0; i < kPicks; ++i) {
    const auto range = file->symbol_range(file->symbol_count() * i / kPicks);
    subject.picks.emplace_back(range.start_row, range.start_col);
  }
}

// Parses the subject's bytes as the commands do, hands the tree to `use`,
// then releases the tree and the parser.
template <typename Use>
void parse_bytes(const Subject& subject, Use use) {
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, quorvel::code_file::language_grammar(quorvel::code_file::get_language(subject.path)));
  TSTree* tree = ts_parser_parse_string(parser, nullptr, subject.bytes.data(),
                                        static_cast<std::uint32_t>(subject.bytes.size()));
  use(tree);
  ts_tree_delete(tree);
  ts_parser_delete(parser);
}

// Each measured operation answers whether its result was the expected one.
using Operation = bool (*)(const Subject&, GuidesApp&);

bool bare_parse(const Subject& subject, GuidesApp&) {
  parse_bytes(subject, [](TSTree* tree) { benchmark::DoNotOptimize(tree); });
  return true;
}

// The least any walk over every node can cost: the bare parse plus the
// symbol walk's cursor visiting each node and reading its grammar symbol.
bool parse_and_walk(const Subject& subject, GuidesApp&) {
  parse_bytes(subject, [](TSTree* tree) {
    quorvel::parser::TreeWalk walk(ts_tree_root_node(tree));
    std::uint64_t sum = 0;
    for (bool walking = true; walking;) {
      if (walk.goto_first_child()) {
        sum += walk.current_symbol();
        continue;
      }
      for (;;) {
        if (walk.goto_next_sibling()) {
          sum += walk.current_symbol();
          break;
        }
        if (!walk.goto_parent()) {
          walking = false;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  });
  return true;
}

// Nothing kept: the first query on a file, or the first after an edit.
void forget_files() { quorvel::code_file::FileCache::shared().clear(); }

bool symbols_for_file(const Subject& subject, GuidesApp& app) {
  forget_files();
  const auto ranges = code::symbols_for_file(subject.path, app, subject.version);
  return ranges && ranges->items.size() == subject.symbols;
}

bool find_symbol_in_position(const Subject& subject, GuidesApp& app) {
  forget_files();
  const auto found = code::find_symbol_in_position(subject.path, subject.middle_row, subject.middle_col, app,
                                                   subject.version);
  return found && found->has_value();
}

bool symbol_details_from_id(const Subject& subject, GuidesApp& app) {
  forget_files();
  const auto found = code::symbol_details_from_id(subject.path, subject.last_id, subject.version, app);
  return found && found->has_value();
}

// A query on a file kept from the run before (only the very first run parses):
// the bytes are read and compared.
bool kept_find_symbol_in_position(const Subject& subject, GuidesApp& app) {
  const auto found = code::find_symbol_in_position(subject.path, subject.middle_row, subject.middle_col, app,
                                                   subject.version);
  return found && found->has_value();
}

// What opening a file in the code view and picking 20 symbols costs.
bool open_then_20_picks(const Subject& subject, GuidesApp& app) {
  if (!symbols_for_file(subject, app)) return false;
  for (const auto& [row, column] : subject.picks) {
    const auto found = code::find_symbol_in_position(subject.path, row, column, app, subject.version);
    if (!found || !found->has_value()) return false;
  }
  return true;
}

struct Measured {
  const char* name;
  Operation run;
};

const Measured kMeasured[] = {
    {"bare_parse", bare_parse},
    {"parse_and_walk", parse_and_walk},
    {"symbols_for_file", symbols_for_file},
    {"find_symbol_in_position", find_symbol_in_position},
    {"symbol_details_from_id", symbol_details_from_id},
    {"kept_find_symbol_in_position", kept_find_symbol_in_position},
    {"open_then_20_picks", open_then_20_picks},
};

void run_benchmark(benchmark::State& state, const Subject* subject, Operation run) {
  GuidesApp app;
  app.open_project("/");
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): Google Benchmark's loop idiom
    if (!run(*subject, app)) state.SkipWithError("wrong answer");
  }
}

double cpu_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The median over `rounds` pairs of (operation time / bare parse time), in
// CPU time, alternating which of the two runs first.
double paired_ratio(const Subject& subject, Operation run, int rounds) {
  GuidesApp app;
  app.open_project("/");
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    double bare = 0, measured = 0;
    for (int half = 0; half < 2; ++half) {
      const bool bare_now = (half == 0) == (round % 2 == 0);
      const double start = cpu_milliseconds();
      if (bare_now) {
        bare_parse(subject, app);
        bare = cpu_milliseconds() - start;
      } else {
        const bool right = run(subject, app);
        measured = cpu_milliseconds() - start;
        if (!right) {
          std::fprintf(stderr, "wrong answer on %s\n", subject.path.c_str());
          std::exit(1);
        }
      }
    }
    ratios.push_back(measured / bare);
  }
  std::nth_element(ratios.begin(), ratios.begin() + rounds / 2, ratios.end());
  return ratios[rounds / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator as the application sets it.
  quorvel::platform::keep_freed_memory_for_reuse();
  benchmark::Initialize(&argc, argv);
  const std::string root = QUORVEL_SOURCE_DIR;
  std::string version = "0.1";
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rules=", 0) == 0) version = arg.substr(8);
    else paths.push_back(arg);
  }
  std::vector<Subject> subjects;
  if (!paths.empty()) {
    for (const std::string& path : paths) {
      // The commands take paths from the project root, "/" here.
      subjects.emplace_back(std::filesystem::path(path).filename().string(), std::filesystem::absolute(path).string(),
                            version);
    }
  } else {
    const auto rust = std::filesystem::temp_directory_path() / "quorvel-bench-generated.rs";
    std::ofstream(rust, std::ios::binary) << generate_rust(1 << 20);
    subjects.emplace_back("react-dom-client.development.js",
                          root + "/ui/node_modules/react-dom/cjs/react-dom-client.development.js", version);
    subjects.emplace_back("lib.dom.d.ts", root + "/ui/node_modules/typescript/lib/lib.dom.d.ts", version);
    subjects.emplace_back("generated.rs", rust.string(), version);
  }
  for (Subject& subject : subjects) {
    prepare(subject);
    for (const Measured& measured : kMeasured) {
      benchmark::RegisterBenchmark((std::string(measured.name) + "/" + subject.label).c_str(), run_benchmark, &subject,
                                   measured.run)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();

  constexpr int kRounds = 11;
  std::printf("\nCPU time / bare parse CPU time of the same bytes, median of %d interleaved pairs, rules %s\n", kRounds,
              version.c_str());
  std::printf("%-32s %9s %8s ", "file", "bytes", "symbols");
  for (const Measured& measured : kMeasured) {
    if (measured.run != bare_parse) std::printf(" %s", measured.name);
  }
  std::printf("\n");
  for (const Subject& subject : subjects) {
    std::printf("%-32s %9zu %8zu ", subject.label.c_str(), subject.bytes.size(), subject.symbols);
    for (const Measured& measured : kMeasured) {
      if (measured.run == bare_parse) continue;
      std::printf(" %-*.3f", static_cast<int>(std::string(measured.name).size()),
                  paired_ratio(subject, measured.run, kRounds));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  double load[3] = {};
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("Load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  benchmark::Shutdown();
  return 0;
}
