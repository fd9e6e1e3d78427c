// The ONVIF face's preset and preset tour editing, seen from the wire and from the JSON-RPC side.
#include <gtest/gtest.h>

#include <thread>

#include "OnvifFaceFixture.h"
#include "Scenario.h"
#include "onvif/XsDuration.h"
#include "onvif/face/FaceXml.h"

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;

// Op puts this into each request it builds. Cases about a missing or different profile therefore
// write their body out by hand.
constexpr const char* kProfile = "<tptz:ProfileToken>Profile_1</tptz:ProfileToken>";

// name is used for both the opening and the closing tag, so it cannot carry attributes. inner is
// XML and goes in unescaped.
std::string Op(const std::string& name, const std::string& inner = "") {
    return "<tptz:" + name + ">" + kProfile + inner + "</tptz:" + name + ">";
}
// The name comes with its prefix, and text may be further elements, which is how Spot nests its
// tags.
std::string Tag(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}
// The preset is given by its token, the preset number as text. The result also serves to search a
// reply, so its order of elements and lack of spaces have to match what the camera writes, and
// stay has to be spelled as the camera spells it: PT0.2S, not PT0.20S.
std::string Spot(const std::string& preset, const std::string& stay) {
    return Tag("tt:TourSpot",
               Tag("tt:PresetDetail", Tag("tt:PresetToken", preset)) + Tag("tt:StayTime", stay));
}
// The tour's token is an attribute of PresetTour here, while the other tour operations take it as
// a PresetTourToken element.
std::string Modify(const std::string& token, const std::string& inner) {
    return Op("ModifyPresetTour", "<tptz:PresetTour token=\"" + token + "\">" + inner + "</tptz:PresetTour>");
}

// Edits are made over ONVIF and then looked at from three other sides: the JSON-RPC answers
// through Rpc, the camera's services, and the scenario file to which the camera writes its
// changes.
class OnvifFacePresets : public OnvifFaceFixture {
protected:
    // The scenario makes a tour second last 100 ms, so a stay of PT0.2S is two tour seconds and
    // tours run quickly. The file is writable for the camera, since the tests read it back to see
    // that edits are kept.
    camera::CameraOptions Options() override {
        camera::CameraOptions options = OnvifFaceFixture::Options();
        WriteFile(scenario_, R"({"tourSecondMs": 100})");
        options.scenarioPath = scenario_.string();
        options.scenarioWritable = true;
        return options;
    }

    // The reply's body; a failure when the request got no answer.
    std::string Ask(const std::string& body, int status = 200) {
        // A wrong status is recorded but the body is still returned, so that a caller can search
        // it for the fault. Tests of refusals pass the status they expect, 400 or 500.
        httplib::Result result = Post(Signed(body));
        if (!result) {
            ADD_FAILURE() << "no answer to " << body;
            return {};
        }
        EXPECT_EQ(result->status, status) << body << "\n" << result->body;
        return result->body;
    }
    // The text of the first element named element in xml.
    static std::string ValueOf(const std::string& xml, const std::string& element) {
        // Only an opening tag without attributes is matched, and the text ends at the next <. From
        // <tt:Name>Tour 4</tt:Name> comes Tour 4. A missing element, an empty one and one that
        // begins with a child all give an empty string.
        const std::string open = "<" + element + ">";
        const std::size_t at = xml.find(open);
        return at == std::string::npos
                   ? std::string()
                   : xml.substr(at + open.size(), xml.find('<', at + open.size()) - at - open.size());
    }
    void WaitUntilStanding() {
        // At most 400 rounds of 10 ms, about 4 s. The assertion after the loop tells a camera that
        // came to rest from a wait that ran out.
        for (int i = 0; i < 400 && camera_->Services()->StatusNow().moving; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_FALSE(camera_->Services()->StatusNow().moving);
    }
    // x and y are ONVIF's shares from -1 to 1, not degrees: x of -0.5 is pan 90 and 0.5 is pan
    // 270. It waits for the camera to stand because SetPreset is refused while it moves.
    void MoveTo(const char* x, const char* y) {
        Ask(Op("AbsoluteMove",
               std::string("<tptz:Position><tt:PanTilt x=\"") + x + "\" y=\"" + y + "\"/></tptz:Position>"));
        WaitUntilStanding();
    }
    // The JSON-RPC side's answer to method on object "ptz" or "configManager".
    nlohmann::json Rpc(const std::string& service, const std::string& method, const std::string& params) {
        // Logs in on the first call and keeps the handle for the rest of the test, so tests that
        // do not use JSON-RPC open no session.
        if (handle_ == 0) {
            handle_ = Login(camera_->Port()).handle;
        }
        // A method needs an object to act on: the service's factory.instance is asked first, and
        // the number it returns goes into the second request. This is done afresh for each call.
        const RequestResult id =
            Request(handle_, R"({"method":")" + service + R"(.factory.instance","params":null})");
        // Without a result in the reply the object becomes 0. The failure then shows in the answer
        // to the second request, which the tests print or compare.
        const std::string object = std::to_string(WithoutId(id.reply).value("result", 0));
        const RequestResult reply = Request(handle_,
                                            R"({"object":)" + object + R"(,"method":")" + service + "." +
                                                method + R"(","params":)" + params + "}",
                                            63488);
        return WithoutId(reply.reply);
    }
    void TearDown() override {
        // Nothing to log out from when Rpc was not called. TearDown runs before the fixture's
        // members are destroyed.
        if (handle_ != 0) {
            CLIENT_Logout(handle_);
        }
    }

    TempDir dir_;
    // Has to stay below dir_: members are initialised in the order of their declaration, and this
    // one asks dir_ for its path.
    std::filesystem::path scenario_ = dir_.File("scenario.json");
    // 0 stands for not logged in; Rpc sets it and TearDown reads it.
    int handle_ = 0;
};

