// shell::run for GTK 3 + WebKitGTK 4.1: the window and its web view, the
// app's URI scheme serving the stored user interface, the navigation lock,
// the "quorvel" script message handler, and WebDriver automation sessions.
// What a page may load, reach and call is PagePolicy's to say; this file
// carries its answers out with WebKit.

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "shell/gtk/gtk_desktop.h"
#include "shell/policy.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

constexpr const char* kHandlerName = "quorvel";

struct Shell {
  const Config& config;
  const assets::AssetTable& assets;
  // Shared: the update check's thread may outlive this frame.
  std::shared_ptr<gtk::GtkDesktop> desktop = std::make_shared<gtk::GtkDesktop>();
  Bridge bridge;
  PagePolicy policy;
  WebKitWebContext* context = nullptr;
  int windows = 0;

  Shell(const Config& c, const commands::Router& router, const assets::AssetTable& a)
      : config(c),
        assets(a),
        bridge(router, *desktop, c.name, c.version, c.feedback, c.services),
        policy(c.dev_server_url, c.feedback.form_url) {}
};

void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Serves quorvel://localhost/<path> from the stored assets.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  auto page = shell->policy.serve(shell->assets, webkit_uri_scheme_request_get_uri(request),
                                  webkit_uri_scheme_request_get_path(request));
  if (!page) return finish_not_found(request);

  auto* content = new std::string(std::move(page->content));
  GBytes* bytes = g_bytes_new_with_free_func(
      content->data(), content->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, content);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream,
                                                                     static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, page->mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : page->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The navigation lock (PagePolicy::decide) for each navigation WebKit asks
// about; responses are left to WebKit.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* shell = static_cast<Shell*>(data);
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const Navigation navigation{
      uri, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
      webkit_navigation_action_is_user_gesture(action) != FALSE};
  switch (shell->policy.decide(navigation)) {
    case NavigationVerdict::Load: webkit_policy_decision_use(decision); return TRUE;
    case NavigationVerdict::OpenOutside: shell->desktop->open_link(uri); break;
    case NavigationVerdict::Refuse: break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// One page message: checked against the view's address, then handed to the
// bridge, whose reply goes back to the waiting page promise.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  auto* shell = static_cast<Shell*>(g_object_get_data(G_OBJECT(view), "quorvel-shell"));
  JSCContext* js = jsc_value_get_context(message);
  auto pending = std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply),
                                                           webkit_script_message_reply_unref);
  auto js_context = std::shared_ptr<JSCContext>(JSC_CONTEXT(g_object_ref(js)), g_object_unref);
  // The reply travels as its JSON text, which the page parses: one string
  // crosses to the web process far faster than a large tree of values.
  auto answer = [pending, js_context](const std::string& envelope) {
    JSCValue* value = jsc_value_new_string(js_context.get(), envelope.c_str());
    webkit_script_message_reply_return_value(pending.get(), value);
    g_object_unref(value);
  };

  const char* page = webkit_web_view_get_uri(view);
  if (!page || !shell->policy.may_call(page)) {
    answer(std::string(kRefusedCallReply));
    return TRUE;
  }
  char* text = jsc_value_to_json(message, 0);
  shell->bridge.handle(text ? text : "null", answer);
  g_free(text);
  return TRUE;
}

// Closing the window goes through the page first: a page with unsaved work
// asks in its unload handler, and only a close it allows ends the window.
gboolean on_window_delete(GtkWidget* window, GdkEvent*, gpointer data) {
  g_object_set_data(G_OBJECT(window), "quorvel-closing", GINT_TO_POINTER(1));
  webkit_web_view_try_close(WEBKIT_WEB_VIEW(data));
  return TRUE;
}

// The page may not close its window by itself; a close the user asked for, or
// a WebDriver session's, goes ahead.
void on_view_close(WebKitWebView*, gpointer data) {
  auto* window = GTK_WIDGET(data);
  if (g_object_get_data(G_OBJECT(window), "quorvel-closing")) gtk_widget_destroy(window);
}

// The page's question before it is left (closed or reloaded) with unsaved
// work, as a native dialog that names what the answer does.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  auto* shell = static_cast<Shell*>(data);
  MessageOptions options{"Unsaved changes", "This guide has changes that are not saved. Discard them?",
                         MessageKind::Warning, "Discard", "Cancel"};
  webkit_script_dialog_ref(dialog);
  shell->desktop->show_question(options, QuestionButtons::OkCancel, [dialog](const nlohmann::json& answer) {
    webkit_script_dialog_confirm_set_confirmed(dialog, answer == true);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  });
  return TRUE;
}

