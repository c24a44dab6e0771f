// Benchmarks of the three symbol commands on large JavaScript, TypeScript and
// Rust files, each beside a bare tree-sitter parse of the same bytes, with the
// ratio of every command to that parse printed at the end.
// Each benchmark runs seven repetitions and the ratios use the fastest.
// Usage: quorvel_code_bench [google-benchmark flags] [file.js file.ts file.rs]
// With no files it uses react-dom's development build and lib.dom.d.ts from
// ui/node_modules, and writes a generated Rust file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/guides_app.h"
#include "code_file/code_file.h"
#include "commands/code.h"
#include "util/files.h"

namespace {

using quorvel::app::GuidesApp;
namespace code = quorvel::commands::code;

struct Subject {
  Subject(std::string label_, std::string path_) : label(std::move(label_)), path(std::move(path_)) {}
  std::string label;
  std::string path;
  std::string bytes;
  std::size_t symbols = 0;
  std::uint64_t middle_row = 0, middle_col = 0;
  std::string last_id;
};

// A Rust source of about `target` bytes: structs, impls and functions with
// distinct names, nested blocks, strings and macros.
std::string generate_rust(std::size_t target) {
  std::string out = "use std::collections::HashMap;\n\n";
  for (int i = 0; out.size() < target; ++i) {
    const std::string n = std::to_string(i);
    out += "/// Item " + n + ".\n#[derive(Debug, Clone)]\npub struct Record" + n +
           " {\n    pub id: u64,\n    name: String,\n    tags: Vec<&'static str>,\n    index: HashMap<String, usize>,\n}\n\n"
           "impl Record" + n + " {\n    pub fn new(id: u64) -> Self {\n        Self { id, name: format!(\"record-{}\", id), "
           "tags: vec![\"a\", \"b\"], index: HashMap::new() }\n    }\n\n"
           "    pub fn score_" + n + "(&self, factor: f64) -> Option<f64> {\n"
           "        let mut total = 0.0;\n        for (key, value) in self.index.iter() {\n"
           "            if key.len() > 3 && *value % 2 == 0 { total += (*value as f64) * factor; } else { continue; }\n"
           "        }\n        match self.tags.first() { Some(t) if !t.is_empty() => Some(total), _ => None }\n    }\n}\n\n";
  }
  return out;
}

void prepare(Subject& subject) {
  if (quorvel::util::read_file(subject.path, subject.bytes)) {
    std::fprintf(stderr, "cannot read %s\n", subject.path.c_str());
    std::exit(1);
  }
  const auto file = quorvel::code_file::CodeFile::from(subject.path);
  if (!file || file->symbol_count() == 0) {
    std::fprintf(stderr, "no symbols in %s\n", subject.path.c_str());
    std::exit(1);
  }
  subject.symbols = file->symbol_count();
  const auto middle = file->symbol_range(file->symbol_count() / 2);
  subject.middle_row = middle.start_row;
  subject.middle_col = middle.start_col;
  subject.last_id = file->symbol(file->symbol_count() - 1).id;
}

// Parses the subject's bytes as the commands do, hands the tree to `use`,
// then releases the tree and the parser.
template <typename Use>
void parse_bytes(const Subject& subject, Use use) {
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser,
                         quorvel::code_file::language_grammar(quorvel::code_file::get_language(subject.path)));
  TSTree* tree =
      ts_parser_parse_string(parser, nullptr, subject.bytes.data(), static_cast<std::uint32_t>(subject.bytes.size()));
  use(tree);
  ts_tree_delete(tree);
  ts_parser_delete(parser);
}

void bare_parse(benchmark::State& state, const Subject* subject) {
  for (auto _ : state) parse_bytes(*subject, [](TSTree* tree) { benchmark::DoNotOptimize(tree); });
}

// The least any walk over every node can cost: the bare parse plus a tree
// cursor that visits each node and reads its grammar symbol.
void parse_and_cursor_walk(benchmark::State& state, const Subject* subject) {
  for (auto _ : state) {
    parse_bytes(*subject, [](TSTree* tree) {
      TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
      std::uint64_t sum = 0;
      for (bool walking = true; walking;) {
        if (ts_tree_cursor_goto_first_child(&cursor)) {
          sum += ts_node_symbol(ts_tree_cursor_current_node(&cursor));
          continue;
        }
        for (;;) {
          if (ts_tree_cursor_goto_next_sibling(&cursor)) {
            sum += ts_node_symbol(ts_tree_cursor_current_node(&cursor));
            break;
          }
          if (!ts_tree_cursor_goto_parent(&cursor)) {
            walking = false;
            break;
          }
        }
      }
      benchmark::DoNotOptimize(sum);
      ts_tree_cursor_delete(&cursor);
    });
  }
}

