#include "base/stop_box.h"

#include <windows.h>

#include "base/win32_seams.h"

void ShowStopBox(const Text& subject, const StopReason& reason) {
    Text text = subject;
    text.Append("\r\n\r\n").Append(reason.english).Append(": the setup will not run.\r\n");
    text.Append(reason.german).Append(": das Setup startet nicht.");
    gSeams.messageBox(nullptr, text.CStr(), "Setup stopped", MB_ICONHAND);
}
