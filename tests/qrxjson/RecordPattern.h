// Records filled with a byte pattern first, so a test can tell exactly which bytes a call wrote.
#ifndef QRXJSON_TESTS_RECORD_PATTERN_H
#define QRXJSON_TESTS_RECORD_PATTERN_H

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

constexpr unsigned char kPattern = 0xA5;

template <typename Record>
std::unique_ptr<Record> PatternedRecord() {
    auto record = std::make_unique<Record>();
    std::memset(static_cast<void*>(record.get()), kPattern, sizeof(Record));
    return record;
}

struct ByteRange {
    size_t offset;
    size_t size;
};

// The bytes of field inside record.
template <typename Record, typename Field>
ByteRange RangeOf(const Record& record, const Field& field) {
    return {static_cast<size_t>(reinterpret_cast<const unsigned char*>(&field) -
                                reinterpret_cast<const unsigned char*>(&record)),
            sizeof(Field)};
}

// Describes the bytes outside the allowed ranges that lost the pattern; empty when there are none.
inline std::string ChangedOutside(const void* record, size_t size, std::initializer_list<ByteRange> allowed) {
    const auto* bytes = static_cast<const unsigned char*>(record);
    size_t changed = 0;
    size_t first = 0;
    for (size_t offset = 0; offset < size; ++offset) {
        bool inside = false;
        for (const ByteRange& range : allowed) {
            inside = inside || (offset >= range.offset && offset < range.offset + range.size);
        }
        if (!inside && bytes[offset] != kPattern && changed++ == 0) {
            first = offset;
        }
    }
    return changed == 0
               ? std::string()
               : std::to_string(changed) + " bytes changed, first at offset " + std::to_string(first);
}

template <typename Record>
std::string ChangedOutside(const Record& record, std::initializer_list<ByteRange> allowed) {
    return ChangedOutside(&record, sizeof(Record), allowed);
}

#endif
