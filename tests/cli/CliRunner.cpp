/*
 * Builds a shell command line from quoted arguments, runs the program with both output streams
 * redirected into files, and reads those files back into a CliRun. RunCliWithOutputTo does the
 * running and collects the status and standard error. RunCli gives it a scratch file for standard
 * output and reads that file once the program has ended. The printed text is then split by Lines,
 * on which JsonLines and Parse build.
 */
#include "CliRunner.h"

#include "platform/SystemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

// In a POSIX shell nothing is special between single quotes except the quote itself, which is
// written by closing, escaping and reopening: it's becomes 'it'\''s'. The Windows form only wraps
// the argument, so it is for arguments without double quotes.
std::string Quoted(const std::string& argument) {
#ifdef _WIN32
    return "\"" + argument + "\"";
#else
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::vector<std::string> CliRun::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    // A newline at the very end adds no empty entry, while empty lines in between are kept.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<nlohmann::json> CliRun::JsonLines() const {
    std::vector<nlohmann::json> values;
    for (const std::string& line : Lines()) {
        // With exceptions turned off, bad JSON gives a discarded value. It is still stored after
        // the failed check, so indexes keep matching the lines.
        nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << "not JSON: " << line;
        values.push_back(std::move(value));
    }
    return values;
}

// Returns at the first line that does not fit, with the nodes read so far and wellFormed still
// false; only a complete pass sets it.
Listing CliRun::Parse(bool json) const {
    Listing listing;
    const std::vector<std::string> lines = Lines();
    if (lines.empty()) return listing;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ShownNode node;
        if (json) {
            const nlohmann::json line = nlohmann::json::parse(lines[i], nullptr, false);
            if (!line.is_object() || !line.contains("level") || !line.contains("text")) return listing;
            node.level = line["level"].get<int>();
            node.text = line["text"].get<std::string>();
            node.hasObject = line.contains("size");
            // Size and offset come together or not at all, and no other key is allowed: four keys
            // with them, two without.
            if (node.hasObject != line.contains("offset") || line.size() != (node.hasObject ? 4u : 2u)) return listing;
            if (node.hasObject) {
                node.size = line["size"].get<long long>();
                node.offset = line["offset"].get<long long>();
            }
        } else {
            // The suffix first: a record without editor ID shows an empty text after its indent.
            static const std::regex objectSuffix(R"(^(.*)  \(size (-?[0-9]+), offset (-?[0-9]+)\)$)");
            std::string rest = lines[i];
            std::smatch match;
            // "    Foo  (size 12, offset 340)" gives the size 12, the offset 340 and the rest "
            // Foo", which below becomes level 2 and text "Foo".
            if (std::regex_match(lines[i], match, objectSuffix)) {
                node.hasObject = true;
                node.size = std::stoll(match[2]);
                node.offset = std::stoll(match[3]);
                rest = match[1];
            }
            // For a text of blanks alone the search gives npos, which min turns into the length:
            // four blanks are level 2 with an empty text.
            const std::size_t blanks = std::min(rest.find_first_not_of(' '), rest.size());
            if (blanks % 2 != 0) return listing;
            node.level = static_cast<int>(blanks / 2);
            node.text = rest.substr(blanks);
        }
        listing.nodes.push_back(node);
    }
    if (json) {
        const nlohmann::json last = nlohmann::json::parse(lines.back(), nullptr, false);
        if (!last.is_object() || last.size() != 1 || !last.contains("status")) return listing;
        listing.status = last["status"].get<std::string>();
    } else {
        if (lines.back().rfind("status: ", 0) != 0) return listing;
        listing.status = lines.back().substr(8);
    }
    listing.wellFormed = true;
    return listing;
}

CliRun RunCli(const std::vector<std::string>& arguments) {
    ScratchFolder capture;
    CliRun run = RunCliWithOutputTo(arguments, capture / "out");
    run.out = ReadText(capture / "out");
    return run;
}

CliRun RunCliWithOutputTo(const std::vector<std::string>& arguments, const std::string& outputPath) {
    ScratchFolder capture;
    std::string command = Quoted(TORVEX_CLI);
    // Appended piece by piece: "literal" + string trips a false -Wrestrict in GCC 12.
    for (const std::string& argument : arguments) command.append(" ").append(Quoted(argument));
    command.append(" >").append(Quoted(outputPath)).append(" 2>").append(Quoted(capture / "err"));
#ifdef _WIN32
    command.insert(0, 1, '"').push_back('"');  // cmd.exe strips one pair of quotes around the whole line
#endif
    CliRun run;
#ifdef _WIN32
    // The narrow std::system would read the UTF-8 line in the local code page. -1 means the
    // command interpreter itself did not start (Wine on a loaded machine, now and then), so the
    // program never ran: that start is tried again, a program's own status never is.
    const std::wstring wide = PathFromUtf8(command).wstring();
    run.status = _wsystem(wide.c_str());
    for (int retry = 0; run.status == -1 && retry < 3; ++retry) run.status = _wsystem(wide.c_str());
#else
    const int result = std::system(command.c_str());
    // A process ended by a signal has no exit status and gives -1.
    run.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
#endif
    run.err = ReadText(capture / "err");
    return run;
}

