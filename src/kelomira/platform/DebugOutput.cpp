/*
 * Passes diagnostic text to one replaceable sink, or to the Qt log while none is installed.
 * Formatted text takes the same route, and a mutex guards the sink between those who read it and
 * those who swap it.
 */
#include "platform/DebugOutput.h"

#include "platform/TextFormat.h"

#include <QLoggingCategory>

#include <cstdarg>
#include <mutex>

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
    // The sink is copied and called without the lock, so it may itself call DebugOutput or
    // SetDebugSink; one just replaced can still receive a last text.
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
    std::string text = FormatTextV(format, args);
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
