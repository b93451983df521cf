// The English of the errors that the other layers return as values: each kind is worded here once,
// for the command line, the window and the reports alike.
#pragma once

#include "formids/MergeFailure.h"
#include "platform/FileError.h"

#include <cstdint>
#include <string>

// The system's reason ("No such file or directory"), or ours for a file that is no regular file or
// changed while it was read.
std::string ErrorText(const FileError& error);
// "PATH: REASON"
std::string ErrorText(const PathError& error);

// "SOURCE: the record TYPE FORMID at byte N: PROBLEM", without the parts it does not concern.
std::string ErrorText(const MergeFailure& failure);
std::string ErrorText(const MergeProblem& problem);
// "expected ...": what the header record calls for where it breaks, as check reports it too.
std::string ExpectedText(const HeaderRecordBreaks& broken);
// "expected a group size of at least 20 bytes, found N", as check reports it too.
std::string GroupTooSmallText(std::uint64_t size);
