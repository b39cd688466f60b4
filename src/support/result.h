// Result<T>: a value or the display text of the error that prevented it.
//
// Errors in this program are texts that travel to the pages unchanged, so an error is
// carried as its final display text rather than as a code.
#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tessarka {

// Wraps an error text so that `return Err("...")` converts to any Result<T>.
struct Err {
    std::string text;
    explicit Err(std::string t) : text(std::move(t)) {}
};

template <typename T>
class [[nodiscard]] Result {
  public:
    using value_type = T;

    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
    Result(Err e) : v_(std::in_place_index<1>, std::move(e.text)) {}   // NOLINT

    template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Result> &&
             !std::is_same_v<std::decay_t<U>, Err> && !std::is_same_v<std::decay_t<U>, T>) Result(U&& value)
        : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT

    bool ok() const noexcept { return v_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(v_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(v_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(v_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const& {
        assert(!ok());
        return std::get<1>(v_);
    }
    std::string&& error() && {
        assert(!ok());
        return std::get<1>(std::move(v_));
    }

    T value_or(T fallback) const& { return ok() ? std::get<0>(v_) : std::move(fallback); }

  private:
    std::variant<T, std::string> v_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    using value_type = void;

    Result() = default;
    Result(Err e) : error_(std::move(e.text)), ok_(false) {}  // NOLINT

    bool ok() const noexcept { return ok_; }
    explicit operator bool() const noexcept { return ok_; }
    void value() const { assert(ok_); }
    const std::string& error() const& {
        assert(!ok_);
        return error_;
    }
    std::string&& error() && {
        assert(!ok_);
        return std::move(error_);
    }

  private:
    std::string error_;
    bool ok_ = true;
};

using Status = Result<void>;

inline Status Ok() {
    return {};
}

}  // namespace tessarka

// Propagates the error of an expression yielding Result<...> from the enclosing function.
#define TSR_TRY(expr)                                                                          \
    do {                                                                                       \
        auto&& tsr_try_result_ = (expr);                                                       \
        if (!tsr_try_result_.ok()) return ::tessarka::Err(std::move(tsr_try_result_).error()); \
    } while (0)
