#include <windows.h>

#include "base/stop_box.h"
#include "base/wide_text_win32.h"
#include "extract/delete_list.h"
#include "extract/extensions.h"
#include "extract/extraction_run.h"
#include "extract/extraction_state.h"
#include "launcher/directory_macros.h"
#include "launcher/main_sequence.h"
#include "launcher/program_launch.h"
#include "progress/progress_dialog.h"

static const StopReason kProgramNotStarted = {"Program not started", "Programm nicht gestartet"};

unsigned RunLauncher() {
    HWND progressDialog =
        CreateDialogParamA(GetModuleHandleA(nullptr), "VXProgressClass", nullptr, ProgressDialogProc, 0);
    ShowWindow(progressDialog, SW_SHOW);
    Text command = ExtractArchive(progressDialog, TempDir());
    DestroyWindow(progressDialog);
    uint32_t exitCode = gExtraction.stopCode;
    if (!command.Empty()) {
        command = ExpandMacros(command);
        if (gExtensions.passArguments) {
            Text arguments = LauncherArguments();
            if (!arguments.Empty()) command.Append(' ').Append(arguments);
        }
        uint32_t programExit;
        bool started =
            LaunchProgram(command, false, true, gExtensions.ownFolder[0] ? gExtensions.ownFolder : nullptr, &programExit);
        // A program that never ran is no success: the user learns why, and
        // the run ends with the system's code for it.
        if (!started) ShowStopBox(command.Append("\r\n").Append(SystemReason(programExit)), kProgramNotStarted);
        if (gExtensions.exitCode || !started) exitCode = programExit;
        DeleteListedFiles();
    }
    RemoveOwnFolder();
    return exitCode;
}
