#include <windows.h>

#include "base/run_log.h"
#include "base/own_module_win32.h"
#include "base/stop_box.h"
#include "base/wide_text_win32.h"
#include "base/win32_seams.h"
#include "extract/delete_list.h"
#include "extract/extensions.h"
#include "extract/extraction_run.h"
#include "extract/extraction_state.h"
#include "launcher/command_switches.h"
#include "launcher/directory_macros.h"
#include "launcher/main_sequence.h"
#include "launcher/program_launch.h"
#include "progress/progress_dialog.h"

static const char kProgramNotStarted[] = "Program not started\0Programm nicht gestartet";
static const char kUnknownSwitch[] = "Unknown switch\0Unbekannter Schalter";
static const char kRefusedArgument[] = "cmd.exe or msiexec.exe would not take this argument as it is\0"
                                       "cmd.exe oder msiexec.exe n\303\244hme dieses Argument nicht, wie es ist";

unsigned RunLauncher() {
    if (SwitchesEnabled()) ReadSwitches(GetCommandLineW());
    if (gSwitches.logFile) OpenRunLog(gSwitches.logFile);
    LogLine("start launcher " SFX_VERSION, ExecutablePath().CStr());
    if (gSwitches.silent) SilenceMessageBoxes();
    if (gSwitches.unknown) {
        ShowStopBox(Utf8FromWide(gSwitches.unknown), kUnknownSwitch);
        return ERROR_INVALID_PARAMETER;
    }
    HWND progressDialog = gSwitches.silent ? nullptr
                                           : CreateDialogParamA(OwnModule(), "VXProgressClass", nullptr,
                                                                ProgressDialogProc, 0);
    ShowWindow(progressDialog, SW_SHOW);
    Text command = ExtractArchive(progressDialog, gExtensions.extractOnly ? Utf8FromWide(gSwitches.extractFolder) : TempDir());
    DestroyWindow(progressDialog);
    uint32_t exitCode = gExtraction.stopCode;
    // A batch file or an MSI package gets every argument passed on as
    // itself, or none is run: the starter would refuse it too.
    Text refused;
    if (!command.Empty() && !gExtensions.extractOnly && gExtensions.passArguments && gExtensions.toStarter)
        refused = RefusedArgument(gExtensions.starterReader);
    if (!refused.Empty()) {
        ShowStopBox(refused, kRefusedArgument);
        exitCode = ERROR_INVALID_PARAMETER;
        DeleteListedFiles();
    } else if (!command.Empty() && !gExtensions.extractOnly) {
        command = ExpandMacros(command);
        if (gExtensions.passArguments) {
            Text arguments = LauncherArguments();
            if (!arguments.Empty()) command.Append(' ').Append(arguments);
        }
        LogLine("run", command.CStr());
        uint32_t programExit;
        bool started =
            LaunchProgram(command, false, true, gExtensions.ownFolder[0] ? gExtensions.ownFolder : nullptr, &programExit);
        // A program that never ran is no success: the user learns why, and
        // the run ends with the system's code for it.
        if (!started)
            ShowStopBox(command.Append("\r\n").Append(SystemReason(programExit)), kProgramNotStarted);
        else
            LogNumber("exit", programExit);
        // A silent run answers to a deployment tool, which reads how the
        // setup went from its exit code.
        if (gExtensions.exitCode || gSwitches.silent || !started) exitCode = programExit;
        DeleteListedFiles();
    }
    RemoveOwnFolder();
    return exitCode;
}
