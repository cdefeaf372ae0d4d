// The launcher's entry point. It has no C runtime start-up of its own, which
// keeps the stub small.
#include <windows.h>

#include "base/run_log.h"
#include "launcher/main_sequence.h"
#include "launcher/startup.h"

// The linker's entry point, the one function that the rest of the program
// does not call: the only one the whole-program build keeps visible.
extern "C" __attribute__((externally_visible)) void LauncherEntry() {
    StartUp();
    EndRun(RunLauncher());
}
