#include "text/TextLookup.h"

#include "platform/DebugOutput.h"

#include <cstring>

namespace kelomira {

std::string CTextLookup::LookupText(const char* key, int reserved) const {
    if (key == nullptr)
        return std::string();
    if (function_ == nullptr || userData_ == nullptr)
        return key;
    // The host may hand back the same buffer every time, so its text is copied before anything else runs.
    const char* text = function_(key, userData_, reserved);
    if (text == nullptr)
        return key;
    const size_t length = strnlen(text, kMaxTextLength + 1);
    if (length > kMaxTextLength) {
        DebugOutputF("LookupText: the host's text for \"%.64s\" is longer than %zu bytes and was cut\n", key,
                     kMaxTextLength);
        return std::string(text, kMaxTextLength);
    }
    return std::string(text, length);
}

}  // namespace kelomira
