// The command line's picture of a tree view: one line per node in depth-first order, and the
// status line last, as text or as one JSON object per line. A listing is whole lines, each ending
// in a newline, written a large piece at a time.
#pragma once

#include "forms/ComCtrls.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Text form: two blanks per level, the node's text, and "  (size S, offset O)" for a node that
// carries a record object. JSON form: {"level": L, "text": T} with "size" and "offset" for such a
// node. Texts are decoded as NodeTextToUtf8 says; the text form shows their control characters
// escaped, as EscapeControlCharacters does.
std::string ListNodes(const TTreeNodes& nodes, bool json);
// The same listing in pieces of whole lines, in order, listed side by side: a large listing
// written piece by piece is never copied into one text.
std::vector<std::string> ListNodePieces(const TTreeNodes& nodes, bool json);

// Appends each of lines to listing as a line of its own.
void AppendLines(std::string& listing, const std::vector<std::string>& lines);

// "status: S", or {"status": S}.
std::string StatusLine(const std::string& status, bool json);

// Prints the listing, then the status line to out, and what the error box would have shown to err.
void PrintReport(std::string_view listing, const std::string& status, const std::vector<std::string>& errors,
                 bool json, std::ostream& out, std::ostream& err);
