#include <gtest/gtest.h>

#include <windows.h>

#include "base/win32_seams.h"

namespace {

constexpr char kCaption[] = "Quit waiting";

struct BoxWatch {
    bool visibleWhenAnswered = false;
};

// Finds the box, lets it stand a while, then answers OK, noting whether it
// was still shown by then.
DWORD WINAPI AnswerAfterAWhile(void* context) {
    auto* watch = static_cast<BoxWatch*>(context);
    for (int i = 0; i < 200; ++i) {
        HWND box = FindWindowA(nullptr, kCaption);
        if (box && IsWindowVisible(box)) {
            Sleep(300);
            watch->visibleWhenAnswered = IsWindowVisible(box) != 0;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(50);
    }
    return 0;
}

// A quit message in the queue ends a box at once, as if answered, before
// anyone saw it; the system's box seam shows it and waits for its answer.
TEST(MessageBoxSeam, QuitWaitingInTheQueueDoesNotEndTheBox) {
    BoxWatch watch;
    HANDLE answerer = CreateThread(nullptr, 0, AnswerAfterAWhile, &watch, 0, nullptr);
    ASSERT_NE(answerer, nullptr);
    PostQuitMessage(4);
    int answer = gSeams.messageBox(nullptr, "A quit message was waiting.", kCaption, MB_ICONHAND);
    WaitForSingleObject(answerer, INFINITE);
    CloseHandle(answerer);
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(watch.visibleWhenAnswered) << "the box ended before its answer";
}

}  // namespace
