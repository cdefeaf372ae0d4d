#include "progress/progress_update.h"

#include "base/wide_text_win32.h"
#include "progress/progress_math.h"

ProgressState gProgress;

void StartProgressRun(HWND dialog) {
    gProgress.dialog = dialog;
    gProgress.firstUpdate = true;
    gProgress.shownPercent = 0;
}

bool TextTooWide(HDC dc, int width, const Text& text) {
    SIZE size = {0, 0};
    WideText wide(text);
    GetTextExtentPoint32W(dc, wide.Data(), wide.Length(), &size);
    return width < size.cx;
}

struct LineMeasure {
    HDC dc;
    int width;
};

static bool LineTooWide(const Text& text, void* context) {
    auto* measure = static_cast<LineMeasure*>(context);
    return TextTooWide(measure->dc, measure->width, text);
}

// Measured in the line's own device context as GetDC gives it, with the
// font that context holds by default.
static Text FitToFileNameLine(const Text& path) {
    HWND line = GetDlgItem(gProgress.dialog, kFileNameLine);
    RECT client = {0, 0, 0, 0};
    GetClientRect(line, &client);
    LineMeasure measure = {GetDC(line), client.right - client.left};
    Text fitted = FitFileName(path, LineTooWide, &measure);
    ReleaseDC(line, measure.dc);
    return fitted;
}

void HideProgressWindow() { ShowWindow(gProgress.dialog, SW_HIDE); }

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void ShowProgress(const Text* newName, int32_t runBytesRead, int32_t runCompressedTotal) {
    // A silent run, or a dialog that failed to appear: no window work at all.
    if (!gProgress.dialog) return;
    if (gProgress.firstUpdate) {
        InvalidateRect(gProgress.dialog, nullptr, TRUE);
        gProgress.firstUpdate = false;
    }
    // Fitting measures the text in the window: once per entry, not once per
    // block, where it cost more than decoding.
    if (newName) {
        WideText fitted(FitToFileNameLine(*newName));
        wchar_t shown[260];
        GetDlgItemTextW(gProgress.dialog, kFileNameLine, shown, 260);
        if (lstrcmpiW(shown, fitted.Data()) != 0) SetDlgItemTextW(gProgress.dialog, kFileNameLine, fitted.Data());
    }

    int32_t percent = ProgressPercentage(runBytesRead, runCompressedTotal);
    if (percent != gProgress.shownPercent) SetDlgItemInt(gProgress.dialog, kProgressBar, static_cast<UINT>(percent), TRUE);
    gProgress.shownPercent = percent;
    // A look at an empty queue costs Wine two requests to its server, more
    // than decoding the block: the queue is emptied once a tick (10 to 16
    // ms, quicker than the screen shows), which no click or repaint waits
    // for noticeably.
    DWORD now = GetTickCount();
    if (now - gProgress.lastPump < 10) return;
    gProgress.lastPump = now;
    PumpMessages();
}