TEST_F(OnvifFacePresets, SetsOverwritesAndRemovesPresetsAsTheJsonRpcSideSeesAndKeepsThem) {
    // The position matters further down, where the preset is saved again from pan 270 and has to
    // have changed.
    MoveTo("-0.5", "0");  // pan 90
    const std::string created = Ask(Op("SetPreset", "<tptz:PresetName>Dock</tptz:PresetName>"));
    EXPECT_EQ(ValueOf(created, "tptz:PresetToken"), "13") << "the first free number";
    // Without a name the camera makes one up from the number, Preset 14, which the JSON-RPC list
    // shows below.
    const std::string unnamed = Ask(Op("SetPreset"));
    EXPECT_EQ(ValueOf(unnamed, "tptz:PresetToken"), "14");

    nlohmann::json presets = Rpc("ptz", "getPresets", "null");
    ASSERT_TRUE(presets["params"]["presets"].is_array()) << presets;
    // A reference into presets, not a copy. It must not be used after presets is assigned again
    // further down.
    const nlohmann::json& list = presets["params"]["presets"];
    // Twelve presets were there before, and the two new ones follow them. The array counts from 0,
    // so number 13 stands at place 12.
    ASSERT_EQ(list.size(), 14u);
    EXPECT_EQ(list[12]["Index"], 13);
    EXPECT_EQ(list[12]["Name"], "Dock");
    EXPECT_EQ(list[13]["Name"], "Preset 14");
    EXPECT_NE(ReadFile(scenario_).find("\"Dock\""), std::string::npos) << "kept as ptz.setPreset keeps it";

    MoveTo("0.5", "0");  // pan 270
    // With the token of an existing preset SetPreset overwrites that one and answers with the same
    // token instead of taking a new number.
    EXPECT_EQ(ValueOf(Ask(Op("SetPreset", "<tptz:PresetToken>13</tptz:PresetToken>")), "tptz:PresetToken"),
              "13");
    // A copy of the setup as it is now. FindPreset gives a pointer into it, so the copy has to
    // outlive the checks.
    const camera::CameraSetup setup = camera_->Services()->Setup();
    ASSERT_NE(setup.FindPreset(13), nullptr);
    EXPECT_EQ(setup.FindPreset(13)->name, "Dock") << "no name given: the name stays";
    EXPECT_NEAR(setup.FindPreset(13)->position.pan, 270, 1e-6);
    // A preset may be saved under its own name; another's is refused (in the faults' table).
    Ask(Op("SetPreset", "<tptz:PresetToken>1</tptz:PresetToken><tptz:PresetName>Gate</tptz:PresetName>"));

    // Number 14 stays, which leaves a gap at 13. The SetPreset at the end of the test has to fill
    // that gap and not go on to 15.
    Ask(Op("RemovePreset", "<tptz:PresetToken>13</tptz:PresetToken>"));
    presets = Rpc("ptz", "getPresets", "null");
    EXPECT_EQ(presets["params"]["presets"].size(), 13u);
    EXPECT_EQ(ReadFile(scenario_).find("\"Dock\""), std::string::npos);
    EXPECT_EQ(ValueOf(Ask(Op("SetPreset", "<tptz:PresetName>Again</tptz:PresetName>")), "tptz:PresetToken"),
              "13")
        << "the freed number is the first free one again";
}

