/*
 * Finds the text source behind a window by a run-time cross-cast; a null or unrelated window
 * yields the key.
 */
#include "text/TextSource.h"

#include <QObject>

namespace kelomira {

std::string LookupTextThrough(const QObject* window, const char* key) {
    if (const auto* source = dynamic_cast<const CTextSource*>(window))
        return source->LookupText(key);
    return key != nullptr ? std::string(key) : std::string();
}

}  // namespace kelomira
