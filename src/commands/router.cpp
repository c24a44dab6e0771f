// The command table, and the decoding of each command's arguments into its
// own struct.

#include "commands/router.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "wire/message.h"
#include "util/utf8.h"
#include "commands/changes.h"
#include "commands/code.h"
#include "commands/file.h"
#include "commands/project.h"
#include "commands/site.h"

namespace quorvel::commands {
namespace {

using Json = nlohmann::json;
using OrderedJson = message::Json;

using Order = Router::Order;
// Opening a project, listing its guides, creating a guide and saving one are Serial in the table;
// the other commands are Parallel. The value is only handed on by route, and nothing in this file
// enforces it.
constexpr Order kSerial = Order::Serial;
constexpr Order kParallel = Order::Parallel;

// Each command's arguments, decoded from the argument object by its fields.
struct NoArgs {};
struct PathArgs {
  std::string path;
};
struct NameArgs {
  std::string name;
};
struct FolderArgs {
  std::string folder;
};
struct SaveArgs {
  std::string path;
  std::string content;
};
struct FormArgs {
  std::string form;  // "full" (objects) or "compact" (flat arrays)
};
// The member names differ from the argument keys: `file_path` is filled from "filePath", as the
// table's field list says.
struct SymbolsArgs {
  std::string file_path;
  std::string version;
  std::string form;
};
struct PositionArgs {
  std::string file_path;
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  std::string version;
};
struct SymbolArgs {
  std::string file_path;
  std::string id;
  std::string version;
};
struct SuggestArgs {
  std::string file_path;
  std::string id;
  std::string version;
  std::string name;
};
// `guide` must be present, though it may be an empty text, while `file` may be left out.
struct WatchArgs {
  std::uint64_t since = 0;
  std::string guide;
  std::string file;
};

// One key of the argument object and the member it fills. A field with a
// `fallback` may be left out and then takes that text; given, it is decoded
// like any other.
template <typename Args>
struct Field {
  const char* key;
  // The type of the member pointer picks the decoder: decode_text for a string, decode_unsigned
  // for a number.
  std::variant<std::string Args::*, std::uint64_t Args::*> member;
  // Null marks a required key. An empty text is a real fallback, because the pointer is tested and
  // not the text. Only string members may have one: for a number, std::get in decode_fields would
  // throw.
  const char* fallback = nullptr;
};

// A routed command's work, or the failure answer of its arguments.
using Bound = std::variant<Answer, std::function<Answer()>>;
using Binder = std::function<Bound(std::string_view name, const Json* args, app::GuidesApp& app)>;

// One row of the table. `bind` decodes the arguments at once but only packs the handler's work
// into a function, so a bad argument is answered before any work starts.
struct Command {
  std::string_view name;
  Order order;
  Binder bind;
};

template <typename T>
Answer success(const T& value) {
  // dump() throws when a string in the value is not valid UTF-8, for example a file name with
  // stray bytes. The call then ends as a failure answer instead of an exception.
  try {
    return {true, OrderedJson(value).dump()};
  } catch (const nlohmann::json::exception& error) {
    return {false, Json(error.what()).dump(-1, ' ', false, Json::error_handler_t::replace)};
  }
}

// A reason can quote paths and names with bytes that are not UTF-8. The replace handler turns them
// into U+FFFD, where a plain dump() would throw while reporting an error.
Answer failure_text(const std::string& text) {
  return {false, Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)};
}

// This is a success whose JSON text is the word null. The first member tells it from a failure.
Answer null_answer() { return {true, "null"}; }

// A result whose failure the page only needs to know as "nothing": null.
template <typename T>
Answer value_or_null(const errors::Result<T>& result) {
  return result.ok() ? success(result.value()) : null_answer();
}

// As above, where finding nothing is also answered null.
template <typename T>
Answer value_or_null(const errors::Result<std::optional<T>>& result) {
  // Overload resolution prefers this more specialized template for an optional, so a find is sent
  // as the bare value.
  return result.ok() && result.value() ? success(*result.value()) : null_answer();
}

// File texts can be hundreds of megabytes: they skip the JSON document.
Answer value_or_null(const errors::Result<std::string>& text) {
  if (!text.ok()) return null_answer();
  Answer answer{true, {}};
  // The two extra bytes are for the quotes; escaped characters can still make the text grow.
  answer.value.reserve(text.value().size() + 2);
  message::append_json_string(answer.value, text.value());
  return answer;
}

// An operation that has no value: null when done, else a failure carrying
// the sentence for the user, so the page can show why.
Answer done_or_failure(const errors::Result<errors::Done>& result) {
  // reason() is sent as a JSON string, so the handlers must have put the whole sentence into the
  // error before it gets here.
  return result.ok() ? null_answer() : failure_text(result.error().reason());
}

// Decodes one argument; a failure's reason() is the decoder's message.
errors::Result<std::string> decode_text(const Json& value) {
  if (!value.is_string()) {
    return errors::AppError::refused(errors::AppError::Kind::InvalidInput,
                                     "invalid type: " + message::describe_json_value(value) + ", expected a string");
  }
  return value.get<std::string>();
}

errors::Result<std::uint64_t> decode_unsigned(const Json& value) {
  if (!value.is_number_unsigned()) {
    // The JSON parser stores whole numbers from 0 up as unsigned, so -1 is an integer with an
    // "invalid value", while 1.5 or "1" has an "invalid type". A whole number above the 64-bit
    // range is parsed as floating point and is refused as a type too.
    const char* problem = value.is_number_integer() ? "invalid value: " : "invalid type: ";
    return errors::AppError::refused(errors::AppError::Kind::InvalidInput,
                                     problem + message::describe_json_value(value) + ", expected u64");
  }
  return value.get<std::uint64_t>();
}

// Fills `out` from the argument object `args` (null when the call carried
// none), field by field; the first field that fails gives the answer.
template <typename Args>
std::optional<Answer> decode_fields(std::string_view name, const Json* args, const std::vector<Field<Args>>& fields,
                                    Args& out) {
  // Fields are checked in the order of the table: a save without both keys is told only about
  // `path`.
  for (const Field<Args>& field : fields) {
    const std::string prefix = "invalid args `" + std::string(field.key) + "` for command `" + std::string(name) +
                               "`: ";
    const Json* value = nullptr;
    // Arguments that are absent or not an object count as an object without keys, so a command
    // whose fields all have fallbacks still runs.
    if (args && args->is_object()) {
      const auto found = args->find(field.key);
      // A key given as null is found and then refused by its decoder; it does not take the
      // fallback.
      if (found != args->end()) value = &*found;
    }
    if (!value && field.fallback) {
      out.*std::get<std::string Args::*>(field.member) = field.fallback;
      continue;
    }
    // The command appears twice in the text, as in "invalid args `id` for command
    // `suggest_symbols`: command suggest_symbols missing required key id".
    if (!value) return failure_text(prefix + "command " + std::string(name) + " missing required key " + field.key);
    std::optional<errors::AppError> failed;
    if (const auto* text = std::get_if<std::string Args::*>(&field.member)) {
      auto decoded = decode_text(*value);
      // `text` points into the variant at a pointer to member: the inner star reads that pointer,
      // and `.*` applies it to `out`.
      if (decoded.ok()) out.** text = std::move(decoded.value());
      else failed = decoded.error();
    } else {
      auto decoded = decode_unsigned(*value);
      if (decoded.ok()) out.*std::get<std::uint64_t Args::*>(field.member) = decoded.value();
      else failed = decoded.error();
    }
    // Fields before the failed one are already filled in `out`, so a caller must drop it when an
    // answer comes back.
    if (failed) return failure_text(prefix + failed->reason());
  }
  return std::nullopt;
}

// The refusal of a `form` argument other than "full" and "compact".
std::optional<Answer> unknown_form(std::string_view command, const std::string& form) {
  // The handlers call this themselves, because decode_fields checks only that the form is a text.
  // The message starts like the one of decode_fields, so both refusals look the same to the page.
  if (form == "full" || form == "compact") return std::nullopt;
  return failure_text("invalid args `form` for command `" + std::string(command) + "`: invalid value: " +
                      message::describe_json_value(message::Json(form)) + ", expected \"full\" or \"compact\"");
}

// The open project's file tree written by `Writer`. The tree goes straight
// to text: a large project never exists as nodes.
template <typename Writer>
Answer file_tree_answer(app::GuidesApp& app) {
  Writer writer;
  // A walk that fails halfway leaves an unfinished text in `writer`; it is dropped with the
  // writer, and only the reason is sent.
  if (auto walked = project::get_files(app, writer); !walked.ok()) return failure_text(walked.error().reason());
  return Answer{true, writer.take_text()};
}

// Runs a handler; an unexpected exception becomes a failure answer rather
// than ending the process.
template <typename Args>
Answer run_guarded(Answer (*run)(const Args&, app::GuidesApp&), const Args& args, app::GuidesApp& app) {
  // This covers the handler alone. Decoding happens earlier, in the binder, and reports its
  // failures as answers.
  try {
    return run(args, app);
  } catch (const std::exception& error) {
    return failure_text(std::string("internal error: ") + error.what());
  }
}

// A command whose arguments decode into `Args` by `fields`, then run `run`.
template <typename Args>
Command command(std::string_view name, Order order, std::vector<Field<Args>> fields,
                Answer (*run)(const Args&, app::GuidesApp&)) {
  // `run` is a plain function pointer, so the lambdas in the table must capture nothing; what they
  // need comes through the arguments and `app`.
  return {name, order,
          [fields = std::move(fields), run](std::string_view called, const Json* given, app::GuidesApp& app) {
            Args args;
            // A command without arguments ignores what it is given.
            if constexpr (!std::is_empty_v<Args>) {
              // For an empty argument struct this branch is not compiled, and so stray arguments
              // can never refuse the call.
              if (auto refused = decode_fields(called, given, fields, args)) return Bound(std::move(*refused));
            }
            // The decoded arguments move into the function, so it no longer needs the caller's
            // JSON and can run later. `app` is held by reference and must outlive the work.
            return Bound(
                std::function<Answer()>([run, args = std::move(args), &app] { return run_guarded(run, args, app); }));
          }};
}

const std::vector<Command>& command_table() {
  // The table is built once, on the first call, and C++ makes that safe across threads. It never
  // changes afterwards, so route may keep a pointer to a row.
  static const std::vector<Command> table = {
      command<PathArgs>("open_project", kSerial, {{"path", &PathArgs::path}},
                        [](const PathArgs& a, app::GuidesApp& app) {
                          // This failure is one of three fixed words and not a sentence: errors
                          // other than a missing project or guides folder become "InternalError",
                          // and the reason is lost here.
                          auto result = project::open_project(a.path, app);
                          if (!result.ok()) {
                            return Answer{
                                false,
                                Json(project::command_error_text(project::command_error_from(result.error()))).dump()};
                          }
                          return success(result.value());
                        }),
      command<NoArgs>("get_documents", kSerial, {},
                      [](const NoArgs&, app::GuidesApp& app) { return value_or_null(project::get_documents(app)); }),
      command<NameArgs>(
          "create_guide", kSerial, {{"name", &NameArgs::name}},
          [](const NameArgs& a, app::GuidesApp& app) { return done_or_failure(project::create_guide(a.name, app)); }),
      command<FormArgs>("get_files", kParallel, {{"form", &FormArgs::form, "full"}},
                        [](const FormArgs& a, app::GuidesApp& app) {
                          // The form is checked before the walk, so a wrong one costs no reading
                          // of folders.
                          if (auto refused = unknown_form("get_files", a.form)) return *refused;
                          return a.form == "compact" ? file_tree_answer<message::FileNodeCompactWriter>(app)
                                                     : file_tree_answer<message::FileNodeJsonWriter>(app);
                        }),
      command<PathArgs>(
          "get_file_content", kParallel, {{"path", &PathArgs::path}},
          [](const PathArgs& a, app::GuidesApp& app) { return value_or_null(file::get_file_content(a.path, app)); }),
      command<SaveArgs>("save_file_content", kSerial, {{"path", &SaveArgs::path}, {"content", &SaveArgs::content}},
                        [](const SaveArgs& a, app::GuidesApp& app) {
                          return done_or_failure(file::save_file_content(a.path, a.content, app));
                        }),
      command<NoArgs>("get_languages", kParallel, {},
                      [](const NoArgs&, app::GuidesApp&) { return success(code::get_languages()); }),
      command<SymbolsArgs>("symbols_for_file", kParallel,
                           {{"filePath", &SymbolsArgs::file_path},
                            {"version", &SymbolsArgs::version, "0.1"},
                            {"form", &SymbolsArgs::form, "full"}},
                           [](const SymbolsArgs& a, app::GuidesApp& app) {
                             if (auto refused = unknown_form("symbols_for_file", a.form)) return *refused;
                             const auto ranges = code::symbols_for_file(a.file_path, app, a.version);
                             // A failure is null in both forms, whereas a file without symbols
                             // gives a list with no ranges.
                             if (!ranges.ok()) return null_answer();
                             return Answer{true, a.form == "compact"
                                                     ? message::code_ranges_to_compact_json_text(ranges.value())
                                                     : message::code_ranges_to_json_text(ranges.value())};
                           }),
      command<PositionArgs>("find_symbol_in_position", kParallel,
                            {{"filePath", &PositionArgs::file_path},
                             {"row", &PositionArgs::row},
                             {"column", &PositionArgs::column},
                             {"version", &PositionArgs::version, "0.1"}},
                            [](const PositionArgs& a, app::GuidesApp& app) {
                              return value_or_null(
                                  code::find_symbol_in_position(a.file_path, a.row, a.column, app, a.version));
                            }),
      command<SymbolArgs>(
          "symbol_details_from_id", kParallel,
          {{"filePath", &SymbolArgs::file_path}, {"id", &SymbolArgs::id}, {"version", &SymbolArgs::version}},
          [](const SymbolArgs& a, app::GuidesApp& app) {
            return value_or_null(code::symbol_details_from_id(a.file_path, a.id, a.version, app));
          }),
      command<WatchArgs>("watch_changes", kParallel,
                         {{"since", &WatchArgs::since}, {"guide", &WatchArgs::guide}, {"file", &WatchArgs::file, ""}},
                         [](const WatchArgs& a, app::GuidesApp& app) {
                           const auto changes = changes::watch_changes(a.since, a.guide, a.file, app);
                           // A missing stamp is sent as null, so both keys are present in each
                           // answer.
                           const auto stamp = [](const std::optional<std::string>& value) {
                             return value ? OrderedJson(*value) : OrderedJson(nullptr);
                           };
                           // Each inner pair starts with a string, which makes the library read
                           // the braces as an object and not as an array.
                           return success(OrderedJson{{"generation", changes.generation},
                                                      {"tree", changes.tree},
                                                      {"guide", stamp(changes.guide)},
                                                      {"file", stamp(changes.file)}});
                         }),
      command<FolderArgs>("export_site", kParallel, {{"folder", &FolderArgs::folder}},
                          [](const FolderArgs& a, app::GuidesApp& app) {
                            auto exported = site::export_site(a.folder, app);
                            // Unlike the queries around it, an export answers a failure with its
                            // reason instead of null.
                            if (!exported) return failure_text(exported.error().reason());
                            // This is a success answer whatever `complete` holds, so the page has
                            // to look at `complete` and `problems` as well.
                            return success(OrderedJson{{"complete", exported->complete},
                                                       {"summary", exported->summary},
                                                       {"problems", exported->problems}});
                          }),
      command<SuggestArgs>("suggest_symbols", kParallel,
                           {{"filePath", &SuggestArgs::file_path},
                            {"id", &SuggestArgs::id},
                            {"version", &SuggestArgs::version},
                            {"name", &SuggestArgs::name}},
                           [](const SuggestArgs& a, app::GuidesApp& app) {
                             // An empty list is sent as [], which keeps "nothing fits" apart from
                             // the null of a failure.
                             return value_or_null(code::suggest_symbols(a.file_path, a.id, a.version, a.name, app));
                           }),
  };
  return table;
}

}  // namespace

// Either the answer is set and there is no work, or the answer is empty and the work is ready to
// run. A caller must look at the answer first, since calling an empty std::function throws.
Router::Call Router::route(std::string_view name, const Json* args) const {
  const auto& table = command_table();
  const Command* command = nullptr;
  for (const Command& candidate : table) {
    if (candidate.name == name) {
      command = &candidate;
      break;
    }
  }
  // The name comes from the caller and can have any length, so it is shortened for the message.
  if (!command) return {failure_text("command " + util::shorten_for_message(name) + " not found"), {}};

  Bound bound = command->bind(name, args, app_);
  if (auto* refused = std::get_if<Answer>(&bound)) return {std::move(*refused), {}};
  // The work has not started yet; it goes out with the row's order, so that the caller can decide
  // when and where to run it.
  return {std::nullopt, std::move(std::get<std::function<Answer()>>(bound)), command->order};
}

// Routes and runs in one go on the calling thread, without looking at the order.
Answer Router::call(std::string_view command, const Json* args) const {
  Call routed = route(command, args);
  return routed.answer ? std::move(*routed.answer) : routed.work();
}

}  // namespace quorvel::commands
