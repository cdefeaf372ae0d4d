/*
 * Swaps the launcher's message box, process exit and elevation query for fakes for the life of a
 * SeamScope, recording each box shown and answering from a queue.
 */
#include "tests/win32/test_seams.h"

#include "base/win32_seams.h"

namespace {

std::vector<ShownBox> gShown;
std::vector<int> gAnswers;

int WINAPI FakeMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    gShown.push_back({text, caption, type});
    // Answers are used first in, first out.
    if (gAnswers.empty()) return IDOK;
    int answer = gAnswers.front();
    gAnswers.erase(gAnswers.begin());
    return answer;
}

// Throwing unwinds the code under test back to the test instead of ending the process.
void WINAPI FakeExitProcess(UINT code) { throw ProcessExit{code}; }

bool gElevated;
bool FakeIsElevated() { return gElevated; }

}  // namespace

// Clears what an earlier scope recorded or left unanswered.
SeamScope::SeamScope() {
    gShown.clear();
    gAnswers.clear();
    gElevated = false;
    gSeams = {FakeMessageBox, FakeExitProcess, FakeIsElevated};
}

SeamScope::~SeamScope() { InstallSystemSeams(); }

// Outside a scope the tests see the system's functions, as the launcher does.
static const bool gSystemSeamsInstalled = (InstallSystemSeams(), true);

void SeamScope::RunElevated(bool elevated) { gElevated = elevated; }

void SeamScope::Answer(std::vector<int> answers) { gAnswers = std::move(answers); }

const std::vector<ShownBox>& SeamScope::Boxes() const { return gShown; }