TEST_F(OnvifFacePresets, ATourIsCreatedFilledRunAndRemoved) {
    const std::string created = Ask(Op("CreatePresetTour"));
    const std::string token = ValueOf(created, "tptz:PresetTourToken");
    // The camera starts with three tours, so the new one is the fourth.
    ASSERT_EQ(token, "4");
    const std::string empty = Ask(Op("GetPresetTour", "<tptz:PresetTourToken>4</tptz:PresetTourToken>"));
    EXPECT_EQ(ValueOf(empty, "tt:Name"), "Tour 4");
    EXPECT_EQ(empty.find("tt:TourSpot"), std::string::npos);
    // A tour without spots can exist but cannot be started. The refusal is the sender's fault,
    // with 400.
    EXPECT_NE(Ask(Op("OperatePresetTour",
                     "<tptz:PresetTourToken>4</tptz:PresetTourToken>"
                     "<tptz:Operation>Start</tptz:Operation>"),
                  400)
                  .find("ter:InvalidPresetTour"),
              std::string::npos)
        << "nothing to run yet";

    Ask(Modify("4",
               "<tt:Name>Dock round</tt:Name><tt:AutoStart>false</tt:AutoStart>"
               "<tt:StartingCondition RandomPresetOrder=\"false\"><tt:Direction>Forward</tt:Direction>"
               "</tt:StartingCondition>" +
                   Spot("2", "PT0.2S") + Spot("5", "PT0.3S")));
    const nlohmann::json tours = Rpc("configManager", "getConfig", R"({"name":"PtzTour"})");
    ASSERT_EQ(tours["params"]["table"].size(), 4u) << tours;
    // The JSON-RPC side counts presets from 0 and stays in tour seconds: token 2 becomes
    // PresetIndex 1, and 200 ms at 100 ms a tour second becomes Duration 2. The ONVIF request
    // named no speed, so the 7 is the camera's own choice.
    EXPECT_EQ(tours["params"]["table"][3],
              nlohmann::json::parse(R"({"Name": "Dock round", "Enable": true, "Presets": [
                  {"PresetIndex": 1, "Duration": 2, "Speed": 7}, {"PresetIndex": 4, "Duration": 3, "Speed": 7}]})"));
    const std::string filled = Ask(Op("GetPresetTour", "<tptz:PresetTourToken>4</tptz:PresetTourToken>"));
    // The spots come back in the order and with the stays they were given, so the text that was
    // sent is found again unchanged.
    EXPECT_NE(filled.find(Spot("2", "PT0.2S") + Spot("5", "PT0.3S")), std::string::npos) << filled;
    // The request is well formed and the preset exists. It is the camera's state that forbids the
    // removal, hence 500 and not 400.
    EXPECT_NE(Ask(Op("RemovePreset", "<tptz:PresetToken>5</tptz:PresetToken>"), 500).find("ter:Action"),
              std::string::npos)
        << "a spot's preset stays while the tour visits it";

    Ask(Op("OperatePresetTour",
           "<tptz:PresetTourToken>4</tptz:PresetTourToken><tptz:Operation>Start</tptz:Operation>"));
    // The services count tours from 0, so token 4 is tour 3. The same step of one holds for the
    // checks that follow.
    EXPECT_EQ(camera_->Services()->RunningTourId(), 3);
    EXPECT_EQ(ValueOf(Ask(Op("GetPresetTour", "<tptz:PresetTourToken>4</tptz:PresetTourToken>")), "tt:State"),
              "Touring");
    // Tours before the running one go: it runs on under its new token.
    Ask(Op("RemovePresetTour", "<tptz:PresetTourToken>1</tptz:PresetTourToken>"));
    // Removing the first tour moves the later ones down by one: the running tour goes from 3 to 2
    // and its token from 4 to 3. The id of the running tour has to follow, or another tour would
    // seem to run.
    EXPECT_EQ(camera_->Services()->RunningTourId(), 2);
    EXPECT_EQ(ValueOf(Ask(Op("GetPresetTour", "<tptz:PresetTourToken>3</tptz:PresetTourToken>")), "tt:Name"),
              "Dock round");
    // A running tour given new spots runs on over them.
    Ask(Modify("3", Spot("1", "PT0.1S")));
    EXPECT_EQ(camera_->Services()->RunningTourId(), 2);
    // The token is 3 by now. Removing the running tour also has to end the run, which the JSON-RPC
    // side confirms below with the action None.
    Ask(Op("RemovePresetTour", "<tptz:PresetTourToken>3</tptz:PresetTourToken>"));
    EXPECT_EQ(camera_->Services()->RunningTourId(), std::nullopt) << "stopped before it went";
    // Three at the start, one created and two removed.
    EXPECT_EQ(camera_->Services()->Setup().tours.size(), 2u);
    EXPECT_EQ(Rpc("configManager", "getConfig", R"({"name":"PtzMovement"})")["params"]["table"]["Action"],
              "None");

    // The tours are kept with the presets: the file starts the camera with them as they were left, and never
    // with a tour whose preset has gone since.
    std::string error;
    // Loads the file as a scenario of its own, so this also shows that what the camera wrote can
    // be read again.
    const std::optional<camera::Scenario> kept = camera::Scenario::Load(scenario_.string(), &error);
    ASSERT_TRUE(kept) << error;
    // If Setup() returns a value, binding a reference to its member keeps the whole temporary
    // alive to the end of the scope.
    const std::vector<camera::Tour>& now = camera_->Services()->Setup().tours;
    // An ASSERT, because the loop below uses the index of one list for both.
    ASSERT_EQ(kept->setup.tours.size(), now.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(kept->setup.tours[i].name, now[i].name);
        EXPECT_EQ(kept->setup.tours[i].points.size(), now[i].points.size());
    }
}

