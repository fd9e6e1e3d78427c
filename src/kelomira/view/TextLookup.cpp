#include "view/TextLookup.h"

namespace kelomira {

std::string CTextLookup::LookupText(const char* key, int reserved) const {
    if (key == nullptr)
        return std::string();
    if (function_ == nullptr || userData_ == nullptr)
        return key;
    // The host may hand back the same buffer every time, so its text is copied before anything else runs.
    const char* text = function_(key, userData_, reserved);
    return text != nullptr ? std::string(text) : std::string(key);
}

}  // namespace kelomira
