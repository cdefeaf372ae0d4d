#include "extract/extraction_run.h"

#include <new>

#include "archive/entry_list.h"
#include "base/in_out_error.h"
#include "base/memory.h"
#include "base/run_log.h"
#include "base/wide_text_win32.h"
#include "extract/archive_io.h"
#include "format/setup_configuration.h"
#include "extract/delete_list.h"
#include "extract/entry_extraction.h"
#include "extract/extensions.h"
#include "extract/extraction_state.h"
#include "extract/replaced_files.h"
#include "extract/safe_files.h"
#include "format/name_folding.h"
#include "format/real_names.h"
#include "format/target_path.h"
#include "lzh/block_io.h"
#include "progress/progress_update.h"

namespace {

// The archive stays open for the run, the entry list filled and the
// checksums read; all are given back however the run ends. The extraction
// folder is not: it stays held until the clean-up, so that nothing can
// rename it away and put another in its place while the program starts
// and runs from it.
struct RunResources {
    bool archiveOpen = false;
    ~RunResources() {
        if (archiveOpen) CloseArchive();
        ClearEntries();
        Release(gExtraction.checksums);
        gExtraction.checksums = nullptr;
    }
};

// The builder's checksums, one for each of the first `count` entries.
// Setups without them are checked by size only.
void ReadChecksums(const Text& configuration, const SetupSettings& settings, int32_t count) {
    if (count <= 0 || !settings.hasChecksums) return;
    gExtraction.checksums = static_cast<uint64_t*>(AllocateOrFail(static_cast<size_t>(count) * sizeof(uint64_t)));
    ReadEntryChecksums(configuration, gExtraction.checksums, count);
}

// Each entry that the builder's section gives a real name takes it, once it
// is known to land in the folder its stand-in names; one that is malformed
// or lands elsewhere stops the run as a name that leaves the folder does.
void UseRealNames(const Text& configuration, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Text real;
        if (!ReadRealText(configuration, RealNameKey(i + 1).CStr(), &real)) continue;
        Text& line = gEntries.storage[i].line;
        size_t nameEnd = EntryNameEnd(line);
        if (!IsUtf8(real) || !StandInAgrees(line.Sub(0, nameEnd), real)) RaiseInvalidDirectory();
        line = real + line.Sub(nameEnd);
    }
}

// Every name is checked before the first file is written, so that a hostile
// one leaves nothing behind; so are two that land on one file, as Windows
// compares names, where the second would replace the first.
void CheckStoredNames(int32_t count, bool useDirs) {
    auto* parts = static_cast<Text*>(AllocateOrFail(static_cast<size_t>(count > 0 ? count : 1) * sizeof(Text)));
    for (int32_t i = 0; i < count; ++i) {
        new (&parts[i]) Text(StoredRelativePart(ParseEntryLine(GetEntry(i)).name, useDirs));
        if (!IsWritableRelativePart(parts[i])) RaiseInvalidDirectory();
    }
    if (FirstRepeatedLanding(parts, count) >= 0) RaiseInvalidDirectory();
    for (int32_t i = 0; i < count; ++i) parts[i].~Text();
    Release(parts);
}

// The program path, quoted when it names an extracted file and holds a
// blank: CreateProcessW would otherwise try its shorter prefixes first (for
// a temporary folder "C:\My Temp\", a "C:\My.exe"). An executable that
// carries its own arguments names no file and stays as it is.
Text ProgramCommand(const Text& destination, const Text& executable, const Text& parameters) {
    Text program = IncludeBackslash(destination) + executable;
    bool quoted = program.Find(' ') != kNotFound && IsFile(program);
    Text command(quoted ? "\"" : "");
    command.Append(program);
    if (quoted) command.Append('"');
    if (!parameters.Empty()) command.Append(' ').Append(parameters);
    return command;
}

