#ifndef KELOMIRA_CAMERA_REQUEST_JSON_H
#define KELOMIRA_CAMERA_REQUEST_JSON_H

#include <nlohmann/json.hpp>
#include <string_view>

namespace kelomira::camera {

// Copies, comparisons and dumps of a JSON tree recurse, so its depth is what bounds the stack they take.
inline constexpr int kMaxJsonDepth = 64;

// True when arrays and objects in text nest deeper than maxDepth; brackets inside strings do not count.
// Looks at the raw text only, so it is safe on any input.
bool NestsDeeperThan(std::string_view text, int maxDepth);

// A request body as JSON: discarded (is_discarded()) when it is no JSON, has a NUL byte anywhere (no JSON
// text has one) or nests deeper than kMaxJsonDepth.
nlohmann::json ParseRequestJson(std::string_view text);

}  // namespace kelomira::camera

#endif
