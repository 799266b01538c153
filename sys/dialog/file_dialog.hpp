#pragma once
// The system's file-open and file-save dialogs. Any thread may call: the dialog is shown on the
// process thread while the caller waits.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvn::sys::dialog {

// One entry of the dialog's file-type list: the name it shows and its patterns joined with ';'
// ("*.jpg;*.jpeg"); "*.*" matches every file.
struct FilterSpec {
    std::string name;
    std::string patterns;
};

enum class DialogKind { Open, Save };

// Shows the dialog and waits. startFolder (UTF-8) is used when it names an existing folder; an
// empty title keeps the dialog's own. The chosen file's absolute path (UTF-8 as the file system
// holds it), or none when the user cancels or no dialog can be shown.
std::optional<std::string> ShowFileDialog(DialogKind kind, const std::vector<FilterSpec>& filters, std::string_view startFolder,
                                          std::string_view title);

// Whether GTK has been started in this process.
bool IsToolkitStarted();

} // namespace hvn::sys::dialog
