/*
 * Starts Xvfb with a pipe through which the server reports the display number it chose, and waits
 * for that number with a time limit. Start fills pid_ first and display_ last, so a server that
 * never reports still has its pid_ kept, and the destructor ends it.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 10000;

// The display number Xvfb writes to fd once it serves, up to the line's end; empty after the time-out.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (number.find('\n') == std::string::npos) {
        // Worked out anew each round, so a number arriving in pieces cannot stretch the time
        // limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char text[16];
        const ssize_t got = read(fd, text, sizeof text);
        if (got <= 0)
            return {};
        number.append(text, static_cast<size_t>(got));
    }
    return number.substr(0, number.find('\n'));
}

}  // namespace

bool XvfbServer::Start(int width, int height, std::string* problem) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        *problem = "no pipe for Xvfb";
        return false;
    }
    // Only the read end is closed in the child; Xvfb must inherit the write end, whose number it
    // gets as -displayfd.
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string displayFd = std::to_string(pipeEnds[1]);
    // -noreset: otherwise the server starts afresh whenever its last client leaves, and refuses a client
    // that connects just then.
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", displayFd,   "-noreset", "-screen",
                                          "0",    screen,       "-nolisten", "tcp"};
    // Points into the strings of arguments, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ);
    // With this copy closed, an Xvfb that exits early leaves no writer, and read returns 0 instead
    // of waiting out the limit.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        pid_ = -1;
        *problem = "Xvfb did not start: scripts/bench installs it from scripts/packages.txt";
        return false;
    }
    const std::string number = ReadDisplayNumber(pipeEnds[0]);
    close(pipeEnds[0]);
    if (number.empty()) {
        *problem = "Xvfb did not say which display it serves";
        return false;
    }
    display_ = ":" + number;
    return true;
}

XvfbServer::~XvfbServer() {
    // A pid of -1 would make kill signal every process it may reach.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Reaps the server, so that no zombie stays behind.
    waitpid(pid_, &status, 0);
}
