#include "base/win32_seams.h"

#include "base/wide_text_win32.h"

// Zero until installed: initialised process-wide state would cost the stub a
// file section of its own.
Win32Seams gSeams;

static bool TokenIsElevated() {
    HANDLE token;
    TOKEN_ELEVATION elevation = {0};
    DWORD size;
    // The process's own pseudo handle, which GetCurrentProcess returns.
    if (!OpenProcessToken(reinterpret_cast<HANDLE>(-1), TOKEN_QUERY, &token)) return false;
    GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    return elevation.TokenIsElevated != 0;
}

static int WINAPI ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return MessageBoxW(owner, WideText(text).Data(), WideText(caption).Data(), type);
}

void InstallSystemSeams() {
    gSeams.messageBox = ShowMessageBox;
    gSeams.exitProcess = ExitProcess;
    gSeams.isElevated = TokenIsElevated;
}
