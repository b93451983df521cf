// Runs the built torvex-cli as a user's shell would and collects what it printed.
#pragma once

#include "support/ScratchFolder.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

// One node line of a tree or merge list printout.
struct ShownNode {
    int level = 0;
    std::string text;
    bool hasObject = false;  // the line shows a record object's size and offset
    long long size = 0;
    long long offset = 0;
};

// A tree or merge list printout: its nodes and the status line.
struct Listing {
    std::vector<ShownNode> nodes;
    std::string status;
    bool wellFormed = false;  // every line in its form, the status line last
};

struct CliRun {
    int status = -1;  // the exit status
    std::string out;
    std::string err;

    std::vector<std::string> Lines() const;  // stdout, one entry per line
    // stdout parsed as one JSON value per line; a line that is not JSON fails the test.
    std::vector<nlohmann::json> JsonLines() const;
    // stdout read as a printout in text form, or in JSON form.
    Listing Parse(bool json) const;
};

CliRun RunCli(const std::vector<std::string>& arguments);
// The same with standard output sent to outputPath (a device such as /dev/full): out stays empty.
CliRun RunCliWithOutputTo(const std::vector<std::string>& arguments, const std::string& outputPath);

