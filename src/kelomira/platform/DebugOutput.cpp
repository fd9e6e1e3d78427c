#include "platform/DebugOutput.h"

#include <QLoggingCategory>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace kelomira {
namespace {

Q_LOGGING_CATEGORY(lcKeloMira, "kelomira", QtInfoMsg)

void WriteToQtLog(const std::string& text) {
    // Qt ends every message with its own newline.
    std::string_view line(text);
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    qCDebug(lcKeloMira).noquote() << QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
}

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

DebugSink& CurrentSink() {
    static DebugSink sink;
    return sink;
}

}  // namespace

void DebugOutput(const std::string& text) {
    DebugSink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink)
        sink(text);
    else
        WriteToQtLog(text);
}

void DebugOutputF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    DebugOutput(text);
}

DebugSink SetDebugSink(DebugSink sink) {
    std::lock_guard lock(SinkMutex());
    DebugSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

}  // namespace kelomira
