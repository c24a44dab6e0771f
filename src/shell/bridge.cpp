// Dispatch of page messages: commands to the router, services to the table
// below, every reply wrapped as {"ok": ...} or {"err": ...}.

#include "shell/bridge.h"

#include <map>
#include <utility>

#include "shell/policy.h"
#include "util/utf8.h"

namespace quorvel::shell {
namespace {

using Json = nlohmann::json;

// The replace handler turns invalid UTF-8 inside a string into the replacement character; the
// default handler would throw here instead of producing a reply.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// `value_json` is pasted in as it stands, so it must already be complete JSON text: envelope(true,
// "null") gives {"ok":null}.
std::string envelope(bool ok, const std::string& value_json) {
  return (ok ? "{\"ok\":" : "{\"err\":") + value_json + "}";
}

// The text becomes a quoted JSON string first, so quotes or backslashes in it cannot break the
// envelope.
std::string error_reply(const std::string& text) { return envelope(false, dump(Json(text))); }

// A service's argument object, read key by key; the first wrong key is kept.
class ServiceArgs {
 public:
  // Only a reference to `args` is kept, so the object must outlive this reader.
  ServiceArgs(std::string service, const Json& args) : service_(std::move(service)), args_(args) {}

  // Nothing for a missing or null key; a value of another type also gives nothing, but leaves an
  // error behind.
  std::optional<std::string> text(const char* key) { return read<std::string>(key, &Json::is_string, "a string"); }
  bool flag(const char* key) { return read<bool>(key, &Json::is_boolean, "a boolean").value_or(false); }
  std::string required_text(const char* key) {
    auto value = text(key);
    // A value of the wrong type has already set the error, so {"url": 5} is reported as "must be a
    // string" and not as a missing key.
    if (!value && !error_) error_ = "invalid args for " + service_ + ": missing required key " + key;
    // The empty string only lets the caller finish reading; error() has to be checked before the
    // value is used.
    return value.value_or("");
  }
  // Conclusive only once every key of the service has been read.
  const std::optional<std::string>& error() const { return error_; }

 private:
  template <typename T>
  std::optional<T> read(const char* key, bool (Json::*is_type)() const noexcept, const char* type_name) {
    const auto member = args_.find(key);
    // An explicit null counts as an absent key, so a page may send null for an optional argument.
    if (member == args_.end() || member->is_null()) return std::nullopt;
    if (!((*member).*is_type)()) {
      if (!error_) error_ = "invalid args for " + service_ + ": " + key + " must be " + type_name;
      return std::nullopt;
    }
    // The type was checked above, so this conversion does not throw.
    return member->get<T>();
  }

  std::string service_;
  const Json& args_;
  std::optional<std::string> error_;
};

// What a service handler works with while it runs. The references are not meant to be kept: `args`
// lives on the stack of Bridge::handle, so a callback that runs later may hold only copies, as
// on_done does.
struct ServiceCall {
  ServiceArgs& args;
  Desktop& desktop;
  const std::string& name;
  const std::string& version;
  const FeedbackLinks& feedback;
  Bridge::Reply reply;

