/*
 * Resolves a keyed text through LookupTextThrough, taking an empty answer or an echoed key as
 * untranslated.
 */
#include "text/KeyedTexts.h"

#include "text/TextSource.h"

namespace kelomira {

std::string KeyedTextThrough(const QObject* window, const KeyedText& text) {
    const std::string found = LookupTextThrough(window, text.key);
    return found.empty() || found == text.key ? std::string(text.english) : found;
}

}  // namespace kelomira
