// Installers that are no program of their own. An MSI package or a batch
// file that --run names is started through the starter (starter/), packed
// beside it as sfxstart.exe, which runs the system's msiexec.exe or cmd.exe
// for it and ends with its exit code; launchers that read only the catalog
// run it the same way. Anything else that is no Windows program is refused:
// no launcher could start it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "format/shell_arguments.h"
#include "pack/pack_inputs.h"

enum class ProgramKind { kProgram, kMsiPackage, kBatchFile, kOther };

// Judged by the file's first bytes and its name: a Windows program has the
// "MZ" header and the "PE" signature where that points, whatever its name;
// an MSI package is a compound file named .msi; a batch file is named .bat
// or .cmd.
ProgramKind KindOfProgram(const std::string& name, const std::vector<uint8_t>& head);

// The starter built for the stub's processor (starter-i686.exe or
// starter-x86_64.exe): beside the stub, else in the first of `folders` that
// holds it; throws std::runtime_error when none does.
std::string FindStarter(const std::string& stubPath, const std::vector<uint8_t>& stub,
                        const std::vector<std::string>& folders);

// Packs the starter (`starterPath`) and points the configuration at it, to
// start `program`, the input that --run names, of `kind`. `console`: a batch
// file keeps its console window. CheckInputs again finds an input that
// lands where the starter goes.
void UseStarter(const PackInput& program, ProgramKind kind, bool console, const std::string& starterPath,
                std::vector<PackInput>* inputs, SetupConfiguration* configuration);
