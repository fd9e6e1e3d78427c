#ifndef MORVANE_ENVELOPE_SHAPE_H
#define MORVANE_ENVELOPE_SHAPE_H

#include <cstdint>
#include <string_view>

namespace morvane {

// Request ids run from 1 to 2^53 - 1, so that any JSON reader holds them exactly.
inline constexpr std::uint64_t kMaxRequestId = (std::uint64_t{1} << 53) - 1;

// The top level of a JSON-RPC request or reply.
struct EnvelopeShape {
    enum class Id { Absent, Valid, Malformed };

    bool isJson = false;
    bool isObject = false;
    bool hasError = false;  // a top-level "error" member
    Id id = Id::Absent;     // Malformed: an "id" that is no request id, or one given twice
    std::uint64_t idValue = 0;
};

// Reads a text without building a document, so a deeply nested or large one costs no extra memory.
EnvelopeShape InspectEnvelope(std::string_view text);

}  // namespace morvane

#endif
