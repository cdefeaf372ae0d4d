// The arguments the starter hands on, rewritten for the program that takes
// them so that each arrives as one and the same argument, or refused. A
// batch file's arguments go through cmd.exe, which would take `&` or `|`
// for the start of another command and expand `%` and `!`; those, and
// anything else it can't take safely, are refused, never escaped. MSI
// packages take their arguments through msiexec.exe, which splits at
// blanks outside quotation marks.
#pragma once
#include "base/text.h"

enum class ArgumentReader { kCommandShell, kInstaller };

// The name the starter lands as, in the extraction folder. The builder
// names it as the program, with parameters "msi NAME ...", "batch NAME ..."
// or "console NAME ...".
inline constexpr char kStarterName[] = "sfxstart.exe";

// Whether a program run as `executable` with `parameters` is the starter,
// and then who reads its arguments: msiexec.exe for "msi", else cmd.exe.
bool StarterReader(const Text& executable, const Text& parameters, ArgumentReader* reader);

// Whether `reader` takes character `c` inside an argument as itself.
bool ReaderTakes(ArgumentReader reader, wchar_t c);

struct ArgumentOutput {
    wchar_t* text;
    unsigned room, length;
};

// The 1-based number of the first argument of `typed` (as typed, by the
// usual rules) that holds a character `reader` can't take, with that
// argument decoded into `scratch`, which has room for `typed` whole; 0 when
// there is none.
int FirstRefusedArgument(ArgumentReader reader, const wchar_t* typed, wchar_t* scratch);

// Splits `typed` (arguments as typed, by the usual rules) and appends each,
// after a blank, to `out` in the form `reader` takes as that one argument:
// between quotation marks where it holds a blank or another separator (for
// msiexec, only its value after the first "="). `scratch` has room for
// `typed` whole. Returns 0, the 1-based number of the first argument that
// holds a character `reader` can't take, or -1 when `out` has no room.
int AppendArguments(ArgumentReader reader, const wchar_t* typed, wchar_t* scratch, ArgumentOutput* out);
