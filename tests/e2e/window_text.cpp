// Prints the text of one control of the first top-level window with a given
// title, in UTF-8, for the scripts that check what a window shows:
//   window_text TITLE CONTROL-ID
// Exit 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HWND window = FindWindowA(nullptr, argv[1]);
    if (!window) return 1;
    wchar_t text[512] = L"";
    GetDlgItemTextW(window, atoi(argv[2]), text, 512);
    char utf8[2048] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    printf("%s\n", utf8);
    return 0;
}
