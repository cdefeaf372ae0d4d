// What goes into a setup: the files found under the paths given, and the
// checks that catch, on the builder's machine, the mistakes that would
// otherwise show only on the customer's.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "pack/configuration.h"

struct PackInput {
    std::string source;  // path on this machine
    std::string stored;   // stored name, UTF-8, backslashes
    // The catalog's name for it: the stored name when that is ASCII, else an
    // ASCII stand-in (UseStandIns) or its Windows-1252 form (UseWindows1252Names).
    std::string standIn;
    int64_t size = 0;
    int64_t modified = 0;  // seconds since 1970, UTC
    bool readOnly = false;
};

// Every problem of a run at once, one per line.
struct InputProblems : std::runtime_error {
    explicit InputProblems(const std::vector<std::string>& problems);
};

// Files and folders (recursively, following symbolic links, stored relative
// to the folder itself; empty folders add nothing) sorted by stored name.
// Throws InputProblems naming each path that can't be stored and why, and
// the setup to write, `output`, when it is one of the files or lies in one
// of the folders (by identity: links and ".." lead nowhere else).
std::vector<PackInput> CollectInputs(const std::vector<std::string>& paths, const std::string& output = "");

// CollectInputs and CheckInputs in one, as a build runs them: throws
// InputProblems naming every problem of both kinds at once.
std::vector<PackInput> CollectCheckedInputs(const std::vector<std::string>& paths, const SetupConfiguration& configuration,
                                            const std::string& output = "");

// Throws InputProblems when `output` exists and is one of `files`, which the
// build reads besides the packed files (the stub, the icon, the starter).
void RefuseOutputAmong(const std::string& output, const std::vector<std::string>& files);

// Throws InputProblems for what the launcher would trip over: two files that
// land at the same place (naming both), a file where the launcher's own
// files go, a program to run that is not among the files, and a path that
// no temporary folder leaves room for. `output`, the setup to write, tells
// a program to run that is missing because it is the setup itself.
void CheckInputs(const std::vector<PackInput>& inputs, const SetupConfiguration& configuration,
                 const std::string& output = "");

// Where a file lands below the extraction folder: its stored name, or with
// --flat its name alone.
std::string LandingPart(const PackInput& input, const SetupConfiguration& configuration);

// The input that the configuration's program names, or nullptr (none
// configured, or a program that carries its own parameters).
const PackInput* FindProgram(const std::vector<PackInput>& inputs, const SetupConfiguration& configuration);

// Gives the configuration what launchers that read only the catalog's kind
// of text need: the real name of every input whose catalog name is a
// stand-in, and for a program and parameters beyond ASCII, their stand-ins
// (the program's catalog name; the parameters in Windows-1252 where it holds
// them), keeping the real ones beside. After CheckInputs.
void UseStandIns(const std::vector<PackInput>& inputs, SetupConfiguration* configuration);
// Instead: every name, the program and its parameters in Windows-1252 in
// the catalog and the configuration, as launchers that read only those
// show them on Western systems, and no real names. Throws InputProblems
// naming each that the code page can't hold.
void UseWindows1252Names(std::vector<PackInput>* inputs, SetupConfiguration* configuration);

// The launcher writes below the temporary folder with Windows' file
// functions, which without the long-path prefix take a file's path of at
// most 259 characters and a folder's of at most 247. `characters` is the longest temporary folder
// (with its closing backslash) in which every file can still be written;
// `tightest` is the file that sets it (none without inputs).
struct PathRoom {
    size_t characters;
    const PackInput* tightest;
};
PathRoom RoomForTemporaryFolder(const std::vector<PackInput>& inputs, const SetupConfiguration& configuration);

