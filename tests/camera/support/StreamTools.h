// Debian's ffprobe and ffmpeg run on a camera's RTSP stream, their output in files and the password kept out
// of the test's own output.
#ifndef KELOMIRA_TESTS_STREAM_TOOLS_H
#define KELOMIRA_TESTS_STREAM_TOOLS_H

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CameraTestSupport.h"

namespace kelomira::testing {

struct ToolRun {
    int status = -1;  // the exit code; -1 when it did not end by itself
    std::string out;
    std::string err;
};

// Runs a tool with its output in files, for at most 30 s; secret never reaches what it answers.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& secret = kTestPassword);

// The URL with the test user's name and password in it, as ffmpeg takes them; the password's blanks escaped.
std::string UrlWithCredentials(int port, const std::string& password);
std::string PlainUrl(int port);

// ffprobe's view of the stream's one video stream; an empty object when it refused or failed.
nlohmann::json ProbeStream(const std::string& url, const char* transport, ToolRun* run = nullptr,
                           const std::string& secret = kTestPassword);

}  // namespace kelomira::testing

#endif
