/*
 * Works out from a request's header and the bytes so far whether its body has arrived, without
 * copying or decoding it. Begin settles the kind of framing once per request; Scan is then called
 * with the growing request, each time from its first byte. For chunks the offset and stage are
 * kept between calls, so that finished chunks are not gone through again. FramingIsAmbiguous is a
 * separate, stricter check of the same field lines and shares no state with that scan.
 */
#include "http/RequestFraming.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace kelomira::camera {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A chunk size line or a trailer line longer than this is none httplib would take either.
constexpr std::size_t kMaxLineBytes = 1024;

bool SameName(std::string_view a, std::string_view b) {
    // The sizes must be compared first, as std::equal takes b to be as long as a. The casts are
    // needed because tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The header's field lines, after its request line and before its empty line.
std::vector<std::string_view> FieldLines(std::string_view header) {
    // The views point into header and are good only as long as its bytes are.
    std::vector<std::string_view> fields;
    std::size_t line = header.find(kLineEnd);
    while (line != std::string_view::npos) {
        line += kLineEnd.size();
        const std::size_t end = header.find(kLineEnd, line);
        // Stopping at the empty line also means that no field in the result is empty, which
        // FramingIsAmbiguous relies on when it calls front().
        if (end == std::string_view::npos || end == line) {
            break;
        }
        fields.push_back(header.substr(line, end - line));
        line = end;
    }
    return fields;
}

// The value of the first header field called name, as httplib takes the first of several.
std::optional<std::string_view> FieldValue(std::string_view header, std::string_view name) {
    for (const std::string_view field : FieldLines(header)) {
        if (const std::size_t colon = field.find(':');
            colon != std::string_view::npos && SameName(field.substr(0, colon), name)) {
            return Trim(field.substr(colon + 1));
        }
    }
    return std::nullopt;
}

// Leading decimal digits, as strtoull reads them; 0 without any. Saturates rather than wrap.
std::uint64_t LeadingNumber(std::string_view text) {
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Tested before the multiplication: a value up to this bound still fits after times ten
        // plus nine. A saturated length compares as larger than an ordinary body limit, so Begin
        // takes it for TooLarge.
        if (value > (UINT64_MAX - 9) / 10) {
            return UINT64_MAX;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// The hex digits at the start of a chunk size line; nullopt without any or past 64 bits.
std::optional<std::uint64_t> ChunkSize(std::string_view line) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : line) {
        const int digit =
            std::isxdigit(static_cast<unsigned char>(c))
                ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10)
                : -1;
        // The first character that is no hex digit ends the number, which leaves out a chunk
        // extension: "1a;x=y" gives 1 * 16 + 10 = 26.
        if (digit < 0) {
            break;
        }
        // With at most 15 digits, leading zeros included, the value stays below 2 to the power of
        // 60, so neither the multiplication here nor adding the line end's two bytes in ScanChunks
        // can overflow.
        if (++digits > 15) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return digits > 0 ? std::optional(value) : std::nullopt;
}

}  // namespace

bool MethodTakesBody(std::string_view method) {
    static constexpr std::array<std::string_view, 5> kMethods = {"POST", "PUT", "PATCH", "DELETE", "PRI"};
    return std::find(kMethods.begin(), kMethods.end(), method) != kMethods.end();
}

