// sfxpack: builds self-extracting setups and works with their codec.
#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "base/failure_native.h"
#include "lzh/encoder.h"
#include "pack/file_io.h"
#include "pack/pack_inputs.h"
#include "pack/pe_image.h"
#include "pack/platform.h"
#include "pack/program_starter.h"
#include "pack/setup_builder.h"
#include "pack/setup_face.h"
#include "pack/setup_file.h"
#include "pack/stored_names.h"
#include "pack/stream_codec.h"
#include "pack/utf8.h"
#include "format/shell_arguments.h"
#include "format/dos_date_time.h"
#include "format/name_folding.h"
#include "format/target_path.h"

namespace {

// Printed to standard output for --help, and to standard error with exit code 2 when no command is
// given; SFX_VERSION is joined in by string literal concatenation.
const char kUsage[] =
    "sfxpack " SFX_VERSION ": self-extracting setups for Windows\n"
    "usage: sfxpack COMMAND [OPTIONS] [ARGS]\n"
    "       sfxpack --version\n"
    "\n"
    "commands:\n"
    "  build -o SETUP.exe --run PROGRAM [OPTIONS] PATH...   pack files into a setup\n"
    "  list SETUP.exe                 show the configuration and the entries\n"
    "  test SETUP.exe                 decode every entry and check its content\n"
    "  extract SETUP.exe [-C DIR]     unpack the entries here or into DIR\n"
    "  compress [--fast|--best] [IN [OUT]]   compress a raw stream\n"
    "  decompress [IN [OUT]]                 decompress a raw stream\n"
    "An argument @FILE stands for the lines of FILE, one argument a line; a\n"
    "path after -- is taken as it is, and so is --option=@VALUE.\n"
    "'sfxpack COMMAND --help' describes one command.\n";

// ParseOptions prints this text for 'sfxpack compress --help' or -h and exits with 0, as it does
// with each command's text below.
const char kCompressUsage[] =
    "usage: sfxpack compress [--fast|--best] [IN [OUT]]\n"
    "Compresses IN (standard input by default) into one raw LZH stream\n"
    "written to OUT (standard output by default).\n"
    "  --fast   greedy parse with a short match search\n"
    "  --best   parse priced with the adaptive tree's code lengths\n";

// Most of what this text promises is enforced in Build, in the conflict rules handed to
// ParseOptions and in StartThroughStarter.
const char kBuildUsage[] =
    "usage: sfxpack build -o SETUP.exe --run PROGRAM [OPTIONS] PATH...\n"
    "Packs files and folders (folders recursively, stored relative to the\n"
    "folder itself) behind the launcher stub. The launcher unpacks them into\n"
    "a new folder of its own in the temporary folder, runs PROGRAM from there,\n"
    "waits, and deletes them.\n"
    "  -o, --output FILE     the setup to write\n"
    "  --run PROGRAM         program to run, relative to the extraction folder;\n"
    "                        an MSI package or a .bat or .cmd file runs through\n"
    "                        the starter, packed as sfxstart.exe, with the\n"
    "                        system's msiexec.exe /i or cmd.exe /d /c, and its\n"
    "                        exit code; anything else that is no program is\n"
    "                        refused\n"
    "  --console             a batch file runs with its console window\n"
    "  --args TEXT           its parameters; <AD> <WD> <SD> <TD> name the\n"
    "                        setup's, Windows, system and temporary folders;\n"
    "                        for a batch file or an MSI package, without\n"
    "                        \" % ! & | < > ^ ( ), control characters or\n"
    "                        macros, which cmd.exe or msiexec.exe would reread\n"
    "  --flat                put every file straight into the extraction folder\n"
    "  --ask-overwrite       ask before replacing a file that exists\n"
    "  --no-attributes       do not give files their stored attributes\n"
    "  --no-dates            do not give files their stored dates\n"
    "  --stub LAUNCHER.exe   the stub (default: launcher-i686.exe in ../share/sfx\n"
    "                        from sfxpack's folder, else beside sfxpack)\n"
    "  --fast, --best        compression effort (default: between the two)\n"
    "  --no-checksums        leave out the CRC-32 of every file, with which\n"
    "                        the launcher refuses to run a damaged setup\n"
    "  -q, --quiet           no progress and no summary\n"
    "  --exit-code           the launcher ends with the program's exit code\n"
    "                        (and codes of its own when it ran nothing)\n"
    "  --shared-temp         extract straight into the temporary folder instead\n"
    "                        of a new folder of its own (the default, removed\n"
    "                        whole afterwards; <TD> names it). Files there may\n"
    "                        meet what others put in that folder, and a setup\n"
    "                        run elevated works where anyone may write; the\n"
    "                        launcher still takes a folder of its own when\n"
    "                        another run is using the temporary folder or it\n"
    "                        is no temporary folder at all\n"
    "  --own-folder          a folder of its own (the default)\n"
    "  --pass-arguments      the launcher's own arguments follow --args\n"
    "  --no-switches         the launcher leaves its command line to the program;\n"
    "                        by default it takes these switches (any case) off it:\n"
    "                          /sfx:silent          no window and no message box:\n"
    "                                               each takes its default answer,\n"
    "                                               the exit code tells how it went\n"
    "                          /sfx:extract=FOLDER  unpack everything into FOLDER\n"
    "                                               (made if missing), run nothing,\n"
    "                                               delete nothing\n"
    "                          /sfx:log=FILE        append a line per event to FILE\n"
    "                        an unknown /sfx: switch ends the run with code 87\n"
    "  --ansi-names          names, the program and its parameters in\n"
    "                        Windows-1252 only, as launchers that read only the\n"
    "                        catalog show them; refuses what it lacks (by\n"
    "                        default names in any script are kept, with ASCII\n"
    "                        stand-ins in the catalog)\n"
    "  --icon FILE.ico       the setup's icon (every image of the file)\n"
    "  --version-info KEY=VALUE   version information, once for each KEY of\n"
    "                        FileVersion, ProductVersion, ProductName, CompanyName,\n"
    "                        FileDescription, LegalCopyright, OriginalFilename;\n"
    "                        the rest from the output's name; a version not\n"
    "                        given takes the other's, else 1.0.0.0\n"
    "  --manifest LEVEL      none (default), as-invoker, require-admin or\n"
    "                        highest-available: a manifest with that\n"
    "                        execution level and the supported Windows versions\n"
    "  --title TEXT          the progress window's caption (default: Varimo Setup)\n"
    "  --heading TEXT        its line of text (default: Preparing Setup .... |\n"
    "                        Setup wird vorbereitet ....)\n"
    "  --cancel-text TEXT    its Cancel button's text (default: cancel | Abbruch);\n"
    "                        each in any script, refused when it would not fit\n"
    "Any other option with a value is given once; --fast and --best,\n"
    "--own-folder and --shared-temp, exclude each other.\n"
    "Dates are the files' modification times in UTC, clamped to\n"
    "SOURCE_DATE_EPOCH when it is set; a file without write permission is\n"
    "stored read-only. The same inputs give the same bytes.\n";

// The '-' shown as the configuration entry's date comes from the undated check in List.
const char kListUsage[] =
    "usage: sfxpack list SETUP.exe\n"
    "Shows the configuration and every entry: name, size, packed size, ratio,\n"
    "attributes (R read-only, H hidden, S system, A archive) and date (the\n"
    "configuration entry has one only from SOURCE_DATE_EPOCH at its build).\n";

// Test's exit code is 1 when any entry, the catalog or the cut-short check fails.
const char kTestUsage[] =
    "usage: sfxpack test SETUP.exe\n"
    "Decodes every entry and checks that it yields its stored size and, when\n"
    "the setup carries them, its stored checksum.\n"
    "Exit code 0 when all do.\n";

// A damaged entry is skipped with exit code 1, while an entry whose name is refused stops the
// whole extraction.
const char kExtractUsage[] =
    "usage: sfxpack extract SETUP.exe [-C DIR]\n"
    "Unpacks the entries into DIR (default: the current folder) by the\n"
    "launcher's rules: stored folders unless the setup is flat, existing\n"
    "files kept when the setup asks before overwriting. An entry whose size\n"
    "or checksum differs from the stored one is not written; exit code 1.\n";

// Decompress takes no options besides --help.
const char kDecompressUsage[] =
    "usage: sfxpack decompress [IN [OUT]]\n"
    "Decompresses one raw LZH stream from IN to OUT (standard input and\n"
    "output by default).\n";

// Thrown for a command line the user must change; RunSfxpack reports it with exit code 2 and a
// pointer to the command's --help, where other errors give 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a command's options allow beyond getopt's own rules. A value
// option given twice is refused, as a user who wrote both meant one of
// them, unless it is `repeatable`; so are two `conflicting` options.
struct OptionRules {
    // Appended after ":h", so a letter followed by ':' takes a value, as "o:q" gives -o a value
    // and -q none.
    const char* shortOptions = "";  // the one-letter forms besides -h, getopt style
    // Option codes that may be given more than once, with onOption called for each.
    std::vector<int> repeatable;
    // Pairs of codes that may not both appear; checked once every option has been read.
    std::vector<std::pair<int, int>> conflicting;
};

// Counts the entries up to the terminating one, whose name is null.
size_t OptionCount(const option* options) {
    size_t count = 0;
    while (options[count].name) ++count;
    return count;
}

// An option as the usage names it: its letter when it has one.
std::string OptionName(const option* options, const char* shortOptions, int code) {
    // A code below 128 that shortOptions lists shows as its letter, such as -o; otherwise the long
    // name with the same code, and failing that the code as a letter.
    if (code < 128 && strchr(shortOptions, code)) return std::string("-") + static_cast<char>(code);
    const option* end = options + OptionCount(options);
    const option* found = std::find_if(options, end, [&](const option& o) { return o.val == code; });
    return found != end ? std::string("--") + found->name : std::string("-") + static_cast<char>(code);
}

// Parses the options of one command; returns the remaining arguments.
std::vector<std::string> ParseOptions(int argc, char** argv, const option* options, const char* usage,
                                      void (*onOption)(int code, const char* value, void* context), void* context,
                                      const OptionRules& rules = {}) {
    // Resets getopt's state, since each command parses its own vector, in which RunSfxpack has put
    // the command's name at argv[0].
    optind = 1;
    // opterr 0 keeps getopt silent; its errors come back as '?' or ':' and become UsageErrors
    // below.
    opterr = 0;
    int code;
    std::vector<int> given;
    // The leading colon makes a missing value its own answer.
    std::string letters = std::string(":h") + rules.shortOptions;
    // Long options carry the same codes as their short forms, so onOption sees one code for both
    // spellings.
    while ((code = getopt_long(argc, argv, letters.c_str(), options, nullptr)) != -1) {
        // -h or --help prints this command's usage and exits at once, whatever else was given.
        if (code == 'h') {
            fputs(usage, stdout);
            exit(0);
        }
        // argv[optind - 1] names the argument getopt just took, so the message shows it as typed.
        if (code == '?') throw UsageError(std::string("unknown option '") + argv[optind - 1] + "'");
        if (code == ':') throw UsageError(std::string("option ") + argv[optind - 1] + " needs a value");
        // A repeat is refused only for an option that takes a value; a flag given twice passes.
        bool again = std::find(given.begin(), given.end(), code) != given.end();
        bool adds = std::find(rules.repeatable.begin(), rules.repeatable.end(), code) != rules.repeatable.end();
        bool value = std::any_of(options, options + OptionCount(options),
                                 [&](const option& o) { return o.val == code && o.has_arg == required_argument; });
        // "--icon a.ico --icon b.ico" stops here with "--icon given twice", while --version-info,
        // which Build lists as repeatable, may recur.
        if (again && value && !adds) throw UsageError(OptionName(options, rules.shortOptions, code) + " given twice");
        given.push_back(code);
        // optarg is null for an option without a value, and onOption gets it as it is.
        onOption(code, optarg, context);
    }
    // Conflicts are checked in the order of the rules, so the first pair found is the one named.
    for (auto [one, other] : rules.conflicting) {
        if (std::find(given.begin(), given.end(), one) != given.end() &&
            std::find(given.begin(), given.end(), other) != given.end())
            throw UsageError(OptionName(options, rules.shortOptions, one) + " and " +
                             OptionName(options, rules.shortOptions, other) + " contradict each other: give one");
    }
    // getopt_long moves the arguments that are no options behind optind, so these are the
    // command's paths in the order given.
    return std::vector<std::string>(argv + optind, argv + argc);
}

// A missing IN or OUT becomes '-', which the usage texts describe as standard input or output.
std::string Argument(const std::vector<std::string>& args, size_t index) {
    return index < args.size() ? args[index] : std::string("-");
}

int Compress(int argc, char** argv) {
    static const option options[] = {
        {"fast", no_argument, nullptr, 'f'}, {"best", no_argument, nullptr, 'b'}, {"help", no_argument, nullptr, 'h'}, {}};
    // Starts at the default effort; only --fast or --best changes it, and the conflict rule
    // refuses both together.
    lzh::EncoderSettings level = lzh::kDefault;
    // The lambda captures nothing, so it converts to the plain function pointer ParseOptions
    // takes, and the level travels through context; any code but 'f' here is 'b', since -h exits
    // inside ParseOptions.
    auto args = ParseOptions(argc, argv, options, kCompressUsage, [](int code, const char*, void* context) {
        *static_cast<lzh::EncoderSettings*>(context) = code == 'f' ? lzh::kFast : lzh::kBest;
    }, &level, {"", {}, {{'f', 'b'}}});
    if (args.size() > 2) throw UsageError("compress takes at most IN and OUT");
    // The input is opened before the output, so a missing input fails before any output is begun.
    InputFile input(Argument(args, 0));
    OutputFile output(Argument(args, 1));
    lzh::ReadInput read = [&](uint8_t* buffer, size_t wanted) { return input.Read(buffer, wanted); };
    lzh::WriteOutput write = [&](const uint8_t* bytes, size_t count) { output.Write(bytes, count); };
    lzh::CompressStream(input.Remaining(), read, write, level);
    // Only a committed output is kept, so an exception thrown while compressing leaves none.
    output.Commit();
    return 0;
}

// The stub sfxpack takes without --stub, and where it was found: where an
// installation keeps it (../share/sfx from sfxpack's own folder), then
// beside sfxpack, as in the build folder.
struct DefaultStubPlace {
    // where is a fixed phrase the build summary prints after the stub's path.
    std::string path;
    const char* where;
};
// Where the launchers and starters are installed, and sfxpack's own folder.
std::vector<std::string> ToolFolders() {
    // ExecutablePath can come back empty; then only the current folder is searched.
    std::string self = ExecutablePath();
    if (self.empty()) return {"."};
    std::string folder = FolderOf(self);
    // The installed place comes first and sfxpack's own folder second; DefaultStub depends on that
    // order and on there being exactly two.
    return {JoinPath(JoinPath(JoinPath(folder, ".."), "share"), "sfx"), folder};
}
DefaultStubPlace DefaultStub() {
    std::vector<std::string> folders = ToolFolders();
    // A single folder means sfxpack's own path is unknown, so the bare file name is tried relative
    // to the current folder.
    if (folders.size() == 1) return {"launcher-i686.exe", "in the current folder"};
    std::string installed = JoinPath(folders[0], "launcher-i686.exe");
    FileStatus status;
    // Only a regular file counts as installed; otherwise the path beside sfxpack is returned
    // without checking that it exists, leaving the read of the stub to report it.
    if (StatusOf(installed, &status) && status.kind == FileKind::kRegular) return {installed, "installed"};
    return {JoinPath(folders[1], "launcher-i686.exe"), "beside sfxpack"};
}

// Decimal megabytes of 1,000,000 bytes each.
double Megabytes(uint64_t bytes) { return bytes / 1e6; }

// In megabytes when `largest`, the largest size shown beside it, takes one:
// sizes compared in one line share their unit.
std::string SizeText(uint64_t bytes, uint64_t largest) {
    char text[32];
    // 1,500,000 bytes beside a largest of 2,000,000 show as "1.5 MB"; 999,999 bytes with no larger
    // size beside them show as "999999 bytes".
    if (largest < 1000000) snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else snprintf(text, sizeof text, "%.1f MB", Megabytes(bytes));
    return text;
}

// "1 file", "2 files".
std::string Counted(size_t count, const char* one, const char* many) {
    // Picks the singular only for exactly one, so zero reads "0 files".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The ratio column's six characters: a hostile catalog's sizes (negative,
// or a packed size a thousand times the size) show as "-" or ">999%"
// instead of pushing the columns apart.
std::string RatioText(int64_t packed, int64_t size) {
    // Packed 250 of 1000 gives " 25.0%"; the 999.95 bound catches ratios that %5.1f would round to
    // 1000.0 and so widen beyond six characters.
    if (size <= 0 || packed < 0) return "     -";
    double ratio = 100.0 * static_cast<double>(packed) / static_cast<double>(size);
    if (ratio >= 999.95) return " >999%";
    char text[16];
    snprintf(text, sizeof text, "%5.1f%%", ratio);
    return text;
}

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change to the system time does not distort the elapsed time or the
// rate.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One line on the terminal, written over: bytes done of the total, the
// rate and the file at hand.
struct ProgressLine {
    Clock::time_point start;
    void Show(uint64_t done, uint64_t total, const std::string& file) {
        double seconds = SecondsSince(start);
        std::string shown = Printable(file);
        // A long name keeps its last 37 characters behind "...", 40 in all, and %-40s pads shorter
        // ones, so each rewrite covers the one before.
        if (shown.size() > 40) shown = "..." + shown.substr(shown.size() - 37);
        // The carriage return goes back to the line's start; the percentage shows 100 when the
        // total is zero, and the rate 0 before any time has passed.
        fprintf(stderr, "\r%8.1f of %.1f MB %3d%% %6.1f MB/s  %-40s", Megabytes(done), Megabytes(total),
                total ? static_cast<int>(100 * done / total) : 100, seconds > 0 ? Megabytes(done) / seconds : 0.0,
                shown.c_str());
        // An empty file name ends the line, so what follows starts below it.
        if (file.empty()) fputc('\n', stderr);
    }
};

// The launcher replaces only the first of each macro.
void WarnOfRepeatedMacros(const std::string& parameters) {
    // An upper-cased copy is searched, so "<ad>" counts as "<AD>".
    std::string upper = parameters;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (const char* macro : {"<AD>", "<WD>", "<SD>", "<TD>"}) {
        size_t first = upper.find(macro);
        // Warns once for each macro that occurs again after its first place; the build goes on.
        if (first != std::string::npos && upper.find(macro, first + 1) != std::string::npos)
            fprintf(stderr, "sfxpack build: warning: --args holds %s more than once; the launcher replaces only the first\n",
                    macro);
    }
}

// On Windows a user's temporary folder is C:\Users\NAME\AppData\Local\Temp\:
// 29 characters and the name. Below this many, some users' machines can't
// take the setup's longest path.
constexpr size_t kUsualTemporaryFolder = 64;

// RoomForTemporaryFolder names the input with the least room and how long the temporary folder's
// path may be for it; a room of at least 64 characters passes without a word.
void WarnOfLongPaths(const std::vector<PackInput>& inputs, const SetupConfiguration& configuration) {
    PathRoom room = RoomForTemporaryFolder(inputs, configuration);
    // Warns only when an input was named and its room falls below the usual folder length.
    if (room.tightest && room.characters < kUsualTemporaryFolder)
        fprintf(stderr,
                "sfxpack build: warning: %s: the launcher can't write it where the temporary folder's path is "
                "longer than %zu characters (C:\\Users\\NAME\\AppData\\Local\\Temp\\ is 29 and the name)\n",
                Printable(room.tightest->source).c_str(), room.characters);
}

// The output's folder must take the setup before any compressing starts.
void CheckOutputFolder(const std::string& output) {
    // The folder part of the output path must exist, be a folder and be writable.
    std::string folder = FolderOf(output);
    FileStatus info;
    if (!StatusOf(folder, &info) || info.kind != FileKind::kFolder)
        throw std::runtime_error(output + ": the folder " + folder + " does not exist");
    if (!IsWritableFolder(folder))
        throw std::runtime_error(output + ": the folder " + folder + " can't be written");
    // An existing folder at the output's own path is refused; an existing file there is not
    // refused here.
    if (StatusOf(output, &info) && info.kind == FileKind::kFolder)
        throw std::runtime_error(output + ": is a folder");
}

struct BuildArguments {
    // The default stub is looked for when BuildArguments is made, before any option is read, so
    // stub starts as its path and --stub overwrites it; the search runs even when --stub is given.
    DefaultStubPlace defaultStub = DefaultStub();
    std::string output, stub = defaultStub.path;
    // Decides whether the summary names where the default stub came from.
    bool stubGiven = false;
    PackOptions options;
    // Records that --run was given at all, since its value may be empty.
    bool runGiven = false;
    bool quiet = false;
    bool ansiNames = false;
    // Allowed only for a batch file; StartThroughStarter refuses it otherwise.
    bool console = false;
    // Filled by the face options; outputName is added just before DressStub.
    SetupFace face;
};

// A batch file runs through cmd.exe, which reads its command line again for
// characters of its own, and an MSI package through msiexec.exe's one
// command line: either gets its arguments, and a batch file its name, as
// the packager wrote them, or the build is refused, by the rule the starter
// applies to them (format/shell_arguments.h).
void RefuseWhatCommandLinesReshape(const SetupConfiguration& c, ProgramKind kind, const PackInput& program) {
    // The parameters are judged in UTF-16, as AppendArguments reads them.
    const std::string& args = c.parameters;
    bool batch = kind == ProgramKind::kBatchFile;
    // A batch file's arguments are judged as cmd.exe reads them, an MSI package's as msiexec.exe
    // reads them.
    ArgumentReader reader = batch ? ArgumentReader::kCommandShell : ArgumentReader::kInstaller;
    std::u16string utf16 = Utf8ToUtf16(args);
    // Each UTF-16 unit becomes one wchar_t, so AppendArguments sees the same units whatever the
    // width of wchar_t.
    std::wstring typed(utf16.begin(), utf16.end());
    // scratch holds one argument and its terminator; written gets three units for each typed one
    // plus 16 as room for AppendArguments' output.
    std::wstring scratch(typed.size() + 1, L'\0'), written(3 * typed.size() + 16, L'\0');
    ArgumentOutput out = {&written[0], static_cast<unsigned>(written.size()), 0};
    // A positive result means an argument the reader would change, and scratch then holds that
    // argument.
    if (AppendArguments(reader, typed.c_str(), &scratch[0], &out) > 0) {
        std::u16string argument(scratch.c_str(), scratch.c_str() + wcslen(scratch.c_str()));
        size_t at = 0;
        while (ReaderTakes(reader, static_cast<wchar_t>(argument[at]))) ++at;
        throw UsageError("--args '" + Printable(args) + "': its argument '" + Printable(Utf16ToUtf8(argument)) +
                         "' holds '" + Printable(Utf16ToUtf8(argument.substr(at, 1))) + "', which " +
                         (batch ? "cmd.exe, running the batch file, would take for its own: a batch file's arguments "
                                  "can hold none of \" % ! & | < > ^ ( ), no control character and so no folder macro"
                                : "msiexec.exe could not take inside an argument: an MSI package's arguments can hold "
                                  "no quotation mark of their own and no control character"));
    }
    // The batch file's name is checked as it lands in the extraction folder, where a '%' or '!' in
    // it would be expanded by cmd.exe.
    std::string name = LandingPart(program, c);
    size_t expanded = name.find_first_of("%!");
    if (kind == ProgramKind::kBatchFile && expanded != std::string::npos)
        throw InputProblems({program.source + ": cmd.exe would take the '" + name[expanded] +
                             "' in the batch file's name for its own and run another: rename it"});
}

// What --run names, judged by its bytes: a program runs as it is; an MSI
// package or a batch file through the starter, whose path it returns;
// anything else is refused.
std::string StartThroughStarter(BuildArguments& build, const std::vector<uint8_t>& stub,
                                std::vector<PackInput>* inputs) {
    // c is changed in place when the starter is used.
    SetupConfiguration& c = build.options.configuration;
    const PackInput* program = FindProgram(*inputs, c);
    // The kind is judged from the stored name and the first 64 KiB of the file; when no input
    // matches --run, the kind counts as a program, so only --console can be refused after it.
    ProgramKind kind = program ? KindOfProgram(program->stored, ReadFileStart(program->source, 1 << 16)) : ProgramKind::kProgram;
    // --console is refused for an MSI package as well as for a program.
    if (build.console && kind != ProgramKind::kBatchFile) throw UsageError("--console is for a batch file (.bat or .cmd) to run");
    if (kind == ProgramKind::kOther)
        throw InputProblems({program->source + ": neither a Windows program (it has no executable header), an MSI package "
                             "nor a batch file, so no launcher could start it: give --run the program that opens or "
                             "installs it, packed beside it"});
    // A program needs no starter, and the empty path tells Build there is none.
    if (kind == ProgramKind::kProgram) return "";
    // The command line is checked before the starter is looked for, so a refused --args fails even
    // where no starter can be found.
    RefuseWhatCommandLinesReshape(c, kind, *program);
    std::string starter = FindStarter(build.stub, stub, ToolFolders());
    UseStarter(*program, kind, build.console, starter, inputs, &c);
    // The inputs are checked again, as UseStarter has changed both them and the configuration.
    CheckInputs(*inputs, c);
    return starter;
}

int Build(int argc, char** argv) {
    static const option options[] = {{"output", required_argument, nullptr, 'o'},
                                     {"run", required_argument, nullptr, 'r'},
                                     {"args", required_argument, nullptr, 'a'},
                                     {"flat", no_argument, nullptr, 'F'},
                                     {"ask-overwrite", no_argument, nullptr, 'O'},
                                     {"no-attributes", no_argument, nullptr, 'A'},
                                     {"no-dates", no_argument, nullptr, 'D'},
                                     {"stub", required_argument, nullptr, 's'},
                                     {"fast", no_argument, nullptr, 'f'},
                                     {"best", no_argument, nullptr, 'b'},
                                     {"no-checksums", no_argument, nullptr, 'C'},
                                     {"quiet", no_argument, nullptr, 'q'},
                                     {"exit-code", no_argument, nullptr, 'E'},
                                     {"own-folder", no_argument, nullptr, 'W'},
                                     {"shared-temp", no_argument, nullptr, 'T'},
                                     {"pass-arguments", no_argument, nullptr, 'P'},
                                     {"icon", required_argument, nullptr, 'I'},
                                     {"version-info", required_argument, nullptr, 'V'},
                                     {"manifest", required_argument, nullptr, 'M'},
                                     {"title", required_argument, nullptr, 't'},
                                     {"heading", required_argument, nullptr, 'H'},
                                     {"cancel-text", required_argument, nullptr, 'c'},
                                     {"console", no_argument, nullptr, 'K'},
                                     {"no-switches", no_argument, nullptr, 'S'},
                                     {"ansi-names", no_argument, nullptr, 'N'},
                                     {"help", no_argument, nullptr, 'h'},
                                     {}};
    BuildArguments build;
    // ownFolder starts true, so a setup given neither --own-folder nor --shared-temp gets a folder
    // of its own, which the usage calls the default.
    build.options.configuration.ownFolder = true;
    // Only -o, with a value, and -q have short forms; --version-info may repeat, and --fast with
    // --best, or --own-folder with --shared-temp, contradict each other.
    auto paths = ParseOptions(argc, argv, options, kBuildUsage, [](int code, const char* value, void* context) {
        auto& b = *static_cast<BuildArguments*>(context);
        SetupConfiguration& c = b.options.configuration;
        switch (code) {
            case 'o': b.output = value; break;
            case 'r':
                // "./tools/inst.exe", as a shell completes it, names what "tools/inst.exe" does.
                c.executable = value;
                // Strips every leading "./" or ".\", so ".\./setup.exe" becomes "setup.exe"; a
                // value of just "./" is kept, as the loop needs more than two characters.
                while (c.executable.size() > 2 && c.executable[0] == '.' &&
                       (c.executable[1] == '/' || c.executable[1] == '\\'))
                    c.executable.erase(0, 2);
                b.runGiven = true;
                break;
            case 'a': c.parameters = value; break;
            // Each of these flags turns one configuration option off.
            case 'F': c.useDirs = false; break;
            case 'O': c.overWrite = false; break;
            case 'A': c.attributes = false; break;
            case 'D': c.fileDate = false; break;
            case 's': b.stub = value; b.stubGiven = true; break;
            case 'f': b.options.level = lzh::kFast; break;
            case 'b': b.options.level = lzh::kBest; break;
            case 'C': b.options.checksums = false; break;
            case 'q': b.quiet = true; break;
            case 'E': c.exitCode = true; break;
            // --own-folder and --shared-temp can't both arrive here: the conflict rule refuses
            // them together.
            case 'W': c.ownFolder = true; break;
            case 'T': c.ownFolder = false; break;
            case 'P': c.passArguments = true; break;
            case 'N': b.ansiNames = true; break;
            case 'K': b.console = true; break;
            case 'S': b.face.switches = false; break;
            case 'I': b.face.icon = value; break;
            case 't': b.face.title = value; break;
            case 'H': b.face.heading = value; break;
            case 'c': b.face.cancelText = value; break;
            // The pair splits at the first '=', so "ProductName=A=B" stores the key ProductName
            // and the value "A=B"; the key must be one IsVersionKey accepts, and although the
            // option repeats, each key is taken only once.
            case 'V': {
                std::string pair = value;
                size_t equals = pair.find('=');
                if (equals == std::string::npos || !IsVersionKey(pair.substr(0, equals)))
                    throw UsageError("--version-info takes KEY=VALUE with KEY one of FileVersion, ProductVersion, "
                                     "ProductName, CompanyName, FileDescription, LegalCopyright, OriginalFilename");
                for (const auto& [key, text] : b.face.versionInfo) {
                    if (key == pair.substr(0, equals)) throw UsageError("--version-info " + key + " given twice");
                }
                b.face.versionInfo.push_back({pair.substr(0, equals), pair.substr(equals + 1)});
                break;
            }
            // Only the four levels IsManifestLevel knows are stored.
            case 'M':
                if (!IsManifestLevel(value))
                    throw UsageError("--manifest takes none, as-invoker, require-admin or highest-available");
                b.face.manifest = value;
                break;
        }
    }, &build, {"o:q", {'V'}, {{'f', 'b'}, {'W', 'T'}}});
    // The required values are checked once all options are read, so the message names what is
    // missing.
    if (build.output.empty()) throw UsageError("no output: give -o SETUP.exe");
    if (!build.runGiven) throw UsageError("no program: give --run PROGRAM");
    if (paths.empty()) throw UsageError("nothing to pack: give files or folders");
    for (const std::string* text : {&build.options.configuration.executable, &build.options.configuration.parameters}) {
        std::string problem = IsUtf8(*text) ? ValueProblem(StandInText(*text)) : "not UTF-8";
        if (!problem.empty()) throw UsageError("'" + Printable(*text) + "': " + problem);
    }
    // Accepts only a whole decimal number of seconds that is not negative: "", "12x" and "-1" are
    // all refused.
    if (const char* epoch = getenv("SOURCE_DATE_EPOCH")) {
        char* end;
        long long value = strtoll(epoch, &end, 10);
        if (*epoch == 0 || *end != 0 || value < 0) throw UsageError("SOURCE_DATE_EPOCH is not a number of seconds");
        build.options.sourceDateEpoch = value;
    }
    Clock::time_point start = Clock::now();
    ProgressLine line{start};
    // Progress shows only on a terminal and without -q; the lambda holds line by reference, and
    // line lives until Build returns.
    if (IsTerminal(stderr) && !build.quiet) {
        build.options.progress = [&](uint64_t done, uint64_t total, const std::string& file) { line.Show(done, total, file); };
    }
    // The warnings and the output-folder check come before any input is read.
    WarnOfRepeatedMacros(build.options.configuration.parameters);
    CheckOutputFolder(build.output);

    std::vector<PackInput> inputs = CollectCheckedInputs(paths, build.options.configuration, build.output);
    std::vector<uint8_t> stub;
    try {
        // A failure to read the stub gets "stub" put in front, so the message says which file it
        // was.
        stub = ReadWholeFile(build.stub);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("stub ") + error.what());
    }
    StringResourceSlot slot;
    // The stub is checked before StartThroughStarter, which reads it to find a starter.
    CheckStub(stub, &slot);
    std::string starter = StartThroughStarter(build, stub, &inputs);
    // The output may not be the stub, the icon or the starter, all of which are read while the
    // setup is written.
    RefuseOutputAmong(build.output, {build.stub, build.face.icon, starter});
    // Names are settled after the starter has joined the inputs, so its entry is named like the
    // rest, and before the long-path check.
    if (build.ansiNames) UseWindows1252Names(&inputs, &build.options.configuration);
    else UseStandIns(inputs, &build.options.configuration);
    WarnOfLongPaths(inputs, build.options.configuration);
    // Each window text is checked against the stub's own dialog; an empty one keeps the stub's
    // text and is not checked.
    for (auto [option, which, text] : {std::make_tuple("--title", WindowText::kTitle, &build.face.title),
                                       std::make_tuple("--heading", WindowText::kHeading, &build.face.heading),
                                       std::make_tuple("--cancel-text", WindowText::kCancel, &build.face.cancelText)}) {
        std::string problem = text->empty() ? "" : WindowTextProblem(stub, which, *text);
        if (!problem.empty()) throw UsageError(std::string(option) + " '" + Printable(*text) + "': " + problem);
    }
    std::vector<std::string> notes;
    // The output's base name feeds what the face fills in by itself, such as the version strings
    // the options left out.
    build.face.outputName = BaseName(build.output);
    // DressStub's answer becomes wholeFileChecksum, so the builder computes the checksum over the
    // whole setup only when the stub was edited.
    build.options.wholeFileChecksum = DressStub(&stub, build.face);
    // Spooling goes to the output's folder, which CheckOutputFolder found writable.
    build.options.spoolFolder = FolderOf(build.output);
    OutputFile output(build.output, true);
    uint64_t written = 0;
    // written counts every byte handed to the output, while packed is the size BuildSetup returns.
    uint64_t packed = BuildSetup(stub, inputs, build.options, &notes, [&](const uint8_t* bytes, size_t count) {
        output.Write(bytes, count);
        written += count;
    });
    // Committed only after BuildSetup returns, so an exception on the way leaves no setup behind.
    output.Commit();
    // Notes print even with -q.
    for (const std::string& note : notes) fprintf(stderr, "sfxpack build: note: %s\n", note.c_str());
    if (!build.quiet) {
        uint64_t size = 0;
        for (const PackInput& input : inputs) size += static_cast<uint64_t>(input.size);
        // All three sizes share the unit the largest picks: 3,000,000 bytes packed to 900,000 in a
        // setup of 1,100,000 show "3.0 MB packed to 0.9 MB (30.0%), setup 1.1 MB".
        uint64_t largest = std::max({size, packed, written});
        fprintf(stderr, "sfxpack build: %s: %s, %s packed to %s (%.1f%%), setup %s, in %.1f s\n",
                Printable(build.output).c_str(), Counted(inputs.size(), "file", "files").c_str(),
                SizeText(size, largest).c_str(), SizeText(packed, largest).c_str(), size ? 100.0 * packed / size : 0.0,
                SizeText(written, largest).c_str(), SecondsSince(start));
        // The stub's origin is named only when it was the default.
        std::string origin = build.stubGiven ? "" : std::string(" (the default, ") + build.defaultStub.where + ")";
        fprintf(stderr, "sfxpack build: stub %s%s\n", Printable(build.stub).c_str(), origin.c_str());
    }
    return 0;
}

// For list and test: only --help is accepted, and exactly one path must remain.
std::string OneSetupArgument(int argc, char** argv, const char* usage) {
    static const option options[] = {{"help", no_argument, nullptr, 'h'}, {}};
    auto args = ParseOptions(argc, argv, options, usage, [](int, const char*, void*) {}, nullptr);
    if (args.size() != 1) throw UsageError("give one SETUP.exe");
    return args[0];
}

// A day count that CivilFromDayCount rejects, such as the NaN of an unreadable date, shows as
// "unknown".
std::string DateText(double days) {
    CivilTime t;
    if (!CivilFromDayCount(days, &t)) return "unknown";
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

std::string AttributeText(int32_t attributes) {
    std::string text;
    // Bits 1, 2, 4 and 32 give R, H, S and A in that order, with a dot for each bit clear: 33
    // shows as "R..A".
    for (auto [bit, letter] : {std::pair{1, 'R'}, {2, 'H'}, {4, 'S'}, {32, 'A'}}) text += attributes & bit ? letter : '.';
    return text;
}

// Which version built the stub, its icon, version strings, manifest level
// and the texts of its progress window, when it has them.
void ShowFace(const std::vector<uint8_t>& image) {
    FaceSummary face;
    try {
        // A stub whose resources can't be read is reported in one line, and the listing goes on.
        face = ReadFace(image);
    } catch (const std::exception& error) {
        printf("Stub:  its resources can't be read: %s\n", Printable(error.what()).c_str());
        return;
    }
    auto joined = [](const std::vector<std::string>& parts) {
        std::string text;
        for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + Printable(part);
        return text;
    };
    // ReadHeaderNote gives what the stub's header says of its build, or an empty text, which
    // prints nothing.
    std::string builtBy = ReadHeaderNote(image.data(), image.size());
    if (!builtBy.empty()) printf("Stub:  %s\n", builtBy.c_str());
    if (!face.iconSizes.empty()) printf("Icon:  %s\n", joined(face.iconSizes).c_str());
    for (const auto& [key, value] : face.versionStrings) printf("Version: %s = %s\n", Printable(key).c_str(), Printable(value).c_str());
    if (!face.manifestLevel.empty()) printf("Manifest: %s\n", Printable(face.manifestLevel).c_str());
    if (!face.title.empty() || !face.heading.empty() || !face.cancelText.empty())
        printf("Window: \"%s\", line \"%s\", button \"%s\"\n", Printable(face.title).c_str(), Printable(face.heading).c_str(),
               Printable(face.cancelText).c_str());
    // Switches are shown only when the stub is marked as taking them.
    if (face.switches) printf("Switches: /sfx:silent, /sfx:extract=FOLDER, /sfx:log=FILE\n");
}

// The real name the configuration holds for entry `index`, or "".
std::string RealNameOf(const std::vector<std::string>& realNames, size_t index) {
    // A configuration with fewer real names than entries leaves the rest without one.
    return index < realNames.size() ? realNames[index] : "";
}

// The names the launcher gives a setup's entries, whether it takes each
// real name, and for each the earlier entry it lands on as Windows compares
// names, or -1 (the configuration entry, the last, is read in memory and
// written nowhere).
struct LauncherNames {
    std::vector<std::string> names;
    std::vector<bool> agrees;
    std::vector<int32_t> earlierOf;
};
// Names come from LauncherName, which also reports whether each real name agrees; only the entries
// before the last become parts, so FirstRepeatedLanding never compares the configuration entry and
// its earlierOf stays -1.
LauncherNames NamesOf(const std::vector<SetupEntry>& entries, const std::vector<std::string>& realNames, bool useDirs) {
    LauncherNames n{std::vector<std::string>(entries.size()), std::vector<bool>(entries.size()),
                    std::vector<int32_t>(entries.size(), -1)};
    std::vector<Text> parts;
    for (size_t i = 0; i < entries.size(); ++i) {
        n.agrees[i] = LauncherName(entries[i].name, RealNameOf(realNames, i), &n.names[i]);
        const std::string& name = n.names[i];
        // A part is the name as it lands below the extraction folder, with its folders or without
        // them by useDirs.
        if (i + 1 < entries.size()) parts.push_back(StoredRelativePart(Text(name.data(), name.size()), useDirs));
    }
    FirstRepeatedLanding(parts.data(), static_cast<int32_t>(parts.size()), n.earlierOf.data());
    return n;
}

int List(int argc, char** argv) {
    std::string path = OneSetupArgument(argc, argv, kListUsage);
    // A file that is no setup throws from here, and RunSfxpack reports it with exit code 1.
    SetupFile setup(path);
    printf("Setup: %s (archive at %d, data at %d)\n", Printable(path).c_str(), setup.ArchiveOffset(),
           setup.DataAreaStart());
    bool faults = false;
    // These defaults hold when the configuration can't be read: stored folders and no real names.
    bool useDirs = true;
    std::vector<std::string> realNames;
    try {
        SetupConfiguration c = setup.Configuration();
        useDirs = c.useDirs;
        realNames = c.realNames;
        // The real name wins when the configuration holds one; otherwise the stored name shows
        // through ShownName.
        std::string program = c.realExecutable.empty() ? ShownName(c.executable) : Printable(c.realExecutable);
        std::string parameters = c.realParameters.empty() ? ShownName(c.parameters) : Printable(c.realParameters);
        printf("Runs:  %s%s%s\n", program.empty() ? "(nothing)" : program.c_str(), parameters.empty() ? "" : " ",
               parameters.c_str());
        printf("Options: folders %s, overwrite %s, attributes %s, dates %s\n", c.useDirs ? "kept" : "flattened",
               c.overWrite ? "without asking" : "after asking", c.attributes ? "set" : "not set",
               c.fileDate ? "set" : "not set");
        if (c.hasChecksums) {
            printf("Checksums: CRC-32 of %s\n", Counted(c.checksums.size(), "entry", "entries").c_str());
        } else {
            printf("Checksums: none (only sizes can be checked)\n");
        }
        std::string extensions;
        for (auto [on, text] : {std::pair{c.exitCode, "the program's exit code"}, {c.ownFolder, "a folder of its own"},
                                {c.passArguments, "arguments passed on"}}) {
            if (on) extensions += std::string(extensions.empty() ? "" : ", ") + text;
        }
        printf("Extensions: %s\n", extensions.empty() ? "none" : extensions.c_str());
        // The stub's face is shown only when the configuration could be read.
        ShowFace(setup.StubImage());
        printf("\n");
    } catch (const std::exception& error) {
        printf("Runs:  (the configuration can't be read: %s)\n\n", Printable(error.what()).c_str());
        faults = true;
    }
    printf("%10s %10s %6s %-5s %-19s  %s\n", "Size", "Packed", "Ratio", "Attr", "Date", "Name");
    printf("---------- ---------- ------ ----- -------------------  ----\n");
    // The totals are kept in 64 bits, since adding up int32 sizes could overflow an int32.
    int64_t size = 0, packed = 0;
    const std::vector<SetupEntry>& entries = setup.Entries();
    // Falls back to the stored names and folders when the configuration's real names are missing.
    LauncherNames n = NamesOf(entries, realNames, useDirs);
    for (size_t i = 0; i < entries.size(); ++i) {
        const SetupEntry& e = entries[i];
        const std::string& name = n.names[i];
        size += e.size;
        packed += e.packedSize;
        // What the launcher would trip over is marked where it shows. It
        // writes the configuration entry, the last, without its folders.
        bool withFolders = useDirs && i + 1 < entries.size();
        std::string met = n.earlierOf[i] >= 0 ? Printable(n.names[n.earlierOf[i]]) : "";
        // Only the first reason that applies is shown, in this order: real name, control
        // character, refused name, repeated landing, data past the end of the file.
        std::string mark = !n.agrees[i] ? "   <- its real name is no UTF-8 or lands elsewhere: the launcher refuses it"
                           : HoldsControlBytes(name) ? "   <- a control character: the launcher refuses this name"
                           : LauncherRefusesName(name, withFolders) ? "   <- the launcher refuses this name"
                           : n.earlierOf[i] >= 0 ? "   <- the launcher refuses this name: it meets " + met
                           : !setup.HasData(e)   ? "   <- its data lies beyond the end of the file"
                                                 : "";
        // Any mark makes the exit code 1, although every entry is still listed.
        faults = faults || !mark.empty();
        // The builder dates its configuration entry only by SOURCE_DATE_EPOCH,
        // else at 1970-01-01, which is no date of anything.
        bool undated = i + 1 == entries.size() && e.date == DayCountFromUnixTime(0);
        // The int32 sizes print directly with %10d, so a negative one shows its sign, while
        // RatioText shows a dash for it.
        printf("%10d %10d %s %-5s %-19s  %s%s\n", e.size, e.packedSize, RatioText(e.packedSize, e.size).c_str(),
               AttributeText(e.attributes).c_str(), undated ? "-" : DateText(e.date).c_str(), Printable(name).c_str(),
               mark.c_str());
    }
    printf("---------- ---------- ------                            ----\n");
    printf("%10lld %10lld %s                            %s\n", static_cast<long long>(size),
           static_cast<long long>(packed), RatioText(packed, size).c_str(),
           Counted(entries.size(), "entry", "entries").c_str());
    // A catalog that breaks off makes the exit code 1 even when every listed entry is fine.
    if (!setup.CatalogComplete()) {
        printf("The catalog breaks off after these entries: the setup is damaged.\n");
        faults = true;
    }
    // Exit code 1 for any mark, an unreadable configuration or a broken catalog; 0 otherwise.
    return faults ? 1 : 0;
}

int Test(int argc, char** argv) {
    std::string path = OneSetupArgument(argc, argv, kTestUsage);
    SetupFile setup(path);
    // When reading fails, c keeps its defaults, and the entries are checked against those.
    SetupConfiguration c;
    std::string unreadable;
    try {
        c = setup.Configuration();
    } catch (const std::exception& error) {
        // The configuration entry fails below like any other; the summary
        // says why no checksum was checked.
        unreadable = error.what();
    }
    int bad = 0;
    const std::vector<SetupEntry>& entries = setup.Entries();
    // Names are judged with the configuration's real names and folder rule, or with c's defaults.
    LauncherNames n = NamesOf(entries, c.realNames, c.useDirs);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& stored = n.names[i];
        std::string name = Printable(stored);
        std::string fault;
        try {
            // The decoded bytes are thrown away; only their size and checksum matter.
            fault = setup.DecodeChecked(i, c, [](const uint8_t*, size_t) {});
        } catch (const std::exception& error) {
            fault = error.what();
        }
        // Name faults are checked only once the data passes, so each entry reports one fault, its
        // decoding first.
        if (fault.empty() && !n.agrees[i])
            fault = "its real name is no UTF-8 or lands elsewhere than its stand-in, which the launcher refuses";
        if (fault.empty() && HoldsControlBytes(stored))
            fault = "its name holds a control character, which the launcher refuses";
        if (fault.empty() && LauncherRefusesName(stored, c.useDirs && i + 1 < entries.size()))
            fault = "its name steps out of the folder, names a device or holds a colon, which the launcher refuses";
        if (fault.empty() && n.earlierOf[i] >= 0)
            fault = "it lands where " + n.names[n.earlierOf[i]] +
                    " does, as Windows compares names, which the launcher refuses";
        if (fault.empty()) {
            printf("OK     %s\n", name.c_str());
        } else {
            printf("FAILED %s: %s\n", name.c_str(), Printable(fault).c_str());
            ++bad;
        }
    }
    // A catalog that breaks off counts as one more failure on top of the entries.
    if (!setup.CatalogComplete()) {
        printf("FAILED the catalog breaks off after %s\n", Counted(setup.Entries().size(), "entry", "entries").c_str());
        ++bad;
    }
    std::string cut = setup.CutShort();
    // The summary gives one reason, in this order: cut short, unreadable configuration, no
    // checksums.
    std::string why = !cut.empty()           ? ": " + cut
                      : !unreadable.empty()  ? ": the configuration can't be read (" + unreadable + "): no checksum checked"
                      : !c.hasChecksums      ? " (the setup carries no checksums: sizes checked only)"
                                             : "";
    printf("%s: %s, %d failed%s\n", Printable(path).c_str(), Counted(setup.Entries().size(), "entry", "entries").c_str(), bad,
           Printable(why).c_str());
    // Exit code 1 when anything failed, 0 otherwise.
    return bad ? 1 : 0;
}

struct ExtractArguments {
    // Stays "." unless -C names another folder.
    std::string directory = ".";
};

// Makes `root` and the folders of `relative` (its parts separated by '\\'
// or '/', as the launcher separates them) below it, and returns the path of `relative` there. A symbolic link or a
// junction among the latter is refused: it could lead out of the root.
std::string MakeDirectories(const std::string& root, const std::string& relative) {
    // Makes each folder along root, from the first separator after its root part: for "out/a/b" it
    // makes "out", "out/a" and "out/a/b".
    for (size_t end = PathRootLength(root) + 1; end <= root.size(); ++end) {
        if (end < root.size() && !IsPathSeparator(root[end])) continue;
        std::string folder = root.substr(0, end);
        if (!MakeFolder(folder)) throw std::runtime_error(Printable(folder) + ": " + strerror(errno));
    }
    // The root's own folders are not checked for links; only those below it are.
    std::string path = root;
    for (size_t start = 0;;) {
        size_t separator = relative.find_first_of("\\/", start);
        // The last part is the file and is only joined on; every part before it is checked and
        // made. For "a\b/c.txt" it makes root/a and root/a/b and returns root/a/b/c.txt.
        path = JoinPath(path, relative.substr(start, separator - start));
        if (separator == std::string::npos) return path;
        // The link check comes before MakeFolder, so a link that is already in place is refused,
        // not followed.
        if (IsSymbolicLink(path))
            throw std::runtime_error(Printable(path) + ": a symbolic link; extract writes only below the folder");
        if (!MakeFolder(path)) throw std::runtime_error(Printable(path) + ": " + strerror(errno));
        start = separator + 1;
    }
}

int Extract(int argc, char** argv) {
    static const option options[] = {{"directory", required_argument, nullptr, 'C'}, {"help", no_argument, nullptr, 'h'}, {}};
    ExtractArguments extract;
    // -C takes a value, hence "C:"; it is the only short form.
    auto args = ParseOptions(argc, argv, options, kExtractUsage, [](int code, const char* value, void* context) {
        if (code == 'C') static_cast<ExtractArguments*>(context)->directory = value;
    }, &extract, {"C:", {}, {}});
    // Two arguments without a -C other than "." read as a folder meant for -C, and the message
    // says how to write it.
    if (args.size() == 2 && extract.directory == ".")
        throw UsageError("give one SETUP.exe; to extract into " + args[1] + ", use -C " + args[1]);
    if (args.size() != 1) throw UsageError("give one SETUP.exe");
    SetupFile setup(args[0]);
    // Extract needs the configuration and fails whole without it, unlike list and test.
    SetupConfiguration c = setup.Configuration();
    const std::vector<SetupEntry>& entries = setup.Entries();
    std::string root = extract.directory;
    int bad = 0;
    // Stops before the last entry, the configuration, which is not written.
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const SetupEntry& e = entries[i];
        std::string name;
        bool agrees = LauncherName(e.name, RealNameOf(c.realNames, i), &name);
        Text relative = StoredRelativePart(Text(name.data(), name.size()), c.useDirs);
        std::string part(relative.Data(), relative.Length());
        // A refused name ends the whole extraction, unlike a damaged entry, which is skipped.
        if (!agrees || part.empty() || !IsWritableRelativePart(relative))
            throw std::runtime_error(Printable(name) + ": This is not a valid directory name");
        std::string target = MakeDirectories(root, part);
        // With overWrite off, an existing file is kept and reported, as the usage says.
        if (!c.overWrite && PathExists(target)) {
            printf("kept       %s\n", Printable(target).c_str());
            continue;
        }
        // A damaged entry is never committed: its temporary goes.
        OutputFile output(target);
        std::string fault;
        try {
            // The decoded bytes go straight into the output as they come, with their size and
            // checksum checked along the way.
            fault = setup.DecodeChecked(i, c, [&](const uint8_t* bytes, size_t count) { output.Write(bytes, count); });
        } catch (const std::exception& error) {
            fault = error.what();
        }
        if (!fault.empty()) {
            fprintf(stderr, "sfxpack extract: %s: %s; not written\n", Printable(name).c_str(), Printable(fault).c_str());
            ++bad;
            continue;
        }
        output.Commit();
        // The date is set only when it packs to a DOS date other than zero, so a date that doesn't
        // pack leaves the file's time alone.
        if (c.fileDate && PackDosDateTime(e.date) != 0) SetModifiedTime(target, UnixTimeFromDayCount(e.date));
        // Of the stored attributes only read-only, bit 1, is applied, and only after the commit
        // and the date.
        if (c.attributes && (e.attributes & 1)) MakeReadOnly(target);
        printf("extracted  %s\n", Printable(target).c_str());
    }
    return bad ? 1 : 0;
}

