// The command table and argument decoding.

#include "commands/router.h"

#include <utility>

#include "wire/message.h"
#include "util/utf8.h"
#include "commands/changes.h"
#include "commands/code.h"
#include "commands/file.h"
#include "commands/project.h"

namespace quorvel::commands {
namespace {

using Json = nlohmann::json;
using OrderedJson = message::Json;

enum class ArgType { Text, Unsigned };
// An argument with a `fallback` may be left out and then takes that text;
// given, it is decoded like any other.
struct ArgSpec {
  const char* key;
  ArgType type;
  const char* fallback = nullptr;
};

using Handler = Answer (*)(const Arguments&, app::GuidesApp&);

using Order = Router::Order;
constexpr Order kSerial = Order::Serial;
constexpr Order kParallel = Order::Parallel;

struct Command {
  std::string_view name;
  Order order;
  std::vector<ArgSpec> args;
  Handler handler;
};

template <typename T>
Answer success(const T& value) {
  try {
    return {true, OrderedJson(value).dump()};
  } catch (const nlohmann::json::exception& error) {
    return {false, Json(error.what()).dump(-1, ' ', false, Json::error_handler_t::replace)};
  }
}

Answer failure_text(const std::string& text) {
  return {false, Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)};
}

Answer null_answer() { return {true, "null"}; }

// A result whose failure the page only needs to know as "nothing": null.
template <typename T>
Answer value_or_null(const errors::Result<T>& result) {
  return result.ok() ? success(result.value()) : null_answer();
}

// As above, where finding nothing is also answered null.
template <typename T>
Answer value_or_null(const errors::Result<std::optional<T>>& result) {
  return result.ok() && result.value() ? success(*result.value()) : null_answer();
}

// File texts can be hundreds of megabytes: they skip the JSON document.
Answer value_or_null(const errors::Result<std::string>& text) {
  if (!text.ok()) return null_answer();
  Answer answer{true, {}};
  answer.value.reserve(text.value().size() + 2);
  message::append_json_string(answer.value, text.value());
  return answer;
}

// An operation that has no value: null when done, else the sentence for the
// user as a string, so the page can show why.
Answer done_answer(const errors::Result<errors::Done>& result) {
  if (result.ok()) return null_answer();
  return {true, Json(result.error().reason()).dump(-1, ' ', false, Json::error_handler_t::replace)};
}

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"open_project",
       kSerial,
       {{"path", ArgType::Text}},
       [](const Arguments& a, app::GuidesApp& app) {
         auto result = project::open_project(a.text(0), app);
         if (!result.ok()) {
           return Answer{false, Json(project::command_error_text(project::command_error_from(result.error()))).dump()};
         }
         return success(result.value());
       }},
      {"get_documents",
       kSerial,
       {},
       [](const Arguments&, app::GuidesApp& app) { return value_or_null(project::get_documents(app)); }},
      {"create_guide",
       kSerial,
       {{"name", ArgType::Text}},
       [](const Arguments& a, app::GuidesApp& app) { return done_answer(project::create_guide(a.text(0), app)); }},
      {"get_files",
       kParallel,
       {},
       [](const Arguments&, app::GuidesApp& app) {
         // The tree goes straight to text: a large project never exists as nodes.
         message::FileNodeJsonWriter writer;
         if (auto walked = project::get_files(app, writer); !walked.ok()) return failure_text(walked.error().reason());
         return Answer{true, std::move(writer.text())};
       }},
      {"get_file_content",
       kParallel,
       {{"path", ArgType::Text}},
       [](const Arguments& a, app::GuidesApp& app) { return value_or_null(file::get_file_content(a.text(0), app)); }},
      {"save_file_content",
       kSerial,
       {{"path", ArgType::Text}, {"content", ArgType::Text}},
       [](const Arguments& a, app::GuidesApp& app) {
         return done_answer(file::save_file_content(a.text(0), a.text(1), app));
       }},
      {"symbols_for_file",
       kParallel,
       {{"filePath", ArgType::Text}, {"version", ArgType::Text, "0.1"}},
       [](const Arguments& a, app::GuidesApp& app) {
         const auto ranges = code::symbols_for_file(a.text(0), app, a.text(1));
         return ranges.ok() ? Answer{true, message::code_ranges_to_json_text(ranges.value())} : null_answer();
       }},
      {"find_symbol_in_position",
       kParallel,
       {{"filePath", ArgType::Text},
        {"row", ArgType::Unsigned},
        {"column", ArgType::Unsigned},
        {"version", ArgType::Text, "0.1"}},
       [](const Arguments& a, app::GuidesApp& app) {
         return value_or_null(code::find_symbol_in_position(a.text(0), a.number(1), a.number(2), app, a.text(3)));
       }},
      {"symbol_details_from_id",
       kParallel,
       {{"filePath", ArgType::Text}, {"id", ArgType::Text}, {"version", ArgType::Text}},
       [](const Arguments& a, app::GuidesApp& app) {
         return value_or_null(code::symbol_details_from_id(a.text(0), a.text(1), a.text(2), app));
       }},
      {"watch_changes",
       kParallel,
       {{"since", ArgType::Unsigned}, {"guide", ArgType::Text}, {"file", ArgType::Text, ""}},
       [](const Arguments& a, app::GuidesApp& app) {
         const auto changes = changes::watch_changes(a.number(0), a.text(1), a.text(2), app);
         const auto stamp = [](const std::optional<std::string>& value) {
           return value ? OrderedJson(*value) : OrderedJson(nullptr);
         };
         return success(OrderedJson{{"generation", changes.generation},
                                    {"tree", changes.tree},
                                    {"guide", stamp(changes.guide)},
                                    {"file", stamp(changes.file)}});
       }},
      {"suggest_symbols",
       kParallel,
       {{"filePath", ArgType::Text}, {"id", ArgType::Text}, {"version", ArgType::Text}, {"name", ArgType::Text}},
       [](const Arguments& a, app::GuidesApp& app) {
         return value_or_null(code::suggest_symbols(a.text(0), a.text(1), a.text(2), a.text(3), app));
       }},
  };
  return table;
}

