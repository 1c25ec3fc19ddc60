// What a call of the platform layer or a reader gives back: its value, or the error that
// kept it from one. Marked [[nodiscard]], so that no error is dropped by accident, and
// never a value and an error at once, so that an empty listing is never a failed one.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace frame {

// A failed call's error value: the system's (errno on POSIX) or one of errors.hpp. Never 0.
struct Failure {
    int error;
};
inline Failure failure(int error) { return {error}; }

template <typename T>
class [[nodiscard]] Result {
public:
    // From a value, or anything that converts to one (a pointer to a derived class).
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U&&, T>>>
    Result(U&& value) : value_(std::forward<U>(value)) {}  // NOLINT: a value is a result
    Result(Failure failed) : error_(failed.error) {}       // NOLINT: so is a failure

    explicit operator bool() const { return value_.has_value(); }
    // The error when there is no value, or 0.
    int error() const { return error_; }

    // The value; only when there is one.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // The value, moved out: for a result whose value is kept beyond the call's line.
    T take() { return std::move(*value_); }

private:
    std::optional<T> value_;
    int error_ = 0;
};

}  // namespace frame
