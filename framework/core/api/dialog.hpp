#pragma once
// The system's file-open and file-save dialogs, modal: the caller waits for the user's choice.
// Every failure, the user's cancel included, gives none; with no display there is no dialog.
#include "framework/core/api/file_filter.hpp"
#include "framework/core/base/array.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"

namespace hvn::Dialog {

// defaultPath: the folder the dialog starts in when it exists; title: the dialog's own when empty.
// The chosen file's full path.
Optional<FilePath> OpenFile(const Array<FileFilter>& filters = {}, const String& defaultPath = {}, const String& title = {});
Optional<FilePath> SaveFile(const Array<FileFilter>& filters = {}, const String& defaultPath = {}, const String& title = {});

} // namespace hvn::Dialog