// Where the entries go, with the delete list created there: the
// destination when the run only extracts, with a list of the run's own
// name, so that a file of the user's at the usual name stays as it is;
// else the destination, unless the
// setup asks for a folder of its own, the destination is no temporary
// folder at all, or another run is using it (its delete list stands
// there), or anything else stands at the list's name. A folder of its own
// is new, so nothing can stand in it. Each is held from the moment it is
// chosen (extract/safe_files.h).
Text ExtractionFolder(const Text& destination, int32_t entries) {
    CreateDirectoryPath(destination);
    if (gExtensions.extractOnly) {
        HoldExtractionFolder(destination);
        char name[13];
        if (!MakeRunName(name) || !CreateDeleteList(IncludeBackslash(destination) + name, entries))
            RaiseInOutError(GetLastError());
        return destination;
    }
    const Text listName(kDeleteListName);
    if (!gExtensions.wantsOwnFolder && IsTemporaryFolder(destination)) {
        HoldExtractionFolder(destination);
        if (CreateDeleteList(IncludeBackslash(destination) + listName, entries)) return destination;
        ReleaseExtractionFolder();
    }
    Text folder = MakeOwnFolder(destination);
    HoldExtractionFolder(folder);
    if (!CreateDeleteList(folder + listName, entries)) RaiseInOutError(GetLastError());
    return folder;
}

}  // namespace

Text ExtractArchive(HWND progressDialog, const Text& destination, bool (*readCatalog)()) {
    gExtraction.cancelRequested = false;
    gExtraction.stopCode = 0;
    ForgetMadeFolders();
    ResetExtensions();
    StartProgressRun(progressDialog);
    Text command;

    ResetEntries();
    RunResources resources;
    // Without entries there is no configuration: nothing to extract or run.
    if (!readCatalog() || EntryCount() == 0) {
        gExtraction.stopCode = ERROR_FILE_CORRUPT;
        return command;
    }
    lzh::SetInputBufferSize(4096);
    lzh::SetOutputBufferSize(4096);
    lzh::gBlockSlots.ReadBlock = ReadArchiveBlock;
    lzh::gBlockSlots.WriteBlock = WriteTargetBlock;

    gExtraction.runBytesRead = 0;
    gExtraction.runCompressedTotal = 0;
    for (int32_t i = 0; i < EntryCount(); ++i)
        gExtraction.runCompressedTotal += static_cast<uint32_t>(ParseEntryLine(GetEntry(i)).packedSize);
    if (!OpenArchive()) {
        gExtraction.stopCode = ERROR_OPEN_FAILED;
        return command;
    }
    resources.archiveOpen = true;

    const int32_t configurationIndex = EntryCount() - 1;
    Text configuration;
    ExtractEntryToMemory(configurationIndex, destination, &configuration);
    SetupSettings settings = ReadSetupSettings(configuration);
    // Stored in the system's code page, as the names are, unless the
    // builder's section holds them in any script.
    settings.executable =
        settings.realExecutable.Empty() ? Utf8FromSystemCodePage(settings.executable) : settings.realExecutable;
    settings.parameters =
        settings.realParameters.Empty() ? Utf8FromSystemCodePage(settings.parameters) : settings.realParameters;
    const ExtractionOptions options = {settings.useDirs, settings.overWrite, settings.attributes, settings.fileDate};
    ReadChecksums(configuration, settings, configurationIndex);
    ReadExtensions(settings);

    Text folder;
    if (!gExtraction.cancelRequested) {
        UseRealNames(configuration, configurationIndex);
        CheckStoredNames(configurationIndex, options.useDirs);
        folder = ExtractionFolder(destination, configurationIndex);
        LogLine("folder", folder.CStr());
    }
    for (int32_t i = 0; i < configurationIndex && !gExtraction.cancelRequested; ++i) {
        Text targetPath;
        FileIdentity identity;
        if (ExtractEntry(i, folder, options, &targetPath, &identity)) {
            AddDeleteListLine(targetPath, identity);
            LogLine("file", targetPath.CStr());
        }
    }
    // A run that stopped early, cancelled or on a damaged file, leaves
    // nothing behind.
    if (gExtraction.cancelRequested) {
        // A stop has its code already; the user's cancel is one, in every
        // setup with the builder's section.
        if (gExtraction.stopCode == 0) {
            LogLine("cancel", folder.CStr());
            if (settings.builderSection) gExtraction.stopCode = ERROR_CANCELLED;
        }
        TakeBackRun();
    } else {
        // The new files stay where the run only extracts or runs nothing:
        // what they replaced goes.
        if (gExtensions.extractOnly || settings.executable.Empty()) DropReplacedFiles();
        ForgetMadeFolders();
        if (!settings.executable.Empty()) command = ProgramCommand(folder, settings.executable, settings.parameters);
    }
    gExtraction.cancelRequested = false;
    return command;
}
