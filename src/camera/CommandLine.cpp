/*
 * Turns the program's arguments and configuration files into a ProgramOptions, reads password
 * files, and writes files so that they appear whole. ParseCommandLine works through a queue of
 * arguments; --config puts its file's lines into that queue right behind itself, so both sources
 * meet the same checks and the later value wins. Options that depend on each other are compared
 * once the queue is done. The parser opens only --config files and merely stores the other paths,
 * so a password needs a separate call to ReadPasswordFile. Failures come back as nullopt or false
 * with a message in *error, which must not be null.
 */
#include "CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "ConfigFile.h"
#include "LoginProof.h"

namespace kelomira::camera {

// Kept by hand beside ParseCommandLine: nothing ties the names and defaults written here to the
// parser or to CameraOptions, so a new option or a changed default has to be entered in each
// place.
const char* const kUsage =
    "Usage: kelomira-camera --password-file F [options]\n"
    "\n"
    "A simulated KeloMira pan-tilt-zoom camera on a device port.\n"
    "\n"
    "  --listen ADDR            address to listen on (default 127.0.0.1)\n"
    "  --port N                 device port, 0 for any free port (default 0)\n"
    "  --port-file F            write the bound port to F once listening\n"
    "  --user NAME              account name (default admin)\n"
    "  --password-file F        the account's password: the first line of F (required)\n"
    "  --request-log F          append every received request to F, one JSON object a line\n"
    "  --scenario F             scenario file (JSON): camera state and injected faults\n"
    "  --scenario-writable      write each preset change back into the scenario file\n"
    "  --lockout-attempts N     password guesses per user name and lock time, from addresses that failed\n"
    "                           before and as many from others; failures in a row that get an address\n"
    "                           refused (default 5)\n"
    "  --lockout-seconds S      the lock time: an address's first penalty, doubling up to 64 times; 0 for\n"
    "                           no limits (default 60)\n"
    "  --onvif-port N           also answer as an ONVIF device on port N (0 for any free port)\n"
    "  --onvif-port-file F      write the ONVIF port to F once listening\n"
    "  --onvif-http-digest      the ONVIF face asks for HTTP Digest on every request as well\n"
    "  --onvif-moves LIST       the kinds of moves the ONVIF face offers, comma-separated of absolute,\n"
    "                           relative, continuous (default all three)\n"
    "  --rtsp-port N            also stream the live picture as H.264 over RTSP on port N (0 for any free\n"
    "                           port), at rtsp://ADDR:N/stream behind RTSP Digest with the account\n"
    "  --rtsp-port-file F       write the RTSP port to F once listening\n"
    "\n"
    "As a bridge to a real camera (the module logs in with --user and --password-file):\n"
    "  --onvif URL              the camera's ONVIF device service, such as\n"
    "                           http://192.0.2.7/onvif/device_service\n"
    "  --onvif-user NAME        the camera's ONVIF account (default admin)\n"
    "  --onvif-password-file F  its password: the first line of F (required with --onvif)\n"
    "  --onvif-settings F       bridge settings (JSON): position mapping, sweep, tours\n"
    "  --config F               options from F, one \"name = value\" a line (the option's name without\n"
    "                           its dashes; a flag takes true or false; '#' starts a comment line);\n"
    "                           options after --config override the file's\n"
    "  --help                   show this text\n";

namespace {

// Accepts text only when the whole of it is a decimal number within low and high. from_chars takes
// no leading space or plus sign, and stops at the first character that does not fit, so "80x"
// fails because end is short of the text's end. Parsing into a long long first lets the range test
// run before the cast to int. On failure value keeps what it had.
bool ReadInt(const std::string& text, int low, int high, int& value) {
    long long parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// "absolute,continuous": the kinds of moves the ONVIF face offers. False, with *error, for an empty list or
// an unknown word.
bool ReadOnvifMoves(const std::string& list, CameraOptions& camera, std::string* error) {
    // All three start out cleared so that the list replaces the defaults, and a later list
    // replaces an earlier one. A bad word can leave them half set, which does no harm as the
    // parser then returns no options at all.
    camera.onvifAbsoluteMoves = false;
    camera.onvifRelativeMoves = false;
    camera.onvifContinuousMoves = false;
    std::size_t at = 0;
    for (;;) {
        // The last word has no comma behind it, so npos is cut down to the list's size. For
        // "absolute,continuous" comma is 8, then at is 9 and comma becomes 19, the size, which
        // ends the loop after "continuous". A trailing comma, as in "absolute,", leaves an empty
        // word at 9, and that is refused like an unknown one.
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string word = list.substr(at, comma - at);
        if (word == "absolute") {
            camera.onvifAbsoluteMoves = true;
        } else if (word == "relative") {
            camera.onvifRelativeMoves = true;
        } else if (word == "continuous") {
            camera.onvifContinuousMoves = true;
        } else {
            *error =
                "--onvif-moves takes a comma-separated list of absolute, relative and continuous, not \"" +
                list + "\"";
            return false;
        }
        if (comma == list.size()) {
            return true;
        }
        at = comma + 1;
    }
}

}  // namespace

std::optional<ProgramOptions> ParseCommandLine(const std::vector<std::string>& arguments,
                                               std::string* error) {
    ProgramOptions options;
    // The three move flags alone cannot tell whether the option was given, since they have
    // defaults; the check against --onvif-port after the loop needs to know.
    bool movesGiven = false;
    // A configuration file's lines join the arguments where --config stands, as "--name=value" with their
    // place in the file for the messages.
    struct Argument {
        std::string text;
        std::string where;
    };
    // Entries from the command line have an empty where, entries from a file have "path:line".
    // That difference decides how flags are read and how errors are worded.
    std::vector<Argument> queue;
    for (const std::string& argument : arguments) {
        queue.push_back({argument, {}});
    }
    // The index and the size both change inside the loop: value() steps i over an argument it
    // consumes, and --config inserts entries. name and where are copies for that reason, as an
    // insertion can move the queue's strings.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        std::string name = queue[i].text;
        const std::string where = queue[i].where;
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--user=a=b" gives the name --user and the value "a=b". An
        // argument taken as the value of the option before it never gets here and is not split.
        if (auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "--help") {
            // Parsing goes on after --help, so a bad option still fails, but the checks after the
            // loop that tie options together, and the one for the password file, are skipped.
            options.help = true;
            continue;
        }
        // Gives the value after '=' if there is one, even an empty one, and otherwise consumes the
        // next argument whatever it looks like: "--user --port" makes "--port" the user name. File
        // entries always carry an '=', so they cannot swallow the entry behind them.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 >= queue.size()) {
                return std::nullopt;
            }
            return queue[++i].text;
        };
        // On the command line a flag's presence sets it; a file says true or false.
        auto flag = [&](bool& target) {
            // Without '=' this can only be the command line, where "--scenario-writable=true" is
            // refused. A file line "scenario-writable = false" switches the flag off again if it
            // was set earlier.
            if (!inlineValue) {
                target = true;
                return true;
            }
            if (!where.empty() && (*inlineValue == "true" || *inlineValue == "false")) {
                target = *inlineValue == "true";
                return true;
            }
            *error = where.empty() ? name + " takes no value" : name + " takes true or false";
            return false;
        };
        // Both bounds are inclusive and are quoted in the message. An empty value counts as given
        // here and is then refused by ReadInt.
        auto number = [&](int low, int high, int& target) {
            std::optional<std::string> text = value();
            if (!text) {
                *error = name + " needs a value";
                return false;
            }
            if (!ReadInt(*text, low, high, target)) {
                *error = name + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + *text + "\"";
                return false;
            }
            return true;
        };
        // Refuses an empty value as well as a missing one, which lets the checks after the loop
        // take an empty string to mean that the option was not given.
        auto text = [&](std::string& target) {
            std::optional<std::string> given = value();
            if (!given || given->empty()) {
                *error = name + " needs a value";
                return false;
            }
            target = *given;
            return true;
        };
        bool ok = false;
        if (name == "--config") {
            std::string path;
            ok = text(path);
            std::optional<std::vector<ConfigEntry>> entries;
            if (ok) {
                entries = ReadConfigFile(path, error);
                ok = entries.has_value();
            }
            if (ok) {
                std::vector<Argument> lines;
                for (const ConfigEntry& entry : *entries) {
                    lines.push_back(
                        {"--" + entry.name + "=" + entry.value, path + ":" + std::to_string(entry.line)});
                }
                // By now i stands on the path, or on the argument itself for "--config=F", so i +
                // 1 is the next place to be read. With "--port 1 --config F --port 3" and "port =
                // 2" in F, the port becomes 1, then 2, then 3. The loop ends because
                // ReadConfigFile refuses a "config" line, so a file cannot pull in another.
                queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.begin(), lines.end());
            }
        } else if (name == "--scenario-writable") {
            ok = flag(options.camera.scenarioWritable);
        } else if (name == "--onvif-http-digest") {
            ok = flag(options.camera.onvifHttpDigest);
        } else if (name == "--listen") {
            ok = text(options.camera.listenAddress);
        } else if (name == "--port") {
            ok = number(0, 65535, options.camera.port);
        } else if (name == "--port-file") {
            ok = text(options.portFile);
        } else if (name == "--user") {
            ok = text(options.camera.user);
        } else if (name == "--password-file") {
            ok = text(options.passwordFile);
        } else if (name == "--request-log") {
            ok = text(options.camera.requestLogPath);
        } else if (name == "--scenario") {
            ok = text(options.camera.scenarioPath);
        } else if (name == "--onvif-port") {
            ok = number(0, 65535, options.camera.onvifPort);
        } else if (name == "--onvif-port-file") {
            ok = text(options.onvifPortFile);
        } else if (name == "--rtsp-port") {
            ok = number(0, 65535, options.camera.rtspPort);
        } else if (name == "--rtsp-port-file") {
            ok = text(options.rtspPortFile);
        } else if (name == "--onvif-moves") {
            std::string list;
            ok = text(list) && ReadOnvifMoves(list, options.camera, error);
            movesGiven = true;
        } else if (name == "--onvif") {
            ok = text(options.camera.onvif.url);
        } else if (name == "--onvif-user") {
            ok = text(options.camera.onvif.user);
        } else if (name == "--onvif-password-file") {
            ok = text(options.onvifPasswordFile);
        } else if (name == "--onvif-settings") {
            ok = text(options.camera.onvif.settingsPath);
        } else if (name == "--lockout-attempts") {
            ok = number(1, 1000000, options.camera.lockoutAttempts);
        } else if (name == "--lockout-seconds") {
            ok = number(0, 86400 * 365, options.camera.lockoutSeconds);
        } else if (where.empty()) {
            *error = "unknown option \"" + queue[i].text + "\"";
        } else {
            *error = "unknown key \"" + name.substr(2) + "\"";
        }
        // The place in the file goes in front of the message here, once for all options. A failing
        // --config has an empty where itself, so the message from ReadConfigFile stays as it is.
        // An unknown key is reported without its value, while an unknown argument is quoted whole.
        if (!ok) {
            if (!where.empty()) {
                *error = where + ": " + *error;
            }
            return std::nullopt;
        }
    }
    // These checks wait until the queue is empty because the options may come in either order and
    // from either source. A file may name the bridge's URL while the command line adds its
    // password file.
    if (!options.help && !options.camera.onvif.url.empty() && options.onvifPasswordFile.empty()) {
        *error = "--onvif needs --onvif-password-file";
        return std::nullopt;
    }
    if (!options.help && options.camera.onvif.url.empty() &&
        (!options.onvifPasswordFile.empty() || !options.camera.onvif.settingsPath.empty())) {
        *error = "--onvif-password-file and --onvif-settings go with --onvif";
        return std::nullopt;
    }
    // Preset changes are written back into the scenario file, so there has to be one, and a bridge
    // to a real camera does not take this option.
    if (!options.help && options.camera.scenarioWritable &&
        (options.camera.scenarioPath.empty() || !options.camera.onvif.url.empty())) {
        *error = "--scenario-writable goes with --scenario, and not with --onvif";
        return std::nullopt;
    }
    // A negative port means that none was asked for. number() lets nothing below 0 through, and 0
    // itself is a request for any free port, so the test has to be < 0 and not <= 0.
    if (!options.help && options.camera.onvifHttpDigest && options.camera.onvifPort < 0) {
        *error = "--onvif-http-digest goes with --onvif-port";
        return std::nullopt;
    }
    if (!options.help && options.camera.rtspPort >= 0 && !options.camera.onvif.url.empty()) {
        *error = "--rtsp-port is the simulated camera's, not with --onvif";
        return std::nullopt;
    }
    if (!options.help && !options.rtspPortFile.empty() && options.camera.rtspPort < 0) {
        *error = "--rtsp-port-file goes with --rtsp-port";
        return std::nullopt;
    }
    if (!options.help && movesGiven && options.camera.onvifPort < 0) {
        *error = "--onvif-moves goes with --onvif-port";
        return std::nullopt;
    }
    // text() refuses an empty name, so this fills in the default only where none was given.
    if (options.camera.onvif.user.empty()) {
        options.camera.onvif.user = "admin";
    }
    if (!options.help && options.passwordFile.empty()) {
        *error = "--password-file is required: the camera has no built-in password";
        return std::nullopt;
    }
    return options;
}