int Decompress(int argc, char** argv) {
    static const option options[] = {{"help", no_argument, nullptr, 'h'}, {}};
    // Decompress takes only --help; IN and OUT default to '-' as in Compress.
    auto args = ParseOptions(argc, argv, options, kDecompressUsage, [](int, const char*, void*) {}, nullptr);
    if (args.size() > 2) throw UsageError("decompress takes at most IN and OUT");
    InputFile input(Argument(args, 0));
    OutputFile output(Argument(args, 1));
    // No total is passed: DecodeStream runs until the stream itself ends.
    DecodeStream([&](uint8_t* buffer, size_t wanted) { return input.Read(buffer, wanted); },
                 [&](const uint8_t* bytes, size_t count) { output.Write(bytes, count); });
    // Only a committed output is kept, so a stream that fails to decode leaves none.
    output.Commit();
    return 0;
}

// A command's arguments with each @FILE replaced by the lines of FILE, one
// argument a line, as written: a value needs no quoting. Blank lines add
// nothing; after "--" every argument is taken as it is.
std::vector<std::string> ExpandArgumentFiles(int argc, char** argv) {
    // Builds a new vector, so the strings outlive the argv they replace.
    std::vector<std::string> arguments;
    bool asGiven = false;
    for (int i = 0; i < argc; ++i) {
        std::string argument = argv[i];
        // argv[0], every argument after "--", a lone "@" and any argument not beginning with '@'
        // pass as they are.
        if (i == 0 || asGiven || argument.size() < 2 || argument[0] != '@') {
            // The "--" itself is kept, so getopt ends the options there too.
            asGiven = asGiven || (i > 0 && argument == "--");
            arguments.push_back(argument);
            continue;
        }
        std::vector<uint8_t> bytes;
        try {
            // A read error gets '@' put in front, so the message shows the argument as typed.
            bytes = ReadWholeFile(argument.substr(1));
        } catch (const std::runtime_error& error) {
            throw std::runtime_error("@" + std::string(error.what()));
        }
        std::string text(bytes.begin(), bytes.end());
        // Notepad begins a UTF-8 file with a byte order mark.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        // Splits at '\n' and drops a trailing '\r', so "-o\r\nout.exe\r\n\r\n" gives "-o" and
        // "out.exe"; a last line without a newline counts too.
        for (size_t start = 0; start < text.size();) {
            // A missing newline turns npos into the text's size, so the last line ends there.
            size_t end = std::min(text.find('\n', start), text.size());
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Only empty lines drop; spaces are kept as part of the argument, and an '@' line
            // inside a file is not expanded again.
            if (!line.empty()) arguments.push_back(line);
            start = end + 1;
        }
    }
    return arguments;
}

}  // namespace

