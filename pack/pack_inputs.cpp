#include "pack/pack_inputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "extract/delete_list.h"
#include "pack/file_io.h"
#include "pack/platform.h"
#include "pack/stored_names.h"
#include "pack/utf8.h"

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    // Lines are joined with a newline between them, none after the last.
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// False when the path's status can't be read, for example because nothing exists there yet.
bool Identify(const std::string& path, FileId* id) {
    FileStatus status;
    if (!StatusOf(path, &status)) return false;
    *id = status.id;
    return true;
}

class Collector {
public:
    explicit Collector(const std::string& output) : output_(output) {
        if (output.empty()) return;
        // The output's folder is identified too, so that a packed folder holding the output is
        // caught even before the output exists.
        outputKnown_ = Identify(output, &outputId_);
        outputFolderKnown_ = Identify(FolderOf(output), &outputFolder_);
    }

    void Add(const std::string& path, const std::string& relative) {
        FileStatus info;
        std::string unreadable;
        // Each refusal records a problem and returns, so the walk goes on and every problem is
        // reported at once.
        if (!StatusOf(path, &info, &unreadable)) return Problem(path, unreadable);
        // The output is recognised by file identity, not by name, so a link or ".." to it is
        // caught; the first path met is kept for the message, and the file is skipped.
        if (info.kind == FileKind::kRegular && outputKnown_ && info.id == outputId_) {
            if (packedOutput_.empty()) packedOutput_ = path;
            return;
        }
        if (info.kind == FileKind::kFolder) {
            AddFolder(path, relative, info.id);
            return;
        }
        if (info.kind != FileKind::kRegular) return Problem(path, "not a regular file or folder");
        // INT32_MAX is 2147483647 bytes.
        if (info.size > INT32_MAX) return Problem(path, "larger than 2 GiB - 1, the most an entry can hold");
        PackInput input;
        input.source = path;
        // A non-empty answer is the reason the relative name can't be stored.
        std::string why = CheckStoredName(relative, &input.stored);
        if (!why.empty()) return Problem(path, "can't be stored: " + why);
        input.size = static_cast<int64_t>(info.size);
        input.modified = info.modified;
        input.readOnly = info.readOnly;
        inputs_.push_back(input);
    }

    // The inputs found, sorted; what could not be taken goes to `problems`.
    std::vector<PackInput> Take(std::vector<std::string>* problems) {
        // The file it replaces says more than the folder it lies in.
        if (!packedOutput_.empty()) Problem(output_, "the output is one of the inputs (" + packedOutput_ + ")");
        else if (!outputHolder_.empty())
            Problem(output_, "the output is one of the inputs (it lies in the packed folder " + outputHolder_ + ")");
        // The output's problem was added last, so it follows the problems of the walk.
        problems->insert(problems->end(), problems_.begin(), problems_.end());
        std::sort(inputs_.begin(), inputs_.end(),
                  [](const PackInput& a, const PackInput& b) { return a.stored < b.stored; });
        std::vector<std::string> names;
        for (const PackInput& input : inputs_) names.push_back(input.stored);
        // StandInNames gets the names in sorted order, and its results are assigned to the inputs
        // by the same index.
        std::vector<std::string> standIns = StandInNames(names);
        for (size_t i = 0; i < inputs_.size(); ++i) inputs_[i].standIn = standIns[i];
        return std::move(inputs_);
    }

private:
    void AddFolder(const std::string& path, const std::string& relative, FileId id) {
        // A link back into a folder being walked would never end.
        if (std::find(walking_.begin(), walking_.end(), id) != walking_.end())
            return Problem(path, "a symbolic link loop (it leads back into a folder that holds it)");
        // An output in a packed folder, there yet or not, would be packed by
        // the next build, and so would any temporary of it left there.
        if (outputFolderKnown_ && id == outputFolder_ && outputHolder_.empty()) outputHolder_ = path;
        std::vector<std::string> names;
        // Reports the errno that FolderNames left behind.
        if (!FolderNames(path, &names)) return Problem(path, strerror(errno));
        // Only ancestors are on the stack, pushed before the recursion and popped after it, so two
        // links to one folder from different places are not a loop.
        walking_.push_back(id);
        // A top-level folder has an empty relative name, so its entries are stored without the
        // folder's own name.
        for (const std::string& name : names) Add(JoinPath(path, name), relative.empty() ? name : relative + "/" + name);
        walking_.pop_back();
    }

    void Problem(const std::string& path, const std::string& reason) { problems_.push_back(path + ": " + reason); }

    std::vector<PackInput> inputs_;
    std::vector<std::string> problems_;
    std::string output_;
    FileId outputId_{}, outputFolder_{};
    bool outputKnown_ = false, outputFolderKnown_ = false;
    // The packed file that is the output, the packed folder that holds it.
    std::string packedOutput_, outputHolder_;
    std::vector<FileId> walking_;
};

}  // namespace

