#pragma once

#include <string>

class QObject;

namespace kelomira {

// A window that answers display texts: the view dialog, which holds the host's lookup hook. Panels and the
// generation controller reach it through the window they were given.
class CTextSource {
public:
    virtual std::string LookupText(const char* key) const = 0;

protected:
    ~CTextSource() = default;
};

// The text for key from window when it is a text source, otherwise the key itself.
std::string LookupTextThrough(const QObject* window, const char* key);

}  // namespace kelomira
