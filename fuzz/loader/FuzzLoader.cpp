// libFuzzer target: any bytes, opened through "Open File" of the main window on a scripted
// platform, must end their load loaded, with no exception let out, and every record object must
// hold bytes of the input; the loader walk over them must keep within its bounds: each step in
// the input, each item of a group after the group's stamp and within its end, objects and editor
// IDs made of the input's own bytes, and every step further on than the last.
#include "app/FormDriver.h"
#include "format/LoaderWalk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {
// One file per fuzzing process, rewritten for every input and removed at exit.
struct InputFile {
    std::string path;
    InputFile() {
        std::random_device random;
        path = (std::filesystem::temp_directory_path() / ("torvex-fuzz-" + std::to_string(random()) + ".esp")).string();
    }
    ~InputFile() { std::remove(path.c_str()); }
};
const std::string& InputPath() {
    static const InputFile file;
    return file.path;
}

void Require(bool holds) {
    if (!holds) std::abort();
}

// The bytes [from, from + count) lie in [low, high).
bool Within(std::int64_t from, std::int64_t count, std::int64_t low, std::int64_t high) {
    return from >= low && count >= 0 && from + count <= high;
}

void CheckWalkBounds(ByteSpan input) {
    const auto size = static_cast<std::int64_t>(input.size());
    std::optional<LoaderStep> group;
    std::int64_t topLevel = -1;  // where the last step at the top level stands
    std::int64_t item = -1;      // where the last item of the open group stands
    LoaderWalk walk(input);
    while (const std::optional<LoaderStep> step = walk.Next()) {
        const std::int64_t groupEnd = group ? std::min(group->start + group->size, size) : size;
        switch (step->kind) {
            case LoaderStepKind::FileNode:
                Require(!group && step->start > topLevel && Within(step->start, 4, 0, size));
                topLevel = step->start;
                break;
            case LoaderStepKind::GroupStart:
                Require(!group && step->start > topLevel && Within(step->start, 16, 0, size) && step->size >= 20);
                topLevel = item = step->start;
                group = step;
                break;
            case LoaderStepKind::GroupEnd:
                Require(group.has_value());
                group.reset();
                break;
            case LoaderStepKind::Record:
            case LoaderStepKind::Worldspace:
                Require(group && step->start > item && step->start >= group->start + 16);
                Require(Within(step->start, std::int64_t{step->size} + 20, group->start, groupEnd));
                item = step->start;
                break;
            case LoaderStepKind::CellGroup:
                Require(group && step->start > item && step->start >= group->start + 16);
                Require(Within(step->start, 16, group->start, groupEnd));
                item = step->start;
                break;
            case LoaderStepKind::WorldObject:
                Require(group && step->start == item);  // the worldspace met last
                Require(Within(step->start, std::int64_t{step->size} + 20, group->start, groupEnd));
                break;
        }
        if (step->kind == LoaderStepKind::Record || step->kind == LoaderStepKind::WorldObject)
            Require(step->bytes.data() == input.data() + step->start && step->bytes.size() == std::size_t{step->size} + 20);
        if (step->editorId) {
            const std::int64_t at = reinterpret_cast<const std::uint8_t*>(step->editorId->data()) - input.data();
            Require(at == step->start + 26 && Within(at, static_cast<std::int64_t>(step->editorId->size()), 0, groupEnd));
        }
    }
    Require(!group.has_value());  // every group entered is left
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckWalkBounds({data, size});
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ScriptedPlatform platform;
    TApplication app(platform);
    TForm1* form = nullptr;
    app.CreateForm(form);
    FormDriver driver(app, platform, *form);
    // An exception the load let escape reaches the error box and leaves no outcome.
    if (driver.Open(InputPath()).kind != FormOutcomeKind::Loaded || !driver.Errors().empty()) std::abort();
    for (TTreeNode* node = form->TreeView1->Items()->GetFirstNode(); node != nullptr; node = node->GetNext()) {
        const auto* object = static_cast<const IObj*>(node->Data());
        if (object != nullptr) Require(static_cast<std::size_t>(object->Size) + 20 <= size);
    }
    return 0;
}
