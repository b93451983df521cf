// Arbitrary bytes as a BSA archive: the directory reads or is a problem within the bytes; read
// from its own bytes it is the same; every file's stored bytes lie inside the archive, its
// contents inflate or are a problem, and it is found again by its path.
#include "archive/BsaArchive.h"
#include "archive/BsaPath.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    BsaProblem problem;
    const std::optional<BsaArchive> archive = ReadBsa(bytes, problem);
    if (!archive) {
        if (problem.offset > size || problem.message.empty()) std::abort();
        return 0;
    }
    const std::optional<std::uint64_t> directory = BsaDirectorySize(bytes.first(std::min<std::size_t>(size, 36)), size, problem);
    if (!directory || *directory > size) std::abort();
    const std::optional<BsaArchive> again = ReadBsaDirectory(bytes.first(*directory), size, problem);
    if (!again || again->files.size() != archive->files.size()) std::abort();
    for (const BsaFile& file : archive->files) {
        if (file.recordOffset >= *directory) std::abort();
        if (file.dataOffset > size || file.storedSize > size - file.dataOffset) std::abort();
        const std::optional<std::vector<std::uint8_t>> contents = BsaFileContents(file, BsaStoredBytes(bytes, file), problem);
        if (contents && !file.compressed && contents->size() != file.storedSize) std::abort();
        if (FindBsaFile(*archive, FoldedBsaPath(file.Path())) == nullptr) std::abort();
    }
    return 0;
}
