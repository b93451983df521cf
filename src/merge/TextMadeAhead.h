// Text made on a thread of its own while this thread writes it out, so that the making and the
// system's copying of what was made overlap: a large merge map is as much text as its merged file
// has records.
#pragma once

#include <functional>
#include <string_view>

using TextBlockWriter = std::function<bool(std::string_view)>;

// make(give) gives its text in blocks, in order, on the thread of its own, and is stopped by give
// returning false; write takes the text here in the same order, in blocks of about a megabyte,
// and refuses it by returning false. Returns make's result once its thread is done: false when
// make failed or write refused a block. An exception of make comes out of the call.
bool WriteMadeAhead(const std::function<bool(const TextBlockWriter& give)>& make, const TextBlockWriter& write);
