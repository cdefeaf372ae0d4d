/*
 * Decides how the program that --run names will be started, and for MSI packages and batch files
 * adds the starter executable to the packed inputs. KindOfProgram sorts a file by its header bytes
 * and its name. FindStarter picks the starter built for the stub's processor, looking beside the
 * stub and then in the given folders. UseStarter reads the starter's size and time, inserts it in
 * stored-name order, and rewrites the configuration so the setup runs the starter with the
 * program's name as its argument.
 */
#include "pack/program_starter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "pack/file_io.h"
#include "pack/little_endian.h"
#include "pack/pe_layout.h"
#include "pack/platform.h"
#include "pack/stored_names.h"

namespace {

bool EndsWithFolded(const std::string& name, const char* suffix) {
    size_t length = strlen(suffix);
    // Compares after case folding, so "SETUP.MSI" ends with ".msi".
    return name.size() >= length && FoldCase(name.substr(name.size() - length)) == FoldCase(suffix);
}

bool IsPeImage(const std::vector<uint8_t>& head) {
    if (head.size() < 0x40 || head[0] != 'M' || head[1] != 'Z') return false;
    uint32_t pe = ReadLe32(head.data() + 0x3C);
    // The offset read at 0x3C must leave room for the four signature bytes inside `head`. The size
    // is at least 0x40 here, so the subtraction cannot wrap.
    return pe <= head.size() - 4 && !memcmp(head.data() + pe, "PE\0\0", 4);
}

// A PE32+ stub is the x86_64 launcher, a PE32 one the i686 launcher.
const char* StarterFileFor(const std::vector<uint8_t>& stub) {
    constexpr uint32_t kPe32Plus = 0x20b;
    // Reads the optional header's magic word through the PE layout. Any value other than PE32+
    // picks the i686 starter.
    bool x86_64 = ReadLe16(stub.data() + pe::Layout::Of(stub).optional) == kPe32Plus;
    return x86_64 ? "starter-x86_64.exe" : "starter-i686.exe";
}

}  // namespace

ProgramKind KindOfProgram(const std::string& name, const std::vector<uint8_t>& head) {
    static const uint8_t kCompoundFile[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The PE check comes first, so a real program named .bat is still a program.
    if (IsPeImage(head)) return ProgramKind::kProgram;
    if (EndsWithFolded(name, ".msi") && head.size() >= sizeof kCompoundFile &&
        !memcmp(head.data(), kCompoundFile, sizeof kCompoundFile))
        return ProgramKind::kMsiPackage;
    // Batch files are judged by their name alone; their bytes are not checked.
    if (EndsWithFolded(name, ".bat") || EndsWithFolded(name, ".cmd")) return ProgramKind::kBatchFile;
    return ProgramKind::kOther;
}

std::string FindStarter(const std::string& stubPath, const std::vector<uint8_t>& stub,
                        const std::vector<std::string>& folders) {
    const char* file = StarterFileFor(stub);
    // The stub's own folder is tried before any of `folders`.
    std::vector<std::string> places = {FolderOf(stubPath)};
    places.insert(places.end(), folders.begin(), folders.end());
    for (const std::string& folder : places) {
        std::string path = JoinPath(folder, file);
        FileStatus status;
        // Only a regular file counts; a folder of that name is passed over.
        if (StatusOf(path, &status) && status.kind == FileKind::kRegular) return path;
    }
    throw std::runtime_error(std::string(file) + ", which starts an MSI package or a batch file, is neither beside the stub "
                             "nor installed: build it (./build.sh) or install sfxpack whole");
}

void UseStarter(const PackInput& program, ProgramKind kind, bool console, const std::string& starterPath,
                std::vector<PackInput>* inputs, SetupConfiguration* c) {
    FileStatus status;
    if (!StatusOf(starterPath, &status)) throw std::runtime_error(starterPath + ": " + strerror(errno));
    PackInput starter;
    starter.source = starterPath;
    starter.stored = starter.standIn = kStarterName;
    starter.size = static_cast<int64_t>(status.size);
    starter.modified = status.modified;
    std::string name = LandingPart(program, *c);
    const char* mode = kind == ProgramKind::kMsiPackage ? "msi" : console ? "console" : "batch";
    // Builds the arguments as the mode, the quoted landing name, then any parameters already set.
    // For an MSI package landing as a.msi with parameters "/q", this gives msi "a.msi" /q.
    c->parameters = std::string(mode) + " \"" + name + "\"" + (c->parameters.empty() ? "" : " " + c->parameters);
    c->executable = kStarterName;
    // upper_bound keeps `inputs` sorted by stored name and places the starter after any equal
    // name, which CheckInputs later reports.
    inputs->insert(std::upper_bound(inputs->begin(), inputs->end(), starter,
                                    [](const PackInput& a, const PackInput& b) { return a.stored < b.stored; }),
                   starter);
}
