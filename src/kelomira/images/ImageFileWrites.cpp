/*
 * Counts image writes in one shared atomic; relaxed order keeps the count exact but orders no
 * other memory.
 */
#include "images/ImageFileWrites.h"

#include <atomic>

namespace kelomira {
namespace {

std::atomic<uint64_t> writeSerial{0};

}  // namespace

void NoteImageFileWritten() {
    writeSerial.fetch_add(1, std::memory_order_relaxed);
}

uint64_t ImageFileWriteSerial() {
    return writeSerial.load(std::memory_order_relaxed);
}

}  // namespace kelomira
