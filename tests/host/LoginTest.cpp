/*
 * Tests who owns a login session and when it ends, with real logins to the test camera through the
 * client library. The camera's request counts show how often the library was used, and
 * SessionWorks shows whether a session is still alive. A handle logs out a session it opened
 * through Login, but leaves one passed to AttachLogin to the host.
 */
#include "CameraFixture.h"
#include "KeloMira.h"
#include "Morvane.h"
#include "host/KeloMiraApp.h"
#include "host/KeloMiraHandle.h"
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

using namespace kelomira;

namespace {

class HandleLogin : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        kelomira::SetModuleDirectoryForTesting(KELOMIRA_LIB_DIR);
    }
    void TearDown() override {
        // Undone before the base class tears down, in the reverse order of SetUp.
        kelomira::SetModuleDirectoryForTesting("");
        CameraFixture::TearDown();
    }

    // A request that needs a valid session; true when the camera answered it.
    static bool SessionWorks(int loginHandle) {
        char reply[1024];
        // The method does not exist, so the request fails either way and its return value says
        // nothing. The error code does: a device error means that the camera accepted the session
        // and answered. It has to be read before another library call can change it.
        CLIENT_SyncRequest(loginHandle, R"({"method":"no.such.method","params":null})", reply, sizeof reply);
        return CLIENT_GetLastError() == MORVANE_ERR_DEVICE_ERROR;  // the camera answered, with an error
    }
};

TEST_F(HandleLogin, RightPasswordLogsInAndAttaches) {
    CKeloMiraHandle handle;
    EXPECT_EQ(handle.Login("127.0.0.1", Port(), "admin", kPassword, 0), 0);
    EXPECT_GT(handle.LoginHandle(), 0);
    EXPECT_TRUE(handle.IsSelfLogin());
    EXPECT_EQ(handle.DeviceAddress(), "127.0.0.1");
    EXPECT_EQ(handle.Port(), Port());
    EXPECT_TRUE(SessionWorks(handle.LoginHandle()));
}

TEST_F(HandleLogin, WrongPasswordTriesThreeTimesThenReportsTheLibraryError) {
    CKeloMiraHandle handle;
    // Login returns 0 on success and the library's error code otherwise; the session handle is
    // read separately.
    EXPECT_EQ(handle.Login("127.0.0.1", Port(), "admin", "not the password", 0),
              MORVANE_ERR_WRONG_CREDENTIALS);
    EXPECT_EQ(Camera().CountRequests("login"), 3u);
    EXPECT_LE(handle.LoginHandle(), 0);
    EXPECT_FALSE(handle.IsSelfLogin());

    // A later Login tries again.
    EXPECT_EQ(handle.Login("127.0.0.1", Port(), "admin", kPassword, 0), 0);
    // Three failed attempts plus one: a login that succeeds at once is not repeated.
    EXPECT_EQ(Camera().CountRequests("login"), 4u);
}

TEST_F(HandleLogin, UnreachableCameraReportsTheLibraryError) {
    CKeloMiraHandle handle;
    EXPECT_EQ(handle.Login("127.0.0.1", UnusedPort(), "admin", kPassword, 0), MORVANE_ERR_UNREACHABLE);
    EXPECT_LE(handle.LoginHandle(), 0);
}

TEST_F(HandleLogin, SecondLoginReattachesWithoutTheLibrary) {
    CKeloMiraHandle handle;
    ASSERT_EQ(handle.Login("127.0.0.1", Port(), "admin", kPassword, 0), 0);
    const int first = handle.LoginHandle();
    // The handle already has a session, so only the stored address and port change. The new port
    // and password are not tried, and the camera still counts one login.
    EXPECT_EQ(handle.Login("localhost", 9999, "admin", "ignored", 0), 0);
    EXPECT_EQ(Camera().CountRequests("login"), 1u);
    EXPECT_EQ(handle.LoginHandle(), first);
    EXPECT_EQ(handle.DeviceAddress(), "localhost");
    EXPECT_EQ(handle.Port(), 9999);
}

TEST_F(HandleLogin, LogoutTwiceLogsOutOnce) {
    CKeloMiraHandle handle;
    ASSERT_EQ(handle.Login("127.0.0.1", Port(), "admin", kPassword, 0), 0);
    // Kept aside because Logout sets the stored handle to 0.
    const int loginHandle = handle.LoginHandle();
    EXPECT_TRUE(handle.Logout());
    EXPECT_EQ(handle.LoginHandle(), 0);
    EXPECT_TRUE(handle.IsSelfLogin()) << "the flag stays set";
    // With the handle at 0 there is nothing left to close, yet the answer is still true and no
    // second request goes out.
    EXPECT_TRUE(handle.Logout());
    EXPECT_EQ(Camera().CountRequests("logout"), 1u);
    EXPECT_FALSE(SessionWorks(loginHandle));
}

TEST_F(HandleLogin, ReleaseLogsOutOnlyItsOwnLogin) {
    ASSERT_TRUE(CKeloMiraApp::Instance().InstanceCount() == 0);
    int error = 0;
    // Made directly through the library, so this session belongs to the test, which plays the host
    // and has to end it itself.
    const int hostLogin =
        CLIENT_LoginEx("127.0.0.1", Port(), "admin", kPassword, 0, nullptr, nullptr, 0, &error);
    ASSERT_GT(hostLogin, 0) << CLIENT_ErrorText(error);

    IKeloMira* attached = CreateKeloMira(0);
    ASSERT_NE(attached, nullptr);
    EXPECT_TRUE(attached->AttachLogin("127.0.0.1", Port(), hostLogin));
    ReleaseKeloMira(attached);
    EXPECT_EQ(Camera().CountRequests("logout"), 0u);
    EXPECT_TRUE(SessionWorks(hostLogin)) << "the host's login must survive the release";

    IKeloMira* own = CreateKeloMira(0);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->Login("127.0.0.1", Port(), "admin", kPassword, 0), 0);
    // Read before the release, after which the object must not be used. The cast relies on
    // CreateKeloMira returning a CKeloMiraHandle.
    const int ownLogin = static_cast<CKeloMiraHandle*>(own)->LoginHandle();
    ReleaseKeloMira(own);
    // The count covers both releases, so this one logout belongs to the second handle.
    EXPECT_EQ(Camera().CountRequests("logout"), 1u);
    EXPECT_FALSE(SessionWorks(ownLogin));
    CLIENT_Logout(hostLogin);
}

}  // namespace
