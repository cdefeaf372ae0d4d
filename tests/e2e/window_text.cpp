// Prints the text of one control of the first top-level window with a given
// title (in any script), in UTF-8; with "size" the window's size in pixels,
// WIDTHxHEIGHT; with "all" the text of each of its controls, a line each,
// for the scripts that check what a window shows or tell why a run hung:
//   window_text TITLE CONTROL-ID|size|all
// Exit 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <cwchar>

static void PrintUtf8(const wchar_t* text) {
    char utf8[2048] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    printf("%s\n", utf8);
}

static BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    wchar_t text[512] = L"";
    GetWindowTextW(control, text, 512);
    if (*text) PrintUtf8(text);
    return TRUE;
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) return 1;
    if (!wcscmp(argv[2], L"size")) {
        RECT rect;
        GetWindowRect(window, &rect);
        printf("%ldx%ld\n", rect.right - rect.left, rect.bottom - rect.top);
        return 0;
    }
    if (!wcscmp(argv[2], L"all")) {
        EnumChildWindows(window, PrintControl, 0);
        return 0;
    }
    wchar_t text[512] = L"";
    GetDlgItemTextW(window, static_cast<int>(wcstol(argv[2], nullptr, 10)), text, 512);
    PrintUtf8(text);
    return 0;
}
