#ifndef KELOMIRA_CAMERA_CONFIG_FILE_H
#define KELOMIRA_CAMERA_CONFIG_FILE_H

#include <optional>
#include <string>
#include <vector>

namespace kelomira::camera {

// One "name = value" line of a configuration file: the option's long name without its dashes.
struct ConfigEntry {
    int line = 0;
    std::string name;
    std::string value;
};

// Reads path's options in file order. Blank lines and lines starting with '#' are skipped; spaces around the
// name and the value are not part of them. nullopt with *error ("path:line: what") for an unreadable or
// oversized file, a line without '=' or without a name, a name given twice, and "config" or "help", which
// only the command line takes. Whether a name is an option is left to the command line's parser.
std::optional<std::vector<ConfigEntry>> ReadConfigFile(const std::string& path, std::string* error);

}  // namespace kelomira::camera

#endif
