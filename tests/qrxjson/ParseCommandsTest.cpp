// Replies as the camera sends them, parsed into their records: fields checked, every other byte untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "QrxJsonsdk.h"
#include "RecordPattern.h"

namespace {

// Both commands fill a bare 4-byte integer instead of a struct, so the caller passes the
// variable's address and the size 4. The instance id sits directly under "result", while the
// progress is read from "params".
TEST(ParseCommands, ScalarRecords) {
    uint32_t id = 0;
    EXPECT_NE(QRX_CLIENT_ParseData("getInstanceID", R"({"result": 3417})", &id, 4, nullptr), 0);
    EXPECT_EQ(id, 3417u);
    // 4294967295 is the largest 32-bit unsigned value. A codec that read the id through a signed
    // 32-bit integer could not return it.
    EXPECT_NE(QRX_CLIENT_ParseData("getInstanceID", R"({"result": 4294967295})", &id, 4, nullptr), 0);
    EXPECT_EQ(id, 4294967295u);

    // The start value is one the reply does not contain, so a call that reported success without
    // writing would leave -1 and fail the check.
    int32_t progress = -1;
    EXPECT_NE(QRX_CLIENT_ParseData("getKeloMiraState", R"({"result": true, "params": {"progress": 42}})",
                                   &progress, 4, nullptr),
              0);
    EXPECT_EQ(progress, 42);
}

TEST(ParseCommands, ImageUrlReplacesTheWholeBuffer) {
    // The record here is plain text storage of 5120 bytes, filled with 'x' so that leftover
    // characters can be found afterwards.
    std::string url(5120, 'x');
    EXPECT_NE(QRX_CLIENT_ParseData("getImgUrl",
                                   R"({"result": true, "params": {"url": "/kelomira/panorama-3.jpg"}})",
                                   url.data(), 5120, nullptr),
              0);
    EXPECT_STREQ(url.c_str(), "/kelomira/panorama-3.jpg");
    // The search covers all 5120 characters, past the terminator that ends url.c_str(). Writing
    // the path and one terminator would therefore not pass: the rest of the buffer has to be
    // overwritten too.
    EXPECT_EQ(url.find('x'), std::string::npos) << "older text must not show through";

    // An empty url counts as a successful parse. The buffer still holds the path from the call
    // above, so the empty text must replace it.
    EXPECT_NE(QRX_CLIENT_ParseData("getImgUrl", R"({"result": true, "params": {"url": ""}})", url.data(),
                                   5120, nullptr),
              0);
    EXPECT_STREQ(url.c_str(), "");
}

TEST(ParseCommands, PtzMovementConfig) {
    PtzMovementConfig config{};
    EXPECT_NE(QRX_CLIENT_ParseData(
                  "PtzMovement", R"({"result": true, "params": {"table": {"Action": "Tour", "Number": 1}}})",
                  &config, sizeof config, nullptr),
              0);
    EXPECT_STREQ(config.action, "Tour");
    EXPECT_EQ(config.number, 1);
}

TEST(ParseCommands, PtzStatusLeavesViewBoxAndCodecBytes) {
    // The record starts as 0xA5 bytes, not zeros, so that even a stray write of zeros to a field
    // the reply does not carry shows up.
    auto status = PatternedRecord<PtzStatus>();
    EXPECT_NE(
        QRX_CLIENT_ParseData(
            "GetStatus",
            R"({"result": true, "params": {"status": {"MoveStatus": "Idle", "Position": [120.5, 10.0, 1]}}})",
            status.get(), sizeof(PtzStatus), nullptr),
        0);
    EXPECT_STREQ(status->state, "Idle");
    EXPECT_EQ(status->position[0], 120.5);
    EXPECT_EQ(status->position[1], 10.0);
    // The reply gives this element as the integer 1, so the codec must accept whole numbers where
    // it stores doubles.
    EXPECT_EQ(status->position[2], 1.0);
    // The allowed range is the whole state array, so the bytes behind "Idle" may be cleared or
    // left alone. Every byte outside state and position must still hold the pattern.
    EXPECT_EQ(ChangedOutside(*status, {RangeOf(*status, status->state), RangeOf(*status, status->position)}),
              "");
}

// Shared by the two tests below: the first parses it alone, the second uses it as the starting
// list that a configuration reply is merged into.
constexpr const char* kPresetsReply =
    R"({"result": true, "params": {"presets": [{"Index": 1, "Name": "Gate"}, {"Index": 2, "Name": "Yard"}]}})";

TEST(ParseCommands, PresetListWritesNumbersAndNames) {
    auto list = PatternedRecord<PointList>();
    EXPECT_NE(QRX_CLIENT_ParseData("GetPtzPreset", kPresetsReply, list.get(), sizeof(PointList), nullptr), 0);
    // A fatal check, because the entries read next only mean something when both presets were
    // stored.
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(list->entries[0].number, 1);
    EXPECT_STREQ(list->entries[0].codecName, "Gate");
    EXPECT_EQ(list->entries[1].number, 2);
    EXPECT_STREQ(list->entries[1].codecName, "Yard");
    // This reply carries no positions, so the position and box of both entries must still hold the
    // pattern. Only the number and codecName of each may change.
    EXPECT_EQ(ChangedOutside(
                  *list, {RangeOf(*list, list->count), RangeOf(*list, list->entries[0].number),
                          RangeOf(*list, list->entries[0].codecName), RangeOf(*list, list->entries[1].number),
                          RangeOf(*list, list->entries[1].codecName)}),
              "");
}

// The order of the two calls matters. GetPtzPreset first sets the count and numbers, then
// PtzPreset looks for each Index among those entries: a match gets a new position, and an unknown
// Index is added at the end.
TEST(ParseCommands, PresetConfigUpdatesKnownPresetsAndAppendsNewOnes) {
    auto list = PatternedRecord<PointList>();
    ASSERT_NE(QRX_CLIENT_ParseData("GetPtzPreset", kPresetsReply, list.get(), sizeof(PointList), nullptr), 0);
    // A full copy taken between the two calls, so that the second call's effect on preset 1 can be
    // compared byte by byte.
    auto before = *list;

    // Index 2 is already in entries[1] and is updated there. Index 5 is unknown, so it goes to
    // entries[2] and the count rises from 2 to 3.
    EXPECT_NE(QRX_CLIENT_ParseData("PtzPreset", R"({"result": true, "params": {"table": [
        {"Index": 2, "Name": "Renamed", "Enable": true, "Position": [30.0, 5.0, 1.0]},
        {"Index": 5, "Name": "Dock", "Enable": false, "Position": [-90.25, 0, 3]}]}})",
                                   list.get(), sizeof(PointList), nullptr),
              0);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->entries[1].number, 2);
    EXPECT_STREQ(list->entries[1].codecName, "Yard") << "an update only moves the preset";
    EXPECT_EQ(list->entries[1].position[0], 30.0);
    EXPECT_EQ(list->entries[1].position[1], 5.0);
    EXPECT_EQ(list->entries[1].position[2], 1.0);
    EXPECT_EQ(list->entries[2].number, 5);
    EXPECT_STREQ(list->entries[2].codecName, "Dock");
    EXPECT_EQ(list->entries[2].position[0], -90.25);
    EXPECT_EQ(list->entries[2].position[2], 3.0);

    // Preset 1 is not in the table: its position keeps what it held.
    EXPECT_EQ(std::memcmp(&before.entries[0], &list->entries[0], sizeof(PointEntry)), 0);
    // The first two entries are allowed whole, since the first call wrote to them and entry 0 was
    // just compared. The appended entry is listed field by field, so its box and remaining bytes
    // must keep the pattern.
    EXPECT_EQ(
        ChangedOutside(
            *list, {RangeOf(*list, list->count), RangeOf(*list, list->entries[0]),
                    RangeOf(*list, list->entries[1]), RangeOf(*list, list->entries[2].number),
                    RangeOf(*list, list->entries[2].codecName), RangeOf(*list, list->entries[2].position)}),
        "");
}

