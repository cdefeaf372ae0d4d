#include "base/win32_seams.h"

#include "base/run_log.h"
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

// Every box's text goes to the log, whether it is shown or not. A quit
// message waiting in the queue would end the box at once, unseen, as if
// answered; the run itself posts none, and the pump drops one that another
// program posts, but it may still wait between two pumps.
static int WINAPI ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    LogLine("message", text);
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return MessageBoxW(owner, WideText(text).Data(), WideText(caption).Data(), type);
}

// A silent run's boxes are never shown: each takes its default button's
// answer, Yes where it asks, OK where it tells.
static int WINAPI AnswerUnshown(HWND, LPCSTR text, LPCSTR, UINT type) {
    LogLine("message", text);
    return (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDOK;
}

void SilenceMessageBoxes() { gSeams.messageBox = AnswerUnshown; }

void InstallSystemSeams() {
    gSeams.messageBox = ShowMessageBox;
    gSeams.exitProcess = EndRun;
    gSeams.isElevated = TokenIsElevated;
}
