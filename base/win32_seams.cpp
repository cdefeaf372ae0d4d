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
// message, waiting when the box opens or posted while it stands, ends the
// box at once, unseen or unread, as if answered, and stays in the queue.
// The run posts none itself: the quit is taken out and the box shown again
// until someone answers it.
static int WINAPI ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    LogLine("message", text);
    WideText wideText(text), wideCaption(caption);
    int answer;
    MSG quit;
    do answer = MessageBoxW(owner, wideText.Data(), wideCaption.Data(), type);
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    return answer;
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
