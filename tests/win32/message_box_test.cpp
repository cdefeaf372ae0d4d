#include <gtest/gtest.h>

#include <windows.h>

#include "base/win32_seams.h"

namespace {

constexpr char kCaption[] = "Quit posted";

struct BoxWatch {
    DWORD boxThread;
    bool quitWhileShown;
    bool standingWhenAnswered = false;
};

// The box when it is shown, waiting for it up to ten seconds: without a
// window manager, Wine takes two to take an ended box off the screen before
// the next one shows.
HWND ShownBox() {
    for (int i = 0; i < 200; ++i, Sleep(50)) {
        HWND box = FindWindowA(nullptr, kCaption);
        if (box && IsWindowVisible(box)) return box;
    }
    return nullptr;
}

// Waits for the box, posts a quit to its thread if asked to, and answers OK
// a while later, noting whether a box stood by then.
DWORD WINAPI AnswerAfterAWhile(void* context) {
    auto* watch = static_cast<BoxWatch*>(context);
    ShownBox();
    if (watch->quitWhileShown) PostThreadMessageA(watch->boxThread, WM_QUIT, 4, 0);
    Sleep(500);
    HWND box = ShownBox();
    watch->standingWhenAnswered = box != nullptr;
    if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}

// A quit message ends a box at once, as if answered, before anyone has read
// it; the system's box seam shows it until it is answered, whether the quit
// was waiting when the box opened or came while it stood.
TEST(MessageBoxSeam, QuitMessageDoesNotEndTheBox) {
    for (bool quitWhileShown : {false, true}) {
        BoxWatch watch = {GetCurrentThreadId(), quitWhileShown};
        HANDLE answerer = CreateThread(nullptr, 0, AnswerAfterAWhile, &watch, 0, nullptr);
        ASSERT_NE(answerer, nullptr);
        if (!quitWhileShown) PostQuitMessage(4);
        int answer = gSeams.messageBox(nullptr, "A quit message was posted.", kCaption, MB_ICONHAND);
        WaitForSingleObject(answerer, INFINITE);
        CloseHandle(answerer);
        EXPECT_EQ(answer, IDOK) << quitWhileShown;
        EXPECT_TRUE(watch.standingWhenAnswered) << "the box ended before its answer; quit while shown: " << quitWhileShown;
        MSG quit;
        EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << quitWhileShown;
    }
}

}  // namespace
