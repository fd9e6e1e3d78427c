#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace kelomira {
namespace {

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

// dladdr answers with the path the host loaded the module by. A relative one names another place once the
// host changes its directory, so it is made absolute here, while the module is being loaded.
std::string DirectoryOfThisModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DirectoryOfThisModule), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const std::string file(info.dli_fname);
    const auto slash = file.rfind('/');
    if (slash == std::string::npos)
        return {};
    std::string directory = file.substr(0, slash + 1);
    if (directory.front() != '/') {
        const std::unique_ptr<char, FreeDeleter> current(getcwd(nullptr, 0));
        if (!current)
            return {};
        directory = std::string(current.get()) + "/" + directory;
    }
    return directory;
}

const std::string kModuleDirectory = DirectoryOfThisModule();

std::mutex& OverrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& DirectoryOverride() {
    static std::string directory;
    return directory;
}

int LastErrorNumber(int fallback) {
    return errno != 0 ? errno : fallback;
}

// dlopen reports its failures as text only, so the file is looked at again: what stops opening it (ENOENT,
// EACCES, ...), or ENOEXEC for a file that opens but is no library that loads here (not ELF, cut short,
// another machine's, a dependency missing).
int LoadErrorNumber(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LastErrorNumber(ENOENT);
    struct stat status {};
    const bool directory = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    close(fd);
    return directory ? EISDIR : ENOEXEC;
}

}  // namespace

void* LoadSharedLibrary(const std::string& path, int* error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr)
        *error = LoadErrorNumber(path);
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
    return kModuleDirectory;
}

void SetModuleDirectoryForTesting(const std::string& directory) {
    std::lock_guard lock(OverrideMutex());
    DirectoryOverride() = directory;
    if (!directory.empty() && directory.back() != '/')
        DirectoryOverride().push_back('/');
}

}  // namespace kelomira
