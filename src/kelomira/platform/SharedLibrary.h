#pragma once

#include <string>

namespace kelomira {

// Loads a shared library with its own dependencies resolved first from its RUNPATH. Returns null on failure
// with the error number in *error: why the file cannot be opened (ENOENT for a missing one), or ENOEXEC when
// it opens but does not load.
void* LoadSharedLibrary(const std::string& path, int* error);

// Returns true when the library was released; otherwise the error number is in *error.
bool FreeSharedLibrary(void* library, int* error);

// Returns the address of the exported symbol, or null with the error number in *error: EBADF without a
// library, ENOENT for a missing symbol.
void* LookupSymbol(void* library, const char* name, int* error);

// The directory of the file this module was loaded from, absolute and with a trailing '/', as it was when the
// module was loaded; empty when it cannot be told.
std::string ModuleDirectory();

// Makes ModuleDirectory answer the given directory (an empty text restores the real answer). Tests link the
// module's code into their own executable and point it at the build's library directory.
void SetModuleDirectoryForTesting(const std::string& directory);

}  // namespace kelomira
