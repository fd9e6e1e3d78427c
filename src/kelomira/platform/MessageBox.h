#pragma once

#include <functional>
#include <string>

namespace kelomira {

using MessageBoxHook = std::function<void(const std::string& text, const std::string& caption)>;

// Shows a modal information box with an OK button, or hands it to the installed hook. Without a running
// QApplication the text goes to the debug output instead.
void ShowMessageBox(const std::string& text, const std::string& caption);

// Installs a hook (an empty one restores the default) and returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

}  // namespace kelomira
