// Loading the bundled reader into a JavaScriptCore context and calling its
// text-in, JSON-out entry point through the GLib API.

#include "check/guide_reader.h"

#include <jsc/jsc.h>

#include <nlohmann/json.hpp>
#include <span>

#include "assets/assets.h"

namespace quorvel::embedded {
// The bundled guide reader; generated at build time.
std::span<const assets::EmbeddedAsset> guide_reader_assets();
}  // namespace quorvel::embedded

namespace quorvel::check {

struct GuideReader::Context {
  JSCContext* context = nullptr;
  JSCValue* read_links = nullptr;
  ~Context() {
    if (read_links) g_object_unref(read_links);
    if (context) g_object_unref(context);
  }
};

namespace {

// The pending exception's report, cleared; empty when there is none.
std::string take_exception(JSCContext* context) {
  JSCException* exception = jsc_context_get_exception(context);
  if (!exception) return {};
  char* report = jsc_exception_report(exception);
  std::string text = report ? report : "unknown JavaScript exception";
  g_free(report);
  jsc_context_clear_exception(context);
  return text;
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
  if (!script || script->path != "guide-reader.js") return unavailable("the bundled guide reader is missing");
  auto context = std::make_unique<Context>();
  context->context = jsc_context_new();
  JSCValue* loaded = jsc_context_evaluate(context->context, script->content.data(),
                                          static_cast<gssize>(script->content.size()));
  if (loaded) g_object_unref(loaded);
  if (std::string failure = take_exception(context->context); !failure.empty()) return unavailable(std::move(failure));
  context->read_links = jsc_context_get_value(context->context, "quorvelReadGuideLinks");
  if (!context->read_links || !jsc_value_is_function(context->read_links)) {
    return unavailable("the bundled guide reader has no entry point");
  }
  return std::unique_ptr<GuideReader>(new GuideReader(std::move(context)));
}

GuideLinks GuideReader::read(std::string_view text) {
  const auto unreadable = [](std::string why) {
    return errors::AppError::refused(errors::AppError::Kind::InvalidInput, std::move(why));
  };
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* argument = jsc_value_new_string_from_bytes(context_->context, bytes);
  g_bytes_unref(bytes);
  JSCValue* arguments[] = {argument};
  JSCValue* result = jsc_value_function_callv(context_->read_links, 1, arguments);
  g_object_unref(argument);
  const std::string exception = take_exception(context_->context);
  if (!result || !exception.empty() || !jsc_value_is_string(result)) {
    if (result) g_object_unref(result);
    return unreadable(exception.empty() ? "the guide reader gave no answer" : exception);
  }
  char* json_text = jsc_value_to_string(result);
  g_object_unref(result);
  const auto answer = nlohmann::json::parse(json_text, nullptr, false);
  g_free(json_text);
  if (!answer.is_object() || !answer.contains("ok"))
    return unreadable("the guide reader gave an answer that is not JSON");
  if (!answer.value("ok", false))
    return unreadable(answer.value("message", std::string("This guide could not be read")));
  std::vector<GuideLink> links;
  for (const auto& link : answer.value("links", nlohmann::json::array())) {
    links.push_back({link.value("name", ""), link.value("version", ""), link.value("path", ""), link.value("id", "")});
  }
  return links;
}

}  // namespace quorvel::check
