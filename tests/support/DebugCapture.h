/*
 * Puts its own debug sink in place on construction and keeps the one SetDebugSink returned, to
 * install it again on destruction. Captures that overlap must therefore end in reverse order. The
 * mutex lets other threads write while a test reads.
 */
#pragma once

#include "platform/DebugOutput.h"

#include <mutex>
#include <string>
#include <vector>

// Collects every debug text written while it lives.
class DebugCapture {
public:
    DebugCapture() {
        previous_ = kelomira::SetDebugSink([this](const std::string& text) {
            std::lock_guard lock(mutex_);
            texts_.push_back(text);
        });
    }
    ~DebugCapture() { kelomira::SetDebugSink(std::move(previous_)); }
    // The installed sink holds this object's address, so the object must stay where it is.
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> Texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        texts_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    kelomira::DebugSink previous_;
};
