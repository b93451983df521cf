#include "support/SharedPlugins.h"

#include <cctype>
#include <filesystem>

namespace shared_plugins {

namespace {
std::string Folder() { return std::string(TORVEX_TESTDATA_DIR) + "/oblivion"; }
}  // namespace

std::vector<std::string> OblivionPlugins() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".esp" || extension == ".esm") names.push_back(entry.path().filename().string());
    }
    return names;
}

plugin_builder::Bytes ReadOblivionPlugin(const std::string& name) { return plugin_builder::ReadFileBytes(Folder() + "/" + name); }

std::string TestName(const std::string& name) {
    std::string text;
    for (char c : name) text += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return text;
}

}  // namespace shared_plugins
