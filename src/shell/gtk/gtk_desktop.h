// The Linux desktop layer: GTK 3 windows and dialogs with a WebKitGTK 4.1 web
// view. It implements shell::run (gtk_shell.cpp) and the shell::Desktop
// services (gtk_desktop.cpp); every call happens on the GTK main thread.
#pragma once

#include <gtk/gtk.h>

#include "shell/desktop.h"

namespace quorvel::shell::gtk {

class GtkDesktop final : public Desktop {
 public:
  // Dialogs are made transient for this window (may be null).
  void set_parent(GtkWindow* parent) { parent_ = parent; }
  GtkWindow* parent() const { return parent_; }

  void show_open_dialog(const OpenDialogOptions& options, Done done) override;
  void show_save_dialog(const SaveDialogOptions& options, Done done) override;
  void show_message(const MessageOptions& options, Done done) override;
  void show_question(const MessageOptions& options, QuestionButtons buttons, Done done) override;
  errors::Result<errors::Done> open_link(const std::string& link) override;
  void post_to_main(std::function<void()> task) override;
  void show_progress(const std::string& title, const std::string& text, std::function<void()> cancel) override;
  void set_progress(double fraction) override;
  void hide_progress() override;

 private:
  GtkWindow* parent_ = nullptr;
  GtkWidget* progress_dialog_ = nullptr;
  GtkWidget* progress_bar_ = nullptr;
};

}  // namespace quorvel::shell::gtk
