/*
 * Checks GetKeloMiraPoints and GetPtzCoordinate from both ends: what they send to the test camera
 * and what they write back into the caller's PointList. A test restarts the camera with a canned
 * reply or a fault for one method, builds a list, makes the call, then compares the list and,
 * where the request matters, the camera's request log. The two calls share the 4800 x 1200
 * panorama scale but differ in direction: the first turns panorama boxes into view pixels, the
 * second sends view boxes in panorama units and receives positions. They also differ on failure,
 * where only the first still sets the list's objectId.
 */
#include "DeviceFixture.h"
#include "device/ServiceRegistry.h"
#include "generation/CoordinateMapping.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <memory>

using namespace kelomira;

namespace {

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string PointsReply(const nlohmann::json& points) {
    return nlohmann::json{{"result", true}, {"params", {{"points", points}}}}.dump();
}

// The reply is pasted in as raw JSON, not as a quoted string, so it has to be serialized already,
// as PointsReply does. The method name is not escaped.
std::string CannedPoints(const char* method, const std::string& reply) {
    return std::string(R"({"faults": {")") + method + R"(": {"reply": )" + reply + "}}}";
}

// What the canned answers below make of an entry.
bool HasWholeView(const PointEntry& entry) {
    // The canned rect {0, 0, 4800, 1200} shrinks by 12 on both axes in a 400 x 100 view, which
    // gives this box.
    return SameRect(entry.box, {0, 0, 400, 100});
}
// Exact comparison of the doubles works because 90, 10 and 2 have exact binary forms.
bool HasPosition90(const PointEntry& entry) {
    return entry.position[0] == 90.0 && entry.position[1] == 10.0 && entry.position[2] == 2.0;
}

class PointExchange : public DeviceFixture {
protected:
    // Stores count as given, even above the capacity, so a test can pass a list that claims more
    // than it holds. Only real entries are filled: a count of 301 gives 300 of them, numbered from
    // 1, and the third has the position {20, 5, 1}.
    std::unique_ptr<PointList> MakeList(int count) {
        auto list = std::make_unique<PointList>();
        list->count = count;
        for (int i = 0; i < std::min(count, kPointListCapacity); ++i) {
            list->entries[i].number = i + 1;
            list->entries[i].position[0] = 10.0 * i;
            list->entries[i].position[1] = 5.0;
            list->entries[i].position[2] = 1.0;
        }
        return list;
    }
    // The params of the last request the camera received for method.
    nlohmann::json LastParams(const std::string& method) {
        // The loop runs to the end of the log so that the latest match wins. Without a match the
        // result is what an earlier call in the same test found, or null at first.
        for (const auto& entry : Camera().RequestLog()) {
            if (entry.method == method)
                last_ = entry.params;
        }
        return last_;
    }
    nlohmann::json last_;
};

TEST_F(PointExchange, BoxesAreClampedToTheFrameThenMappedIntoTheView) {
    struct Row {
        const char* name;
        nlohmann::json rect;
        Rect expected;  // in a 400 x 100 view
    };
    // The axes treat stray edges differently. A left of 4900 becomes 0 and a right of -1 becomes
    // 4800, while top and bottom go to the nearer edge: 1300 becomes 1200 and then 100 in the
    // view, -20 becomes 0. Division by 12 rounds outward, so a right of 100 (8.33) gives 9 and a
    // left of 100 gives 8.
    const Row rows[] = {
        {"inside", {1200, 300, 2400, 600}, {100, 25, 200, 50}},
        {"over every edge", {-10, -5, 5000, 1300}, {0, 0, 400, 100}},
        {"left beyond the far edge", {4900, 0, 100, 10}, {0, 0, 9, 1}},
        {"top beyond the bottom, bottom above the top", {0, 1300, 4800, -20}, {0, 100, 400, 0}},
        {"right below zero", {100, 0, -1, 1200}, {8, 0, 400, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // json::array states the outer array outright instead of leaving it to the library's
        // reading of nested braces.
        RestartCamera(CannedPoints("keloMiraControl.getKeloMiraPoints",
                                   PointsReply(nlohmann::json::array({{{"rect", row.rect}}}))));
        auto list = MakeList(1);
        GetKeloMiraPoints(*list, loginHandle_, {0, 0, 400, 100});
        EXPECT_EQ(list->count, 1);
        EXPECT_TRUE(SameRect(list->entries[0].box, row.expected))
            << list->entries[0].box.left << "," << list->entries[0].box.top << ","
            << list->entries[0].box.right << "," << list->entries[0].box.bottom;
        EXPECT_EQ(list->objectId, CServiceRegistry::Instance().GetKeloMiraControlId());
    }
}

TEST_F(PointExchange, ListsAreSentWhateverTheirCount) {
    // One row per call, so that both run through the same body and differ only in the method name,
    // the canned answer and the check on an entry.
    struct Exchange {
        const char* method;
        void (*call)(PointList&, int, const Rect&);
        nlohmann::json answer;  // the camera's answer for every point
        bool (*answered)(const PointEntry&);
    };
    const Exchange exchanges[] = {
        {"keloMiraControl.getKeloMiraPoints",
         &GetKeloMiraPoints,
         {{"rect", {0, 0, 4800, 1200}}},
         &HasWholeView},
        {"keloMiraControl.getPtzCoordinate",
         &GetPtzCoordinate,
         {{"position", {90.0, 10.0, 2.0}}},
         &HasPosition90},
    };
    struct Row {
        int count;
        size_t sent;
    };
    for (const Exchange& exchange : exchanges) {
        // A count beyond the list's 300 entries must not take the exchange past them.
        for (const Row row : {Row{0, 0}, Row{3, 3}, Row{301, 300}}) {
            SCOPED_TRACE(std::string(exchange.method) + ", count " + std::to_string(row.count));
            nlohmann::json points = nlohmann::json::array();
            for (size_t i = 0; i < row.sent; ++i)
                points.push_back(exchange.answer);
            RestartCamera(CannedPoints(exchange.method, PointsReply(points)));
            auto list = MakeList(row.count);
            exchange.call(*list, loginHandle_, {0, 0, 400, 100});
            // This has to hold before LastParams is read: with no request logged, LastParams would
            // hand back the params of the previous round.
            ASSERT_EQ(Camera().CountRequests(exchange.method), 1u) << "sent even when empty";
            EXPECT_EQ(LastParams(exchange.method)["points"].size(), row.sent);
            // The call writes the count back, so 301 comes back as 300.
            EXPECT_EQ(list->count, static_cast<int>(row.sent));
            for (size_t i = 0; i < row.sent; ++i)
                ASSERT_TRUE(exchange.answered(list->entries[i])) << i;
        }
    }
}

TEST_F(PointExchange, AFailedRequestLeavesTheListButItsObjectId) {
    RestartCamera(R"({"faults": {"keloMiraControl.getKeloMiraPoints": {"error": true}}})");
    auto list = MakeList(2);
    list->entries[0].box = {1, 2, 3, 4};
    // Cleared so that the check after the call shows the id was written even though the request
    // failed.
    list->objectId = 0;
    auto before = std::make_unique<PointList>(*list);
    GetKeloMiraPoints(*list, loginHandle_, {0, 0, 400, 100});
    EXPECT_EQ(list->objectId, CServiceRegistry::Instance().GetKeloMiraControlId());
    // Takes over the one permitted difference; the byte comparison then covers the rest of the
    // object.
    before->objectId = list->objectId;
    EXPECT_EQ(std::memcmp(list.get(), before.get(), sizeof(PointList)), 0);
}

TEST_F(PointExchange, ViewBoxesTravelInPanoramaUnitsAndPositionsComeBack) {
    RestartCamera(CannedPoints("keloMiraControl.getPtzCoordinate",
                               PointsReply(nlohmann::json::array(
                                   {{{"position", {90.0, 10.0, 2.5}}}, {{"position", {180.0, 0.0, 1.0}}}}))));
    auto list = MakeList(2);
    // Times 12 this box becomes {1200, 300, 2400, 600}, the first rect expected in the request.
    list->entries[0].box = {100, 25, 200, 50};
    list->entries[1].box = {0, 0, 400, 100};
    GetPtzCoordinate(*list, loginHandle_, {0, 0, 400, 100});
    const nlohmann::json sent = LastParams("keloMiraControl.getPtzCoordinate")["points"];
    // Must stop the test on failure, because indexing a const json array past its end is
    // undefined.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["rect"], nlohmann::json({1200, 300, 2400, 600}));
    EXPECT_EQ(sent[1]["rect"], nlohmann::json({0, 0, 4800, 1200}));
    EXPECT_DOUBLE_EQ(list->entries[0].position[0], 90.0);
    EXPECT_DOUBLE_EQ(list->entries[0].position[2], 2.5);
    EXPECT_DOUBLE_EQ(list->entries[1].position[0], 180.0);
    EXPECT_TRUE(SameRect(list->entries[0].box, {100, 25, 200, 50}))
        << "the caller's boxes stay in view pixels";
}

TEST_F(PointExchange, AFailedCoordinateRequestLeavesTheListUntouched) {
    RestartCamera(R"({"faults": {"keloMiraControl.getPtzCoordinate": {"drop": true}}})");
    auto list = MakeList(1);
    // A marker value. Unlike GetKeloMiraPoints, this call must leave the id alone on failure, so
    // nothing is copied over before the comparison.
    list->objectId = 77;
    auto before = std::make_unique<PointList>(*list);
    GetPtzCoordinate(*list, loginHandle_, {0, 0, 400, 100});
    EXPECT_EQ(std::memcmp(list.get(), before.get(), sizeof(PointList)), 0);
}

}  // namespace
