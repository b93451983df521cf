// Loads a large generated master through "Open File" without a window and prints, measured in
// this run: the load time as a ratio to one plain read of the file from cache in 1 MB blocks, and
// to one read of the whole file into freshly allocated record memory (what any loader that keeps
// its own copy of the bytes pays at least: the system must clear every new page), records per
// second, and the peak resident memory as a ratio to the file size; beside them, the file's bytes
// mapped and read into one buffer, each looked at once word by word, the two ways the loader gets
// them.
//
//   bench_plugin_load [PATH [MEGABYTES]]   (default /tmp/torvex-bench-master.esm, 256)
//
// The file is generated when it is missing or of another size; it stays for the next run.
#include "MasterGenerator.h"
#include "app/Unit1.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tag.h"
#include "forms/ScriptedPlatform.h"
#include "messages/ErrorText.h"
#include "platform/FileContents.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#ifdef __unix__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// One read of the whole file in 1 MB blocks; returns the seconds taken.
double PlainRead(const std::string& path) {
    std::vector<char> block(1 << 20);
    const auto start = Clock::now();
#ifdef __unix__
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    while (::read(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("cannot open " + path);
    while (std::fread(block.data(), 1, block.size(), file) > 0) {
    }
    std::fclose(file);
#endif
    return Seconds(start);
}

// One read of the whole file from cache into record memory allocated for it; returns the seconds.
double ReadIntoFreshMemory(const std::string& path, std::size_t size) {
    const auto start = Clock::now();
    RawBytes bytes = MakeRawBytes(size);
    const Expected<std::shared_ptr<const FileContents>, FileError> opened = FileContents::Open(path);
    if (!opened) throw std::runtime_error(ErrorText(opened.Error()));
    if ((*opened)->Size() != size) throw std::runtime_error("short read of " + path);
    std::copy_n((*opened)->Data(), size, bytes.get());
    return Seconds(start);
}

std::uint32_t scanChecksum = 0;  // printed, so that no scan is optimised away

// The file's bytes got as the loader gets them, mapped or read into one buffer, and every word of
// them looked at once, as the worldspace loader does; returns the seconds.
double ContentsAndScan(const std::string& path, bool mapLarge) {
    const auto start = Clock::now();
    const Expected<std::shared_ptr<const FileContents>, FileError> opened = FileContents::Open(path, mapLarge);
    if (!opened) throw std::runtime_error(ErrorText(opened.Error()));
    const std::shared_ptr<const FileContents>& contents = *opened;
    std::uint32_t words = 0;
    const std::uint8_t* data = contents->Data();
    for (std::size_t at = 0; at + 4 <= contents->Size(); at += 4) words ^= MakeUInt32LE(data + at);
    const double seconds = Seconds(start);
    scanChecksum += words;
    return seconds;
}

// Peak resident memory of this process in bytes (0 where the system does not tell).
std::uint64_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

// Records in the file, nested ones included, by following the sizes of records and groups.
std::uint64_t CountRecords(const std::string& path) {
    const Expected<std::shared_ptr<const FileContents>, FileError> opened = FileContents::Open(path);
    if (!opened) throw std::runtime_error(ErrorText(opened.Error()));
    const FileContents& contents = **opened;
    std::uint64_t records = 0;
    for (std::size_t at = 0; at + 20 <= contents.Size();) {
        const std::uint8_t* header = contents.Data() + at;
        at += 20;
        if (Tag::Of(header) == Tag("GRUP")) continue;  // step into the group
        ++records;
        at += MakeUInt32LE(header + 4);
    }
    return records - 1;  // the header record
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "/tmp/torvex-bench-master.esm";
    const std::uint64_t megabytes = argc > 2 ? std::stoull(argv[2]) : 256;
    const std::uint64_t target = megabytes << 20;

    std::error_code ignored;
    const auto existing = std::filesystem::file_size(path, ignored);
    if (ignored || existing < target || existing > target + (8 << 20)) {
        const auto start = Clock::now();
        const GeneratedMaster made = WriteLargeMaster(path, target);
        std::cout << "generated " << path << ": " << made.Bytes << " bytes, " << made.Records << " records, "
                  << made.Groups << " groups in " << Seconds(start) << " s\n";
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));

    PlainRead(path);  // into the cache
    double plain = PlainRead(path);
    for (int i = 0; i < 2; ++i) plain = std::min(plain, PlainRead(path));

    ScriptedPlatform platform;
    TApplication app(platform);
    TForm1* form = nullptr;
    app.CreateForm(form);
    platform.Answer(path);
    const auto start = Clock::now();
    form->BopenFileA->Click();
    const double load = Seconds(start);
    const std::uint64_t peak = PeakResidentBytes();

    const double fresh = ReadIntoFreshMemory(path, static_cast<std::size_t>(fileBytes));
    double mapped = 1e30, read = 1e30;
    for (int i = 0; i < 3; ++i) {
        mapped = std::min(mapped, ContentsAndScan(path, true));
        read = std::min(read, ContentsAndScan(path, false));
    }
    const std::uint64_t records = CountRecords(path);
    std::cout << "file: " << fileBytes / (1 << 20) << " MB, " << records << " records\n"
              << "plain read (1 MB blocks, from cache): " << plain * 1000 << " ms\n"
              << "read into fresh record memory: " << fresh * 1000 << " ms = " << fresh / plain << " x the plain read\n"
              << "bytes mapped and scanned: " << mapped * 1000 << " ms = " << mapped / plain
              << " x the plain read; read into one buffer and scanned: " << read * 1000 << " ms = " << read / plain
              << " x (checksum " << scanChecksum << ")\n"
              << "load: " << load * 1000 << " ms = " << load / plain << " x the plain read (target 2), " << load / fresh
              << " x the read into fresh memory\n"
              << "records per second: " << static_cast<double>(records) / load << " (" << form->Records.Count()
              << " record objects made, " << form->TreeView1->Items()->Count() << " nodes)\n"
              << "status: " << form->StatusBar1->SimpleText() << "\n";
    if (peak != 0) {
        std::cout << "peak resident memory: " << static_cast<double>(peak) / (1 << 20)
                  << " MB = " << static_cast<double>(peak) / fileBytes << " x the file size (target 1.2)\n";
    } else {
        std::cout << "peak resident memory: not available on this system\n";
    }
    return 0;
}
