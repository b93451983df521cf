// libFuzzer target: any bytes, opened through "Open File" of the main window on a scripted
// platform, must end their load loaded, with no exception let out, every record object must
// hold bytes of the input, and the loader walk must make the same objects.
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
#include <vector>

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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
    // The walk's objects are the tree's objects in node order.
    std::vector<LoaderStep> objects;
    LoaderWalk walk({data, size});
    while (const std::optional<LoaderStep> step = walk.Next()) {
        if (step->kind == LoaderStepKind::Record || step->kind == LoaderStepKind::WorldObject) objects.push_back(*step);
    }
    std::size_t next = 0;
    for (TTreeNode* node = form->TreeView1->Items()->GetFirstNode(); node != nullptr; node = node->GetNext()) {
        const auto* object = static_cast<const IObj*>(node->Data());
        if (object == nullptr) continue;
        const std::size_t length = static_cast<std::size_t>(object->Size) + 20;
        if (length > size) std::abort();
        if (next == objects.size()) std::abort();
        const LoaderStep& expected = objects[next++];
        if (expected.size != object->Size || expected.offset != object->GetOffset() ||
            static_cast<std::size_t>(expected.start) + length > size)
            std::abort();
        if (!std::equal(object->Raw.get(), object->Raw.get() + length, data + expected.start)) std::abort();
    }
    if (next != objects.size()) std::abort();
    return 0;
}
