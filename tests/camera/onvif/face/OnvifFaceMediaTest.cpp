// The ONVIF face's media configurations seen from the wire: they agree with the profile, and what they cannot
// use gets the media service's faults.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "CameraTestSupport.h"
#include "OnvifFaceFixture.h"
#include "onvif/SoapXml.h"

namespace kelomira::testing {
namespace {

namespace onvif = camera::onvif;
using onvif::Child;
using onvif::ns::kMedia;
using onvif::ns::kSchema;

// What the media tests share: asking a signed question and taking the answer apart. Requests that
// should be refused go through Post directly, since Ask counts anything but a 200 as a failure.
class OnvifFaceMedia : public OnvifFaceFixture {
protected:
    // The element the operation answers in its response, and everything in it.
    struct Response {
        // The document owns the tree and the node below is only a handle into it. They are kept
        // together, and callers keep the Response alive for as long as they use any node taken
        // from it.
        pugi::xml_document document;
        pugi::xml_node response;
    };

    // The signed request's response element; an empty node (and a failure) when it is none.
    void Ask(const std::string& body, Response& answer) {
        // The fatal assertions need a function that returns void, which is why the answer comes
        // back through a parameter. They leave only Ask, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        const httplib::Result result = Post(Signed(body));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
        // load_string parses a copy of the text, so the nodes stay valid after the HTTP result is
        // gone.
        ASSERT_TRUE(answer.document.load_string(result->body.c_str()));
        answer.response =
            onvif::FirstElement(Child(onvif::FirstElement(answer.document), onvif::ns::kSoap, "Body"));
        // This also catches a body with no element or with a SOAP fault, neither of which is in
        // the media namespace. The response's own name is not checked here.
        ASSERT_EQ(onvif::NamespaceOf(answer.response), kMedia) << result->body;
    }

    // An element's attributes and content, whatever its own name.
    static std::string Content(const pugi::xml_node& node) {
        // The name is left out because one configuration goes by several: VideoSourceConfiguration
        // in the profile, Configurations or Configuration in the other answers. Two nodes match
        // when their attributes and children are written alike, in the same order.
        std::ostringstream out;
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            out << attribute.name() << "=\"" << attribute.value() << "\" ";
        }
        for (const pugi::xml_node& child : node.children()) {
            // Raw format adds no indentation or line breaks, so how deep a node sits in its answer
            // does not change the text.
            child.print(out, "", pugi::format_raw);
        }
        return out.str();
    }
    // std::stoi throws on text that does not start with a number, so such an element fails the
    // test instead of counting as 0.
    static int Number(const pugi::xml_node& node) { return std::stoi(onvif::TextOf(node)); }

    // A member, so that the scenario file written into it lasts as long as the test that uses it.
    TempDir files_;
};

// The encoder as the camera has it: the snapshots' JPEG without a stream, the stream's H.264 with one. The
// scenario's sizes differ from the defaults and from each other, so that every answer shows where it takes
// its values from.
struct EncoderCase {
    const char* name;
    // Chooses the port setting in StartFor, and in the tests whether the H264 parts are expected.
    bool streaming;
    const char* encoding;
    int width, height, frameRate, bitrateKbps;
    // Compared as a whole list, so a missing, extra or misplaced child fails the test.
    std::vector<std::string> elements;  // the configuration's children, in the schema's order
};

// Both rows run on the one scenario that StartFor writes. 800 by 448 is its snapshot and 480 by
// 272 its stream, while the rate of 1 and the bitrate of 0 without a stream do not come from the
// scenario's numbers.
const EncoderCase kEncoderCases[] = {
    {"without a stream",
     false,
     "JPEG",
     800,
     448,
     1,
     0,
     {"Name", "UseCount", "Encoding", "Resolution", "Quality", "RateControl", "Multicast", "SessionTimeout"}},
    {"with a stream",
     true,
     "H264",
     480,
     272,
     10,
     600,
     {"Name", "UseCount", "Encoding", "Resolution", "Quality", "RateControl", "H264", "Multicast",
      "SessionTimeout"}},
};

// Starts the face on a known scenario, with or without a stream, for tests that go through
// kEncoderCases.
class OnvifFaceEncoder : public OnvifFaceMedia {
protected:
    // Called once for each row, so one test starts the face twice. Tokens and nodes from the row
    // before must not be carried over, and both tests read them anew after each start.
    void StartFor(const EncoderCase& c) {
        WriteFile(files_.File("scenario.json"),
                  R"({"snapshot": {"width": 800, "height": 448},
                      "stream": {"width": 480, "height": 272, "rate": 10, "bitrateKbps": 600}})");
        camera::CameraOptions options = TestCameraOptions();
        options.scenarioPath = files_.File("scenario.json").string();
        // Port 0 turns the stream on at a port the system picks, so tests running side by side do
        // not collide; -1 leaves it off.
        options.rtspPort = c.streaming ? 0 : -1;
        StartFace(std::move(options));
    }
    static std::vector<std::string> ChildNames(const pugi::xml_node& node) {
        std::vector<std::string> names;
        for (const pugi::xml_node& child : node.children()) {
            // Text and comments between the elements are nodes too in pugixml, and would spoil the
            // list of names.
            if (child.type() == pugi::node_element) {
                // Each child has to be in the schema's namespace. This is no fatal check, so the
                // list is still completed and the caller can show all of it.
                EXPECT_EQ(onvif::NamespaceOf(child), kSchema) << child.name();
                names.emplace_back(onvif::LocalName(child));
            }
        }
        return names;
    }
};

