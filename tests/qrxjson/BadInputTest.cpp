// Input the codec must turn down: a 0 result and a record that stays consistent.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "QrxJsonsdk.h"
#include "RecordPattern.h"

namespace {

// Room for the largest record, so every command can be handed the same buffer.
constexpr size_t kBufferSize = sizeof(PtzTourList);

// A reply is turned down whole when it reports a failure, is not valid JSON, or lacks the part its
// command reads from, such as params, table, status or points. Nothing may be written before that
// is settled. A reply that has this part but an unsound field inside it is treated differently, as
// UnsoundFieldsAreSkippedAndTheRestIsWritten shows.
TEST(BadInput, RejectedRepliesWriteNothing) {
    struct Case {
        const char* name;
        const char* command;
        std::string reply;
    };
    // Several rows carry usable data beside the reason for refusal: an error counts even with a
    // true result and a full status, and a false result counts even with a progress. The limits
    // are tried one step outside: 0 lies just below the smallest id, and 4294967296 is 2 to the
    // 32nd, one more than 32 bits hold. 1e400 is beyond the range of a double. The bad UTF-8 row
    // is an ordinary literal because a raw string would keep \xff as four characters instead of
    // one byte.
    const Case cases[] = {
        {"malformed JSON", "getInstanceID", R"({"result": 3417)"},
        {"empty text", "getKeloMiraState", ""},
        {"trailing garbage", "getInstanceID", R"({"result": 3417} x)"},
        {"array instead of object", "getInstanceID", "[3417]"},
        {"bare number", "getInstanceID", "3417"},
        {"error reply", "GetStatus",
         R"({"result": true, "error": {"code": 1, "message": "x"}, "params": {"status": {"MoveStatus": "Idle", "Position": [1, 2, 3]}}})"},
        {"false result", "getKeloMiraState", R"({"result": false, "params": {"progress": 42}})"},
        {"id zero", "getInstanceID", R"({"result": 0})"},
        {"id negative", "getInstanceID", R"({"result": -5})"},
        {"id above 32 bits", "getInstanceID", R"({"result": 4294967296})"},
        {"id as text", "getInstanceID", R"({"result": "3417"})"},
        {"id as fraction", "getInstanceID", R"({"result": 3417.5})"},
        {"id true", "getInstanceID", R"({"result": true})"},
        {"progress missing", "getKeloMiraState", R"({"result": true, "params": {}})"},
        {"progress above int32", "getKeloMiraState",
         R"({"result": true, "params": {"progress": 2147483648})"},
        {"progress as text", "getKeloMiraState", R"({"result": true, "params": {"progress": "42"}})"},
        {"params null", "getKeloMiraState", R"({"result": true, "params": null})"},
        {"url not text", "getImgUrl", R"({"result": true, "params": {"url": 7}})"},
        {"url bad UTF-8", "getImgUrl", "{\"result\": true, \"params\": {\"url\": \"/a\xff.jpg\"}}"},
        {"movement table missing", "PtzMovement", R"({"result": true, "params": {}})"},
        {"movement table array", "PtzMovement",
         R"({"result": true, "params": {"table": [{"Action": "Tour"}]}})"},
        {"number overflow", "GetStatus",
         R"({"result": true, "params": {"status": {"MoveStatus": "Idle", "Position": [1, 2, 1e400]}}})"},
        {"status missing", "GetStatus", R"({"result": true, "params": {"Position": [1, 2, 3]}})"},
        {"points not array", "getKeloMiraPoints",
         R"({"result": true, "params": {"points": {"rect": [1, 2, 3, 4]}}})"},
        {"points missing", "getPtzCoordinate", R"({"result": true})"},
        {"presets missing", "GetPtzPreset", R"({"result": true, "params": {"table": []}})"},
        {"preset table object", "PtzPreset", R"({"result": true, "params": {"table": {"Index": 1}}})"},
        {"tour table missing", "PtzTour", R"({"result": true, "params": null})"},
        {"deep nesting", "PtzTour", std::string(100000, '[') + std::string(100000, ']')},
        {"unknown command", "getStatus", R"({"result": true, "params": {"status": {"MoveStatus": "Idle"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern fills the whole buffer, so for a record of 4 bytes a write far behind it is
        // noticed too.
        std::vector<unsigned char> record(kBufferSize, kPattern);
        EXPECT_EQ(QRX_CLIENT_ParseData(c.command, c.reply.c_str(), record.data(), kBufferSize, nullptr), 0);
        // The list names the ranges that may differ from the pattern; an empty one means that no
        // byte may. The result is an empty text when nothing else has changed.
        EXPECT_EQ(ChangedOutside(record.data(), record.size(), {}), "");
    }
}

TEST(BadInput, RefusedArgumentsWriteNothing) {
    // A sound reply for GetStatus, so that the argument under test is the one reason for each
    // refusal.
    const char* reply =
        R"({"result": true, "params": {"status": {"MoveStatus": "Idle", "Position": [1, 2, 3]}}})";
    struct Case {
        const char* name;
        const char* command;
        const char* reply;
        bool withRecord;
        int recordSize;
    };
    // The exact size of the record is enough and one byte less is not: 448 passes, 447 is refused.
    // A size of -1 must be refused as well and not turn into a huge unsigned number.
    const Case cases[] = {
        {"null command", nullptr, reply, true, sizeof(PtzStatus)},
        {"null reply", "GetStatus", nullptr, true, sizeof(PtzStatus)},
        {"null record", "GetStatus", reply, false, sizeof(PtzStatus)},
        {"record one byte short", "GetStatus", reply, true, sizeof(PtzStatus) - 1},
        {"negative record size", "GetStatus", reply, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto status = PatternedRecord<PtzStatus>();
        EXPECT_EQ(QRX_CLIENT_ParseData(c.command, c.reply, c.withRecord ? status.get() : nullptr,
                                       c.recordSize, nullptr),
                  0);
        EXPECT_EQ(ChangedOutside(*status, {}), "");
    }
}

TEST(BadInput, UsedLengthNamesTheRecordSizeEvenWhenRefused) {
    // Written as plain numbers and not as sizeof, so a change in a record's layout shows up here.
    // PtzMovement, for one, is 128 bytes of action and 4 of number. An unknown command reports 0.
    const std::pair<const char*, int> sizes[] = {
        {"getInstanceID", 4},        {"getKeloMiraState", 4}, {"getImgUrl", 5120},
        {"PtzMovement", 132},        {"GetStatus", 448},      {"getKeloMiraPoints", 52816},
        {"getPtzCoordinate", 52816}, {"GetPtzPreset", 52816}, {"PtzPreset", 52816},
        {"PtzTour", 68324},          {"nonsense", 0},
    };
    for (const auto& [command, size] : sizes) {
        SCOPED_TRACE(command);
        // A size of 0 refuses each command, yet the used length is still filled in, so a caller
        // can ask for the size it needs this way. Starting at -1 tells a reported 0 from a value
        // left alone.
        unsigned char tooSmall[1] = {kPattern};
        int usedLength = -1;
        EXPECT_EQ(QRX_CLIENT_ParseData(command, "{}", tooSmall, 0, &usedLength), 0);
        EXPECT_EQ(usedLength, size);
        EXPECT_EQ(tooSmall[0], kPattern);
    }
}

// A record with one unsound part keeps every sound part and reports the failure.
TEST(BadInput, UnsoundFieldsAreSkippedAndTheRestIsWritten) {
    // Cleared beforehand because a missing action leaves the field as it was. The result is 0
    // although the number is written, so a caller must not read 0 as an untouched record.
    PtzMovementConfig config{};
    EXPECT_EQ(QRX_CLIENT_ParseData("PtzMovement", R"({"result": true, "params": {"table": {"Number": 3}}})",
                                   &config, sizeof config, nullptr),
              0);
    EXPECT_STREQ(config.action, "") << "a cleared record without an action keeps an empty action";
    EXPECT_EQ(config.number, 3);

    // A position counts only as exactly three numbers: one too few, one too many, a text among
    // them and null are all skipped.
    for (const char* position : {"[1, 2]", "[1, 2, 3, 4]", "[1, \"2\", 3]", "null"}) {
        SCOPED_TRACE(position);
        auto status = PatternedRecord<PtzStatus>();
        const std::string reply =
            std::string(R"({"result": true, "params": {"status": {"MoveStatus": "Moving", "Position": )") +
            position + "}}}";
        EXPECT_EQ(QRX_CLIENT_ParseData("GetStatus", reply.c_str(), status.get(), sizeof(PtzStatus), nullptr),
                  0);
        EXPECT_STREQ(status->state, "Moving");
        // The state's bytes alone may differ. For [1, "2", 3] that also rules out a 1 already
        // stored when the text is met.
        EXPECT_EQ(ChangedOutside(*status, {RangeOf(*status, status->state)}), "");
    }
}

TEST(BadInput, MalformedListEntriesAreSkippedAndTheCountFollows) {
    // An entry needs a numeric index above 0, so the text "2", the 0, the missing index and the
    // bare 17 drop out. The kept ones close up: preset 3 becomes the second entry. The result is
    // still 0, to tell that something was skipped.
    auto presets = PatternedRecord<PointList>();
    EXPECT_EQ(QRX_CLIENT_ParseData("GetPtzPreset", R"({"result": true, "params": {"presets": [
        {"Index": 1, "Name": "A"}, {"Index": "2", "Name": "B"}, {"Index": 0, "Name": "Zero"},
        {"Name": "NoIndex"}, 17, {"Index": 3, "Name": "C"}]}})",
                                   presets.get(), sizeof(PointList), nullptr),
              0);
    ASSERT_EQ(presets->count, 2);
    EXPECT_EQ(presets->entries[0].number, 1);
    EXPECT_EQ(presets->entries[1].number, 3);
    EXPECT_STREQ(presets->entries[1].codecName, "C");

    // Works on the list filled by the call before and adds to it. Index 3 is matched by its number
    // to the second entry, which receives the position.
    EXPECT_EQ(QRX_CLIENT_ParseData("PtzPreset", R"({"result": true, "params": {"table": [
        {"Index": 9, "Name": "NoPosition"}, {"Index": 3, "Name": "C", "Position": [4, 5, 6]}]}})",
                                   presets.get(), sizeof(PointList), nullptr),
              0);
    EXPECT_EQ(presets->count, 2) << "the element without a position is not appended";
    EXPECT_EQ(presets->entries[1].position[0], 4.0);

    // Enable must be a true boolean, so the 1 drops the first tour whole. Within the second, the
    // negative index and the point without a speed are skipped, which leaves presets 2 and 6 as
    // points 0 and 1.
    auto tours = PatternedRecord<PtzTourList>();
    EXPECT_EQ(QRX_CLIENT_ParseData("PtzTour", R"({"result": true, "params": {"table": [
        {"Name": "Broken", "Enable": 1, "Presets": []},
        {"Name": "Kept", "Enable": true, "Presets": [
            {"PresetIndex": 2, "Duration": 5, "Speed": 7}, {"PresetIndex": -1, "Duration": 5, "Speed": 7},
            {"PresetIndex": 4, "Duration": 5}, {"PresetIndex": 6, "Duration": 1, "Speed": 2}]}]}})",
                                   tours.get(), sizeof(PtzTourList), nullptr),
              0);
    ASSERT_EQ(tours->count, 1);
    EXPECT_EQ(tours->tours[0].id, 1) << "the id stays the tour's place in the camera's table";
    EXPECT_STREQ(tours->tours[0].codecName, "Kept");
    ASSERT_EQ(tours->tours[0].pointCount, 2);
    EXPECT_EQ(tours->tours[0].points[0].presetIndex, 2);
    EXPECT_EQ(tours->tours[0].points[1].presetIndex, 6);
}

