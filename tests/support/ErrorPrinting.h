// Typed errors as the tests show them when an assertion fails: in the words a person reads.
#pragma once

#include "base/Expected.h"
#include "messages/ErrorText.h"

#include <ostream>
#include <string>

inline void PrintTo(const FileError& error, std::ostream* out) { *out << ErrorText(error); }

// Why a result failed, for an assertion's message; empty for a value.
template <class T, class E>
std::string WhyNot(const Expected<T, E>& result) {
    return result ? std::string() : ErrorText(result.Error());
}
