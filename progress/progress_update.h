// The progress window's side of the extraction.
#pragma once
#include <windows.h>

#include <cstdint>

#include "base/text.h"

struct ProgressState {
    HWND dialog;           // the progress dialog, or null when there is none
    bool firstUpdate;      // the run's first update repaints the whole dialog
    int32_t shownPercent;  // what the bar shows; its first, empty text reads as 0
    DWORD lastPump;        // the tick count when the queue was last emptied
};
extern ProgressState gProgress;

// Control identifiers of the dialog template.
enum ProgressControl { kFileNameLine = 1, kProgressBar = 2, kCancelButton = 3 };

// Records the dialog for the run that starts.
void StartProgressRun(HWND dialog);
// Shows the fitted path of an entry's first block (`newName`; null for the
// entry's later blocks) and the percentage, each only when it changes, then
// pumps the thread's messages, at most once a tick. Without a dialog it does
// nothing.
void ShowProgress(const Text* newName, int32_t runBytesRead, int32_t runCompressedTotal);
// Dispatches every waiting message; a WM_QUIT is dropped.
void PumpMessages();
// Hides the progress window before a box that ends the run. Under Wine, a
// box mapped over the thread's visible progress window was seen to stay
// unpainted (black) for as long as it waited; with the window hidden it
// paints. The run is over, so nothing is lost.
void HideProgressWindow();
// True when `text` measured in `dc` is wider than `width` pixels.
bool TextTooWide(HDC dc, int width, const Text& text);
