// A value in a table of cases, given as is or made when its case runs. GoogleTest copies every
// case of a table when the program starts, and ctest starts the program once for each case: a
// case of many megabytes, made as a value, cost each of the program's cases the time to make it.
#pragma once

#include <concepts>
#include <functional>
#include <initializer_list>
#include <ranges>
#include <type_traits>
#include <utility>

template <class T>
class MadeWhenRun {
public:
    template <class Value>
    requires std::constructible_from<T, Value> MadeWhenRun(Value&& value)
        : make_([value = T(std::forward<Value>(value))] { return value; }) {}
    // A list given by its elements, as a braced list of the list's own type is.
    template <class List = T>
    requires std::ranges::range<List> MadeWhenRun(std::initializer_list<std::ranges::range_value_t<List>> elements)
        : MadeWhenRun(T(elements)) {}
    template <class Make>
    requires(std::is_invocable_r_v<T, Make> && !std::constructible_from<T, Make>) MadeWhenRun(Make make)
        : make_(std::move(make)) {}

    T operator()() const { return make_(); }

private:
    std::function<T()> make_;
};