void symbols_for_file(benchmark::State& state, const Subject* subject) {
  GuidesApp app;
  app.open_project("/");
  for (auto _ : state) {
    auto ranges = code::symbols_for_file(subject->path, app);
    if (!ranges || ranges->items.size() != subject->symbols) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(ranges);
  }
}

void find_symbol_in_position(benchmark::State& state, const Subject* subject) {
  GuidesApp app;
  app.open_project("/");
  for (auto _ : state) {
    auto symbol = code::find_symbol_in_position(subject->path, subject->middle_row, subject->middle_col, app);
    if (!symbol) state.SkipWithError("no symbol");
    benchmark::DoNotOptimize(symbol);
  }
}

void symbol_details_from_id(benchmark::State& state, const Subject* subject) {
  GuidesApp app;
  app.open_project("/");
  for (auto _ : state) {
    auto range = code::symbol_details_from_id(subject->path, subject->last_id, "0.1", app);
    if (!range) state.SkipWithError("id not found");
    benchmark::DoNotOptimize(range);
  }
}

// Keeps the fastest repetition of each benchmark (the least disturbed by other
// work on the machine) so the ratios can be printed after.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto [found, added] = times_.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime(),
                                               run.GetAdjustedCPUTime());
      if (added) continue;
      found->second.first = std::min(found->second.first, run.GetAdjustedRealTime());
      found->second.second = std::min(found->second.second, run.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Wall-clock and CPU time of one benchmark; zeros when it did not run.
  std::pair<double, double> time(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? std::pair<double, double>{} : found->second;
  }

 private:
  std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string root = QUORVEL_SOURCE_DIR;
  std::vector<Subject> subjects;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) subjects.emplace_back(std::filesystem::path(argv[i]).filename().string(), argv[i]);
  } else {
    const auto rust = std::filesystem::temp_directory_path() / "quorvel-bench-generated.rs";
    std::ofstream(rust, std::ios::binary) << generate_rust(1 << 20);
    subjects.emplace_back("react-dom-client.development.js",
                          root + "/ui/node_modules/react-dom/cjs/react-dom-client.development.js");
    subjects.emplace_back("lib.dom.d.ts", root + "/ui/node_modules/typescript/lib/lib.dom.d.ts");
    subjects.emplace_back("generated.rs", rust.string());
  }
  const char* const queries[] = {"parse_and_cursor_walk", "symbols_for_file", "find_symbol_in_position",
                                 "symbol_details_from_id"};
  void (*const functions[])(benchmark::State&, const Subject*) = {parse_and_cursor_walk, symbols_for_file,
                                                                  find_symbol_in_position, symbol_details_from_id};
  for (Subject& subject : subjects) {
    prepare(subject);
    auto configure = [](benchmark::internal::Benchmark* b) {
      b->Unit(benchmark::kMillisecond)->Repetitions(7);
    };
    configure(benchmark::RegisterBenchmark(("bare_parse/" + subject.label).c_str(), bare_parse, &subject));
    for (std::size_t q = 0; q < std::size(queries); ++q) {
      configure(benchmark::RegisterBenchmark((std::string(queries[q]) + "/" + subject.label).c_str(), functions[q],
                                             &subject));
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // On a shared machine the CPU-time ratio is the steadier of the two.
  std::printf("\ncommand time / bare parse time of the same bytes (wall clock, CPU)\n");
  std::printf("%-32s %9s %8s ", "file", "bytes", "symbols");
  for (const char* query : queries) std::printf(" %s", query);
  std::printf("\n");
  for (const Subject& subject : subjects) {
    const auto bare = reporter.time("bare_parse/" + subject.label);
    std::printf("%-32s %9zu %8zu ", subject.label.c_str(), subject.bytes.size(), subject.symbols);
    for (const char* query : queries) {
      const auto t = reporter.time(std::string(query) + "/" + subject.label);
      if (bare.first > 0 && bare.second > 0 && t.first > 0 && t.second > 0) {
        std::printf(" %5.3f %5.3f%*s", t.first / bare.first, t.second / bare.second,
                    static_cast<int>(std::string_view(query).size()) - 11, "");
      } else {
        std::printf(" %-*s", static_cast<int>(std::string_view(query).size()), "-");
      }
    }
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
