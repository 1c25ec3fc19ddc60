// What a call of the platform layer or a reader gives back: its value, or the failure that
// kept it from one; a call with no value gives a Status, which is only the failure or none.
// Marked [[nodiscard]], so that no failure is dropped by accident, and never a value and a
// failure at once, so that an empty listing is never a failed one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace frame {

// Why a call failed: its error value (the system's, errno on POSIX, or one of errors.hpp),
// what it failed on as messages show it (a quoted path, "standard output") and what it was
// doing to it (the verb of "cannot read"), so that its message is made in one place
// (failure_text, errors.hpp). The call that knows the path names it; one that does not leaves
// `what` empty for its caller to fill. An error of 0 is no failure.
struct Failure {
    int error = 0;
    std::string what;
    std::string_view verb;  // a literal: "read", "write", "create directory"
};
inline Failure failure(int error, std::string what = {}, std::string_view verb = {}) {
    return {error, std::move(what), verb};
}

// `failed` as a failure of `what`, and of `verb` where one is given: for the caller that
// knows what the call failed on (a file knows no path of its own).
inline Failure named(Failure failed, std::string what, std::string_view verb = {}) {
    failed.what = std::move(what);
    if (!verb.empty()) failed.verb = verb;
    return failed;
}

template <typename T>
class [[nodiscard]] Result {
public:
    // From a value, or anything that converts to one (a pointer to a derived class).
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U&&, T>>>
    // In place, so that an empty std::optional is a value too, not a missing one.
    Result(U&& value) : value_(std::in_place, std::forward<U>(value)) {}  // NOLINT: a value is a result
    Result(Failure failed) : failure_(std::move(failed)) {}               // NOLINT: so is a failure

    explicit operator bool() const { return value_.has_value(); }
    // The error when there is no value, or 0.
    int error() const { return failure_.error; }
    // The failure when there is no value, to pass on or to report.
    const Failure& failure() const { return failure_; }

    // The value; only when there is one.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // The value, moved out: for a result whose value is kept beyond the call's line.
    T take() { return std::move(*value_); }

private:
    std::optional<T> value_;
    Failure failure_;
};

// A call that gives no value: done, or the failure that stopped it.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failed) : failure_(std::move(failed)) {}  // NOLINT: a failure is a result

    explicit operator bool() const { return failure_.error == 0; }
    int error() const { return failure_.error; }
    const Failure& failure() const { return failure_; }

private:
    Failure failure_;
};
using Status = Result<void>;

// A system call's outcome as a Status: its error value, 0 when it went well.
inline Status status_of(int error, std::string what = {}, std::string_view verb = {}) {
    return failure(error, std::move(what), verb);
}

}  // namespace frame

// Returns from the calling function, with the failure, when `status` (a Status) failed:
// the step-by-step call sites of writes and commits read straight down. A macro, since a
// function cannot return from its caller; it takes a Status only, so it hides no value.
#define TRY(status)                                             \
    do {                                                        \
        if (const ::frame::Status tried_ = (status); !tried_) { \
            return tried_.failure();                            \
        }                                                       \
    } while (false)
