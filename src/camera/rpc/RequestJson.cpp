#include "rpc/RequestJson.h"

namespace kelomira::camera {

bool NestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > maxDepth) {
                    return true;
                }
                break;
            case ']':
            case '}':
                // A stray closer makes the text no JSON; the parser refuses it, the count only must not go
                // negative.
                depth = depth > 0 ? depth - 1 : 0;
                break;
            default:
                break;
        }
    }
    return false;
}

nlohmann::json ParseRequestJson(std::string_view text) {
    // The JSON reader takes a NUL byte for the end of its input and would accept the text before it.
    if (text.find('\0') != std::string_view::npos || NestsDeeperThan(text, kMaxJsonDepth)) {
        return nlohmann::json::value_t::discarded;
    }
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace kelomira::camera