TEST_F(OnvifFaceEncoder, TheConfigurationsAreTheProfilesOwnAndDescribeTheEncoder) {
    for (const EncoderCase& c : kEncoderCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartFor(c));
        // Source and encoder below, and the expected nodes of the queries, point into this
        // document, so it is declared outside the loop over them.
        Response profile;
        ASSERT_NO_FATAL_FAILURE(
            Ask("<trt:GetProfile><trt:ProfileToken>Profile_1</trt:ProfileToken></trt:GetProfile>", profile));
        // The Profile element belongs to the media service, but what it holds belongs to the
        // schema, so the namespace changes on the way down.
        const pugi::xml_node source =
            Child(Child(profile.response, kMedia, "Profile"), kSchema, "VideoSourceConfiguration");
        const pugi::xml_node encoder =
            Child(Child(profile.response, kMedia, "Profile"), kSchema, "VideoEncoderConfiguration");
        // An empty node counts as false. Without this stop, a missing configuration would only
        // show later as empty tokens and confusing mismatches.
        ASSERT_TRUE(source && encoder);
        // The tokens are taken from the profile and sent back, as a client would do, so this test
        // does not depend on how they are spelled.
        const std::string sourceToken = source.attribute("token").value();
        const std::string encoderToken = encoder.attribute("token").value();

        struct Query {
            std::string body;
            const char* element;
            pugi::xml_node expected;
        };
        // The plural requests answer with Configurations and the ones by token with Configuration.
        // Each of the four must give the same content as the profile.
        const Query queries[] = {
            {"<trt:GetVideoSourceConfigurations/>", "Configurations", source},
            {"<trt:GetVideoSourceConfiguration><trt:ConfigurationToken>" + sourceToken +
                 "</trt:ConfigurationToken></trt:GetVideoSourceConfiguration>",
             "Configuration", source},
            {"<trt:GetVideoEncoderConfigurations/>", "Configurations", encoder},
            {"<trt:GetVideoEncoderConfiguration><trt:ConfigurationToken>" + encoderToken +
                 "</trt:ConfigurationToken></trt:GetVideoEncoderConfiguration>",
             "Configuration", encoder},
        };
        for (const Query& query : queries) {
            SCOPED_TRACE(query.body);
            Response answer;
            ASSERT_NO_FATAL_FAILURE(Ask(query.body, answer));
            const std::vector<pugi::xml_node> configurations =
                onvif::Children(answer.response, kMedia, query.element);
            // Fatal, because front() below must not be called on an empty list.
            ASSERT_EQ(configurations.size(), 1u) << "the camera's one configuration";
            EXPECT_EQ(Content(configurations.front()), Content(query.expected));
        }

        EXPECT_EQ(ChildNames(encoder), c.elements);
        EXPECT_EQ(onvif::TextOf(Child(encoder, kSchema, "Encoding")), c.encoding);
        EXPECT_EQ(Number(Child(Child(encoder, kSchema, "Resolution"), kSchema, "Width")), c.width);
        EXPECT_EQ(Number(Child(Child(encoder, kSchema, "Resolution"), kSchema, "Height")), c.height);
        const pugi::xml_node rate = Child(encoder, kSchema, "RateControl");
        // The order is checked here too, as it is for the encoder's own children.
        EXPECT_EQ(ChildNames(rate),
                  (std::vector<std::string>{"FrameRateLimit", "EncodingInterval", "BitrateLimit"}));
        EXPECT_EQ(Number(Child(rate, kSchema, "FrameRateLimit")), c.frameRate);
        EXPECT_EQ(Number(Child(rate, kSchema, "EncodingInterval")), 1);
        EXPECT_EQ(Number(Child(rate, kSchema, "BitrateLimit")), c.bitrateKbps);
        if (c.streaming) {
            // A key frame a second.
            const pugi::xml_node h264 = Child(encoder, kSchema, "H264");
            EXPECT_EQ(ChildNames(h264), (std::vector<std::string>{"GovLength", "H264Profile"}));
            // With the scenario's stream that is a GovLength of 10 at 10 frames a second.
            EXPECT_EQ(Number(Child(h264, kSchema, "GovLength")), c.frameRate);
            EXPECT_EQ(onvif::TextOf(Child(h264, kSchema, "H264Profile")), "Baseline");
        }

        // The source is the camera's picture, the snapshot's size either way.
        EXPECT_EQ(Child(source, kSchema, "Bounds").attribute("width").as_int(), 800);
        EXPECT_EQ(Child(source, kSchema, "Bounds").attribute("height").as_int(), 448);
        Response sources;
        ASSERT_NO_FATAL_FAILURE(Ask("<trt:GetVideoSources/>", sources));
        // The token is what ties the configuration to its source: a client looks it up among the
        // video sources, so the two answers have to agree.
        EXPECT_EQ(onvif::TextOf(Child(source, kSchema, "SourceToken")),
                  Child(sources.response, kMedia, "VideoSources").attribute("token").value());
    }
}

