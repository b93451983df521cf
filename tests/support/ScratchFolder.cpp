#include "ScratchFolder.h"

#include "PluginBuilder.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <system_error>

ScratchFolder::ScratchFolder() : path_(plugin_builder::NewTempFolder()) {}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::operator/(const std::string& name) const { return PathToUtf8(path_ / PathFromUtf8(name)); }

std::vector<std::string> ScratchFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(PathToUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}