InputProblems::InputProblems(const std::vector<std::string>& problems) : std::runtime_error(Joined(problems)) {}

static std::vector<PackInput> Collect(const std::vector<std::string>& paths, const std::string& output,
                                      std::vector<std::string>* problems) {
    Collector collector(output);
    for (const std::string& path : paths) {
        FileStatus info;
        // A folder given on the command line stores its contents at the top; a file is stored
        // under its base name.
        bool folder = StatusOf(path, &info) && info.kind == FileKind::kFolder;
        collector.Add(path, folder ? "" : BaseName(path));
    }
    return collector.Take(problems);
}

std::vector<PackInput> CollectInputs(const std::vector<std::string>& paths, const std::string& output) {
    std::vector<std::string> problems;
    std::vector<PackInput> inputs = Collect(paths, output, &problems);
    if (!problems.empty()) throw InputProblems(problems);
    return inputs;
}

void RefuseOutputAmong(const std::string& output, const std::vector<std::string>& files) {
    FileId outputId, fileId;
    // An output that does not exist yet can't be any of the files.
    if (!Identify(output, &outputId)) return;
    for (const std::string& file : files) {
        // Empty entries stand for files the build does not use, and are skipped.
        if (!file.empty() && Identify(file, &fileId) && fileId == outputId)
            throw InputProblems({output + ": the output is one of the inputs (" + file + ")"});
    }
}

// The shortest temporary folder there is: a drive's root, "C:\\".
constexpr size_t kShortestTemporaryFolder = 3;

std::string LandingPart(const PackInput& input, const SetupConfiguration& configuration) {
    // With --flat the name after the last backslash is kept; without a backslash rfind gives npos,
    // npos + 1 is 0, and the whole name stays.
    return configuration.useDirs ? input.stored : input.stored.substr(input.stored.rfind('\\') + 1);
}

// The longest temporary folder in which the launcher can write a file that
// lands at `part` below the extraction folder.
static size_t RoomFor(const std::string& part) {
    constexpr size_t kLongestFilePath = 259, kLongestFolderPath = 247;
    // An own folder adds "sfx-", eight hexadecimal digits and a backslash;
    // a run takes one also when the setup does not ask for it (another run
    // using the temporary folder).
    // Windows counts UTF-16 characters.
    const size_t ownFolder = 13;
    // For "docs\readme.txt", 15 + 13 = 28 leaves 231; its folder "docs" gives 4 + 13 = 17 and 247
    // - 17 = 230, so the room is 230.
    size_t needed = Utf8ToUtf16(part).size() + ownFolder;
    // A part longer than the limit leaves 0 instead of wrapping around.
    size_t room = needed > kLongestFilePath ? 0 : kLongestFilePath - needed;
    size_t folder = part.rfind('\\');
    if (folder != std::string::npos) {
        needed = Utf8ToUtf16(part.substr(0, folder)).size() + ownFolder;
        room = std::min(room, needed > kLongestFolderPath ? 0 : kLongestFolderPath - needed);
    }
    return room;
}

PathRoom RoomForTemporaryFolder(const std::vector<PackInput>& inputs, const SetupConfiguration& configuration) {
    PathRoom room{0, nullptr};
    for (const PackInput& input : inputs) {
        size_t characters = RoomFor(LandingPart(input, configuration));
        // The first input sets the value and later ones replace it only when smaller, so on a tie
        // the earlier file is kept; without inputs the result is 0 and nullptr.
        if (!room.tightest || characters < room.characters) room = {characters, &input};
    }
    return room;
}

// The program as it lands, for comparing with where files land.
static std::string ProgramPart(const std::string& executable) {
    std::string program = executable;
    std::replace(program.begin(), program.end(), '/', '\\');
    // "/bin/app.exe" becomes "bin\app.exe".
    program.erase(0, program.find_first_not_of('\\'));
    return program;
}

const PackInput* FindProgram(const std::vector<PackInput>& inputs, const SetupConfiguration& configuration) {
    if (configuration.executable.empty()) return nullptr;
    std::string program = FoldCase(ProgramPart(configuration.executable));
    for (const PackInput& input : inputs) {
        // Compared case-folded, as Windows compares; the first input that matches is returned.
        if (FoldCase(LandingPart(input, configuration)) == program) return &input;
    }
    return nullptr;
}

