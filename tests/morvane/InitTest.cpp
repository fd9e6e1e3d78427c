/*
 * Logs in before and after CLIENT_Init against one camera. The first login must run in a process
 * where nothing has called CLIENT_Init yet, or it would not be refused.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CameraTestSupport.h"

namespace kelomira::testing {
namespace {

TEST(ClientInit, LoginNeedsInitAndInitMayBeRepeatedFromManyThreads) {
    auto camera = StartCamera();
    ASSERT_TRUE(camera);

    LoginResult before = Login(camera->Port());
    EXPECT_EQ(before.handle, 0);
    EXPECT_EQ(before.error, MORVANE_ERR_NOT_INITIALIZED);
    EXPECT_EQ(CLIENT_GetLastError(), MORVANE_ERR_NOT_INITIALIZED);

    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread adds only to its own element, so no lock is
    // needed.
    std::vector<int> results(8, 0);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&results, i] {
            for (int k = 0; k < 50; ++k) {
                results[i] += CLIENT_Init();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int result : results) {
        EXPECT_EQ(result, 50);
    }

    LoginResult after = Login(camera->Port());
    EXPECT_GT(after.handle, 0);
    EXPECT_EQ(CLIENT_Init(), 1);
    // The camera's own error for an unknown method shows that the request got through on the new
    // handle.
    EXPECT_EQ(Request(after.handle, R"({"method":"nothing.here","params":null})").error,
              MORVANE_ERR_DEVICE_ERROR);
    EXPECT_EQ(CLIENT_Logout(after.handle), 1);
}

}  // namespace
}  // namespace kelomira::testing