// Being too long is not an error: the lists are cut at 300 entries and 8 tours and the result is
// not 0, unlike for malformed entries. Each list is one element over its limit, 301 and 9, which
// is where an off-by-one would write past the array.
TEST(BadInput, ListsLongerThanTheRecordAreCut) {
    nlohmann::json presets = nlohmann::json::array();
    nlohmann::json points = nlohmann::json::array();
    for (int i = 0; i < 301; ++i) {
        // Index and name count from 1 and the first coordinate from 0, so the last entry that
        // fits, 299, holds preset 300, "P300" and 299.0.
        presets.push_back({{"Index", i + 1}, {"Name", "P" + std::to_string(i + 1)}, {"Position", {i, 0, 1}}});
        points.push_back({{"PresetIndex", i}, {"Duration", 5}, {"Speed", 7}});
    }
    nlohmann::json tours = nlohmann::json::array();
    for (int t = 0; t < 9; ++t) {
        tours.push_back({{"Name", "T" + std::to_string(t)}, {"Enable", true}, {"Presets", points}});
    }
    const auto reply = [](const char* key, const nlohmann::json& list) {
        return nlohmann::json{{"result", true}, {"params", {{key, list}}}}.dump();
    };

    auto list = PatternedRecord<PointList>();
    EXPECT_NE(QRX_CLIENT_ParseData("GetPtzPreset", reply("presets", presets).c_str(), list.get(),
                                   sizeof(PointList), nullptr),
              0);
    EXPECT_EQ(list->count, 300);
    EXPECT_STREQ(list->entries[299].codecName, "P300");
    // Still the fill pattern: the codec leaves this field of the list alone, so a caller has to
    // set it.
    EXPECT_EQ(list->objectId, 0xA5A5A5A5u);

    // A full list takes no more presets, but the known ones still get their positions.
    EXPECT_NE(QRX_CLIENT_ParseData("PtzPreset", reply("table", presets).c_str(), list.get(),
                                   sizeof(PointList), nullptr),
              0);
    EXPECT_EQ(list->count, 300);
    EXPECT_EQ(list->entries[299].position[0], 299.0);
    EXPECT_EQ(list->objectId, 0xA5A5A5A5u);

    auto tourList = PatternedRecord<PtzTourList>();
    EXPECT_NE(QRX_CLIENT_ParseData("PtzTour", reply("table", tours).c_str(), tourList.get(),
                                   sizeof(PtzTourList), nullptr),
              0);
    EXPECT_EQ(tourList->count, 8);
    EXPECT_EQ(tourList->tours[7].id, 7);
    EXPECT_EQ(tourList->tours[7].pointCount, 300);
    EXPECT_EQ(tourList->tours[7].points[299].presetIndex, 299);
    // Beside the count and the tours no byte may change, so the ninth tour has not spilled over.
    EXPECT_EQ(
        ChangedOutside(*tourList, {RangeOf(*tourList, tourList->count), RangeOf(*tourList, tourList->tours)}),
        "");
}