using ArgValue = std::variant<std::string, std::uint64_t>;

// Decodes one argument; a failure's reason() is the decoder's message.
errors::Result<ArgValue> decode(const Json& value, ArgType type) {
  const auto invalid = [](std::string text) {
    return errors::AppError::refused(errors::AppError::Kind::InvalidInput, std::move(text));
  };
  switch (type) {
    case ArgType::Text:
      if (!value.is_string())
        return invalid("invalid type: " + message::describe_json_value(value) + ", expected a string");
      return ArgValue(value.get<std::string>());
    case ArgType::Unsigned:
      if (value.is_number_integer() && !value.is_number_unsigned()) {
        return invalid("invalid value: " + message::describe_json_value(value) + ", expected u64");
      }
      if (!value.is_number_unsigned())
        return invalid("invalid type: " + message::describe_json_value(value) + ", expected u64");
      return ArgValue(value.get<std::uint64_t>());
  }
  return invalid("unsupported argument type");
}

// Runs a handler; an unexpected exception becomes a failure answer rather
// than ending the process.
Answer run_guarded(Handler handler, const Arguments& args, app::GuidesApp& app) {
  try {
    return handler(args, app);
  } catch (const std::exception& error) {
    return failure_text(std::string("internal error: ") + error.what());
  }
}

}  // namespace

Router::Call Router::route(std::string_view name, const Json* args) const {
  const auto& table = command_table();
  const Command* command = nullptr;
  for (const Command& candidate : table) {
    if (candidate.name == name) {
      command = &candidate;
      break;
    }
  }
  if (!command) return {failure_text("command " + util::shorten_for_message(name) + " not found"), {}};

  Arguments decoded;
  for (const ArgSpec& spec : command->args) {
    const std::string prefix = "invalid args `" + std::string(spec.key) + "` for command `" + std::string(name) + "`: ";
    const Json* value = nullptr;
    if (args && args->is_object()) {
      const auto found = args->find(spec.key);
      if (found != args->end()) value = &*found;
    }
    if (!value && spec.fallback) {
      decoded.values_.emplace_back(std::string(spec.fallback));
      continue;
    }
    if (!value) {
      return {failure_text(prefix + "command " + std::string(name) + " missing required key " + spec.key), {}};
    }
    auto argument = decode(*value, spec.type);
    if (!argument.ok()) return {failure_text(prefix + argument.error().reason()), {}};
    decoded.values_.push_back(std::move(argument.value()));
  }

  return {std::nullopt,
          [handler = command->handler, decoded = std::move(decoded), &app = app_] {
            return run_guarded(handler, decoded, app);
          },
          command->order};
}

Answer Router::call(std::string_view command, const Json* args) const {
  Call routed = route(command, args);
  return routed.answer ? std::move(*routed.answer) : routed.work();
}

}  // namespace quorvel::commands
