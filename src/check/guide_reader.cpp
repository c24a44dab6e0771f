// Loading the bundled reader into a JavaScriptCore context and calling its
// text-in, JSON-out entry points through the GLib API.
//
// The engine is loaded on first use, not linked: JavaScriptCore and the
// libraries it brings (ICU among them) are most of a process's start-up
// (their relocations are bound at load), and most runs of the program never
// read a guide.

#include "check/guide_reader.h"

#include <dlfcn.h>
#include <jsc/jsc.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/assets.h"

namespace quorvel::embedded {
// The bundled guide reader; generated at build time.
std::span<const assets::EmbeddedAsset> guide_reader_assets();
}  // namespace quorvel::embedded

namespace quorvel::check {

namespace {

// The engine's entry points this file calls, looked up in the library.
struct Engine {
  // `decltype` takes each pointer's type from the library's headers without using the function
  // itself, so calls are checked against the real signatures while nothing has to be linked.
  decltype(&jsc_context_new) context_new;
  decltype(&jsc_context_evaluate) context_evaluate;
  decltype(&jsc_context_get_exception) context_get_exception;
  decltype(&jsc_context_clear_exception) context_clear_exception;
  decltype(&jsc_context_get_value) context_get_value;
  decltype(&jsc_exception_report) exception_report;
  decltype(&jsc_value_is_function) value_is_function;
  decltype(&jsc_value_is_string) value_is_string;
  decltype(&jsc_value_new_string_from_bytes) value_new_string_from_bytes;
  decltype(&jsc_value_function_callv) value_function_callv;
  decltype(&jsc_value_to_string) value_to_string;
  decltype(&g_object_unref) object_unref;
  decltype(&g_free) free;
  decltype(&g_bytes_new) bytes_new;
  decltype(&g_bytes_unref) bytes_unref;
};

// The number in the name is that of the binary interface, so it has to fit the headers that Engine
// takes its types from.
constexpr const char* kEngineLibrary = "libjavascriptcoregtk-4.1.so.0";

// Loads the library once (it stays loaded); the reason when it or one of the
// entry points is missing.
errors::Result<const Engine*> engine() {
  // A static local is initialized once, even with several threads. A failure is kept too: later
  // calls give the same reason without trying again.
  static const errors::Result<Engine> loaded = []() -> errors::Result<Engine> {
    const auto unavailable = [](const std::string& why) {
      return errors::AppError::refused(
          errors::AppError::Kind::Unavailable,
          std::string("JavaScriptCore (") + kEngineLibrary + ") could not be loaded: " + why);
    };
    // RTLD_NOW makes unresolved symbols show up here rather than in the middle of a call;
    // RTLD_LOCAL keeps the library's names out of later lookups by others. The handle is never
    // closed, since the pointers below must stay valid.
    void* library = dlopen(kEngineLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) return unavailable(dlerror());
    std::string missing;
    // Casts the address to the exact type of the field it fills. The search goes on after a miss,
    // but only the first missing name is reported.
    const auto find = [&](auto& entry, const char* name) {
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
      if (!entry && missing.empty()) missing = name;
    };
    Engine found{};
    find(found.context_new, "jsc_context_new");
    find(found.context_evaluate, "jsc_context_evaluate");
    find(found.context_get_exception, "jsc_context_get_exception");
    find(found.context_clear_exception, "jsc_context_clear_exception");
    find(found.context_get_value, "jsc_context_get_value");
    find(found.exception_report, "jsc_exception_report");
    find(found.value_is_function, "jsc_value_is_function");
    find(found.value_is_string, "jsc_value_is_string");
    find(found.value_new_string_from_bytes, "jsc_value_new_string_from_bytes");
    find(found.value_function_callv, "jsc_value_function_callv");
    find(found.value_to_string, "jsc_value_to_string");
    // The GLib functions are found through the same handle because `dlsym` also searches the
    // libraries that one depends on.
    find(found.object_unref, "g_object_unref");
    find(found.free, "g_free");
    find(found.bytes_new, "g_bytes_new");
    find(found.bytes_unref, "g_bytes_unref");
    // An Engine is handed out complete or not at all, so callers use its pointers without testing
    // them.
    if (!missing.empty()) return unavailable("it has no " + missing);
    return found;
  }();
  if (!loaded.ok()) return loaded.error();
  // Points into the static result, which is why Context can keep a reference to it.
  return &loaded.value();
}

}  // namespace

// Owns one reference to each engine object. The pointers start out null and are filled step by
// step in `create`, so the destructor also cleans up after a creation that stopped halfway. The
// functions are released before the context they belong to.
struct GuideReader::Context {
  const Engine& js;
  JSCContext* context = nullptr;
  JSCValue* read_links = nullptr;
  JSCValue* render = nullptr;
  explicit Context(const Engine& engine) : js(engine) {}
  ~Context() {
    if (render) js.object_unref(render);
    if (read_links) js.object_unref(read_links);
    if (context) js.object_unref(context);
  }
  // A copy would release the same references a second time.
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

namespace {

// The pending exception's report, cleared; empty when there is none.
std::string take_exception(const Engine& js, JSCContext* context) {
  // The exception belongs to the context and is not released here, unlike the report, which is a
  // string of our own to free.
  JSCException* exception = js.context_get_exception(context);
  if (!exception) return {};
  char* report = js.exception_report(exception);
  std::string text = report ? report : "unknown JavaScript exception";
  js.free(report);
  // Without this the next call on the same context would find the old exception and be taken for
  // failed.
  js.context_clear_exception(context);
  return text;
}

// Calls `function` with `arguments` (UTF-8 texts); its answer, a JSON object
// whose "ok" is true. A false "ok" is InvalidInput with the answer's message.
errors::Result<nlohmann::json> call(const Engine& js, JSCContext* context, JSCValue* function,
                                    std::initializer_list<std::string_view> arguments) {
  const auto unreadable = [](std::string why) {
    return errors::AppError::refused(errors::AppError::Kind::InvalidInput, std::move(why));
  };
  // Each value made here holds a reference that has to be released after the call, whatever its
  // outcome.
  std::vector<JSCValue*> values;
  for (const std::string_view argument : arguments) {
    // Passing the length lets a text hold zero bytes and spares the view a terminator. The string
    // value no longer needs our reference to the bytes once it is made.
    GBytes* bytes = js.bytes_new(argument.data(), argument.size());
    values.push_back(js.value_new_string_from_bytes(context, bytes));
    js.bytes_unref(bytes);
  }
  JSCValue* result = js.value_function_callv(function, static_cast<guint>(values.size()), values.data());
  for (JSCValue* value : values) js.object_unref(value);
  // Asked for before the result is judged, so that a script's own error message is preferred to
  // the general one.
  const std::string exception = take_exception(js, context);
  if (!result || !exception.empty() || !js.value_is_string(result)) {
    if (result) js.object_unref(result);
    return unreadable(exception.empty() ? "the guide reader gave no answer" : exception);
  }
  // This is a copy that outlives `result`; it is freed as soon as it has been parsed.
  char* json_text = js.value_to_string(result);
  js.object_unref(result);
  // With exceptions turned off, malformed text gives a discarded value, which fails the test for
  // an object below.
  auto answer = nlohmann::json::parse(json_text, nullptr, false);
  js.free(json_text);
  if (!answer.is_object() || !answer.contains("ok")) {
    return unreadable("the guide reader gave an answer that is not JSON");
  }
  if (!answer.value("ok", false)) {
    // The reader's own message becomes the reason that check_guide later lists for the guide; the
    // fixed text stands in when it sends none.
    return unreadable(answer.value("message", std::string("This guide could not be read")));
  }
  return answer;
}

}  // namespace

GuideReader::GuideReader(std::unique_ptr<Context> context) : context_(std::move(context)) {}
// Defined here, where Context is complete, because destroying the `unique_ptr` needs its full
// type.
GuideReader::~GuideReader() = default;

// The cheap test for the script comes first, then the engine is loaded, and last the script is run
// and its functions are looked up. Each failure returns early and leaves the clean-up to Context.
errors::Result<std::unique_ptr<GuideReader>> GuideReader::create() {
  const auto unavailable = [](std::string text) {
    return errors::AppError::refused(errors::AppError::Kind::Unavailable, std::move(text));
  };
  const assets::AssetTable assets(embedded::guide_reader_assets());
  const auto script = assets.find("guide-reader.js");
  // The path is compared again, so an asset answered under any other path counts as missing.
  if (!script || script->path != "guide-reader.js") return unavailable("the bundled guide reader is missing");
  const auto loaded = engine();
  if (!loaded.ok()) return loaded.error();
  const Engine& js = *loaded.value();
  auto context = std::make_unique<Context>(js);
  context->context = js.context_new();
  // The script is run for the global functions it defines; its own value is of no use and is
  // released at once.
  JSCValue* evaluated = js.context_evaluate(context->context, script->content.data(),
                                            static_cast<gssize>(script->content.size()));
  if (evaluated) js.object_unref(evaluated);
  if (std::string failure = take_exception(js, context->context); !failure.empty()) {
    return unavailable(std::move(failure));
  }
  context->read_links = js.context_get_value(context->context, "quorvelReadGuideLinks");
  context->render = js.context_get_value(context->context, "quorvelRenderGuide");
  // A name the script never defined comes back as the value `undefined`, not as null, so each one
  // is also tested for being a function.
  if (!context->read_links || !js.value_is_function(context->read_links) || !context->render ||
      !js.value_is_function(context->render)) {
    return unavailable("the bundled guide reader has no entry point");
  }
  return std::unique_ptr<GuideReader>(new GuideReader(std::move(context)));
}

// Gives the links in the order of the reader's answer. Callers depend on it, as they pair links
// with offsets by index. All calls share one context.
GuideLinks GuideReader::read(std::string_view text) {
  auto answer = call(context_->js, context_->context, context_->read_links, {text});
  if (!answer) return answer.error();
  std::vector<GuideLink> links;
  for (const auto& link : answer->value("links", nlohmann::json::array())) {
    // A missing field becomes an empty string, and an answer without "links" gives an empty list
    // instead of an error.
    links.push_back({link.value("name", ""), link.value("version", ""), link.value("path", ""), link.value("id", "")});
  }
  return links;
}

// `targets_json` is handed over as plain text like the guide itself and is not parsed on this
// side.
errors::Result<RenderedGuide> GuideReader::render(std::string_view text, std::string_view targets_json) {
  auto answer = call(context_->js, context_->context, context_->render, {text, targets_json});
  if (!answer) return answer.error();
  RenderedGuide rendered{answer->value("html", std::string()), {}};
  for (const auto& image : answer->value("images", nlohmann::json::array())) {
    // Entries that are not strings are skipped, as `get` would throw on them.
    if (image.is_string()) rendered.images.push_back(image.get<std::string>());
  }
  return rendered;
}

}  // namespace quorvel::check