TEST(ParseCommands, PresetConfigTreatsANegativeCountAsEmpty) {
    auto list = PatternedRecord<PointList>();
    // Used as it stands, a count of -3 would place the new entry before the start of the array.
    // The codec must start from 0 instead, which puts preset 4 in entries[0] and makes the count
    // 1.
    list->count = -3;
    EXPECT_NE(
        QRX_CLIENT_ParseData(
            "PtzPreset",
            R"({"result": true, "params": {"table": [{"Index": 4, "Name": "Gate", "Position": [1, 2, 3]}]}})",
            list.get(), sizeof(PointList), nullptr),
        0);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(list->entries[0].number, 4);
}

TEST(ParseCommands, TourList) {
    auto tours = PatternedRecord<PtzTourList>();
    EXPECT_NE(QRX_CLIENT_ParseData("PtzTour", R"({"result": true, "params": {"table": [
  {"Name": "Perimeter", "Enable": true,
   "Presets": [{"PresetIndex": 0, "Duration": 5, "Speed": 7}, {"PresetIndex": 3, "Duration": 6, "Speed": 8}]},
  {"Name": "Empty", "Enable": false, "Presets": []}]}})",
                                   tours.get(), sizeof(PtzTourList), nullptr),
              0);
    ASSERT_EQ(tours->count, 2);
    const PtzTourEntry& perimeter = tours->tours[0];
    // The reply has no id for a tour. The id is the tour's place in the table: 0 for "Perimeter"
    // and 1 for "Empty".
    EXPECT_EQ(perimeter.id, 0);
    EXPECT_STREQ(perimeter.codecName, "Perimeter");
    EXPECT_EQ(perimeter.codecEnabled, 1);
    ASSERT_EQ(perimeter.pointCount, 2);
    EXPECT_EQ(perimeter.points[0].presetIndex, 0);
    EXPECT_EQ(perimeter.points[0].codecDuration, 5);
    EXPECT_EQ(perimeter.points[0].codecSpeed, 7);
    EXPECT_EQ(perimeter.points[1].presetIndex, 3);
    EXPECT_EQ(perimeter.points[1].codecDuration, 6);
    EXPECT_EQ(perimeter.points[1].codecSpeed, 8);
    const PtzTourEntry& empty = tours->tours[1];
    EXPECT_EQ(empty.id, 1);
    EXPECT_STREQ(empty.codecName, "Empty");
    EXPECT_EQ(empty.codecEnabled, 0);
    // An empty Presets array must still write the count. Otherwise the pattern bytes would remain
    // and be read as a number of points.
    EXPECT_EQ(empty.pointCount, 0);

    // For the second tour no points are listed as allowed, so its point array must be untouched,
    // as must the points of the first tour beyond its two.
    EXPECT_EQ(
        ChangedOutside(*tours, {RangeOf(*tours, tours->count), RangeOf(*tours, perimeter.id),
                                RangeOf(*tours, perimeter.codecName), RangeOf(*tours, perimeter.codecEnabled),
                                RangeOf(*tours, perimeter.points[0]), RangeOf(*tours, perimeter.points[1]),
                                RangeOf(*tours, perimeter.pointCount), RangeOf(*tours, empty.id),
                                RangeOf(*tours, empty.codecName), RangeOf(*tours, empty.codecEnabled),
                                RangeOf(*tours, empty.pointCount)}),
        "")
        << "pointRects and unused tours must stay as they were";
}

}  // namespace
