// The picture that follows the mouse while a tree's node is dragged: the node's text as the tree
// draws a selected row, in a window of its own above the others.
#pragma once

#include <windows.h>

#include <string>

class DragImage {
public:
    // Shows text at the screen point in tree's font, above the top-level window of tree.
    DragImage(HWND tree, const std::wstring& text, POINT screen);
    ~DragImage();  // the picture's window goes; what lay beneath shows as its own window draws it
    DragImage(const DragImage&) = delete;
    DragImage& operator=(const DragImage&) = delete;

    void MoveTo(POINT screen);

private:
    POINT hotspot_{};  // where the mouse holds the picture, from its top left corner
    HWND window_ = nullptr;
};
