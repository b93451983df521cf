// The main window on a scripted platform, worked as a person works it: "Open File" with its dialog
// answered, group nodes dragged from the file browser and released over the merge list, and
// "Merge" with the file type chosen and the save dialog answered. Every effect comes from the
// window's own handlers.
#pragma once

#include "app/Unit1.h"
#include "forms/ScriptedPlatform.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FormDriver {
public:
    FormDriver();
    ~FormDriver();
    FormDriver(const FormDriver&) = delete;
    FormDriver& operator=(const FormDriver&) = delete;

    // Presses "Open File" and answers its dialog with path. False when the load did not end with
    // the completion message: the file could not be opened, and the status line says why.
    bool Open(const std::string& path);
    // Opens the files in turn. A file that cannot be opened ends the run, so that the status line
    // still says why; returns false then.
    bool OpenAll(const std::vector<std::string>& paths);
    // The group nodes that opening file `index` (0-based, in the order opened) added to the file
    // browser, in file-browser order: the children of its file root node, or the top-level nodes
    // of a file whose header was not recognised.
    std::vector<TTreeNode*> GroupNodes(std::size_t index) const;
    // Selects node in the file browser, drags it over the merge list and, when the merge list
    // accepts it, releases it there.
    void Drop(TTreeNode* node);
    // Checks the file type's radio button, clicks the game-ready box where its state is not
    // gameReady, and presses "Merge", answering the save dialog with name.
    void Merge(bool master, const std::string& name, bool gameReady = false);

    const TForm1& Form() const { return *form_; }
    std::string Status() const { return form_->StatusBar1->SimpleText(); }
    // Messages the error box would have shown.
    const std::vector<std::string>& Errors() const { return platform_.Exceptions(); }

private:
    ScriptedPlatform platform_;
    TApplication app_{platform_};
    TForm1* form_ = nullptr;
    struct TopRange {
        int first, end;  // top-level nodes [first, end) of the file browser added by one open
    };
    std::vector<std::string> openedPaths_;
    std::vector<TopRange> openedNodes_;
};

// A command's driver. When the program has asked for it, it is not taken apart at the end: the
// process ends right after the command, and the system takes back all of its memory at once,
// where freeing a million nodes and record objects one by one is a tenth of a large load.
struct FormDriverRelease {
    void operator()(FormDriver* driver) const;
};
using CommandDriver = std::unique_ptr<FormDriver, FormDriverRelease>;
CommandDriver MakeCommandDriver();
// Lets every later command's driver end with the process (see "Memory at exit" in
// docs/behaviour.md).
void LeaveDriversToTheSystem();