void UseStandIns(const std::vector<PackInput>& inputs, SetupConfiguration* c) {
    c->realNames.clear();
    // One entry per input, in the same order; an empty entry means the catalog already holds the
    // real name.
    for (const PackInput& input : inputs) c->realNames.push_back(input.standIn == input.stored ? "" : input.stored);
    const PackInput* program = IsAscii(c->executable) ? nullptr : FindProgram(inputs, *c);
    if (program) {
        c->realExecutable = c->executable;
        c->executable = c->useDirs ? program->standIn : program->standIn.substr(program->standIn.rfind('\\') + 1);
    }
    if (!IsAscii(c->parameters)) {
        c->realParameters = c->parameters;
        std::string ansi;
        // Parameters that Windows-1252 can hold keep their meaning there; anything else becomes a
        // StandInText.
        c->parameters = Utf8ToWindows1252(c->parameters, &ansi) ? ansi : StandInText(c->parameters);
    }
}

void UseWindows1252Names(std::vector<PackInput>* inputs, SetupConfiguration* c) {
    const std::string lacking = ": a character that Windows-1252 can't represent (without --ansi-names it is kept)";
    std::vector<std::string> problems;
    for (PackInput& input : *inputs) {
        // Every input is tried, so that all names the code page can't hold are listed together.
        if (!Utf8ToWindows1252(input.stored, &input.standIn)) problems.push_back(input.source + lacking);
    }
    for (std::string* text : {&c->executable, &c->parameters}) {
        std::string ansi;
        // A text that fails is left as it was and recorded as a problem.
        if (Utf8ToWindows1252(*text, &ansi)) *text = ansi;
        else problems.push_back("'" + *text + "'" + lacking);
    }
    if (!problems.empty()) throw InputProblems(problems);
}

// What CheckInputs refuses, each added to `problemList`.
static void AddLandingProblems(const std::vector<PackInput>& inputs, const SetupConfiguration& configuration,
                               const std::string& output, std::vector<std::string>* problemList) {
    std::vector<std::string>& problems = *problemList;
    // Where each file lands below the extraction folder, as Windows compares.
    std::map<std::string, const PackInput*> landing;
    for (const PackInput& input : inputs) {
        std::string part = LandingPart(input, configuration);
        std::string folded = FoldCase(part);
        // Keyed by the folded landing part: a failed emplace means an earlier input lands there
        // too, and first->second names it.
        auto [first, fresh] = landing.emplace(folded, &input);
        if (!fresh) {
            problems.push_back(first->second->source + " and " + input.source + " both land as " + part +
                               (configuration.useDirs ? " (Windows ignores case)" : " (--flat puts every file in one folder)"));
        }
        for (const char* reserved : {kConfigurationName, kDeleteListName}) {
            // With directories kept, only a file at the top of the extraction folder can take a
            // reserved name.
            if (folded == FoldCase(reserved))
                problems.push_back(input.source + ": the launcher needs the name " + reserved + " for its own file");
        }
        // Below 3 not even a drive root leaves room for this file.
        if (RoomFor(part) < kShortestTemporaryFolder)
            problems.push_back(input.source + ": too long a path for Windows below any temporary folder (" + part +
                               "; a file's path holds at most 259 characters, a folder's 247)");
    }
    if (!configuration.executable.empty()) {
        std::string program = ProgramPart(configuration.executable);
        if (!landing.count(FoldCase(program))) {
            const std::string& shown = configuration.executable;
            size_t blank = program.find(' ');
            // If the part before the first blank is a packed file, as in "setup.exe /quiet", the
            // parameters were written into the program's name.
            bool hasArguments = blank != std::string::npos && landing.count(FoldCase(program.substr(0, blank)));
            std::string name = program.substr(program.rfind('\\') + 1);
            // A program whose name is the output's base name was probably meant to be the setup
            // itself.
            bool isOutput = !output.empty() && FoldCase(name) == FoldCase(BaseName(output));
            problems.push_back("the program to run, " + shown + ", is not among the packed files" +
                               (hasArguments ? " (its parameters go in --args)"
                                : isOutput   ? " (that is the setup being written: --run names a file packed into it)"
                                             : ""));
        }
    }
}

void CheckInputs(const std::vector<PackInput>& inputs, const SetupConfiguration& configuration,
                 const std::string& output) {
    std::vector<std::string> problems;
    AddLandingProblems(inputs, configuration, output, &problems);
    if (!problems.empty()) throw InputProblems(problems);
}

std::vector<PackInput> CollectCheckedInputs(const std::vector<std::string>& paths, const SetupConfiguration& configuration,
                                            const std::string& output) {
    std::vector<std::string> problems;
    std::vector<PackInput> inputs = Collect(paths, output, &problems);
    // Problems found while collecting and those found at landing go into a single list, so one run
    // reports both kinds.
    AddLandingProblems(inputs, configuration, output, &problems);
    if (!problems.empty()) throw InputProblems(problems);
    return inputs;
}