int RunSfxpack(int argc, char** argv) {
    // --version is recognized only as the sole argument.
    if (argc == 2 && !strcmp(argv[1], "--version")) {
        puts("sfxpack " SFX_VERSION);
        return 0;
    }
    if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        // With no command, the usage goes to standard error with exit code 2; asked-for help goes
        // to standard output with 0.
        fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const struct {
        const char* name;
        int (*run)(int, char**);
    } commands[] = {{"build", Build},       {"list", List},          {"test", Test},
                    {"extract", Extract},   {"compress", Compress},  {"decompress", Decompress}};
    for (const auto& command : commands) {
        if (strcmp(argv[1], command.name) != 0) continue;
        try {
            // Expansion starts at the command's name, which becomes argv[0] for the command's
            // getopt.
            std::vector<std::string> arguments = ExpandArgumentFiles(argc - 1, argv + 1);
            std::vector<char*> pointers;
            // The pointers point into arguments, which lives until the command returns; the
            // trailing null follows argv's convention.
            for (std::string& argument : arguments) pointers.push_back(&argument[0]);
            pointers.push_back(nullptr);
            return command.run(static_cast<int>(arguments.size()), pointers.data());
        } catch (const InputProblems& problems) {
            std::string lines = problems.what();
            // Because start may equal the size, a trailing newline prints one empty line.
            for (size_t start = 0; start <= lines.size();) {
                size_t end = lines.find('\n', start);
                if (end == std::string::npos) end = lines.size();
                fprintf(stderr, "sfxpack %s: %s\n", command.name, Printable(lines.substr(start, end - start)).c_str());
                start = end + 1;
            }
            return 1;
        } catch (const UsageError& error) {
            fprintf(stderr, "sfxpack %s: %s\n(see 'sfxpack %s --help')\n", command.name, Printable(error.what()).c_str(),
                    command.name);
            return 2;
        } catch (const std::exception& error) {
            fprintf(stderr, "sfxpack %s: %s\n", command.name, Printable(error.what()).c_str());
            return 1;
        } catch (const Failure& failure) {
            fprintf(stderr, "sfxpack %s: %s: %s\n", command.name, FailureKindName(failure.kind),
                    Printable(std::string(failure.message.Data(), failure.message.Length())).c_str());
            return 1;
        }
    }
    // Any first argument that is no command ends here with the usage and exit code 2.
    fprintf(stderr, "sfxpack: unknown command '%s'\n%s", argv[1], kUsage);
    return 2;
}
