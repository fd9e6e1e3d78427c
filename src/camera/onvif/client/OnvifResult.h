#ifndef KELOMIRA_CAMERA_ONVIF_ONVIF_RESULT_H
#define KELOMIRA_CAMERA_ONVIF_ONVIF_RESULT_H

#include <optional>
#include <string>
#include <utility>

namespace kelomira::camera::onvif {

// A value, or the sentence that says why there is none.
template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result Failure(std::string error) {
        Result result;
        result.error_ = std::move(error);
        return result;
    }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return &*value_; }
    const std::string& Error() const { return error_; }

private:
    Result() = default;

    std::optional<T> value_;
    std::string error_;
};

// For operations that answer nothing but success.
struct Done {};

}  // namespace kelomira::camera::onvif

#endif
