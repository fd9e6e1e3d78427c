/*
 * Replaces slashes and NULs one for one, so a/b becomes a_b.
 */
#include "host/ImageFileName.h"

namespace kelomira {

std::string FileNameSafeAddress(const std::string& address) {
    std::string name = address;
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    return name;
}

}  // namespace kelomira
