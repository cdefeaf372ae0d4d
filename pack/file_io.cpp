/*
 * Reads input in blocks and writes output through a temporary file that a final rename puts in
 * place. InputFile wraps standard input or a file opened for reading, and Remaining first spools a
 * stream that can't seek into an anonymous temporary, so that it can measure by seeking to the end
 * and back. OutputFile writes standard output or a special file directly, and anything else to an
 * exclusively created temporary; Commit closes that temporary and moves it over the target, and
 * the destructor deletes a temporary that was never committed. The whole-buffer helpers wrap these
 * classes, and every error throws a runtime_error that carries errno's text.
 */
#include "pack/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "pack/platform.h"

namespace {

bool IsStandard(const std::string& path) { return path.empty() || path == "-"; }

std::runtime_error FileError(const std::string& path) {
    // Reads errno when it is called, so it must be built right after the failing call, before
    // anything else can change errno.
    return std::runtime_error((IsStandard(path) ? std::string("standard stream") : path) + ": " + strerror(errno));
}

// A FIFO, a device or a terminal: anything but a regular file or folder.
bool IsSpecialFile(const std::string& path) {
    FileStatus status;
    return StatusOf(path, &status) && status.kind == FileKind::kOther;
}

}  // namespace

std::string BaseName(std::string path) {
    size_t root = PathRootLength(path);
    while (path.size() > std::max<size_t>(root, 1) && IsPathSeparator(path.back())) path.pop_back();
    size_t start = path.size();
    while (start > root && !IsPathSeparator(path[start - 1])) --start;
    // Start reaches the end only when nothing follows the root (an empty path or a bare root), and
    // then the path itself is returned.
    return start == path.size() ? path : path.substr(start);
}

std::string FolderOf(const std::string& path) {
    size_t root = PathRootLength(path);
    size_t end = path.size();
    while (end > root && !IsPathSeparator(path[end - 1])) --end;
    // End falls to 0 only when there is neither a separator nor a root before the name, as with a
    // bare "file".
    if (end == 0) return ".";
    while (end > root && IsPathSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

std::string TemporaryPrefix(const std::string& path) { return path + ".partial-"; }

FILE* AnonymousTemporary(const std::string& folder) {
    FILE* file = CreateAnonymousFile(folder);
    if (!file) throw FileError(folder);
    return file;
}

InputFile::InputFile(const std::string& path) : path_(path), standard_(IsStandard(path)) {
    file_ = standard_ ? stdin : OpenStream(path, "rb");
    if (!file_) throw FileError(path);
}

InputFile::~InputFile() {
    // Standard input is never closed, because this object did not open it; a file or spooled copy
    // that Remaining put in its place is closed.
    if (file_ && file_ != stdin) fclose(file_);
}

size_t InputFile::Read(uint8_t* buffer, size_t wanted) {
    size_t got = fread(buffer, 1, wanted, file_);
    // A short count without an error is the end of input, so bytes read before an error are
    // returned first and the error throws on the next call.
    if (got == 0 && ferror(file_)) throw FileError(path_);
    return got;
}

uint64_t InputFile::Remaining() {
    // Pipes and terminals can't seek, so the bytes still unread are copied into an anonymous
    // temporary that takes the stream's place; it is rewound so that the position starts at the
    // first unread byte.
    if (!IsRegularStream(file_)) {
        FILE* copy = AnonymousTemporary(TemporaryFolder());
        uint8_t block[1 << 16];
        for (size_t got; (got = Read(block, sizeof block)) > 0;) {
            if (fwrite(block, 1, got, copy) != got) throw FileError(path_);
        }
        if (file_ != stdin) fclose(file_);
        file_ = copy;
        rewind(file_);
    }
    off_t position = ftello(file_);
    if (position < 0 || fseeko(file_, 0, SEEK_END) != 0) throw FileError(path_);
    off_t end = ftello(file_);
    // Seeks back so that the next Read continues where it left off; a position of 100 with the end
    // at 400 gives 300.
    if (end < position || fseeko(file_, position, SEEK_SET) != 0) throw FileError(path_);
    return static_cast<uint64_t>(end - position);
}

OutputFile::OutputFile(const std::string& path, bool executable) : path_(path) {
    if (IsStandard(path)) {
        file_ = stdout;
        return;
    }
    // A FIFO, a device or a terminal is written as it stands: replacing it
    // with a renamed regular file would be wrong (and, for /dev/null as
    // root, harmful).
    if (IsSpecialFile(path)) {
        file_ = OpenStream(path, "wb");
        if (!file_) throw FileError(path);
        return;
    }
    // The temporary is a new file with a name of its own: whatever stands
    // beside the target (a user's file, a planted link) is never followed or
    // overwritten, and the rename replaces the target itself, not what a
    // link there points to.
    file_ = CreateExclusiveFile(TemporaryPrefix(path), executable, &temporary_);
    if (!file_) {
        temporary_.clear();
        throw FileError(path);
    }
}

OutputFile::~OutputFile() {
    if (file_ && file_ != stdout) fclose(file_);
    // Runs whenever Commit did not finish, so an exception between construction and Commit leaves
    // no partial file beside the target.
    if (!committed_ && !temporary_.empty()) RemoveFile(temporary_);
}

void OutputFile::Write(const uint8_t* bytes, size_t count) {
    if (count && fwrite(bytes, 1, count, file_) != count) throw FileError(path_);
}

void OutputFile::Commit() {
    FILE* file = file_;
    // File_ is cleared first so the destructor never closes the stream a second time, even when
    // closing fails here and this throws.
    file_ = nullptr;
    // Standard output is flushed but left open; fclose also reports write errors that were still
    // buffered.
    if (file == stdout ? fflush(file) != 0 : fclose(file) != 0) throw FileError(path_);
    // The rename happens only after a successful close; if it fails, committed_ stays false and
    // the destructor deletes the temporary.
    if (!temporary_.empty() && !MoveReplacing(temporary_, path_)) throw FileError(path_);
    committed_ = true;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    InputFile input(path);
    std::vector<uint8_t> bytes;
    uint8_t block[1 << 16];
    for (size_t got; (got = input.Read(block, sizeof block)) > 0;) bytes.insert(bytes.end(), block, block + got);
    return bytes;
}

std::vector<uint8_t> ReadFileStart(const std::string& path, size_t most) {
    InputFile input(path);
    std::vector<uint8_t> bytes(most);
    size_t got = 0;
    // Reads until `most` bytes are in or the input ends; with most 10 and a 4-byte file the result
    // holds 4 bytes.
    for (size_t n; got < most && (n = input.Read(bytes.data() + got, most - got)) > 0;) got += n;
    bytes.resize(got);
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable) {
    OutputFile output(path, executable);
    output.Write(bytes.data(), bytes.size());
    output.Commit();
}
