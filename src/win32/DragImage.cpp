#include "win32/DragImage.h"

#include <algorithm>

namespace {
// A bitmap of text on the selection colour, in the font the tree draws with.
HBITMAP TextBitmap(HWND tree, const std::wstring& text, SIZE& size) {
    HDC screen = GetDC(tree);
    HDC dc = CreateCompatibleDC(screen);
    auto* font = reinterpret_cast<HFONT>(SendMessageW(tree, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT area{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    size = SIZE{area.right + 4, std::max<LONG>(area.bottom, TreeView_GetItemHeight(tree))};
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, size.cx, size.cy};
    FillRect(dc, &all, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
              DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    ReleaseDC(tree, screen);
    return bitmap;
}
}  // namespace

DragImage::DragImage(HWND tree, const std::wstring& text, POINT screen) : window_(GetAncestor(tree, GA_ROOT)) {
    SIZE size{};
    HBITMAP bitmap = TextBitmap(tree, text, size);
    image_ = ImageList_Create(size.cx, size.cy, ILC_COLOR32, 1, 0);
    if (image_ != nullptr && ImageList_Add(image_, bitmap, nullptr) == 0) {
        // The mouse holds the image a little left of its middle, where the row was pressed.
        dragging_ = ImageList_BeginDrag(image_, 0, size.cx / 4, size.cy / 2) != FALSE;
        const POINT at = InWindow(screen);
        if (dragging_) ImageList_DragEnter(window_, at.x, at.y);
    }
    DeleteObject(bitmap);
}

DragImage::~DragImage() {
    if (dragging_) {
        ImageList_DragLeave(window_);
        ImageList_EndDrag();
    }
    if (image_ != nullptr) ImageList_Destroy(image_);
}

POINT DragImage::InWindow(POINT screen) const {
    RECT outer;
    GetWindowRect(window_, &outer);
    return POINT{screen.x - outer.left, screen.y - outer.top};
}

void DragImage::MoveTo(POINT screen) {
    const POINT at = InWindow(screen);
    if (dragging_) ImageList_DragMove(at.x, at.y);
}

void DragImage::Show(bool shown) {
    if (dragging_) ImageList_DragShowNolock(shown ? TRUE : FALSE);
}
