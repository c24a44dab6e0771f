// Native dialogs, link opening and main-loop hand-off for the GTK layer.
// Dialogs never block: each answers its `done` from its "response" signal.

#include "shell/gtk/gtk_desktop.h"

#include <memory>
#include <utility>

namespace quorvel::shell::gtk {
namespace {

using Json = nlohmann::json;

// Owns a dialog's pending `done` until the dialog answers.
struct Pending {
  Desktop::Done done;
  // Reads the answer from the dialog, so it has to run while the widgets still exist.
  std::function<Json(GtkDialog*, int)> result;
};

// Closing the window also arrives here, as GTK_RESPONSE_DELETE_EVENT, which the result functions
// treat like a cancel.
void on_response(GtkDialog* dialog, int response, gpointer data) {
  // Takes over the object allocated in show_dialog, so it is freed on leaving this function.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  // Must come before the destroy: a file chooser's selection is lost with its widget.
  Json value = pending->result(dialog, response);
  // Gone before `done` runs, so a callback that opens another dialog does not stack it on this
  // one.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  pending->done(std::move(value));
}

// Returns as soon as the dialog is shown. `result` turns the response into JSON and `done`
// receives it, both from on_response.
void show_dialog(GtkWidget* dialog, Desktop::Done done, std::function<Json(GtkDialog*, int)> result) {
  auto* pending = new Pending{std::move(done), std::move(result)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_widget_show(dialog);
}

// Takes ownership of a GLib string: copies it, then frees it. Null gives an empty string, and
// g_free accepts null.
std::string owned_text(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// Points the chooser at `path`: a folder opens it, a file selects it.
void chooser_set_default(GtkFileChooser* chooser, const std::optional<std::string>& path, bool saving) {
  if (!path || path->empty()) return;
  // The folder test comes first because a folder also passes the EXISTS test below and would then
  // be selected instead of opened.
  if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path->c_str());
  } else if (g_file_test(path->c_str(), G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_set_filename(chooser, path->c_str());
  } else if (saving) {
    // A file still to be created: for "/work/new.json" the chooser opens /work, if that folder
    // exists, with "new.json" filled in as the name. When opening, a path that does not exist is
    // ignored.
    const std::string folder = owned_text(g_path_get_dirname(path->c_str()));
    if (g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_file_chooser_set_current_name(chooser, owned_text(g_path_get_basename(path->c_str())).c_str());
  }
}

// A single choice gives a string and a multiple one an array, even for one file; null means
// nothing was chosen.
Json chosen_files(GtkFileChooser* chooser, bool multiple) {
  if (!multiple) {
    gchar* file = gtk_file_chooser_get_filename(chooser);
    return file ? Json(owned_text(file)) : Json(nullptr);
  }
  Json paths = Json::array();
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  // owned_text frees each name, so g_slist_free below must free only the list nodes; freeing the
  // items there too would be a double free.
  for (GSList* item = files; item; item = item->next) paths.push_back(owned_text(static_cast<gchar*>(item->data)));
  g_slist_free(files);
  return paths.empty() ? Json(nullptr) : paths;
}

// Indexed by the enum's value, so the entries must keep the order of MessageKind: Info is 0,
// Warning 1, Error 2. A new kind needs an entry here.
GtkMessageType message_type(MessageKind kind) {
  static constexpr GtkMessageType types[] = {GTK_MESSAGE_INFO, GTK_MESSAGE_WARNING, GTK_MESSAGE_ERROR};
  return types[static_cast<int>(kind)];
}

GtkWidget* message_dialog(GtkWindow* parent, const MessageOptions& options, GtkMessageType type,
                          GtkButtonsType buttons) {
  // With a title, the title is the headline and the message goes below it; without one, the
  // message is the headline. The "%s" keeps a percent sign in the text from being read as a
  // format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, type, buttons, "%s",
                                             options.title ? options.title->c_str() : options.message.c_str());
  if (options.title)
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", options.message.c_str());
  // The fallback is the name that shell::run sets with g_set_application_name.
  gtk_window_set_title(GTK_WINDOW(dialog), options.title ? options.title->c_str() : g_get_application_name());
  return dialog;
}

}  // namespace

void GtkDesktop::show_open_dialog(const OpenDialogOptions& options, Done done) {
  const auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = options.title ? options.title->c_str() : options.directory ? "Open Folder" : "Open File";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, parent_, action, "_Cancel", GTK_RESPONSE_CANCEL, "_Open",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  // False: there is no name field to fill in, so a default path that does not exist is left out.
  chooser_set_default(chooser, options.default_path, false);
  // Copied by value because `options` may be gone when the user answers.
  const bool multiple = options.multiple;
  show_dialog(dialog, std::move(done), [multiple](GtkDialog* shown, int response) {
    return response == GTK_RESPONSE_ACCEPT ? chosen_files(GTK_FILE_CHOOSER(shown), multiple) : Json(nullptr);
  });
}

void GtkDesktop::show_save_dialog(const SaveDialogOptions& options, Done done) {
  const char* title = options.title ? options.title->c_str() : "Save File";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title, parent_, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  // GTK asks before an existing file is accepted, so a returned path may name a file that the user
  // agreed to replace.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  chooser_set_default(chooser, options.default_path, true);
  show_dialog(dialog, std::move(done), [](GtkDialog* shown, int response) {
    return response == GTK_RESPONSE_ACCEPT ? chosen_files(GTK_FILE_CHOOSER(shown), false) : Json(nullptr);
  });
}

void GtkDesktop::show_message(const MessageOptions& options, Done done) {
  GtkWidget* dialog = message_dialog(parent_, options, message_type(options.kind), GTK_BUTTONS_OK);
  // Every way of dismissing the message gives null.
  show_dialog(dialog, std::move(done), [](GtkDialog*, int) { return Json(nullptr); });
}

void GtkDesktop::show_question(const MessageOptions& options, QuestionButtons buttons, Done done) {
  const bool yes_no = buttons == QuestionButtons::YesNo;
  // One label is enough to build both buttons by hand; the other takes its standard text. With
  // YesNo and only the ok label "Discard", the buttons read "_No" and "Discard".
  const bool labelled = options.ok_label || options.cancel_label;
  GtkWidget* dialog = message_dialog(parent_, options, GTK_MESSAGE_QUESTION,
                                     labelled ? GTK_BUTTONS_NONE
                                     : yes_no ? GTK_BUTTONS_YES_NO
                                              : GTK_BUTTONS_OK_CANCEL);
  if (labelled) {
    // Own labels name what the answer does; the harmless one is the default.
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), options.cancel_label.value_or(yes_no ? "_No" : "_Cancel").c_str(),
                           GTK_RESPONSE_CANCEL, options.ok_label.value_or(yes_no ? "_Yes" : "_OK").c_str(),
                           GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  }
  show_dialog(dialog, std::move(done), [](GtkDialog*, int response) {
    // YES comes from the standard yes/no pair, OK from the ok/cancel pair and from own labels.
    // Anything else, closing the window included, is false.
    return Json(response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK);
  });
}

errors::Result<errors::Done> GtkDesktop::open_link(const std::string& link) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(link.c_str(), nullptr, &error)) return errors::Done{};
  // Copied before g_clear_error frees the message.
  std::string text = error ? error->message : "the link could not be opened";
  g_clear_error(&error);
  return errors::AppError::refused(errors::AppError::Kind::Unavailable, std::move(text));
}

