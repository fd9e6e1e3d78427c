/*
 * Checks the outer shape of a JSON text in one streaming pass. InspectEnvelope feeds the text to
 * ShapeReader, whose callbacks track the nesting depth and fill in an EnvelopeShape. The key
 * callback notes that an id is awaited, and the value callback that follows decides whether it is
 * valid.
 */
#include "EnvelopeShape.h"

#include <nlohmann/json.hpp>

namespace morvane {

namespace {

class ShapeReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit ShapeReader(EnvelopeShape& shape) : shape_(shape) {}

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    // The parser reports only non-negative whole numbers here, so 7 is a valid id, while 0, -1,
    // 1.0 and "7" all end up Malformed.
    bool number_unsigned(number_unsigned_t value) override {
        if (expectingId_ && value >= 1 && value <= kMaxRequestId) {
            expectingId_ = false;
            shape_.id = EnvelopeShape::Id::Valid;
            shape_.idValue = value;
            return true;
        }
        return Value();
    }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            shape_.isObject = true;
        }
        Value();
        // Arrays count towards the depth as well, so in [{"id":1}] the key sits at depth 2 and is
        // ignored.
        ++depth_;
        return true;
    }
    bool key(string_t& name) override {
        if (depth_ != 1) {
            return true;
        }
        if (name == "error") {
            shape_.hasError = true;
        } else if (name == "id") {
            if (shape_.id == EnvelopeShape::Id::Absent) {
                expectingId_ = true;
            } else {
                // A repeated id spoils the first one, and its value is not read. {"id":5,"id":6}
                // leaves idValue at 5, so idValue counts only while id is Valid.
                shape_.id = EnvelopeShape::Id::Malformed;
            }
        }
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        Value();
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Any value that reaches here while the id's value is awaited is not a request id.
    bool Value() {
        if (expectingId_) {
            expectingId_ = false;
            shape_.id = EnvelopeShape::Id::Malformed;
        }
        return true;
    }

    EnvelopeShape& shape_;
    int depth_ = 0;
    bool expectingId_ = false;
};

}  // namespace

EnvelopeShape InspectEnvelope(std::string_view text) {
    EnvelopeShape shape;
    ShapeReader reader(shape);
    try {
        shape.isJson = nlohmann::json::sax_parse(text, &reader);
    } catch (...) {
        shape.isJson = false;
    }
    if (!shape.isJson) {
        // A text such as {"id":7, has already set a valid id when the parse fails, so the partial
        // findings are dropped.
        shape = EnvelopeShape{};
    }
    return shape;
}

}  // namespace morvane
