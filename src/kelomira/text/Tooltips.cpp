/*
 * Resolves a tooltip through LookupTextThrough, comparing the answer with the key by content to
 * spot a missing translation.
 */
#include "text/Tooltips.h"

#include "text/TextSource.h"

namespace kelomira {

std::string TooltipThrough(const QObject* window, const TooltipKey& tooltip) {
    const std::string text = LookupTextThrough(window, tooltip.key);
    return text.empty() || text == tooltip.key ? std::string(tooltip.english) : text;
}

}  // namespace kelomira
