// kelomira-demo-host: loads the module with dlopen, logs in to a camera, logs out and releases the handle.

#include "KeloMira.h"
#include "Morvane.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#ifndef KELOMIRA_DEMO_HOST_MODULE_DIR
// Joined to the directory of the running executable, so a relative value is taken from there and
// not from the working directory.
#define KELOMIRA_DEMO_HOST_MODULE_DIR "../lib"
#endif
#ifndef KELOMIRA_SOVERSION
#define KELOMIRA_SOVERSION "0"
#endif

namespace {

struct Options {
    std::string address = "127.0.0.1";
    int port = 0;
    std::string user = "admin";
    std::string passwordFile;
    std::string library;
    // Adds a first login, expected to be refused, before the real one.
    bool tryWrongPassword = false;
};

void PrintUsage() {
    std::puts(
        "usage: kelomira-demo-host --port N --password-file F [--address A] [--user U]\n"
        "                          [--library PATH] [--try-wrong-password]");
}

// Returns false for an unknown option, an option without its value, a missing port or a missing
// password file.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it. At the end of argv it returns false, so the
        // branch that called it is not taken, no later name matches and the final else rejects the
        // command line.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--address" && value(options.address)) {
        } else if (arg == "--port" && value(text)) {
            // atoi gives 0 for text that is no number, which the port > 0 check at the end turns
            // into a usage error.
            options.port = std::atoi(text.c_str());
        } else if (arg == "--user" && value(options.user)) {
        } else if (arg == "--password-file" && value(options.passwordFile)) {
        } else if (arg == "--library" && value(options.library)) {
        } else if (arg == "--try-wrong-password") {
            options.tryWrongPassword = true;
        } else {
            return false;
        }
    }
    return options.port > 0 && !options.passwordFile.empty();
}

std::string DefaultLibraryPath() {
    char self[4096] = {};
    // readlink writes no terminator, so the string is built from the returned length. If it fails,
    // "./x" stands in, and cutting after the last slash leaves "./".
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string dir = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string("./x");
    // Keeps the slash: /opt/bin/kelomira-demo-host becomes /opt/bin/, ready to have a relative
    // path appended.
    dir.erase(dir.rfind('/') + 1);
    // The installed layout's module by its SONAME, else the build tree's.
    const std::string installed = dir + KELOMIRA_DEMO_HOST_MODULE_DIR "/libKeloMira.so." KELOMIRA_SOVERSION;
    if (access(installed.c_str(), F_OK) == 0)
        return installed;
    return dir + "../lib/libKeloMira.so." KELOMIRA_SOVERSION;
}

bool ReadPassword(const std::string& file, std::string& password) {
    // Only the first line is the password, without its newline. A file that cannot be opened or is
    // empty gives false, while an empty first line is accepted as an empty password.
    std::ifstream in(file);
    return static_cast<bool>(std::getline(in, password));
}

// Hands back Login's own result, where 0 means logged in, so each caller decides whether success
// or failure was expected.
int LoginAndReport(IKeloMira& handle, const Options& options, const std::string& password,
                   const char* label) {
    const int result =
        handle.Login(options.address.c_str(), options.port, options.user.c_str(), password.c_str(), 0);
    if (result == 0)
        std::printf("%s: logged in to %s:%d\n", label, options.address.c_str(), options.port);
    else
        std::printf("%s: login failed with error %d (%s)\n", label, result, CLIENT_ErrorText(result));
    return result;
}

}  // namespace

// Exit status 2 means bad options or an unreadable password file; 1 means the module could not be
// used or a login went other than expected.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        PrintUsage();
        return 2;
    }
    std::string password;
    if (!ReadPassword(options.passwordFile, password)) {
        std::fprintf(stderr, "cannot read the password file %s\n", options.passwordFile.c_str());
        return 2;
    }
    if (options.library.empty())
        options.library = DefaultLibraryPath();

    // RTLD_NOW makes an unresolved function fail here, with a dlerror text, and not at its first
    // call. RTLD_LOCAL keeps the module's symbols from resolving references in libraries loaded
    // later.
    void* module = dlopen(options.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", options.library.c_str(), dlerror());
        return 1;
    }
    // dlsym returns an untyped pointer, so nothing checks these signatures: they have to match the
    // module's exports.
    auto create = reinterpret_cast<IKeloMira* (*)(intptr_t)>(dlsym(module, "CreateKeloMira"));
    auto release = reinterpret_cast<void (*)(IKeloMira*)>(dlsym(module, "ReleaseKeloMira"));
    if (create == nullptr || release == nullptr) {
        std::fprintf(stderr, "%s lacks the KeloMira exports\n", options.library.c_str());
        return 1;
    }
    std::printf("loaded %s\n", options.library.c_str());

    int status = 0;
    if (options.tryWrongPassword) {
        IKeloMira* handle = create(0);
        if (handle == nullptr) {
            std::fprintf(stderr, "CreateKeloMira failed (is libQrxJsonsdk.so beside the module?)\n");
            return 1;
        }
        // The suffix makes the password differ from the real one, whatever that is. Here a
        // successful login is the failure, hence the comparison with 0 is the reverse of the one
        // below.
        if (LoginAndReport(*handle, options, password + "-wrong", "wrong password") == 0)
            status = 1;
        release(handle);
    }

    IKeloMira* handle = create(0);
    if (handle == nullptr) {
        std::fprintf(stderr, "CreateKeloMira failed (is libQrxJsonsdk.so beside the module?)\n");
        return 1;
    }
    if (LoginAndReport(*handle, options, password, "right password") != 0)
        status = 1;
    // Runs after a failed login too; its outcome is printed but does not change the exit status.
    std::printf("logout: %s\n", handle->Logout() ? "done" : "failed");
    // The handle has to go before dlclose, because the code that releases it lives in the module.
    release(handle);
    std::printf("handle released\n");
    dlclose(module);
    return status;
}
