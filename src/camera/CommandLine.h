#ifndef KELOMIRA_CAMERA_COMMAND_LINE_H
#define KELOMIRA_CAMERA_COMMAND_LINE_H

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "CameraOptions.h"

namespace kelomira::camera {

struct ProgramOptions {
    CameraOptions camera;
    std::string portFile;
    std::string onvifPortFile;
    std::string rtspPortFile;
    std::string passwordFile;
    std::string onvifPasswordFile;
    bool help = false;
};

// Reads the program's options (arguments without the program name), a --config file's where it stands;
// nullopt with *error on bad input, a file's prefixed with its path and line.
std::optional<ProgramOptions> ParseCommandLine(const std::vector<std::string>& arguments, std::string* error);
// The first line of path, without its line ending; nullopt with *error when unreadable or empty.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string* error);
// Writes text to path through a temporary file beside it and a rename, so a reader never sees half of it;
// the file gets mode's permissions.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error,
                         mode_t mode = 0644);

extern const char* const kUsage;

}  // namespace kelomira::camera

#endif
