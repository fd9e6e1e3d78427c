#pragma once

#include <cstdint>

namespace kelomira {

// Every image file the module writes itself (a download, the scaled copy) is announced here, so that a
// decoded picture is never taken for the new file when the file system cannot tell the two apart (the same
// size and inode within one time-stamp tick).
void NoteImageFileWritten();

// Grows with every announced write; safe from any thread.
uint64_t ImageFileWriteSerial();

}  // namespace kelomira
