// The one driver of the main window: it works the window as a person does, "Open File" with its
// dialog answered, group nodes dragged from the file browser and released over the merge list,
// "Merge" with the file type chosen and the save dialog answered, every event run as the message
// loop runs it. Every effect comes from the window's own handlers, and what they came to is read
// from their typed outcome. The command line, the tests and the fuzz targets drive it alike.
#pragma once

#include "app/FormOutcome.h"
#include "app/Unit1.h"
#include "forms/ScriptedPlatform.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class FormDriver {
public:
    // Drives form, whose application is app and whose dialogs platform answers.
    FormDriver(TApplication& app, ScriptedPlatform& platform, TForm1& form) : app_(app), platform_(platform), form_(form) {}

    // Presses "Open File" and answers its dialog with path: Loaded, or NotOpened with the reason.
    FormOutcome Open(const std::string& path);
    // Presses "Open File" once and chooses every path of paths in its dialog, in that order.
    FormOutcome OpenTogether(const std::vector<std::string>& paths);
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
    // Right-clicks node of tree: the captions of the items its menu offers, and when one is caption,
    // chooses it; empty when the tree has no menu.
    std::vector<std::string> ChooseFromMenu(TTreeView* tree, TTreeNode* node, const std::string& caption = "");
    // Presses key (a virtual key code) while tree has the focus.
    void PressKey(TTreeView* tree, Word key);
    // Presses "Keep the FormIDs of an earlier merge..." and answers its open dialog with path, or
    // cancels it when path is nullopt. A disabled button (the game-ready box unchecked) takes no
    // press: false then.
    bool ChooseKeptMap(const std::optional<std::string>& path);
    // Checks the file type's radio button, clicks the game-ready box where its state is not
    // gameReady, and presses "Merge", answering the save dialog with name; a game-ready merge
    // writes its merge map beside the file unless mergeMap is false.
    FormOutcome Merge(bool master, const std::string& name, bool gameReady = false, bool mergeMap = true);

    TForm1& Form() const { return form_; }
    std::string Status() const { return form_.StatusBar1->SimpleText(); }
    // Messages the error box would have shown.
    const std::vector<std::string>& Errors() const { return platform_.Exceptions(); }

private:
    TApplication& app_;
    ScriptedPlatform& platform_;
    TForm1& form_;
    struct TopRange {
        int first, end;  // top-level nodes [first, end) of the file browser added by one open
    };
    std::vector<std::string> openedPaths_;
    std::vector<TopRange> openedNodes_;
};

// The program's forms on a scripted platform, made and shown as start-up makes them, with a driver
// over the main window.
class ScriptedProgram {
public:
    ScriptedProgram();
    ~ScriptedProgram();
    ScriptedProgram(const ScriptedProgram&) = delete;
    ScriptedProgram& operator=(const ScriptedProgram&) = delete;

    FormDriver& Driver() { return driver_; }

private:
    ScriptedPlatform platform_;
    TApplication app_{platform_};
    FormDriver driver_;
};
