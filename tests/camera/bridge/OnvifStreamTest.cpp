// The bridge's keloMiraControl.getStreamUri: the ONVIF camera's own stream, asked for at each request and
// handed on without any account in it, or the error the simulated camera gives without a stream.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "BridgeFixture.h"
#include "OnvifProxy.h"
#include "StreamTools.h"
#include "rpc/RpcErrors.h"

namespace kelomira::testing {
namespace {

using nlohmann::json;

constexpr const char* kNoStream = "The camera has no stream";

json StreamUriReply(const std::string& uri) {
    return {{"result", true}, {"params", {{"uri", uri}}}};
}

class OnvifBridgeStream : public BridgeFixture {};

TEST_F(OnvifBridgeStream, AnswersTheCamerasStreamWhichFfprobeReadsWithTheCamerasAccount) {
    deviceRtspPort_ = 0;
    ASSERT_NO_FATAL_FAILURE(StartDevice(""));
    ASSERT_TRUE(StartBridge(""));
    const int rtspPort = Device().RtspPort();
    ASSERT_GT(rtspPort, 0);

    // Each request asks the camera, whose URI may not last.
    const std::size_t before = Device().CountRequests("onvif.GetStreamUri");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Call("keloMiraControl.getStreamUri"), StreamUriReply(PlainUrl(rtspPort)));
    }
    EXPECT_EQ(Device().CountRequests("onvif.GetStreamUri"), before + 2);

    ToolRun run;
    const json stream =
        ProbeStream(UrlWithCredentials(rtspPort, kOnvifPassword), "tcp", &run, kOnvifPassword);
    EXPECT_EQ(stream.value("codec_name", ""), "h264") << run.err;
}

TEST_F(OnvifBridgeStream, WithoutAStreamAnswersAsTheSimulatedCameraDoes) {
    ASSERT_NO_FATAL_FAILURE(StartDevice(""));
    ASSERT_TRUE(StartBridge(""));
    const json reply = Call("keloMiraControl.getStreamUri");
    EXPECT_EQ(ErrorCode(reply), camera::RpcUnknownMethod) << reply;
    EXPECT_EQ(ErrorMessage(reply), kNoStream) << reply;
}

TEST_F(OnvifBridgeStream, HandsOnOnlyAnRtspUriAndNeverAnAccountInIt) {
    deviceRtspPort_ = 0;
    ASSERT_NO_FATAL_FAILURE(StartDevice(""));
    OnvifProxy proxy(Device().OnvifPort());
    ASSERT_TRUE(StartBridge(R"({"requestTimeoutMs": 1000})", proxy.DeviceUrl()));
    const auto uriBecomes = [](const std::string& uri) {
        return [uri](OnvifProxy::Answer answer) {
            answer.body = std::regex_replace(answer.body, std::regex("<tt:Uri>[^<]*</tt:Uri>"),
                                             "<tt:Uri>" + uri + "</tt:Uri>");
            return answer;
        };
    };
    constexpr const char* kFault =
        R"(<?xml version="1.0"?><s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" )"
        R"(xmlns:ter="http://www.onvif.org/ver10/error"><s:Body><s:Fault><s:Code><s:Value>s:Sender</s:Value>)"
        R"(<s:Subcode><s:Value>ter:InvalidArgVal</s:Value><s:Subcode><s:Value>ter:InvalidStreamSetup</s:Value>)"
        R"(</s:Subcode></s:Subcode></s:Code><s:Reason><s:Text xml:lang="en">No stream</s:Text></s:Reason>)"
        R"(</s:Fault></s:Body></s:Envelope>)";

    struct Case {
        const char* name;
        OnvifProxy::Change change;
        std::string uri;  // the URI handed on, or empty for an error reply
        int code = 0;
        std::string message;  // how the error's message begins
    };
    const Case cases[] = {
        {"a user and password taken out", uriBecomes("rtsp://admin:secret@192.0.2.7:554/live?session=4f2a"),
         "rtsp://192.0.2.7:554/live?session=4f2a", 0, ""},
        {"a user alone taken out", uriBecomes("rtsps://viewer@camera.example/h264"),
         "rtsps://camera.example/h264", 0, ""},
        {"an http URI", uriBecomes("http://192.0.2.7/stream"), "", camera::RpcUnknownMethod, kNoStream},
        {"no URI", uriBecomes(""), "", camera::RpcUnknownMethod, kNoStream},
        {"a URI without a host", uriBecomes("rtsp:///stream"), "", camera::RpcUnknownMethod, kNoStream},
        {"a fault",
         [](OnvifProxy::Answer) {
             return OnvifProxy::Answer{400, kFault};
         },
         "", camera::RpcUnknownMethod, kNoStream},
        {"an answer that is no SOAP",
         [](OnvifProxy::Answer) {
             return OnvifProxy::Answer{200, "<html/>"};
         },
         "", camera::RpcUnknownMethod, kNoStream},
        {"no answer in time",
         [](OnvifProxy::Answer answer) {
             std::this_thread::sleep_for(std::chrono::milliseconds(1500));
             return answer;
         },
         "", camera::RpcDeviceFailure, "ONVIF GetStreamUri: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proxy.SetChange("GetStreamUri", c.change);
        const json reply = Call("keloMiraControl.getStreamUri");
        if (!c.uri.empty()) {
            EXPECT_EQ(reply, StreamUriReply(c.uri));
            continue;
        }
        EXPECT_EQ(ErrorCode(reply), c.code) << reply;
        EXPECT_EQ(ErrorMessage(reply).rfind(c.message, 0), 0u) << reply;
    }
}

}  // namespace
}  // namespace kelomira::testing