// Compares the options with the configuration the camera reports, not with the numbers in
// kEncoderCases. The two answers are thus held to each other, and the test above holds the
// configuration to the scenario.
TEST_F(OnvifFaceEncoder, TheOptionsHoldWhatTheConfigurationHolds) {
    for (const EncoderCase& c : kEncoderCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartFor(c));
        Response configuration;
        ASSERT_NO_FATAL_FAILURE(Ask("<trt:GetVideoEncoderConfigurations/>", configuration));
        const pugi::xml_node encoder = Child(configuration.response, kMedia, "Configurations");
        const pugi::xml_node resolution = Child(encoder, kSchema, "Resolution");
        const pugi::xml_node rate = Child(encoder, kSchema, "RateControl");
        const std::string token = encoder.attribute("token").value();

        // Either token, both or none: the one encoder's options.
        const std::string asked[] = {
            "",
            "<trt:ConfigurationToken>" + token + "</trt:ConfigurationToken>",
            "<trt:ProfileToken>Profile_1</trt:ProfileToken>",
            "<trt:ConfigurationToken>" + token +
                "</trt:ConfigurationToken><trt:ProfileToken>Profile_1</trt:ProfileToken>",
        };
        // The answer may not depend on which tokens were sent, so all the checks are repeated for
        // each of the four ways of asking.
        for (const std::string& tokens : asked) {
            SCOPED_TRACE(tokens);
            Response answer;
            ASSERT_NO_FATAL_FAILURE(Ask("<trt:GetVideoEncoderConfigurationOptions>" + tokens +
                                            "</trt:GetVideoEncoderConfigurationOptions>",
                                        answer));
            const pugi::xml_node options = Child(answer.response, kMedia, "Options");
            // JPEG is offered either way, while H264 appears only when there is a stream to carry
            // it.
            EXPECT_EQ(ChildNames(options), c.streaming
                                               ? (std::vector<std::string>{"QualityRange", "JPEG", "H264"})
                                               : (std::vector<std::string>{"QualityRange", "JPEG"}));
            const pugi::xml_node quality = Child(options, kSchema, "QualityRange");
            // Quality is the one range that only has to contain the configured value. The ranges
            // further down must start and end at it.
            EXPECT_LE(Number(Child(quality, kSchema, "Min")), Number(Child(encoder, kSchema, "Quality")));
            EXPECT_GE(Number(Child(quality, kSchema, "Max")), Number(Child(encoder, kSchema, "Quality")));

            // The encoding the configuration has is offered with exactly its values.
            const pugi::xml_node offered = Child(options, kSchema, c.streaming ? "H264" : "JPEG");
            EXPECT_EQ(ChildNames(offered),
                      c.streaming ? (std::vector<std::string>{"ResolutionsAvailable", "GovLengthRange",
                                                              "FrameRateRange", "EncodingIntervalRange",
                                                              "H264ProfilesSupported"})
                                  : (std::vector<std::string>{"ResolutionsAvailable", "FrameRateRange",
                                                              "EncodingIntervalRange"}));
            const std::vector<pugi::xml_node> sizes =
                onvif::Children(offered, kSchema, "ResolutionsAvailable");
            // Stops here if there is no size or more than one, since front() is used next.
            ASSERT_EQ(sizes.size(), 1u);
            // Both elements hold just a width and a height under different names, which is the
            // difference Content ignores.
            EXPECT_EQ(Content(sizes.front()), Content(resolution));
            // Pairs each range offered with the element of the configuration it has to match. With
            // a stream, FrameRateRange must run from 10 to 10.
            std::vector<std::pair<std::string, pugi::xml_node>> ranges = {
                {"FrameRateRange", Child(rate, kSchema, "FrameRateLimit")},
                {"EncodingIntervalRange", Child(rate, kSchema, "EncodingInterval")}};
            // GovLength and the H.264 profile exist only in the H264 element, so without a stream
            // there is nothing to compare them with.
            if (c.streaming) {
                ranges.emplace_back("GovLengthRange",
                                    Child(Child(encoder, kSchema, "H264"), kSchema, "GovLength"));
                EXPECT_EQ(onvif::TextOf(Child(offered, kSchema, "H264ProfilesSupported")),
                          onvif::TextOf(Child(Child(encoder, kSchema, "H264"), kSchema, "H264Profile")));
            }
            for (const auto& [range, value] : ranges) {
                SCOPED_TRACE(range);
                // A minimum and maximum that both equal the value leave a client no other choice
                // than what the encoder does.
                EXPECT_EQ(Number(Child(Child(offered, kSchema, range.c_str()), kSchema, "Min")),
                          Number(value));
                EXPECT_EQ(Number(Child(Child(offered, kSchema, range.c_str()), kSchema, "Max")),
                          Number(value));
            }
        }
    }
}