TEST_F(OnvifFacePresets, TheNodeAndTheOptionsSayWhatIsImplemented) {
    const std::string node = Ask("<tptz:GetNodes/>");
    EXPECT_EQ(ValueOf(node, "tt:MaximumNumberOfPresets"), "200") << "the capacity, not the number present";
    EXPECT_EQ(ValueOf(node, "tt:MaximumNumberOfPresetTours"), "8");
    // Three tours at the start and five more make eight, the maximum the node declares. The next
    // one has to be refused.
    for (int i = 0; i < 5; ++i) {
        Ask(Op("CreatePresetTour"));
    }
    EXPECT_NE(Ask(Op("CreatePresetTour"), 500).find("ter:TooManyPresetTours"), std::string::npos);

    const std::string options = Ask(Op("GetPresetTourOptions"));
    EXPECT_NE(options.find("<tt:PresetToken>1</tt:PresetToken>"), std::string::npos) << options;
    EXPECT_NE(options.find("<tt:PresetToken>12</tt:PresetToken>"), std::string::npos);
    EXPECT_NE(options.find("<tt:StayTime><tt:Min>PT0.1S</tt:Min><tt:Max>PT8640S</tt:Max></tt:StayTime>"),
              std::string::npos)
        << "one tour second to a day of them, 100 ms each here";
    EXPECT_NE(options.find("<tt:Direction>Forward</tt:Direction>"), std::string::npos);
    // Recurring runs are not offered here, and ModifyPresetTour refuses a RecurringTime in the
    // table of faults below. The two have to change together.
    EXPECT_EQ(options.find("Recurring"), std::string::npos);
}

TEST_F(OnvifFacePresets, PresetsCannotBeSetOnTheWayOrPastTheCapacity) {
    // A far target on all axes, so that the camera is still on its way when SetPreset arrives.
    // MoveTo would not do here, as it waits for the end.
    Ask(Op("AbsoluteMove",
           R"(<tptz:Position><tt:PanTilt x="0.99" y="-1"/><tt:Zoom x="1"/></tptz:Position>)"));
    EXPECT_NE(Ask(Op("SetPreset"), 500).find("ter:MovingPTZ"), std::string::npos);
    // The camera has to stand first, or the saves below would meet it moving and not reach the
    // capacity.
    camera_->Services()->Halt();
    int32_t number = 0;
    while (camera_->Services()->Setup().presets.size() < camera::PtzModel::kMaxPresets) {
        // Saved through the services to spare a signed request for each preset. The ASSERT also
        // ends the loop: if a save failed, the number of presets would stop growing and the
        // condition would stay true.
        ASSERT_EQ(camera_->Services()->SavePresetHere({}, &number), camera::CameraServices::PresetEdit::Done);
    }
    EXPECT_NE(Ask(Op("SetPreset"), 500).find("ter:TooManyPresets"), std::string::npos);
    SCOPED_TRACE("saving over one is no new one");
    // A full list refuses only new numbers. Overwriting preset 1 leaves the count as it is, so it
    // has to succeed.
    Ask(Op("SetPreset", "<tptz:PresetToken>1</tptz:PresetToken>"));
}