void on_window_destroyed(GtkWidget* window, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->desktop->parent() == GTK_WINDOW(window)) shell->desktop->set_parent(nullptr);
  if (--shell->windows == 0) gtk_main_quit();
}

// A window with a fresh web view on the shared context; the view is returned
// unrealised so an automation session can take it before it loads.
WebKitWebView* create_window(Shell* shell, bool automated) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The web inspector only in a development build (one that loads a dev server).
  const gboolean developing = !shell->config.dev_server_url.empty();
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", developing, "javascript-can-open-windows-automatically", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell->context, "user-content-manager",
                                            content, "settings", settings, "is-controlled-by-automation", automated,
                                            nullptr));
  g_object_unref(settings);
  g_object_set_data(G_OBJECT(view), "quorvel-shell", shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr);
  g_signal_connect_object(content, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                          G_CALLBACK(on_script_message), view, GConnectFlags(0));
  g_object_unref(content);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), shell);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), shell->config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), shell->config.width, shell->config.height);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), shell);
  if (automated) {
    // A WebDriver session closes its windows itself and answers page prompts.
    g_object_set_data(G_OBJECT(window), "quorvel-closing", GINT_TO_POINTER(1));
  } else {
    g_signal_connect(window, "delete-event", G_CALLBACK(on_window_delete), view);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), shell);
  }
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  ++shell->windows;
  shell->desktop->set_parent(GTK_WINDOW(window));
  gtk_widget_show_all(window);
  return view;
}

// Every window of the program shows the same icon; PNG data that does not
// decode is skipped.
void set_default_icons(const std::vector<std::string>& icons) {
  GList* pixbufs = nullptr;
  for (const auto& png : icons) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) continue;
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(),
                                                 nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) pixbufs = g_list_prepend(pixbufs, g_object_ref(pixbuf));
    g_object_unref(loader);
  }
  if (pixbufs) gtk_window_set_default_icon_list(pixbufs);
  g_list_free_full(pixbufs, g_object_unref);
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return create_window(static_cast<Shell*>(data), true);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->config.name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), shell);
}

// Whether OpenGL here comes from a software rasterizer: no GPU has a DRM
// render node, or Mesa is told to rasterize in software.
bool gl_is_software() {
  if (const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
      software && *software && std::strcmp(software, "0") != 0) {
    return true;
  }
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return false;
  }
  return true;
}

// WebKit paints pages on the GPU when OpenGL works, and a software rasterizer
// (llvmpipe) makes OpenGL work without one. Painting through it compiles a
// shader on the CPU for every new effect and draws every pixel through that
// emulation: measured under Xvfb, the home screen's first paint waited about
// 70 ms for its button's gradients, and scrolling the code view with symbol
// marks took frames of 58 ms (median) against 23 ms when WebKit paints on
// the CPU itself. So without a GPU the web process is told to paint on the
// CPU; a choice already in the environment stands. Called before the first
// web process starts (it inherits the environment) and before any thread.
void paint_on_cpu_without_gpu() {
  constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
  if (std::getenv(kCpuPainting) == nullptr && gl_is_software()) g_setenv(kCpuPainting, "1", FALSE);
}

}  // namespace

errors::Result<errors::Done> run(const Config& config, const commands::Router& router,
                                 const assets::AssetTable& assets) {
  using errors::AppError;
  // The identifier names the program to the desktop (WM_CLASS); the name is
  // what dialogs without a title of their own show.
  paint_on_cpu_without_gpu();
  g_set_prgname(config.identifier.c_str());
  g_set_application_name(config.name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    const auto program = platform::executable_path();
    return AppError::refused(AppError::Kind::Unavailable,
                             "cannot open a display. The window needs a graphical session (DISPLAY or "
                             "WAYLAND_DISPLAY); without one, run it under a virtual X server: xvfb-run -a " +
                                 (program.ok() ? program.value() : std::string("quorvel")));
  }

  set_default_icons(config.icons);
  Shell shell(config, router, assets);

  // Ephemeral: the web view keeps no cache, cookies or storage on disk.
  shell.context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(shell.context, std::string(kAppScheme).c_str(), on_scheme_request, &shell,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kAppScheme).c_str());

  if (config.on_setup && !config.on_setup(*shell.desktop)) {
    return AppError::refused(AppError::Kind::Unavailable, "the start-up hook failed");
  }

  if (config.automation) {
    webkit_web_context_set_automation_allowed(shell.context, TRUE);
    g_signal_connect(shell.context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  } else {
    webkit_web_view_load_uri(create_window(&shell, false), shell.policy.home_uri().c_str());
  }
  gtk_main();

  g_object_unref(shell.context);
  return errors::Done{};
}

}  // namespace quorvel::shell