void GtkDesktop::post_to_main(std::function<void()> task) {
  // The C callback carries only a pointer, so the task moves to the heap; the destroy function
  // passed below deletes it after the run.
  auto* owned = new std::function<void()>(std::move(task));
  // The null context is the default one, which gtk_main runs. A call from a worker queues the task
  // there; a call on the thread that already owns the context runs it at once, before this
  // returns.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Removes the source, so the task runs once.
        return G_SOURCE_REMOVE;
      },
      owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkDesktop::show_progress(const std::string& title, const std::string& text, std::function<void()> cancel) {
  // One progress window at a time: the members can track only one, so an earlier one is closed
  // first.
  hide_progress();
  GtkWidget* dialog = gtk_dialog_new_with_buttons(title.c_str(), parent_, GTK_DIALOG_DESTROY_WITH_PARENT, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, nullptr);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 16);
  gtk_box_set_spacing(GTK_BOX(content), 12);
  gtk_box_pack_start(GTK_BOX(content), gtk_label_new(text.c_str()), FALSE, FALSE, 0);
  progress_bar_ = gtk_progress_bar_new();
  gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(progress_bar_), TRUE);
  gtk_box_pack_start(GTK_BOX(content), progress_bar_, FALSE, FALSE, 0);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 420, -1);
  progress_dialog_ = dialog;
  // Cancel (or closing the window) asks to stop; the owner hides the dialog.
  auto* on_cancel = new std::function<void()>(std::move(cancel));
  // The response may come more than once, so the handler does not free the callback as on_response
  // does. GLib deletes it through the last function given here, once destroying the dialog has
  // dropped the handler.
  g_signal_connect_data(
      dialog, "response",
      G_CALLBACK(+[](GtkDialog*, int, gpointer data) { (*static_cast<std::function<void()>*>(data))(); }), on_cancel,
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags(0));
  // The label and the bar were added without being shown, so the whole tree is shown here.
  gtk_widget_show_all(dialog);
}

void GtkDesktop::set_progress(double fraction) {
  // An update that arrives after hide_progress is ignored.
  if (!progress_bar_) return;
  if (fraction < 0) {
    // Each call moves the block only one step, so it keeps moving only while the caller goes on
    // reporting.
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(progress_bar_));
  } else {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar_), fraction);
  }
}

// Works with no window open too. The bar is a child of the dialog and is destroyed with it, so
// both pointers are cleared together; set_progress relies on that.
void GtkDesktop::hide_progress() {
  if (progress_dialog_) gtk_widget_destroy(progress_dialog_);
  progress_dialog_ = nullptr;
  progress_bar_ = nullptr;
}

}  // namespace quorvel::shell::gtk
