#pragma once

#include "KeloMira.h"

#include <span>

namespace kelomira::viewer {

enum class TextLanguage { English, German, Keys };

struct HostText {
    const char* key;
    const char* english;
    const char* german;
};

// Every display key the panel asks its host about, with the viewer's texts for it.
std::span<const HostText> HostTexts();

// The panel's text lookup, and the user data that selects the language (never null: the panel calls the
// lookup only with user data). Unknown keys come back as they are.
TextLookupProc HostTextLookup();
void* HostTextLookupData(TextLanguage language);

// The text a language gives for key, as the panel would get it.
const char* HostTextFor(TextLanguage language, const char* key);

}  // namespace kelomira::viewer