TEST_F(OnvifFacePresets, AnswersBadArgumentsWithTheirFaultsAndChangesNothing) {
    struct Case {
        const char* name;
        std::string body;
        const char* fault;
    };
    // Used for a preset and for a tour, whose faults differ: ter:InvalidPresetName for the one,
    // ter:InvalidPresetTour for the other.
    const std::string tooLong(64, 'x');
    std::string manySpots;
    // The preset exists and the stay is allowed, so the number of spots is the one thing wrong
    // with this tour.
    for (int i = 0; i < 33; ++i) {
        manySpots += Spot("1", "PT1S");
    }
    // Each body should have one fault, as the camera may name the first it finds; the random
    // order, for example, comes with a good spot. A tour second is 100 ms here, so PT0.05S is
    // below the shortest stay, and P11D, 950400 s, is above the longest of 8640 s. Token 4 is the
    // first one past the three tours.
    const Case cases[] = {
        {"SetPreset, no profile", "<tptz:SetPreset/>", "ter:NoProfile"},
        {"SetPreset, another profile",
         "<tptz:SetPreset><tptz:ProfileToken>P2</tptz:ProfileToken></tptz:SetPreset>", "ter:NoProfile"},
        {"SetPreset, unknown token", Op("SetPreset", "<tptz:PresetToken>99</tptz:PresetToken>"),
         "ter:NoToken"},
        {"SetPreset, a token no number", Op("SetPreset", "<tptz:PresetToken>one</tptz:PresetToken>"),
         "ter:NoToken"},
        {"SetPreset, another's name", Op("SetPreset", "<tptz:PresetName>Gate</tptz:PresetName>"),
         "ter:PresetExist"},
        {"SetPreset, too long a name", Op("SetPreset", "<tptz:PresetName>" + tooLong + "</tptz:PresetName>"),
         "ter:InvalidPresetName"},
        {"SetPreset, a control character", Op("SetPreset", "<tptz:PresetName>a\x7f</tptz:PresetName>"),
         "ter:InvalidPresetName"},
        {"SetPreset, a name of elements", Op("SetPreset", "<tptz:PresetName><b>x</b></tptz:PresetName>"),
         "ter:InvalidPresetName"},
        {"RemovePreset, no token", Op("RemovePreset"), "ter:NoToken"},
        {"RemovePreset, unknown token", Op("RemovePreset", "<tptz:PresetToken>0</tptz:PresetToken>"),
         "ter:NoToken"},
        {"GetPresetTour, no token", Op("GetPresetTour"), "ter:NoToken"},
        {"GetPresetTour, unknown token",
         Op("GetPresetTour", "<tptz:PresetTourToken>4</tptz:PresetTourToken>"), "ter:NoToken"},
        {"GetPresetTourOptions, no profile", "<tptz:GetPresetTourOptions/>", "ter:NoProfile"},
        {"GetPresetTourOptions, unknown token",
         Op("GetPresetTourOptions", "<tptz:PresetTourToken>x</tptz:PresetTourToken>"), "ter:NoToken"},
        {"CreatePresetTour, no profile", "<tptz:CreatePresetTour/>", "ter:NoProfile"},
        {"ModifyPresetTour, no tour", Op("ModifyPresetTour"), "ter:InvalidPresetTour"},
        {"ModifyPresetTour, unknown token", Modify("9", ""), "ter:NoToken"},
        {"ModifyPresetTour, no token", Modify("", ""), "ter:NoToken"},
        {"ModifyPresetTour, unknown spot preset", Modify("1", Spot("99", "PT1S")), "ter:InvalidPresetTour"},
        {"ModifyPresetTour, spot without preset",
         Modify("1",
                "<tt:TourSpot><tt:PresetDetail><tt:Home>true"
                "</tt:Home></tt:PresetDetail></tt:TourSpot>"),
         "ter:InvalidPresetTour"},
        {"ModifyPresetTour, stay no duration", Modify("1", Spot("1", "five")), "ter:InvalidPresetTour"},
        {"ModifyPresetTour, stay too short", Modify("1", Spot("1", "PT0.05S")), "ter:InvalidPresetTour"},
        {"ModifyPresetTour, stay too long", Modify("1", Spot("1", "P11D")), "ter:InvalidPresetTour"},
        {"ModifyPresetTour, random order",
         Modify("1", "<tt:StartingCondition RandomPresetOrder=\"true\"/>" + Spot("1", "PT1S")),
         "ter:InvalidPresetTour"},
        {"ModifyPresetTour, backward",
         Modify("1", "<tt:StartingCondition><tt:Direction>Backward</tt:Direction></tt:StartingCondition>"),
         "ter:InvalidPresetTour"},
        {"ModifyPresetTour, recurring",
         Modify("1", "<tt:StartingCondition><tt:RecurringTime>3</tt:RecurringTime></tt:StartingCondition>"),
         "ter:InvalidPresetTour"},
        {"ModifyPresetTour, auto start", Modify("1", "<tt:AutoStart>true</tt:AutoStart>"),
         "ter:InvalidPresetTour"},
        {"ModifyPresetTour, too long a name", Modify("1", "<tt:Name>" + tooLong + "</tt:Name>"),
         "ter:InvalidPresetTour"},
        {"ModifyPresetTour, too many spots", Modify("1", manySpots), "ter:InvalidPresetTour"},
        {"RemovePresetTour, unknown token",
         Op("RemovePresetTour", "<tptz:PresetTourToken>4</tptz:PresetTourToken>"), "ter:NoToken"},
    };
    // A copy taken before the first case, so that a refused edit that still left a trace shows in
    // the comparison after the last.
    const camera::CameraSetup before = camera_->Services()->Setup();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = Ask(c.body, 400);
        EXPECT_NE(body.find("ter:InvalidArgVal"), std::string::npos) << body;
        EXPECT_NE(body.find(c.fault), std::string::npos) << body;
    }
    const camera::CameraSetup after = camera_->Services()->Setup();
    EXPECT_EQ(after.presets.size(), before.presets.size());
    ASSERT_EQ(after.tours.size(), before.tours.size());
    // The cases that modify an existing tour all name token 1, so the first tour is the one that a
    // half-applied edit would have changed.
    EXPECT_EQ(after.tours[0].points.size(), before.tours[0].points.size());
    EXPECT_EQ(after.tours[0].name, before.tours[0].name);
}

