#pragma once

#include "KeloMira.h"

#include <cstddef>
#include <string>

namespace kelomira {

// The host's translation hook: every text the module shows is a key passed through it.
class CTextLookup {
public:
    // Replaces the hook; a null function or null user data leaves every key untranslated.
    void SetHook(TextLookupProc function, void* userData) {
        function_ = function;
        userData_ = userData;
    }

    // The host's text for the key, copied at once, or the key itself without a hook or when the host
    // answers with no text. A null key gives an empty text without asking the host.
    std::string LookupText(const char* key, int reserved = 0) const;
    std::string LookupText(const std::string& key, int reserved = 0) const {
        return LookupText(key.c_str(), reserved);
    }

    // Longer texts from the host are cut: a caption or canvas text has no use for more.
    static constexpr size_t kMaxTextLength = 1024;

private:
    TextLookupProc function_ = nullptr;
    void* userData_ = nullptr;
};

}  // namespace kelomira
