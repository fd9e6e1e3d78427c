// A host that loads the module by a relative path and then changes its directory, with nothing of the module
// linked into the test itself.
#include "KeloMira.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

TEST(RelativeModuleLoad, TheCodecIsFoundAfterTheHostChangesDirectory) {
    ASSERT_EQ(chdir(KELOMIRA_LIB_DIR), 0);
    void* module = dlopen("./libKeloMira.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    ASSERT_EQ(chdir("/"), 0);

    auto create = reinterpret_cast<IKeloMira* (*)(intptr_t)>(dlsym(module, "CreateKeloMira"));
    auto release = reinterpret_cast<void (*)(IKeloMira*)>(dlsym(module, "ReleaseKeloMira"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(release, nullptr);
    IKeloMira* handle = create(0);
    EXPECT_NE(handle, nullptr) << "the codec was looked for relative to the new directory";
    release(handle);
}

}  // namespace
