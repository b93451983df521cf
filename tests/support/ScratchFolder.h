// A folder of its own for the files a test writes, unique across parallel test processes and
// removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The UTF-8 path of name inside the folder.
    std::string operator/(const std::string& name) const;
    std::vector<std::string> Names() const;  // the files in it, sorted

private:
    std::filesystem::path path_;
};
