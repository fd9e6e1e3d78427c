// The two exchanges that pack a point list into a request and parse the camera's answer back into it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "QrxJsonsdk.h"
#include "RecordPattern.h"

namespace {

// The buffer the module packs into.
constexpr int kRequestCapacity = 53248;

// Packs the list and returns the text. It also checks on each call that the returned length is the
// length of the text without its terminator, so a refused request has to give both 0 and an empty
// string. The capacity counts the terminator.
std::string Pack(const char* command, const PointList& list, int capacity = kRequestCapacity) {
    // Filled with 'x' and not zeros, so the terminator that strlen finds must have been written by
    // the codec.
    std::vector<char> output(static_cast<size_t>(capacity), 'x');
    const int length = QRX_CLIENT_PacketData(command, &list, sizeof list, output.data(), capacity);
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(output.data()));
    return output.data();
}

TEST(PackPointList, RequestsMatchTheProtocolExamples) {
    auto list = PatternedRecord<PointList>();
    list->count = 1;
    list->objectId = 5;
    list->entries[0].position[0] = 120.5;
    list->entries[0].position[1] = 10.0;
    list->entries[0].position[2] = 1.0;
    // Position and box are both set, yet each command sends only its own half: getKeloMiraPoints
    // the positions, getPtzCoordinate the boxes. The other 299 entries hold pattern bytes and must
    // not be sent, as the count is 1.
    list->entries[0].box = {1540, 450, 1780, 570};
    EXPECT_EQ(
        Pack("getKeloMiraPoints", *list),
        R"({"object":5,"method":"keloMiraControl.getKeloMiraPoints","params":{"points":[{"position":[120.5,10.0,1.0]}]}})");
    EXPECT_EQ(
        Pack("getPtzCoordinate", *list),
        R"({"object":5,"method":"keloMiraControl.getPtzCoordinate","params":{"points":[{"rect":[1540,450,1780,570]}]}})");
}

TEST(PackPointList, PositionsReadBackExactly) {
    // Values that lose bits when printed with too few digits (0.1, a third), together with the
    // largest and the smallest positive double. Each must come back equal, not merely close.
    const double values[] = {0.1,
                             1.0 / 3.0,
                             -1e-300,
                             4800.123456789012,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min()};
    PointList list{};
    list.count = 2;
    list.objectId = 4294967295u;
    for (int i = 0; i < 6; ++i) {
        // Spreads the six values over two points: i = 4 goes to entries[1].position[1], so the
        // largest double is the second coordinate of the second point.
        list.entries[i / 3].position[i % 3] = values[i];
    }
    const auto request = nlohmann::json::parse(Pack("getKeloMiraPoints", list));
    EXPECT_EQ(request["object"].get<uint32_t>(), 4294967295u);
    ASSERT_EQ(request["params"]["points"].size(), 2u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(request["params"]["points"][i / 3]["position"][i % 3].get<double>(), values[i]) << i;
    }
}

TEST(PackPointList, CountIsClampedToTheList) {
    struct Case {
        const char* name;
        int count;
        size_t packed;
    };
    // A negative count packs as an empty list and a count above 300 as the full list. With 301 the
    // codec must not read beyond the last entry.
    const Case cases[] = {
        {"zero", 0, 0}, {"negative", -5, 0}, {"full", 300, 300}, {"above capacity", 301, 300}};
    auto list = PatternedRecord<PointList>();
    // Widest numbers: the full list must still fit the module's request buffer.
    for (PointEntry& entry : list->entries) {
        // A sign, 17 digits and a three-digit exponent make each position long, and INT32_MIN
        // takes eleven characters, so this is a test of size as well as of count.
        std::fill(entry.position, entry.position + 3, -1.2345678901234567e-300);
        entry.box = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->count = c.count;
        for (const char* command : {"getKeloMiraPoints", "getPtzCoordinate"}) {
            const std::string text = Pack(command, *list);
            // Stops here on an empty text, because parsing it on the next line would throw.
            ASSERT_FALSE(text.empty()) << command;
            EXPECT_EQ(nlohmann::json::parse(text)["params"]["points"].size(), c.packed) << command;
        }
    }
}

