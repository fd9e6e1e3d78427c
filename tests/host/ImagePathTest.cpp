/*
 * Covers the parts of CKeloMiraHandle that need no camera: the image paths built from directory
 * and address, the values it stores for the host, and Show without a parent window. It also pins
 * the default answers of the IKeloMira interface.
 */
#include "host/KeloMiraHandle.h"

#include <gtest/gtest.h>

using namespace kelomira;

namespace {

TEST(ImagePaths, FollowTheDirectoryAndTheStoredAddress) {
    struct Row {
        const char* name;
        const char* address;  // null: no address stored
        const char* directory;
        const char* image;
        const char* scaled;
    };
    // Without an address the name starts at the underscore. Slashes in an address become
    // underscores while dots stay, so "../../etc/x" turns into ".._.._etc_x", a plain file name
    // that cannot leave the directory.
    const Row rows[] = {
        {"address stored", "10.0.0.5", "/srv/pics", "/srv/pics/10.0.0.5_kelomira.jpg",
         "/srv/pics/10.0.0.5_scale_kelomira.jpg"},
        {"no address yet", nullptr, "/srv/pics", "/srv/pics/_kelomira.jpg", "/srv/pics/_scale_kelomira.jpg"},
        {"host name", "cam-7.local", "pics", "pics/cam-7.local_kelomira.jpg",
         "pics/cam-7.local_scale_kelomira.jpg"},
        {"separators in the address stay inside the directory", "../../etc/x", "/srv/pics",
         "/srv/pics/.._.._etc_x_kelomira.jpg", "/srv/pics/.._.._etc_x_scale_kelomira.jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new handle for each row, so the row without an address does not inherit the previous
        // one.
        CKeloMiraHandle handle;
        if (row.address != nullptr)
            handle.AttachLogin(row.address, 80, 0);
        handle.SetImageDirectory(row.directory);
        EXPECT_EQ(handle.ImagePath(), row.image);
        EXPECT_EQ(handle.ScaledImagePath(), row.scaled);
    }
}

TEST(ViewHandle, StoresWhatTheHostGives) {
    CKeloMiraHandle handle;
    handle.SetParentWindow(nullptr);
    EXPECT_EQ(handle.ParentWindow(), nullptr);

    EXPECT_TRUE(handle.AttachLogin("10.0.0.9", 8080, -3));
    EXPECT_EQ(handle.LoginHandle(), -3) << "a non-positive handle is stored unchanged";
    EXPECT_FALSE(handle.IsSelfLogin());

    int userData = 0;
    // The plus turns the lambda into a plain function pointer, so that auto deduces a type that
    // can be compared with what LookupProc returns.
    auto lookup = +[](const char* key, void*, int) { return key; };
    handle.SetTextLookup(lookup, &userData);
    EXPECT_EQ(handle.LookupProc(), lookup);
    EXPECT_EQ(handle.LookupUserData(), &userData);
    EXPECT_TRUE(handle.Show(false)) << "nothing to hide yet";
    EXPECT_FALSE(handle.Show(true)) << "no parent window to show in";
    EXPECT_EQ(handle.View(), nullptr);
}

TEST(ViewHandle, InterfaceDefaultsAnswerAsDocumented) {
    // Overrides nothing, so it compiles only while the interface has no pure virtual method. The
    // calls below therefore reach the defaults.
    struct Bare : IKeloMira {};
    Bare bare;
    IKeloMira& host = bare;
    EXPECT_FALSE(host.AttachLogin("a", 1, 1));
    EXPECT_EQ(host.Login("a", 1, "u", "p", 0), 0);
    EXPECT_FALSE(host.Logout());
    EXPECT_FALSE(host.Show(true));
}

}  // namespace