TEST_F(OnvifFaceMedia, RefusesWhatItCannotUseWithTheMediaFaults) {
    // One setup for several rows. With a known profile it is itself refused as
    // ter:InvalidStreamSetup, yet with an unknown or missing profile the fault is ter:NoProfile:
    // the profile is looked at before the setup.
    const std::string rtsp =
        "<trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport><tt:Protocol>RTSP</tt:Protocol>"
        "</tt:Transport></trt:StreamSetup>";
    struct Case {
        const char* name;
        std::string body;
        const char* subcode;
    };
    // A token that is empty, holds an element instead of text or sits in the wrong namespace is
    // refused like an unknown one. For the options an empty profile token is a fault too, though
    // the token may be left out altogether, as the test above shows.
    const Case cases[] = {
        {"a source configuration without its token", "<trt:GetVideoSourceConfiguration/>", "ter:NoConfig"},
        {"an unknown source configuration",
         "<trt:GetVideoSourceConfiguration><trt:ConfigurationToken>other</trt:ConfigurationToken>"
         "</trt:GetVideoSourceConfiguration>",
         "ter:NoConfig"},
        {"the encoder's token for the source",
         "<trt:GetVideoSourceConfiguration><trt:ConfigurationToken>VideoEncoderConfig_1</"
         "trt:ConfigurationToken>"
         "</trt:GetVideoSourceConfiguration>",
         "ter:NoConfig"},
        {"an empty encoder configuration token",
         "<trt:GetVideoEncoderConfiguration><trt:ConfigurationToken/></trt:GetVideoEncoderConfiguration>",
         "ter:NoConfig"},
        {"the source's token for the encoder",
         "<trt:GetVideoEncoderConfiguration><trt:ConfigurationToken>VideoSourceConfig_1</"
         "trt:ConfigurationToken>"
         "</trt:GetVideoEncoderConfiguration>",
         "ter:NoConfig"},
        {"a token that is no text",
         "<trt:GetVideoEncoderConfiguration><trt:ConfigurationToken><tt:Name>VideoEncoderConfig_1</tt:Name>"
         "</trt:ConfigurationToken></trt:GetVideoEncoderConfiguration>",
         "ter:NoConfig"},
        {"the token in another namespace",
         "<trt:GetVideoEncoderConfiguration><tt:ConfigurationToken>VideoEncoderConfig_1</"
         "tt:ConfigurationToken>"
         "</trt:GetVideoEncoderConfiguration>",
         "ter:NoConfig"},
        {"options of an unknown encoder",
         "<trt:GetVideoEncoderConfigurationOptions><trt:ConfigurationToken>other</trt:ConfigurationToken>"
         "<trt:ProfileToken>Profile_1</trt:ProfileToken></trt:GetVideoEncoderConfigurationOptions>",
         "ter:NoConfig"},
        {"options of an unknown profile",
         "<trt:GetVideoEncoderConfigurationOptions><trt:ConfigurationToken>VideoEncoderConfig_1"
         "</trt:ConfigurationToken><trt:ProfileToken>other</trt:ProfileToken>"
         "</trt:GetVideoEncoderConfigurationOptions>",
         "ter:NoProfile"},
        {"options of an empty profile token",
         "<trt:GetVideoEncoderConfigurationOptions><trt:ProfileToken/></"
         "trt:GetVideoEncoderConfigurationOptions>",
         "ter:NoProfile"},
        {"a stream of an unknown profile",
         "<trt:GetStreamUri>" + rtsp + "<trt:ProfileToken>other</trt:ProfileToken></trt:GetStreamUri>",
         "ter:NoProfile"},
        {"a stream of no profile", "<trt:GetStreamUri>" + rtsp + "</trt:GetStreamUri>", "ter:NoProfile"},
        {"a stream over RTSP",
         "<trt:GetStreamUri>" + rtsp + "<trt:ProfileToken>Profile_1</trt:ProfileToken></trt:GetStreamUri>",
         "ter:InvalidStreamSetup"},
        {"a stream without its setup",
         "<trt:GetStreamUri><trt:ProfileToken>Profile_1</trt:ProfileToken></trt:GetStreamUri>",
         "ter:InvalidStreamSetup"},
        {"a stream of an unknown type",
         "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>Carrier-Pigeon</tt:Stream></trt:StreamSetup>"
         "<trt:ProfileToken>Profile_1</trt:ProfileToken></trt:GetStreamUri>",
         "ter:InvalidStreamSetup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signed, so the refusal comes from what the body asks for and not from a missing log-in.
        const httplib::Result result = Post(Signed(c.body));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        // The codes go from general to particular, and only the last differs between rows. Each is
        // searched for by itself, so their nesting is not checked.
        for (const char* code : {"s:Sender", "ter:InvalidArgVal", c.subcode}) {
            // The tags around the code make it match as a whole value, so a longer code that
            // merely contains it does not pass. They also tie the test to the s prefix the face
            // writes.
            EXPECT_NE(result->body.find(std::string("<s:Value>") + code + "</s:Value>"), std::string::npos)
                << code << " in " << result->body;
        }
    }
}

TEST_F(OnvifFaceMedia, EveryConfigurationNeedsTheLogIn) {
    // The last body has no stream setup, which a signed request would get ter:InvalidStreamSetup
    // for. Here the missing log-in has to be reported first, before anything in the body is
    // judged.
    for (const char* body :
         {"<trt:GetVideoSourceConfigurations/>",
          "<trt:GetVideoSourceConfiguration><trt:ConfigurationToken>VideoSourceConfig_1</"
          "trt:ConfigurationToken>"
          "</trt:GetVideoSourceConfiguration>",
          "<trt:GetVideoEncoderConfigurations/>",
          "<trt:GetVideoEncoderConfiguration><trt:ConfigurationToken>VideoEncoderConfig_1</"
          "trt:ConfigurationToken>"
          "</trt:GetVideoEncoderConfiguration>",
          "<trt:GetVideoEncoderConfigurationOptions/>",
          "<trt:GetStreamUri><trt:ProfileToken>Profile_1</trt:ProfileToken></trt:GetStreamUri>"}) {
        SCOPED_TRACE(body);
        // The envelope is built with an empty header in place of the one Signed would supply, so
        // the request carries no credentials.
        EXPECT_TRUE(NotAuthorized(Post(onvif::Envelope({}, body))));
    }
}

}  // namespace
}  // namespace kelomira::testing
