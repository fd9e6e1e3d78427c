#include "ReplyShape.h"

#include <nlohmann/json.hpp>

namespace morvane {

namespace {

class ShapeReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit ShapeReader(ReplyShape& shape) : shape_(shape) {}

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            shape_.isObject = true;
        }
        ++depth_;
        return true;
    }
    bool key(string_t& name) override {
        if (depth_ == 1 && name == "error") {
            shape_.hasError = true;
        }
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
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
    bool Value() { return true; }

    ReplyShape& shape_;
    int depth_ = 0;
};

}  // namespace

ReplyShape InspectReply(std::string_view text) {
    ReplyShape shape;
    ShapeReader reader(shape);
    try {
        shape.isJson = nlohmann::json::sax_parse(text, &reader);
    } catch (...) {
        shape.isJson = false;
    }
    if (!shape.isJson) {
        shape = ReplyShape{};
    }
    return shape;
}

}  // namespace morvane