bool FramingIsAmbiguous(std::string_view header) {
    int encodings = 0;
    std::optional<std::string_view> length;
    for (const std::string_view field : FieldLines(header)) {
        if (field.front() == ' ' || field.front() == '\t') {
            return true;
        }
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view name = field.substr(0, colon);
        if (name.empty() || name.back() == ' ' || name.back() == '\t') {
            return true;
        }
        const std::string_view value = Trim(field.substr(colon + 1));
        if (SameName(name, "Transfer-Encoding")) {
            if (++encodings > 1 || !SameName(value, "chunked")) {
                return true;
            }
        } else if (SameName(name, "Content-Length")) {
            // A list ("5, 5") or a repeated field must say one number, in digits alone.
            for (std::string_view rest = value; !rest.empty();) {
                const std::size_t comma = rest.find(',');
                const std::string_view member = Trim(rest.substr(0, comma));
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
                if (member.empty() ||
                    !std::all_of(member.begin(), member.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    return true;
                }
                // Compared as text and not as numbers, so "5, 5" passes while "5, 05" is refused.
                // length is kept across fields, so a second Content-Length is held against the
                // first.
                if (length && *length != member) {
                    return true;
                }
                length = member;
            }
            // An empty value skips the loop, so a first Content-Length without any number is
            // caught here.
            if (!length) {
                return true;
            }
        }
    }
    if (encodings > 0 && length) {
        return true;
    }
    // A length of zeros alone counts as no body, so a GET with Content-Length: 0 is not ambiguous,
    // while one with Content-Length: 5 is.
    const bool body = encodings > 0 || (length && length->find_first_not_of('0') != std::string_view::npos);
    return body && !MethodTakesBody(header.substr(0, header.find(' ')));
}

// Replaces the whole object first, so that no offset, stage or count of an earlier request carries
// over into this one.
void RequestFraming::Begin(std::string_view header, std::size_t maxBodyBytes) {
    *this = RequestFraming{};
    maxBodyBytes_ = maxBodyBytes;
    headerBytes_ = header.size();
    at_ = header.size();
    if (!MethodTakesBody(header.substr(0, header.find(' ')))) {
        return;
    }
    // httplib's test for a chunked body, then its Content-Length; a request with neither has no body here.
    if (const auto encoding = FieldValue(header, "Transfer-Encoding");
        encoding && SameName(*encoding, "chunked")) {
        kind_ = Kind::Chunked;
    } else if (const auto length = FieldValue(header, "Content-Length")) {
        length_ = LeadingNumber(*length);
        // Decided from the header alone, so that Scan can hand the request over without waiting
        // for its body. With a limit of 1000, a length of 1001 is TooLarge and one of 1000 is
        // still waited for.
        kind_ = length_ > maxBodyBytes_ ? Kind::TooLarge : Kind::Length;
    }
}

RequestFraming::Verdict RequestFraming::Scan(std::string_view request) {
    switch (kind_) {
        case Kind::None:
            return Verdict::Whole;
        case Kind::TooLarge:
            return Verdict::HandOver;
        case Kind::Length:
            // request must hold at least the header given to Begin, or the unsigned subtraction
            // wraps. With a header of 120 bytes and a length of 30 the request is whole from 150
            // bytes on; anything after that does not matter here.
            return request.size() - headerBytes_ >= length_ ? Verdict::Whole : Verdict::NeedMore;
        case Kind::Chunked:
            return ScanChunks(request);
    }
    return Verdict::HandOver;
}

// Goes from size line to data and back until the chunk of size 0, then through the trailer. at_
// moves only past a piece that has arrived in full, so after NeedMore the next call begins that
// piece again with more bytes.
RequestFraming::Verdict RequestFraming::ScanChunks(std::string_view request) {
    for (;;) {
        if (stage_ == Stage::Data) {
            // Waits for the data together with the line end that closes it, so a chunk of 5 needs
            // 7 bytes. at_ is at most request.size(), which keeps the subtraction from wrapping.
            if (request.size() - at_ < chunkLeft_ + kLineEnd.size()) {
                return Verdict::NeedMore;
            }
            if (request.substr(at_ + chunkLeft_, kLineEnd.size()) != kLineEnd) {
                return Verdict::HandOver;
            }
            at_ += chunkLeft_ + kLineEnd.size();
            stage_ = Stage::SizeLine;
            continue;
        }
        const std::size_t end = request.find(kLineEnd, at_);
        if (end == std::string_view::npos) {
            // Without this bound, a line that never ends would be waited for, and searched again
            // from its start, on each call.
            return request.size() - at_ > kMaxLineBytes ? Verdict::HandOver : Verdict::NeedMore;
        }
        // The same bound for a long line whose end has already arrived.
        if (end - at_ > kMaxLineBytes) {
            return Verdict::HandOver;
        }
        const std::string_view line = request.substr(at_, end - at_);
        at_ = end + kLineEnd.size();
        if (stage_ == Stage::Trailer) {
            if (line.empty()) {
                return Verdict::Whole;
            }
            // Trailer fields are passed over unread; the empty line after them ends the request.
            continue;
        }
        const std::optional<std::uint64_t> size = ChunkSize(line);
        // contentBytes_ stays within maxBodyBytes_, so the difference cannot wrap. With 900 of
        // 1000 bytes counted, a chunk of 100 is accepted and one of 101 is handed over.
        if (!size || *size > maxBodyBytes_ - contentBytes_) {
            return Verdict::HandOver;
        }
        contentBytes_ += *size;
        chunkLeft_ = *size;
        // The chunk of size 0 has no data and no line end of its own, so the trailer begins right
        // after its size line.
        stage_ = *size == 0 ? Stage::Trailer : Stage::Data;
    }
}

}  // namespace kelomira::camera
