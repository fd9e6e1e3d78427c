#include "platform/TextFormat.h"

#include <clocale>
#include <cstdio>
#include <vector>

#include <locale.h>

namespace kelomira {
namespace {

// Request texts are JSON: numbers always take a '.', whatever locale the host application set.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Makes the C locale the calling thread's for its lifetime.
class CLocaleScope {
public:
    CLocaleScope() : previous_(CLocale() != nullptr ? uselocale(CLocale()) : nullptr) {}
    ~CLocaleScope() {
        if (previous_ != nullptr)
            uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

}  // namespace

std::string FormatTextV(const char* format, va_list args) {
    const CLocaleScope cLocale;
    va_list copy;
    va_copy(copy, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
#pragma GCC diagnostic pop
    return text;
}

}  // namespace kelomira
