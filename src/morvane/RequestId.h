#ifndef MORVANE_REQUEST_ID_H
#define MORVANE_REQUEST_ID_H

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// request with "id":<id> as the first member of its top-level object, followed by a comma unless the object
// was empty; every byte of request stays as it was. request must be the text of a JSON object.
std::string WithRequestId(std::string_view request, std::uint64_t id);

}  // namespace morvane

#endif