TEST(OnvifDurations, ReadsAndWritesXsDurations) {
    // P1DT1H is 86400000 + 3600000 = 90000000 ms. Refused are a P or T with nothing after it, a
    // number without its unit, units out of order, a fraction on anything but seconds, a minus
    // sign and years, whose length is not fixed. P400D is well formed but too long.
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"PT5S", 5000},           {"PT0.25S", 250},         {"PT1M30S", 90000},      {"P1DT1H", 90000000},
        {"P1D", 86400000},        {"PT", std::nullopt},     {"P", std::nullopt},     {"PT5", std::nullopt},
        {"PT1S5M", std::nullopt}, {"PT1.5M", std::nullopt}, {"-PT5S", std::nullopt}, {"P1Y", std::nullopt},
        {"P400D", std::nullopt},  {"P1DT", std::nullopt},   {"PTxS", std::nullopt},
    };
    for (const auto& [text, ms] : cases) {
        // Both sides are optionals: a refused text equals only nullopt, so a reader that returned
        // 0 for it would fail.
        EXPECT_EQ(camera::onvif::ReadXsDurationMs(text), ms) << text;
    }
    // The writer uses seconds alone, even beyond a day, so 86401005 ms is PT86401.005S and not
    // P1DT1.005S. Zeros at the end of the fraction are dropped, and the point goes with them when
    // nothing is left: 250 gives 0.25 and 5000 gives 5.
    EXPECT_EQ(camera::onvif::XsDurationText(5000), "PT5S");
    EXPECT_EQ(camera::onvif::XsDurationText(250), "PT0.25S");
    EXPECT_EQ(camera::onvif::XsDurationText(86401005), "PT86401.005S");
}

}  // namespace
}  // namespace kelomira::testing