// Only the first line counts, and a '\r' at its end is dropped so that a file with Windows line
// endings gives the same password. Other spaces are kept as part of it. An empty file and an empty
// first line end in the same error.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "password file " + path + ": cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    std::string line;
    std::getline(file, line);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty()) {
        *error = "password file " + path + ": the first line is empty";
        return std::nullopt;
    }
    return line;
}

// The temporary file lies beside path because rename replaces a file in one step only within one
// file system. Until that rename, whatever stood at path is untouched, and a failure before it
// leaves the old content in place.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error, mode_t mode) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = "cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file for its owner alone. The mode is set before the first byte is
    // written, and through fchmod, which the process's umask does not narrow.
    bool ok = fchmod(fd, mode) == 0;
    std::size_t written = 0;
    // write may take only part of the text, so the loop carries on from written. An interrupted
    // call is repeated; any other error, or a result of 0, ends the loop with ok false.
    while (ok && written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        written += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // The data has to reach the disk before the rename, or a crash could leave the new name on a
    // file without its content.
    ok = ok && fsync(fd) == 0;
    // close stands on the left of && so that the descriptor is released after a failure too, and
    // its own error still prevents the rename.
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    // The message is built before unlink, which could overwrite errno.
    if (!ok) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
    }
    return ok;
}

}  // namespace kelomira::camera
