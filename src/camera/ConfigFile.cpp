/*
 * Reads a configuration file into a list of names and values, each with its line number for later
 * messages. ReadConfigFile loads the file under a size limit, then goes through it line by line
 * and gives up at the first bad one, so a caller gets the whole list or none of it. Names are
 * checked only for form, repetition and the two reserved words; values pass through unchecked,
 * even empty ones.
 */
#include "ConfigFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace kelomira::camera {

namespace {

// A configuration is a few dozen lines; anything this large is the wrong file.
constexpr std::size_t kMaxConfigBytes = 64 * 1024;

// Strips spaces and tabs only. For "  a b " first is 2 and the last match is 4, so three
// characters, "a b", remain.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::vector<ConfigEntry>> ReadConfigFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "configuration file " + path + ": cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    // One byte more than the limit is asked for, so a file of exactly 65536 bytes passes and a
    // larger one shows itself by filling the buffer. A shorter file sets the stream's fail and end
    // flags, which is normal here; hence only bad() is tested below.
    text.resize(kMaxConfigBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (file.bad()) {
        *error = "configuration file " + path + ": cannot be read";
        return std::nullopt;
    }
    if (text.size() > kMaxConfigBytes) {
        *error =
            "configuration file " + path + ": larger than " + std::to_string(kMaxConfigBytes / 1024) + " KiB";
        return std::nullopt;
    }

    std::vector<ConfigEntry> entries;
    std::set<std::string> seen;
    std::istringstream lines(text);
    std::string line;
    // The count goes up for skipped lines too, so it matches what an editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        auto refuse = [&](const std::string& what) {
            *error = path + ":" + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string content = Trimmed(line);
        // Tested after trimming, so an indented '#' also starts a comment. A '#' further along
        // belongs to the value.
        if (content.empty() || content.front() == '#') {
            continue;
        }
        const std::size_t equals = content.find('=');
        if (equals == std::string::npos) {
            // Not echoed: a line that is no option might be a password pasted in the wrong place.
            return refuse("a line without '=': options are \"name = value\"");
        }
        ConfigEntry entry{number, Trimmed(content.substr(0, equals)), Trimmed(content.substr(equals + 1))};
        if (entry.name.empty()) {
            return refuse("a value without a name");
        }
        if (entry.name == "config" || entry.name == "help") {
            return refuse(entry.name + " is for the command line only");
        }
        if (!seen.insert(entry.name).second) {
            return refuse(entry.name + " is given twice");
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace kelomira::camera
