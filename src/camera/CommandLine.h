#ifndef KELOMIRA_CAMERA_COMMAND_LINE_H
#define KELOMIRA_CAMERA_COMMAND_LINE_H

#include <optional>
#include <string>
#include <vector>

#include "CameraOptions.h"

namespace kelomira::camera {

struct ProgramOptions {
    CameraOptions camera;
    std::string portFile;
    std::string onvifPortFile;
    std::string passwordFile;
    std::string onvifPasswordFile;
    bool help = false;
};

// Reads the program's options (arguments without the program name); nullopt with *error on bad input.
std::optional<ProgramOptions> ParseCommandLine(const std::vector<std::string>& arguments, std::string* error);
// The first line of path, without its line ending; nullopt with *error when unreadable or empty.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string* error);
// Writes text to path through a temporary file and a rename, so a reader never sees half of it.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

extern const char* const kUsage;

}  // namespace kelomira::camera

#endif
