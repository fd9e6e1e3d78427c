// Feeds arbitrary bytes to what the camera's waiting room reads before any worker sees a request: where a
// request ends (its framing), and whether a body nests too deeply to be parsed. The first byte picks which.
//
// Framing: the next byte sets the body limit, the one after it how many bytes arrive at a time, the rest is
// the request. Read piece by piece it must end where the same bytes read at once end, the way they end.
// Nesting: the raw-text scan must agree with a JSON reader on every text that is JSON, and the body parse
// must refuse every text that is not.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "http/RequestFraming.h"
#include "rpc/RequestJson.h"

namespace {

using namespace kelomira::camera;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckFraming(std::string_view input) {
    if (input.size() < 2) {
        return;
    }
    const std::size_t maxBodyBytes = static_cast<std::size_t>(static_cast<unsigned char>(input[0])) * 64;
    const std::size_t piece = static_cast<unsigned char>(input[1]) % 64 + 1;
    const std::string_view request = input.substr(2);
    const std::size_t headerEnd = request.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos) {
        return;
    }
    const std::string_view header = request.substr(0, headerEnd + 4);
    // An ambiguous request is refused before its framing is read; any header may be asked about.
    if (FramingIsAmbiguous(header)) {
        return;
    }

    RequestFraming framing;
    framing.Begin(header, maxBodyBytes);
    std::size_t arrived = header.size();
    RequestFraming::Verdict verdict = framing.Scan(request.substr(0, arrived));
    while (verdict == RequestFraming::Verdict::NeedMore && arrived < request.size()) {
        arrived = std::min(request.size(), arrived + piece);
        verdict = framing.Scan(request.substr(0, arrived));
    }

    RequestFraming atOnce;
    atOnce.Begin(header, maxBodyBytes);
    Require(atOnce.Scan(request.substr(0, arrived)) == verdict);
}

// How deeply arrays and objects nest in a JSON text.
class DepthReader : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    int deepest = 0;

private:
    bool Open() {
        deepest = std::max(deepest, ++depth_);
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }
    int depth_ = 0;
};

void CheckNesting(std::string_view text) {
    // The reader takes a NUL byte for the end of its input; no JSON text has one.
    DepthReader reader;
    bool isJson = false;
    try {
        isJson = text.find('\0') == std::string_view::npos && nlohmann::json::sax_parse(text, &reader);
    } catch (...) {
        isJson = false;
    }
    const bool tooDeep = NestsDeeperThan(text, kMaxJsonDepth);
    if (isJson) {
        Require(tooDeep == (reader.deepest > kMaxJsonDepth));
    }
    const nlohmann::json parsed = ParseRequestJson(text);
    Require(parsed.is_discarded() == (!isJson || tooDeep));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        CheckFraming(input);
    } else {
        CheckNesting(input);
    }
    return 0;
}
