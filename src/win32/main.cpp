// torvex.exe: the main window on Windows (behaviour.md "The window on Windows").
#include "app/Startup.h"
#include "win32/Win32Platform.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Win32Platform platform;
    return TorvexMain(platform);
}
