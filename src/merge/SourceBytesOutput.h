// Writing a merged file whose bytes are read from its sources' bytes as they go out. A mapped source
// changed on disk meanwhile may have given other bytes than it held when it was opened, or zeros
// where its pages were gone, so the file is put in place only when, after its last byte was read,
// every source is still as it was opened (see "Changed source" in docs/behaviour.md).
#pragma once

#include "app/FormOutcome.h"
#include "format/ByteSpan.h"
#include "merge/ReplacingFileWriter.h"
#include "platform/FileContents.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The outcome when a source changed on disk since it was opened: nothing is merged then.
FormOutcome ChangedSourceFailure(const std::string& path);

// The changed-source failure for the first of sources that changed since it was opened; nullopt
// when none did.
std::optional<FormOutcome> ChangedSourceAmong(const std::vector<const FileContents*>& sources);

// Opens out, writes blocks to it in order and completes it, and then looks at sources: nullopt when
// the file is complete and every source is unchanged after the last block was read, so that out
// may be committed; else the failure, and out is left to remove what it wrote. A changed source
// is named before any other failure: a write that failed on a page the source no longer holds is
// the change's doing.
std::optional<FormOutcome> CompleteFromSources(ReplacingFileWriter& out, const std::vector<ByteSpan>& blocks,
                                               const std::vector<const FileContents*>& sources);
// The same with the bytes given by write, which writes them to out in order and says whether
// every write succeeded.
std::optional<FormOutcome> CompleteFromSources(ReplacingFileWriter& out,
                                               const std::function<bool(ReplacingFileWriter& out)>& write,
                                               const std::vector<const FileContents*>& sources);