TEST(PackPointList, TextThatDoesNotFitGivesAnEmptyOutput) {
    PointList list{};
    list.count = 1;
    const std::string full = Pack("getPtzCoordinate", list);
    // One more than the text length, for the terminator. A text of n characters fits a capacity of
    // n + 1 and must be refused at n.
    const int fits = static_cast<int>(full.size()) + 1;
    EXPECT_EQ(Pack("getPtzCoordinate", list, fits), full);

    std::vector<char> output(full.size(), 'x');
    EXPECT_EQ(QRX_CLIENT_PacketData("getPtzCoordinate", &list, sizeof list, output.data(), fits - 1), 0);
    // The buffer must hold an empty string and not the first part of a request, so a caller that
    // ignores the return value cannot send truncated JSON.
    EXPECT_EQ(output[0], '\0');
}

TEST(PackPointList, RefusedRecordsAndCommandsGiveAnEmptyOutput) {
    PointList list{};
    list.count = 1;
    PointList notFinite = list;
    // JSON has no way to write NaN or infinity, so one such coordinate must refuse the whole
    // request.
    notFinite.entries[0].position[1] = std::nan("");
    PointList infinite = list;
    infinite.entries[0].position[2] = -std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        const char* command;
        const PointList* record;
        int recordSize;
    };
    // Each row spoils one thing in a call that would otherwise pack. "getKeloMiraPoint" is a known
    // command without its last letter, so a match on the beginning of the name would be caught.
    // The parse-only commands are known to the parser but have no request to pack.
    const Case cases[] = {
        {"NaN position", "getKeloMiraPoints", &notFinite, sizeof list},
        {"infinite position", "getKeloMiraPoints", &infinite, sizeof list},
        {"record too small", "getKeloMiraPoints", &list, sizeof list - 1},
        {"negative record size", "getPtzCoordinate", &list, -1},
        {"null record", "getPtzCoordinate", nullptr, sizeof list},
        {"null command", nullptr, &list, sizeof list},
        {"unknown command", "getKeloMiraPoint", &list, sizeof list},
        {"parse-only getInstanceID", "getInstanceID", &list, sizeof list},
        {"parse-only getKeloMiraState", "getKeloMiraState", &list, sizeof list},
        {"parse-only getImgUrl", "getImgUrl", &list, sizeof list},
        {"parse-only PtzMovement", "PtzMovement", &list, sizeof list},
        {"parse-only GetStatus", "GetStatus", &list, sizeof list},
        {"parse-only GetPtzPreset", "GetPtzPreset", &list, sizeof list},
        {"parse-only PtzPreset", "PtzPreset", &list, sizeof list},
        {"parse-only PtzTour", "PtzTour", &list, sizeof list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char output[512];
        // The fill makes sure that the '\0' checked below was written by this call.
        std::memset(output, 'x', sizeof output);
        EXPECT_EQ(QRX_CLIENT_PacketData(c.command, c.record, c.recordSize, output, sizeof output), 0);
        EXPECT_EQ(output[0], '\0');
    }
    // With a capacity of 0 there is no room even for the terminator, so unlike in the rows above
    // the buffer must stay untouched. A null buffer must also give 0.
    char untouched = 'x';
    EXPECT_EQ(QRX_CLIENT_PacketData("getPtzCoordinate", &list, sizeof list, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x') << "no capacity, nothing written";
    EXPECT_EQ(QRX_CLIENT_PacketData("getPtzCoordinate", &list, sizeof list, nullptr, 100), 0);
}

TEST(ParsePointList, PanoramaPointsReplyFillsOnlyTheBoxes) {
    // The module parses the answer into the list it sent, so the positions it asked about must
    // survive. The pattern stands in for them here.
    auto list = PatternedRecord<PointList>();
    EXPECT_NE(
        QRX_CLIENT_ParseData(
            "getKeloMiraPoints",
            R"({"result": true, "params": {"points": [{"rect": [1540, 450, 1780, 570]}, {"rect": [-10, -5, 5000, 1300]}]}})",
            list.get(), sizeof(PointList), nullptr),
        0);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(list->entries[0].box.left, 1540);
    EXPECT_EQ(list->entries[0].box.top, 450);
    EXPECT_EQ(list->entries[0].box.right, 1780);
    EXPECT_EQ(list->entries[0].box.bottom, 570);
    // Coordinates below zero or far to the right are stored as they came. The parser does not clip
    // them to a picture.
    EXPECT_EQ(list->entries[1].box.left, -10);
    EXPECT_EQ(list->entries[1].box.bottom, 1300);
    EXPECT_EQ(ChangedOutside(*list, {RangeOf(*list, list->count), RangeOf(*list, list->entries[0].box),
                                     RangeOf(*list, list->entries[1].box)}),
              "");
}

// The reverse of the test above: this answer fills the positions and must leave the boxes, which
// were the question, alone.
TEST(ParsePointList, PtzCoordinateReplyFillsOnlyThePositions) {
    auto list = PatternedRecord<PointList>();
    EXPECT_NE(
        QRX_CLIENT_ParseData("getPtzCoordinate",
                             R"({"result": true, "params": {"points": [{"position": [120.5, 10.0, 1.0]}]}})",
                             list.get(), sizeof(PointList), nullptr),
        0);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(list->entries[0].position[0], 120.5);
    EXPECT_EQ(list->entries[0].position[1], 10.0);
    EXPECT_EQ(list->entries[0].position[2], 1.0);
    EXPECT_EQ(ChangedOutside(*list, {RangeOf(*list, list->count), RangeOf(*list, list->entries[0].position)}),
              "");
}

TEST(ParsePointList, ReplyOf301PointsFillsThe300Entries) {
    nlohmann::json points = nlohmann::json::array();
    for (int i = 0; i < 301; ++i) {
        // Each rectangle is derived from its index, so a shifted entry would show: point 299 is
        // {299, 300, 301, 302}.
        points.push_back({{"rect", {i, i + 1, i + 2, i + 3}}});
    }
    const std::string reply = nlohmann::json{{"result", true}, {"params", {{"points", points}}}}.dump();
    auto list = PatternedRecord<PointList>();
    EXPECT_NE(
        QRX_CLIENT_ParseData("getKeloMiraPoints", reply.c_str(), list.get(), sizeof(PointList), nullptr), 0);
    // The surplus point is dropped and the call still succeeds, unlike with a malformed point.
    EXPECT_EQ(list->count, 300);
    EXPECT_EQ(list->entries[299].box.left, 299);
    EXPECT_EQ(list->entries[299].box.bottom, 302);
    EXPECT_EQ(ChangedOutside(*list, {RangeOf(*list, list->count), RangeOf(*list, list->entries)}), "");
    EXPECT_EQ(list->objectId, 0xA5A5A5A5u) << "the 301st point must not run past the entries";
}

TEST(ParsePointList, MalformedPointEndsTheListSoNoAnswerLandsOnTheWrongEntry) {
    auto list = PatternedRecord<PointList>();
    // The second position has two numbers instead of three. The call returns 0, but the first
    // point is kept and counted. The third is dropped although it is well formed, since storing it
    // in entries[1] would pair it with the wrong question.
    EXPECT_EQ(QRX_CLIENT_ParseData("getPtzCoordinate", R"({"result": true, "params": {"points": [
        {"position": [1, 2, 3]}, {"position": [1, 2]}, {"position": [7, 8, 9]}]}})",
                                   list.get(), sizeof(PointList), nullptr),
              0);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(list->entries[0].position[2], 3.0);
    EXPECT_EQ(ChangedOutside(*list, {RangeOf(*list, list->count), RangeOf(*list, list->entries[0].position)}),
              "");

    // The same rule when the very first point is bad: 4.5 is not an integer, so the list ends at
    // once and the valid second box is not stored.
    auto boxes = PatternedRecord<PointList>();
    EXPECT_EQ(
        QRX_CLIENT_ParseData(
            "getKeloMiraPoints",
            R"({"result": true, "params": {"points": [{"rect": [1, 2, 3, 4.5]}, {"rect": [1, 2, 3, 4]}]}})",
            boxes.get(), sizeof(PointList), nullptr),
        0);
    // The count is written even when no point was accepted, so the caller sees an empty list and
    // not the earlier value.
    EXPECT_EQ(boxes->count, 0);
    EXPECT_EQ(ChangedOutside(*boxes, {RangeOf(*boxes, boxes->count)}), "");
}

}  // namespace
