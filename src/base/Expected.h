// A value or the typed error that took its place: what a function that can fail returns, so that
// the reason travels as data and is worded once, where a person reads it.
//
//   Expected<FileText, FileError> Load(...);      return text;   return Unexpected(FileError{...});
//   Expected<void, FileError> Save(...);          return {};     return Unexpected(FileError{...});
#pragma once

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The error a failing function returns, wrapped so that it cannot be taken for the value.
template <class E>
struct Unexpected {
    // A constructor, not an aggregate: clang before 16 makes no aggregate from parentheses.
    constexpr explicit Unexpected(E failure) : error(std::move(failure)) {}
    E error;
};
template <class E>
Unexpected(E) -> Unexpected<E>;

template <class T, class E>
class [[nodiscard]] Expected {
public:
    template <class U = T>
        requires std::constructible_from<T, U&&> && (!std::same_as<std::remove_cvref_t<U>, Expected>)
    Expected(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    template <class F>
        requires std::constructible_from<E, F&&>
    Expected(Unexpected<F> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool HasValue() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return HasValue(); }

    T& operator*() & { return std::get<0>(state_); }
    const T& operator*() const& { return std::get<0>(state_); }
    T&& operator*() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }

    // Asking a failure for its value, or a success for its error, throws std::bad_variant_access
    // (std::bad_optional_access for Expected<void, E>) rather than read what is not there.
    const E& Error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// Success that carries nothing.
template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    template <class F>
        requires std::constructible_from<E, F&&>
    Expected(Unexpected<F> failure) : error_(std::move(failure.error)) {}

    bool HasValue() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return HasValue(); }

    const E& Error() const { return error_.value(); }

private:
    std::optional<E> error_;
};
