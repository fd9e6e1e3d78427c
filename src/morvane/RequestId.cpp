#include "RequestId.h"

namespace morvane {

namespace {

constexpr std::string_view kJsonBlanks = " \t\r\n";

}  // namespace

std::string WithRequestId(std::string_view request, std::uint64_t id) {
    // In a JSON object text the first character that is not a blank is its opening brace.
    const std::size_t brace = request.find_first_not_of(kJsonBlanks);
    const std::size_t next = request.find_first_not_of(kJsonBlanks, brace + 1);
    const bool empty = next != std::string_view::npos && request[next] == '}';

    std::string member = "\"id\":" + std::to_string(id);
    if (!empty) {
        member += ',';
    }
    std::string text;
    text.reserve(request.size() + member.size());
    text.append(request.substr(0, brace + 1));
    text += member;
    text.append(request.substr(brace + 1));
    return text;
}

}  // namespace morvane
