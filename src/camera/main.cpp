// kelomira-camera: the simulated camera as a program. Runs until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CameraServer.h"
#include "CommandLine.h"
#include "LoginProof.h"

using namespace kelomira::camera;

// Prepares the options and passwords, starts the camera, publishes its ports and then sleeps until
// told to stop. The exit status is 2 for a command line that cannot be parsed, 1 when a password
// file, the start or a port file fails, and 0 after help or a stop signal.
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    std::optional<ProgramOptions> options = ParseCommandLine(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "kelomira-camera: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }
    // Answered before the password file is read, so that help does not depend on one.
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::optional<std::string> password = ReadPasswordFile(options->passwordFile, &error);
    if (!password) {
        std::fprintf(stderr, "kelomira-camera: %s\n", error.c_str());
        return 1;
    }
    options->camera.password = std::move(*password);
    // A moved-from string is left in an unspecified state, and a short one is often copied rather
    // than handed over, so the source is wiped and not taken to be empty.
    morvane::proof::Wipe(*password);
    if (!options->onvifPasswordFile.empty()) {
        std::optional<std::string> onvifPassword = ReadPasswordFile(options->onvifPasswordFile, &error);
        if (!onvifPassword) {
            std::fprintf(stderr, "kelomira-camera: %s\n", error.c_str());
            return 1;
        }
        options->camera.onvif.password = std::move(*onvifPassword);
        morvane::proof::Wipe(*onvifPassword);
    }

    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, and sigwait needs its signals to
    // be blocked beforehand.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CameraServer camera(std::move(options->camera));
    if (!camera.Start(&error)) {
        std::fprintf(stderr, "kelomira-camera: %s\n", error.c_str());
        return 1;
    }
    // The port files follow a successful Start, so a program that waits for one to appear does not
    // read a port before the camera has started.
    if (!options->portFile.empty() &&
        !WriteFileAtomically(options->portFile, std::to_string(camera.Port()) + "\n", &error)) {
        std::fprintf(stderr, "kelomira-camera: %s\n", error.c_str());
        return 1;
    }
    if (!options->onvifPortFile.empty() &&
        !WriteFileAtomically(options->onvifPortFile, std::to_string(camera.OnvifPort()) + "\n", &error)) {
        std::fprintf(stderr, "kelomira-camera: %s\n", error.c_str());
        return 1;
    }
    if (!options->rtspPortFile.empty() &&
        !WriteFileAtomically(options->rtspPortFile, std::to_string(camera.RtspPort()) + "\n", &error)) {
        std::fprintf(stderr, "kelomira-camera: %s\n", error.c_str());
        return 1;
    }
    std::printf("kelomira-camera: listening on port %d\n", camera.Port());
    if (camera.OnvifPort() != 0) {
        std::printf("kelomira-camera: ONVIF on port %d\n", camera.OnvifPort());
    }
    if (camera.RtspPort() != 0) {
        std::printf("kelomira-camera: RTSP on port %d\n", camera.RtspPort());
    }
    // Output to a pipe or file is buffered in full, so without the flush these lines could stay
    // unseen for as long as main waits below.
    std::fflush(stdout);

    int received = 0;
    // As the signals are blocked, they stay pending until taken here instead of ending the
    // process, and Stop runs as ordinary code on the main thread.
    sigwait(&stopSignals, &received);
    camera.Stop();
    return 0;
}