  // Replies with `value` unless the arguments were wrong.
  void answer(const Json& value) const {
    reply(args.error() ? error_reply(*args.error()) : envelope(true, dump(value)));
  }
  // Copies the reply into the callback, because a dialog answers after this ServiceCall is gone.
  // The result always goes out as "ok"; a cancelled file dialog is {"ok":null}, not an error.
  Desktop::Done on_done() const {
    return [reply = reply](const Json& value) { reply(envelope(true, dump(value))); };
  }
};

// A missing or unknown kind is not an error: "warning" gives Warning, while "fatal" falls back to
// Info.
MessageKind message_kind(const std::optional<std::string>& kind) {
  static const std::map<std::string, MessageKind> kinds = {
      {"info", MessageKind::Info}, {"warning", MessageKind::Warning}, {"error", MessageKind::Error}};
  const auto found = kind ? kinds.find(*kind) : kinds.end();
  return found == kinds.end() ? MessageKind::Info : found->second;
}

// Starts a dialog only when every argument decoded.
template <typename Show>
void with_valid_args(const ServiceCall& call, Show show) {
  // The error is set here, so answer sends it and the nullptr never reaches the page.
  if (call.args.error()) return call.answer(nullptr);
  // Runs before this function returns, which is why the callers' lambdas may capture their local
  // options by reference.
  show();
}

void ask_question(const ServiceCall& call, QuestionButtons buttons) {
  // A braced list is evaluated left to right, so the keys are read in this order and the first
  // wrong one is reported.
  MessageOptions options{call.args.text("title"), call.args.required_text("message"), MessageKind::Info,
                         call.args.text("okLabel"), call.args.text("cancelLabel")};
  with_valid_args(call, [&] { call.desktop.show_question(options, buttons, call.on_done()); });
}

using Service = void (*)(const ServiceCall&);

// Built on the first call and shared afterwards. The handlers capture nothing, so they convert to
// plain function pointers; whatever they need has to come through ServiceCall.
const std::map<std::string, Service, std::less<>>& service_table() {
  static const std::map<std::string, Service, std::less<>> table = {
      {"dialog_open",
       [](const ServiceCall& call) {
         OpenDialogOptions options{call.args.flag("directory"), call.args.flag("multiple"), call.args.text("title"),
                                   call.args.text("defaultPath")};
         with_valid_args(call, [&] { call.desktop.show_open_dialog(options, call.on_done()); });
       }},
      {"dialog_save",
       [](const ServiceCall& call) {
         SaveDialogOptions options{call.args.text("title"), call.args.text("defaultPath")};
         with_valid_args(call, [&] { call.desktop.show_save_dialog(options, call.on_done()); });
       }},
      {"dialog_message",
       [](const ServiceCall& call) {
         MessageOptions options{call.args.text("title"), call.args.required_text("message"),
                                message_kind(call.args.text("kind")), std::nullopt, std::nullopt};
         with_valid_args(call, [&] { call.desktop.show_message(options, call.on_done()); });
       }},
      {"dialog_ask", [](const ServiceCall& call) { ask_question(call, QuestionButtons::YesNo); }},
      {"dialog_confirm", [](const ServiceCall& call) { ask_question(call, QuestionButtons::OkCancel); }},
      {"open_link",
       [](const ServiceCall& call) {
         const auto url = call.args.required_text("url");
         // On an error `url` may be just the empty fallback, so stop before it is judged as a
         // link.
         if (call.args.error()) return call.answer(nullptr);
         // Desktop::open_link expects a link that has already been allowed, so this check must
         // stay ahead of that call.
         if (!link_allowed(url))
           return call.reply(error_reply("the link " + util::shorten_for_message(url) + " may not be opened"));
         const auto opened = call.desktop.open_link(url);
         call.reply(opened.ok() ? envelope(true, "null") : error_reply(opened.error().reason()));
       }},
      {"app_name", [](const ServiceCall& call) { call.answer(call.name); }},
      {"app_version", [](const ServiceCall& call) { call.answer(call.version); }},
      {"feedback_settings",
       [](const ServiceCall& call) {
         call.answer(Json{{"form_url", call.feedback.form_url}, {"community_url", call.feedback.community_url}});
       }},
  };
  return table;
}

}  // namespace

// The router and the desktop are held by reference and must outlive the bridge. `workers_` is the
// last member, so it is destroyed first, before the services that its jobs refer to.
Bridge::Bridge(const commands::Router& router, Desktop& desktop, std::string name, std::string version,
               FeedbackLinks feedback, ProgramServices services)
    : router_(router),
      desktop_(desktop),
      name_(std::move(name)),
      version_(std::move(version)),
      feedback_(std::move(feedback)),
      services_(std::move(services)),
      workers_(2) {}

void Bridge::handle(const std::string& message, Reply reply) {
  // With exceptions off, malformed text gives a discarded value, which is not an object and so is
  // refused by the next check.
  const Json parsed = Json::parse(message, nullptr, false);
  if (!parsed.is_object()) return reply(error_reply("a message is a JSON object with \"cmd\" or \"service\""));
  const auto args = parsed.find("args");
  // Points into `parsed`, so it is valid only until this function returns.
  const Json* args_value = args == parsed.end() ? nullptr : &*args;

  // "cmd" wins when a message has both keys; a "cmd" that is not a string falls through to the
  // service lookup.
  if (const auto cmd = parsed.find("cmd"); cmd != parsed.end() && cmd->is_string()) {
    auto call = router_.route(cmd->get<std::string>(), args_value);
    // The router answered without any work to run. Its value is already JSON text, so it is not
    // dumped again.
    if (call.answer) return reply(envelope(call.answer->ok, call.answer->value));
    const auto order = call.order == commands::Router::Order::Serial ? WorkerPool::Order::Serial
                                                                     : WorkerPool::Order::Parallel;
    workers_.submit(order, [work = std::move(call.work), reply = std::move(reply), &desktop = desktop_] {
      // The envelope is made here too: the main thread only hands it over.
      const commands::Answer answer = work();
      // Shared, so that copying the task copies a pointer and not a reply that may be long.
      auto text = std::make_shared<std::string>(envelope(answer.ok, answer.value));
      desktop.post_to_main([text, reply] { reply(*text); });
    });
    return;
  }

  const auto service = parsed.find("service");
  if (service == parsed.end() || !service->is_string()) {
    return reply(error_reply("a message is a JSON object with \"cmd\" or \"service\""));
  }
  const auto name = service->get<std::string>();
  const auto& table = service_table();
  const auto entry = table.find(name);
  const auto program_service = services_.find(name);
  if (entry == table.end() && program_service == services_.end()) {
    return reply(error_reply("the shell service " + util::shorten_for_message(name) + " is not available"));
  }
  // A null `args` passes and is treated as an empty object below; an array, string or number is
  // refused.
  if (args_value && !args_value->is_object() && !args_value->is_null()) {
    return reply(error_reply("invalid args for " + name + ": args must be an object"));
  }
  // Static because ServiceArgs keeps a reference to it.
  static const Json no_args = Json::object();
  // The built-in table is tried first, so a program service with the same name as a built-in one
  // is not reached.
  if (entry == table.end()) {
    // A copy, because the job may run after `parsed` is gone.
    Json args_object = args_value && args_value->is_object() ? *args_value : no_args;
    // Program services keep files of their own: one at a time, in call order.
    workers_.submit(WorkerPool::Order::Serial, [&service = program_service->second, args = std::move(args_object),
                                                reply = std::move(reply), &desktop = desktop_] {
      auto answer = std::make_shared<ServiceAnswer>(service(args));
      desktop.post_to_main([answer, reply] { reply(envelope(answer->ok, dump(answer->value))); });
    });
    return;
  }
  ServiceArgs service_args(name, args_value && args_value->is_object() ? *args_value : no_args);
  // Built-in services run on the calling thread; `service_args` lives until the handler returns.
  entry->second(ServiceCall{service_args, desktop_, name_, version_, feedback_, std::move(reply)});
}

}  // namespace quorvel::shell
