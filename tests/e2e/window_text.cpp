// Prints the text of one control of the first top-level window with a given
// title, for the scripts that check what a window shows:
//   window_text TITLE CONTROL-ID
// Exit 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HWND window = FindWindowA(nullptr, argv[1]);
    if (!window) return 1;
    char text[512] = "";
    GetDlgItemTextA(window, atoi(argv[2]), text, sizeof text);
    printf("%s\n", text);
    return 0;
}
