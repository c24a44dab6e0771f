// Loading the bundled reader into a JavaScriptCore context and calling its
// text-in, JSON-out entry points through the GLib API.

#include "check/guide_reader.h"

#include <jsc/jsc.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "assets/assets.h"

namespace quorvel::embedded {
// The bundled guide reader; generated at build time.
std::span<const assets::EmbeddedAsset> guide_reader_assets();
}  // namespace quorvel::embedded

namespace quorvel::check {

// Runs the bundled guide script in a JavaScriptCore context and turns its answers into C++ values.
// create loads the script once and looks up its two entry functions; read and render then send
// their text through call, which gives a JSON object or an error. The context and both functions
// live in one Context, so all calls on a reader share the script's global state. take_exception
// clears what it reports, so one failed call is not mistaken for a failure of the next.
struct GuideReader::Context {
  JSCContext* context = nullptr;
  JSCValue* read_links = nullptr;
  JSCValue* render = nullptr;
  ~Context() {
    // create can return early with some of these still null, and g_object_unref must not be given
    // null. The values go before the context they belong to.
    if (render) g_object_unref(render);
    if (read_links) g_object_unref(read_links);
    if (context) g_object_unref(context);
  }
};

namespace {

// The pending exception's report, cleared; empty when there is none.
std::string take_exception(JSCContext* context) {
  // The context owns the exception, so it is not released here; its report is copied before the
  // clearing.
  JSCException* exception = jsc_context_get_exception(context);
  if (!exception) return {};
  char* report = jsc_exception_report(exception);
  std::string text = report ? report : "unknown JavaScript exception";
  g_free(report);
  jsc_context_clear_exception(context);
  return text;
}

// Calls `function` with `arguments` (UTF-8 texts); its answer, a JSON object
// whose "ok" is true. A false "ok" is InvalidInput with the answer's message.
errors::Result<nlohmann::json> call(JSCContext* context, JSCValue* function,
                                    std::initializer_list<std::string_view> arguments) {
  const auto unreadable = [](std::string why) {
    return errors::AppError::refused(errors::AppError::Kind::InvalidInput, std::move(why));
  };
  std::vector<JSCValue*> values;
  for (const std::string_view argument : arguments) {
    // The length is passed along because a string_view need not end in a NUL. The bytes can be
    // released at once, as the new value does not depend on this reference.
    GBytes* bytes = g_bytes_new(argument.data(), argument.size());
    values.push_back(jsc_value_new_string_from_bytes(context, bytes));
    g_bytes_unref(bytes);
  }
  JSCValue* result = jsc_value_function_callv(function, static_cast<guint>(values.size()), values.data());
  for (JSCValue* value : values) g_object_unref(value);
  // Taken before the result is judged, so a thrown error's own text is reported instead of the
  // general message.
  const std::string exception = take_exception(context);
  if (!result || !exception.empty() || !jsc_value_is_string(result)) {
    if (result) g_object_unref(result);
    return unreadable(exception.empty() ? "the guide reader gave no answer" : exception);
  }
  char* json_text = jsc_value_to_string(result);
  g_object_unref(result);
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so fails the next test.
  auto answer = nlohmann::json::parse(json_text, nullptr, false);
  g_free(json_text);
  if (!answer.is_object() || !answer.contains("ok")) {
    return unreadable("the guide reader gave an answer that is not JSON");
  }
  if (!answer.value("ok", false)) {
    return unreadable(answer.value("message", std::string("This guide could not be read")));
  }
  return answer;
}

}  // namespace

GuideReader::GuideReader(std::unique_ptr<Context> context) : context_(std::move(context)) {}
GuideReader::~GuideReader() = default;

errors::Result<std::unique_ptr<GuideReader>> GuideReader::create() {
  const auto unavailable = [](std::string text) {
    return errors::AppError::refused(errors::AppError::Kind::Unavailable, std::move(text));
  };
  const assets::AssetTable assets(embedded::guide_reader_assets());
  const auto script = assets.find("guide-reader.js");
  // The path is compared too, so an answer for another asset counts as missing.
  if (!script || script->path != "guide-reader.js") return unavailable("the bundled guide reader is missing");
  auto context = std::make_unique<Context>();
  context->context = jsc_context_new();
  JSCValue* loaded = jsc_context_evaluate(context->context, script->content.data(),
                                          static_cast<gssize>(script->content.size()));
  if (loaded) g_object_unref(loaded);
  // The script's own value is of no use; only a pending exception tells that loading failed.
  if (std::string failure = take_exception(context->context); !failure.empty()) return unavailable(std::move(failure));
  context->read_links = jsc_context_get_value(context->context, "quorvelReadGuideLinks");
  context->render = jsc_context_get_value(context->context, "quorvelRenderGuide");
  // A name the script does not define comes back as an undefined value, not null, so each must
  // also be tested for being a function.
  if (!context->read_links || !jsc_value_is_function(context->read_links) || !context->render ||
      !jsc_value_is_function(context->render)) {
    return unavailable("the bundled guide reader has no entry point");
  }
  return std::unique_ptr<GuideReader>(new GuideReader(std::move(context)));
}

GuideLinks GuideReader::read(std::string_view text) {
  auto answer = call(context_->context, context_->read_links, {text});
  if (!answer) return answer.error();
  std::vector<GuideLink> links;
  // An answer without "links" gives an empty list, not an error, and a missing field becomes an
  // empty string. The script's order is kept.
  for (const auto& link : answer->value("links", nlohmann::json::array())) {
    links.push_back({link.value("name", ""), link.value("version", ""), link.value("path", ""), link.value("id", "")});
  }
  return links;
}

errors::Result<RenderedGuide> GuideReader::render(std::string_view text, std::string_view targets_json) {
  auto answer = call(context_->context, context_->render, {text, targets_json});
  if (!answer) return answer.error();
  RenderedGuide rendered{answer->value("html", std::string()), {}};
  for (const auto& image : answer->value("images", nlohmann::json::array())) {
    // Entries that are not strings are passed over, since get would throw on them.
    if (image.is_string()) rendered.images.push_back(image.get<std::string>());
  }
  return rendered;
}

}  // namespace quorvel::check
