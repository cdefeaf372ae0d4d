/*
 * Turns a failure into a message box and ends the process. RaiseFailure and the
 * unhandled-exception filter both pass a kind, a code address and a message to ShowFailureReport.
 * It formats the report, hides the progress window and shows the box, takes back the run's files,
 * removes the setup's own folder and exits with code 1. System faults reach it only after
 * InstallFailureReport.
 */
#include "launcher/failure_report.h"

#include <windows.h>

#include "base/messages.h"
#include "base/wide_text_win32.h"
#include "base/win32_seams.h"
#include "extract/delete_list.h"
#include "extract/extensions.h"
#include "progress/progress_update.h"

// Fixed-width hex, two digits per pointer byte, most significant first: 0x1A with 4-byte pointers
// gives "0000001A".
static Text AddressToText(const void* address) {
    char digits[2 * sizeof(void*)];
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    for (size_t i = sizeof digits; i > 0; --i, value >>= 4) digits[i - 1] = kHexDigits[value & 15];
    return Text(digits, sizeof digits);
}

Text FormatFailureReport(FailureKind kind, const Text& moduleName, const void* address, const Text& message) {
    // A full stop is added only to a non-empty message without one: "Disk full" becomes "Disk
    // full.", while "" stays empty.
    bool needsStop = !message.Empty() && !message.EndsWith('.');
    const Text arguments[] = {Text(FailureKindName(kind)), moduleName.Sub(0, 63), AddressToText(address), message,
                              Text(needsStop ? "." : "")};
    return FormatMessageText(LoadMessage(kMsgFailureReport), arguments, 5);
}

void ShowFailureReport(FailureKind kind, const void* address, const Text& message) {
    Text text = FormatFailureReport(kind, FileNamePart(ExecutablePath()), address, message);
    HideProgressWindow();
    gSeams.messageBox(nullptr, text.CStr(), LoadMessage(kMsgFailureCaption).CStr(),
                      MB_OK | MB_ICONHAND | MB_TASKMODAL);
    // A failure during extraction takes back what the run had written.
    TakeBackRun();
    RemoveOwnFolder();
    gSeams.exitProcess(1);
    ExitProcess(1);
}

void RaiseFailure(FailureKind kind, const Text& message) {
    // The return address points into RaiseFailure's caller, and it is reported as the place where
    // the failure arose.
    ShowFailureReport(kind, __builtin_return_address(0), message);
}

static LONG WINAPI ReportSystemFault(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    // For an access violation, ExceptionInformation[1] holds the address that was accessed; the
    // parameter count shows that it is present.
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
        Text faultAddress = AddressToText(reinterpret_cast<const void*>(record->ExceptionInformation[1]));
        ShowFailureReport(FailureKind::EAccessViolation, record->ExceptionAddress,
                          FormatMessageText(LoadMessage(kMsgAccessViolation), &faultAddress, 1));
    }
    // ShowFailureReport ends in ExitProcess, so this report is reached only for codes other than a
    // reported access violation.
    Text code = AddressToText(reinterpret_cast<const void*>(static_cast<uintptr_t>(record->ExceptionCode)));
    ShowFailureReport(FailureKind::EExternalException, record->ExceptionAddress,
                      FormatMessageText(LoadMessage(kMsgExternalException), &code, 1));
}

void InstallFailureReport() { SetUnhandledExceptionFilter(ReportSystemFault); }
