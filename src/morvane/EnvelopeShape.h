#ifndef MORVANE_REPLY_SHAPE_H
#define MORVANE_REPLY_SHAPE_H

#include <string_view>

namespace morvane {

struct ReplyShape {
    bool isJson = false;
    bool isObject = false;
    bool hasError = false;  // a top-level "error" member
};

// Checks a reply without building a document, so a deeply nested or large reply costs no extra memory.
ReplyShape InspectReply(std::string_view text);

}  // namespace morvane

#endif
