// For the hostile runs: another program swapping a setup that has just
// started. "swap_runner SETUP OTHER" starts SETUP suspended (the system has
// mapped its file, none of its code has run), renames it to SETUP.moved,
// puts a copy of OTHER at its name, lets it run and exits with its exit
// code; 200 and up when a step fails.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 200;
    std::wstring setup = argv[1], moved = setup + L".moved";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(setup.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process))
        return 201;
    if (!MoveFileW(setup.c_str(), moved.c_str()) || !CopyFileW(argv[2], setup.c_str(), TRUE)) {
        TerminateProcess(process.hProcess, 202);
        return 202;
    }
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 203;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
