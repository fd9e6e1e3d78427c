/*
 * Starts a command-line tool as a child process, waits for it by polling and reads its output back
 * from files in a temporary directory. The probe builds on this runner: it hands ffprobe a stream
 * URL, such as the two URL builders make, and turns the JSON it prints into one object. A failed
 * start, a timeout or a death by signal shows in the exit status as -1.
 */
#include "StreamTools.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace kelomira::testing {

using nlohmann::json;

namespace {

constexpr auto kToolTimeout = std::chrono::seconds(30);

}  // namespace

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& secret) {
    TempDir files;
    const std::string outPath = files.File("out").string();
    const std::string errPath = files.File("err").string();
    // The pointers borrow the strings in arguments, which outlive the spawn call; the list must
    // end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Files take any amount of output, where a full pipe would block the child while the loop
    // below only waits.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolRun run;
    if (spawned != 0) {
        run.err = arguments[0] + " cannot be started: install ffmpeg";
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie.
            waitpid(pid, &status, 0);
            run.err = "timed out";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    // An empty secret skips the loop, because find would match it at every position and the
    // replacing would not end.
    for (std::size_t at = 0; !secret.empty() && (at = run.err.find(secret, at)) != std::string::npos;) {
        run.err.replace(at, secret.size(), "***");
    }
    return run;
}

std::string UrlWithCredentials(int port, const std::string& password) {
    std::string escaped;
    for (char c : password) {
        escaped += c == ' ' ? std::string("%20") : std::string(1, c);
    }
    return "rtsp://" + std::string(kTestUser) + ":" + escaped + "@127.0.0.1:" + std::to_string(port) +
           "/stream";
}

std::string PlainUrl(int port) {
    return "rtsp://127.0.0.1:" + std::to_string(port) + "/stream";
}

json ProbeStream(const std::string& url, const char* transport, ToolRun* run, const std::string& secret) {
    ToolRun probe = RunTool(
        {"ffprobe", "-v", "error", "-rtsp_transport", transport, "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,profile,width,height,avg_frame_rate", "-of", "json", url},
        secret);
    // With exceptions off, bad JSON gives a discarded value, which fails is_object below and
    // leaves the empty object.
    json streams = json::parse(probe.out, nullptr, false);
    json stream = json::object();
    if (probe.status == 0 && streams.is_object() && streams.contains("streams") &&
        !streams["streams"].empty()) {
        stream = streams["streams"][0];
    }
    if (run != nullptr) {
        *run = std::move(probe);
    }
    return stream;
}

}  // namespace kelomira::testing
