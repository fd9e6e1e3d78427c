#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <cerrno>
#include <mutex>

namespace kelomira {
namespace {

std::mutex& OverrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& DirectoryOverride() {
    static std::string directory;
    return directory;
}

// dlopen reports failures as text only; errno still holds what the failed open or mmap left, which is the
// closest error number the platform gives.
int LastErrorNumber(int fallback) {
    return errno != 0 ? errno : fallback;
}

}  // namespace

void* LoadSharedLibrary(const std::string& path, int* error) {
    errno = 0;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr)
        *error = LastErrorNumber(ENOENT);
    dlerror();
    return library;
}

bool FreeSharedLibrary(void* library, int* error) {
    errno = 0;
    if (library != nullptr && dlclose(library) == 0)
        return true;
    if (error != nullptr)
        *error = LastErrorNumber(EINVAL);
    dlerror();
    return false;
}

void* LookupSymbol(void* library, const char* name, int* error) {
    if (library == nullptr || name == nullptr) {
        if (error != nullptr)
            *error = EBADF;
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr && error != nullptr)
        *error = ENOENT;
    return symbol;
}

std::string ModuleDirectory() {
    {
        std::lock_guard lock(OverrideMutex());
        if (!DirectoryOverride().empty())
            return DirectoryOverride();
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleDirectory), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string file(info.dli_fname);
    const auto slash = file.rfind('/');
    if (slash == std::string::npos)
        return {};
    return file.substr(0, slash + 1);
}

void SetModuleDirectoryForTesting(const std::string& directory) {
    std::lock_guard lock(OverrideMutex());
    DirectoryOverride() = directory;
    if (!directory.empty() && directory.back() != '/')
        DirectoryOverride().push_back('/');
}

}  // namespace kelomira
