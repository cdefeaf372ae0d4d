#include "progress/progress_math.h"

#include <cfloat>

// Both x87 builds and the native one use the 64-bit significand here; the
// launcher sets that precision at start-up. A build of the tools for
// another processor shows no bar and computes with its own long double.
#if defined(__i386__) || defined(__x86_64__)
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended type");
#endif

int32_t ProgressPercentage(int32_t read, int32_t total) {
    if (read >= total) return 100;
    if (read <= 0) return 0;
    long double quotient = static_cast<long double>(read) / static_cast<long double>(total);
    return static_cast<int32_t>(quotient * 100.0L);
}

int32_t BarSplit(int32_t percent, int32_t width) {
    long double fraction = static_cast<long double>(percent) * 0.01L;
    int32_t split = static_cast<int32_t>(fraction * static_cast<long double>(width));
    return split > width ? width : split;
}

void ShortenDirectory(Text& p) {
    if (p == "\\") {
        p = Text();
        return;
    }
    bool leadingBackslash = p.StartsWith('\\');
    if (leadingBackslash) p = p.Sub(1);
    if (p.StartsWith('.')) p = p.Sub(4);
    size_t slash = p.Find('\\');
    p = slash == kNotFound ? Text() : Text("...\\") + p.Sub(slash + 1);
    if (leadingBackslash) p = Text("\\") + p;
}

Text FitFileName(const Text& path, WidthTest tooWide, void* context) {
    Text result = path;
    Text directory = DirectoryPart(path);
    Text fileName = FileNamePart(path).Sub(0, 255);
    Text drive;
    if (directory.Length() >= 2 && directory[1] == ':') {
        drive = directory.Sub(0, 2);
        directory = directory.Sub(2, 255);
    }
    while ((!directory.Empty() || !drive.Empty()) && tooWide(result, context)) {
        if (directory == "\\...\\") {
            drive = Text();
            directory = Text("...\\");
        } else if (directory.Empty()) {
            drive = Text();
        } else {
            ShortenDirectory(directory);
        }
        result = drive + directory + fileName;
    }
    return result;
}
