/*
 * Runs the camera program as a child process and judges it from outside, by its exit code, its
 * output and what a client gets from it over the network. CameraProcess starts the child with its
 * output going to files in a TempDir. A test then either takes the port from WaitForPortFile and
 * logs in there, or goes straight to WaitForExit and looks for the expected message in Stderr. The
 * TempDir is declared before the process, so that it outlives the child writing into it. Tests
 * that log in call CLIENT_Init first, and end with a signal and a wait for exit code 0.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

#include "CameraTestSupport.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the test's own environment.
extern char** environ;

namespace kelomira::testing {
namespace {

using namespace std::chrono_literals;

// kelomira-camera as a child process, its output in files; killed if a test leaves it running.
class CameraProcess {
public:
    // The arguments come by value because the constructor adds to them and then lends their
    // buffers to argv, which must stay valid until posix_spawn returns. A failed start does not
    // throw: it shows in Started(), which a test checks before it signals or waits.
    CameraProcess(const TempDir& dir, std::vector<std::string> arguments)
        : stdoutPath_(dir.File("stdout.txt")), stderrPath_(dir.File("stderr.txt")) {
        // The program's path goes in before the pointers below are taken, since an insertion moves
        // the strings. It serves both as argv[0] and as the file to run.
        arguments.insert(arguments.begin(), std::string(KELOMIRA_BIN_DIR) + "/kelomira-camera");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        // posix_spawn finds the end of the list by this null pointer, not by a count.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child opens the files itself, as its descriptors 1 and 2, so the test's own output
        // is left alone. O_TRUNC matters where several processes share one directory in turn: each
        // starts with empty files, and a message from the case before cannot satisfy the next one.
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // The error comes back as the return value. After a failure the content of pid_ is
        // unspecified, so it is set to -1 again, the value for "not started" that Started() and
        // the destructor test for.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CameraProcess() {
        // Once waitpid has collected the child, its number may belong to another process, so only
        // a child without a collected status is killed. This also covers a test that left early
        // through a failed ASSERT. The wait after the kill keeps a zombie from staying behind.
        if (pid_ > 0 && !exitStatus_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return pid_ > 0; }
    // Needs a started child that has not been waited for: kill takes a pid of -1 to mean every
    // process the caller may signal.
    void Signal(int signal) const { kill(pid_, signal); }

    // The exit code, or nullopt when the process did not end within the bound (or died from a signal).
    std::optional<int> WaitForExit(std::chrono::milliseconds bound = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        // A status collected by an earlier call skips the loop, so asking again gives the same
        // answer instead of waiting for a process that is already gone.
        while (!exitStatus_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // With WNOHANG the call returns 0 at once while the child runs, which lets the loop
            // watch its deadline. It returns the pid just once, when it also removes the child, so
            // the status has to be kept.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitStatus_ = status;
            } else {
                std::this_thread::sleep_for(5ms);
            }
        }
        // The kept value is the raw wait status, not the exit code. On Linux an exit with 2 is
        // stored as 512, from which WEXITSTATUS takes 2; a death from SIGKILL is stored as 9, for
        // which WIFEXITED is false, and the result is nullopt.
        if (!exitStatus_ || !WIFEXITED(*exitStatus_)) {
            return std::nullopt;
        }
        return WEXITSTATUS(*exitStatus_);
    }

    // Reads the file anew at each call: while the child runs this is what it has written so far,
    // after WaitForExit it is the whole output.
    std::string Stdout() const { return ReadFile(stdoutPath_); }
    std::string Stderr() const { return ReadFile(stderrPath_); }

private:
    std::filesystem::path stdoutPath_;
    std::filesystem::path stderrPath_;
    pid_t pid_ = -1;
    // The raw status from waitpid; empty until the child has been collected, which is also how the
    // destructor knows that there is something left to kill.
    std::optional<int> exitStatus_;
};

// Polls for up to ten seconds, taking empty text as "not written yet". stoi stops at the first
// character that is not a digit, so a newline after the number does no harm, but it throws when
// the text does not start with a number.
std::optional<int> WaitForPortFile(const std::filesystem::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = ReadFile(path);
        if (!text.empty()) {
            return std::stoi(text);
        }
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

// Port 0 lets the system pick a free port, so that test runs do not collide; the port file is then
// how the test learns which one it was.
TEST(CameraProgram, ServesOnThePortItWritesAndStopsOnSignals) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        // A new directory for each signal: with a shared one, the second round could read the port
        // file left by the first camera and connect to a port nobody serves.
        TempDir dir;
        WriteFile(dir.File("password"), std::string(kTestPassword) + "\n");
        CameraProcess camera(
            dir, {"--port", "0", "--port-file", dir.File("port").string(), "--password-file",
                  dir.File("password").string(), "--user", "operator", "--request-log",
                  dir.File("requests.log").string(), "--lockout-attempts", "2", "--lockout-seconds", "30"});
        ASSERT_TRUE(camera.Started());
        std::optional<int> port = WaitForPortFile(dir.File("port"));
        ASSERT_TRUE(port) << camera.Stderr();
        EXPECT_GT(*port, 0);

        ASSERT_EQ(CLIENT_Init(), 1);
        LoginResult login = Login(*port, "operator", kTestPassword);  // newline stripped from the file
        ASSERT_GT(login.handle, 0) << login.error;
        // An unknown method reaches the client as a device error. Its odd name is also the mark
        // looked for in the request log at the end.
        EXPECT_EQ(Request(login.handle, R"({"method":"ptz.fly"})").error, MORVANE_ERR_DEVICE_ERROR);
        EXPECT_EQ(Request(login.handle, R"({"method":"ptz.factory.instance","params":{"channel":0}})").ok, 1)
            << "the program has the camera's services";
        CLIENT_Logout(login.handle);
        // With --lockout-attempts 2 both wrong tries are still answered as wrong credentials, and
        // the lock shows on the third log-in, where even the right password is refused. The 30
        // seconds of the lock leave ample time for that.
        EXPECT_EQ(Login(*port, "operator", "wrong").error, MORVANE_ERR_WRONG_CREDENTIALS);
        EXPECT_EQ(Login(*port, "operator", "wrong").error, MORVANE_ERR_WRONG_CREDENTIALS);
        EXPECT_EQ(Login(*port, "operator", kTestPassword).error, MORVANE_ERR_ACCOUNT_LOCKED);

        camera.Signal(signal);
        // An empty optional does not equal 0, so a camera that hangs, or that dies from the signal
        // instead of handling it, fails here too.
        EXPECT_EQ(camera.WaitForExit(), 0);
        EXPECT_NE(ReadFile(dir.File("requests.log")).find("\"ptz.fly\""), std::string::npos);
    }
}

// Every case must end by itself with a non-zero code and the given text somewhere on stderr.
TEST(CameraProgram, BadInvocationsFailWithAClearMessage) {
    TempDir dir;
    WriteFile(dir.File("password"), "secret\n");
    // Only a newline: with that stripped, no password is left.
    WriteFile(dir.File("empty"), "\n");
    // Holds a port for the two "in use" cases, so it has to live until the loop is done.
    auto occupant = StartCamera();
    ASSERT_TRUE(occupant);
    const std::string takenPort = std::to_string(occupant->Port());
    const std::string password = dir.File("password").string();
    // The values sit just past what is allowed: 65536 is one above the highest port, and "80a"
    // would pass for 80 with a parser that stops at the first letter. The message is a part of
    // stderr, not all of it. The last bridge case counts on nothing answering at port 1 of this
    // machine.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"no password file", {"--port", "0"}, "--password-file is required"},
        {"password file missing", {"--password-file", dir.File("absent").string()}, "cannot be read"},
        {"password file empty", {"--password-file", dir.File("empty").string()}, "empty"},
        {"unknown option", {"--password-file", password, "--colour", "red"}, "unknown option \"--colour\""},
        {"port not a number", {"--password-file", password, "--port", "80a"}, "--port takes a whole number"},
        {"port out of range",
         {"--password-file", password, "--port", "65536"},
         "--port takes a whole number"},
        {"option without value", {"--password-file", password, "--port"}, "--port needs a value"},
        {"zero lockout attempts",
         {"--password-file", password, "--lockout-attempts", "0"},
         "--lockout-attempts"},
        {"bad scenario", {"--password-file", password, "--scenario", password}, "not valid JSON"},
        {"a writable scenario without one",
         {"--password-file", password, "--scenario-writable"},
         "--scenario-writable goes with --scenario"},
        {"port in use",
         {"--password-file", password, "--port", takenPort},
         "cannot listen on 127.0.0.1 port " + takenPort + ": Address already in use"},
        {"RTSP port in use",
         {"--password-file", password, "--rtsp-port", takenPort},
         "cannot listen for RTSP"},
        {"an RTSP port file without the port",
         {"--password-file", password, "--rtsp-port-file", dir.File("rtsp").string()},
         "--rtsp-port-file goes with --rtsp-port"},
        {"a bridge without the camera's password",
         {"--password-file", password, "--onvif", "http://127.0.0.1:1/onvif/device_service"},
         "--onvif needs --onvif-password-file"},
        {"the camera's password without a bridge",
         {"--password-file", password, "--onvif-password-file", password},
         "go with --onvif"},
        {"a bridge with an ONVIF face",
         {"--password-file", password, "--onvif", "http://127.0.0.1:1/onvif/device_service",
          "--onvif-password-file", password, "--onvif-port", "0"},
         "a bridge has none"},
        {"a bridge to no camera",
         {"--password-file", password, "--onvif", "http://127.0.0.1:1/onvif/device_service",
          "--onvif-password-file", password},
         "cannot be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraProcess camera(dir, c.arguments);
        ASSERT_TRUE(camera.Started());
        std::optional<int> code = camera.WaitForExit();
        // Needed before the comparison below: nullopt differs from 0 as well, so a program that
        // wrongly went on running would otherwise pass as a failure.
        ASSERT_TRUE(code);
        EXPECT_NE(*code, 0);
        EXPECT_NE(camera.Stderr().find(c.message), std::string::npos) << camera.Stderr();
    }
}

TEST(CameraProgram, AConfigurationFileStartsTheCameraItsCommandLineWould) {
    TempDir dir;
    WriteFile(dir.File("password"), std::string(kTestPassword) + "\n");
    // The lines try what the parser has to put up with: a comment, an empty line, spaces around
    // the name and the value, and further down one line that ends in CR LF.
    std::string lines = "# the front door\n\nlisten = 127.0.0.1\n  port =  0  \n";
    lines += "port-file = " + dir.File("port").string() + "\n";
    lines += "password-file = " + dir.File("password").string() + "\r\n";
    lines += "request-log = " + dir.File("requests.log").string() + "\n";
    lines += "user = nobody\nlockout-attempts = 1\nonvif-http-digest = false\n";
    WriteFile(dir.File("camera.conf"), lines);
    // The command line's user after --config overrides the file's; its lockout before --config gives way.
    CameraProcess camera(
        dir, {"--lockout-attempts", "9", "--config", dir.File("camera.conf").string(), "--user", "operator"});
    ASSERT_TRUE(camera.Started());
    std::optional<int> port = WaitForPortFile(dir.File("port"));
    ASSERT_TRUE(port) << camera.Stderr();

    ASSERT_EQ(CLIENT_Init(), 1);
    LoginResult login = Login(*port, "operator", kTestPassword);
    ASSERT_GT(login.handle, 0) << login.error;
    EXPECT_EQ(Request(login.handle, R"({"method":"ptz.fly"})").error, MORVANE_ERR_DEVICE_ERROR);
    CLIENT_Logout(login.handle);
    // The file's limit of 1 is in force if this single failure locks the account; under the 9
    // given before --config the next log-in would succeed.
    EXPECT_EQ(Login(*port, "operator", "wrong").error, MORVANE_ERR_WRONG_CREDENTIALS);
    EXPECT_EQ(Login(*port, "operator", kTestPassword).error, MORVANE_ERR_ACCOUNT_LOCKED) << "one attempt";

    camera.Signal(SIGTERM);
    EXPECT_EQ(camera.WaitForExit(), 0);
    EXPECT_NE(ReadFile(dir.File("requests.log")).find("\"ptz.fly\""), std::string::npos);
}

TEST(CameraProgram, BadConfigurationFilesAreRefusedBeforeAnythingStarts) {
    TempDir dir;
    WriteFile(dir.File("password"), "secret\n");
    const std::string config = dir.File("camera.conf").string();
    // Each file opens with its password and a comment, so the faulty line is line 3.
    const std::string opening = "password-file = " + dir.File("password").string() + "\n# comment\n";
    struct Case {
        const char* name;
        std::string body;
        std::string message;
    } cases[] = {
        {"unknown key", "colour = red\n", ":3: unknown key \"colour\""},
        {"a key twice", "port = 1\nport = 2\n", ":4: port is given twice"},
        {"a line without =", "port 8080\n", ":3: a line without '='"},
        {"no name", "= 8080\n", ":3: a value without a name"},
        {"config inside", "config = other.conf\n", ":3: config is for the command line only"},
        {"a value the option refuses", "port = 80a\n",
         ":3: --port takes a whole number from 0 to 65535, not \"80a\""},
        {"an empty value", "listen =\n", ":3: --listen needs a value"},
        {"a flag neither true nor false", "scenario-writable = yes\n",
         ":3: --scenario-writable takes true or false"},
        {"a flag set true", "scenario-writable = true\n", "--scenario-writable goes with --scenario"},
        {"a missing password file", "password-file = " + dir.File("absent").string() + "\n",
         "password file " + dir.File("absent").string() + ": cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ownPassword = c.body.starts_with("password-file");
        WriteFile(config, ownPassword ? "# comment\n\n" + c.body : opening + c.body);
        CameraProcess camera(dir, {"--config", config});
        ASSERT_TRUE(camera.Started());
        std::optional<int> code = camera.WaitForExit();
        ASSERT_TRUE(code);
        EXPECT_NE(*code, 0);
        EXPECT_NE(camera.Stderr().find(c.message), std::string::npos) << camera.Stderr();
        // Messages that begin with a colon belong to a line of the file and must follow its path
        // directly, as in "camera.conf:3: unknown key". The others concern the settings as a
        // whole.
        if (c.message.starts_with(":")) {
            EXPECT_NE(camera.Stderr().find(config + c.message), std::string::npos) << "names the file";
        }
        EXPECT_EQ(camera.Stdout().find("listening"), std::string::npos);
    }
    CameraProcess missing(dir, {"--config", dir.File("absent.conf").string()});
    EXPECT_NE(missing.WaitForExit(), 0);
    EXPECT_NE(missing.Stderr().find("absent.conf: cannot be read"), std::string::npos) << missing.Stderr();
}

TEST(CameraProgram, AWritableScenarioThatCannotBeWrittenIsReportedOnceAndTheChangesHold) {
    TempDir dir;
    WriteFile(dir.File("password"), std::string(kTestPassword) + "\n");
    // No room beside this name for the temporary file the write goes through.
    const std::filesystem::path scenario = dir.File(std::string(245, 's') + ".json");
    // The name takes 250 of the 255 bytes that common Linux file systems allow: the file itself
    // can be made, but not one whose name is over five bytes longer.
    WriteFile(scenario, R"({"tourSecondMs": 100})");
    CameraProcess camera(
        dir, {"--port-file", dir.File("port").string(), "--password-file", dir.File("password").string(),
              "--scenario", scenario.string(), "--scenario-writable"});
    ASSERT_TRUE(camera.Started());
    std::optional<int> port = WaitForPortFile(dir.File("port"));
    ASSERT_TRUE(port) << camera.Stderr();

    ASSERT_EQ(CLIENT_Init(), 1);
    LoginResult login = Login(*port);
    ASSERT_GT(login.handle, 0) << login.error;
    // The reply's "result" names the object that the later requests are addressed to.
    const auto ptz = nlohmann::json::parse(
        Request(login.handle, R"({"method":"ptz.factory.instance","params":{"channel":0}})").reply)["result"];
    // Only the front half of a request; each change below brings the method, the params and the
    // closing brace.
    const std::string object = "{\"object\":" + ptz.dump() + ",";
    for (const char* change : {R"("method":"ptz.setPreset","params":{"index":13,"name":"Dock"}})",
                               R"("method":"ptz.renamePreset","params":{"index":13,"name":"Quay"}})",
                               R"("method":"ptz.setPreset","params":{"index":14,"name":"Pier"}})"}) {
        EXPECT_EQ(Request(login.handle, object + change).ok, 1) << change;
    }
    const auto presets = nlohmann::json::parse(
        Request(login.handle, object + R"("method":"ptz.getPresets","params":null})", 5120).reply);
    // Presets 13 and 14 are new, so twelve were there before. Counted from zero, 13 is at position
    // 12, and "Quay" shows that the rename held although it could not be saved.
    ASSERT_EQ(presets["params"]["presets"].size(), 14u);
    EXPECT_EQ(presets["params"]["presets"][12]["Name"], "Quay");
    CLIENT_Logout(login.handle);
    camera.Signal(SIGTERM);
    EXPECT_EQ(camera.WaitForExit(), 0);

    const std::string errors = camera.Stderr();
    const std::string report = "cannot create a file beside " + scenario.string();
    const auto first = errors.find(report);
    EXPECT_NE(first, std::string::npos) << errors;
    // The search goes on one past the first report, so it finds a second one if three failed
    // writes were each reported. Without a first, npos + 1 wraps to 0 and the whole text is
    // searched again.
    EXPECT_EQ(errors.find(report, first + 1), std::string::npos) << "told once: " << errors;
    // The failed writes must leave the old content whole, not cut short or emptied.
    EXPECT_EQ(ReadFile(scenario), R"({"tourSecondMs": 100})");
}

TEST(CameraProgram, HelpDescribesEveryOption) {
    TempDir dir;
    CameraProcess camera(dir, {"--help"});
    ASSERT_TRUE(camera.Started());
    EXPECT_EQ(camera.WaitForExit(), 0);
    const std::string help = camera.Stdout();
    // The space at the end of some names keeps a longer option from standing in for a shorter one:
    // "--port-file" alone would satisfy a search for "--port".
    for (const char* option : {"--listen",
                               "--port ",
                               "--port-file",
                               "--user",
                               "--password-file",
                               "--request-log",
                               "--scenario ",
                               "--scenario-writable",
                               "--lockout-attempts",
                               "--lockout-seconds",
                               "--onvif-port ",
                               "--onvif-port-file",
                               "--onvif ",
                               "--onvif-user",
                               "--onvif-password-file",
                               "--onvif-settings",
                               "--rtsp-port ",
                               "--rtsp-port-file",
                               "--config",
                               "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace kelomira::testing
