#pragma once

#include <functional>
#include <string>

namespace kelomira {

// Receives every diagnostic text exactly as written, trailing newline included.
using DebugSink = std::function<void(const std::string& text)>;

// Hands text to the current sink. The default sink writes to the Qt logging category "kelomira" at debug
// level, which is off unless enabled (QT_LOGGING_RULES="kelomira.debug=true"). Safe from any thread.
void DebugOutput(const std::string& text);

// printf-style formatting into DebugOutput.
void DebugOutputF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (an empty one restores the default) and returns the previous one.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace kelomira
