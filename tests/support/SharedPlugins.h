// The shared real Oblivion plugins (tests/data/oblivion), for tests that run over each.
#pragma once

#include "support/PluginBuilder.h"

#include <string>
#include <vector>

namespace shared_plugins {

// The file names of every .esp and .esm there.
std::vector<std::string> OblivionPlugins();
plugin_builder::Bytes ReadOblivionPlugin(const std::string& name);
// A file name as a test's name (letters and digits, the rest as '_').
std::string TestName(const std::string& name);

}  // namespace shared_plugins
