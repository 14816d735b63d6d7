/*
 * Shows GTK's native file or folder chooser and answers the waiting call once the user responds.
 * dialog_open reads the options, moves the request into a heap-allocated OpenDialog and returns
 * without waiting. The "response" signal later hands that object to on_response, which turns the
 * choice into JSON, resolves the request and releases both the object and the dialog.
 */
#include "shell/plugin_dialog.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "lib/json.h"

namespace lumeno::shell {
namespace {

struct OpenDialog {
  CallRequest request;
  GtkFileChooserNative* dialog;
  // Decides the shape of the answer: one file picked with `multiple` set still gives a list of
  // one.
  bool multiple;
};

// A file without a local path gives null, which becomes an empty string here. The caller keeps its
// reference to `file`.
std::string take_filename(GFile* file) {
  char* path = g_file_get_path(file);
  std::string text = path != nullptr ? path : "";
  g_free(path);
  return text;
}

void on_response(GtkNativeDialog* native, int response, void* data) {
  // Takes back the ownership that dialog_open gave to the signal, so the state is freed on return.
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  // Stays null for every response but accept, so a cancelled dialog resolves the call instead of
  // rejecting it.
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    auto* chooser = GTK_FILE_CHOOSER(native);
    if (open->multiple) {
      answer = Json::array();
      GSList* files = gtk_file_chooser_get_files(chooser);
      for (GSList* item = files; item != nullptr; item = item->next) {
        answer.push_back(take_filename(G_FILE(item->data)));
      }
      // The caller owns both the list and the references in it, so both are released.
      g_slist_free_full(files, g_object_unref);
    } else if (GFile* file = gtk_file_chooser_get_file(chooser)) {
      answer = take_filename(file);
      g_object_unref(file);
    }
  }
  // Paths are bytes on Linux; a name that is not UTF-8 cannot travel as JSON.
  std::string text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
  open->request.resolve(std::move(text));
  g_object_unref(open->dialog);
}

}  // namespace

void dialog_open(PluginHost& host, CallRequest request) {
  Json options = Json::object();
  if (const auto* arguments = std::get_if<Json>(&request.payload());
      arguments != nullptr && arguments->is_object()) {
    const auto found = arguments->find("options");
    if (found != arguments->end() && found->is_object()) options = *found;
  }
  // A missing key or a value of another type counts as false: {"multiple": "yes"} opens a
  // single-choice picker.
  const auto flag = [&](const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->is_boolean() && found->get<bool>();
  };
  const auto text = [&](const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  const bool directory = flag("directory");
  const bool multiple = flag("multiple");
  const std::string title = text("title");
  const std::string default_path = text("defaultPath");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.empty() ? nullptr : title.c_str(), host.main_window,
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (!default_path.empty()) gtk_file_chooser_set_current_folder(chooser, default_path.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The options were copied out of the payload, so the request can be moved away now.
  auto* open = new OpenDialog{std::move(request), dialog, multiple};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace lumeno::shell