TEST(BadInput, TextsAreCutAtTheirField) {
    // The long text goes between replyBefore and replyAfter. The function finds the field inside
    // the raw record, which lets one loop serve records of different types.
    struct Case {
        const char* name;
        const char* command;
        const char* replyBefore;
        const char* replyAfter;
        size_t recordSize;
        std::function<const char*(const unsigned char*)> field;
        size_t fieldSize;
    };
    const Case cases[] = {
        {"url", "getImgUrl", R"({"result": true, "params": {"url": ")", R"("}})", 5120,
         [](const unsigned char* record) { return reinterpret_cast<const char*>(record); }, 5120},
        {"action", "PtzMovement", R"({"result": true, "params": {"table": {"Number": 1, "Action": ")",
         R"("}}})", sizeof(PtzMovementConfig),
         [](const unsigned char* record) {
             return reinterpret_cast<const PtzMovementConfig*>(record)->action;
         },
         128},
        {"state", "GetStatus",
         R"({"result": true, "params": {"status": {"Position": [1, 2, 3], "MoveStatus": ")", R"("}}})",
         sizeof(PtzStatus),
         [](const unsigned char* record) { return reinterpret_cast<const PtzStatus*>(record)->state; }, 64},
        {"preset name", "GetPtzPreset", R"({"result": true, "params": {"presets": [{"Index": 1, "Name": ")",
         R"("}]}})", sizeof(PointList),
         [](const unsigned char* record) {
             return reinterpret_cast<const PointList*>(record)->entries[0].codecName;
         },
         128},
        {"tour name", "PtzTour",
         R"({"result": true, "params": {"table": [{"Enable": true, "Presets": [], "Name": ")", R"("}]}})",
         sizeof(PtzTourList),
         [](const unsigned char* record) {
             return reinterpret_cast<const PtzTourList*>(record)->tours[0].codecName;
         },
         128},
    };
    for (const Case& c : cases) {
        // Plain letters are cut at the last byte that fits; two-byte "é" never loses half a character.
        for (const std::string unit : {"a", "\xc3\xa9"}) {
            SCOPED_TRACE(std::string(c.name) + (unit.size() == 1 ? " ASCII" : " UTF-8"));
            std::string text;
            // At least ten bytes more than the field holds, so each text really has to be cut.
            while (text.size() < c.fieldSize + 10) {
                text += unit;
            }
            const std::string reply = c.replyBefore + text + c.replyAfter;
            std::vector<unsigned char> record(c.recordSize, kPattern);
            EXPECT_NE(QRX_CLIENT_ParseData(c.command, reply.c_str(), record.data(),
                                           static_cast<int>(c.recordSize), nullptr),
                      0);
            const char* field = c.field(record.data());
            // One byte is kept for the terminator and the rest is rounded down to whole
            // characters. For a field of 128 that is 127 letters "a", but 126 bytes of "é", since
            // 127 / 2 * 2 is 126.
            const size_t expected = (c.fieldSize - 1) / unit.size() * unit.size();
            EXPECT_EQ(std::strlen(field), expected);
            EXPECT_EQ(std::string(field), text.substr(0, expected));
            // With "é" the text ends one byte earlier, so this byte lies behind the terminator and
            // still has to be zero, not the pattern.
            EXPECT_EQ(field[c.fieldSize - 1], '\0');
        }
    }
}

}  // namespace
