#include "base/stop_box.h"

#include <windows.h>

#include <cstring>

#include "base/win32_seams.h"

void ShowStopBox(const Text& subject, const char* reason) {
    Text text = subject;
    text.Append("\r\n\r\n").Append(reason).Append(": the setup will not run.\r\n");
    text.Append(reason + strlen(reason) + 1).Append(": das Setup startet nicht.");
    gSeams.messageBox(nullptr, text.CStr(), "Setup stopped", MB_ICONHAND);
}
