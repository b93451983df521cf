#include "merge/SourceBytesOutput.h"

#include "app/StatusTexts.h"
#include "messages/ErrorText.h"

FormOutcome ChangedSourceFailure(const std::string& path) {
    return {FormOutcomeKind::NotMerged, MergeFailedText(path + " changed on disk since it was opened; open it again")};
}

std::optional<FormOutcome> ChangedSourceAmong(const std::vector<const FileContents*>& sources) {
    for (const FileContents* source : sources) {
        if (!source->UnchangedOnDisk()) return ChangedSourceFailure(source->Path());
    }
    return std::nullopt;
}

std::optional<FormOutcome> CompleteFromSources(ReplacingFileWriter& out, const std::vector<ByteSpan>& blocks,
                                               const std::vector<const FileContents*>& sources) {
    const auto write = [&](ReplacingFileWriter& to) {
        bool written = true;
        for (std::size_t i = 0; written && i < blocks.size(); ++i) written = to.Write(blocks[i].data(), blocks[i].size());
        return written;
    };
    return CompleteFromSources(out, write, sources);
}

std::optional<FormOutcome> CompleteFromSources(ReplacingFileWriter& out,
                                               const std::function<bool(ReplacingFileWriter& out)>& write,
                                               const std::vector<const FileContents*>& sources) {
    const bool written = out.Open() && write(out);
    // Every byte of the sources is read now: copied into the writer, or written.
    if (std::optional<FormOutcome> changed = ChangedSourceAmong(sources)) return changed;
    if (!written || !out.Complete()) {
        // docs/behaviour.md: A failed merge says why.
        return FormOutcome{FormOutcomeKind::NotMerged, MergeFailedText(ErrorText(out.Failure()))};
    }
    return std::nullopt;
}
