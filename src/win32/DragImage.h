// The picture that follows the mouse while a tree's node is dragged: the node's text as the tree
// draws a selected row, shown over the whole window the drag started in.
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <string>

class DragImage {
public:
    // Shows text at the screen point, over the top-level window of tree, in tree's font.
    DragImage(HWND tree, const std::wstring& text, POINT screen);
    ~DragImage();  // the image leaves the screen, which shows again what it covered
    DragImage(const DragImage&) = delete;
    DragImage& operator=(const DragImage&) = delete;

    void MoveTo(POINT screen);
    // While a handler may paint beneath it (the status line), the image is taken off the screen.
    void Show(bool shown);

private:
    POINT InWindow(POINT screen) const;  // relative to the locked window's outer corner

    HWND window_;
    HIMAGELIST image_ = nullptr;
    bool dragging_ = false;
};
