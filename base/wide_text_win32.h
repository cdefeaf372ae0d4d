// The launcher's texts are UTF-8, and it names files, folders and programs
// to the system through the wide calls only: a path may hold any letter,
// whatever the system's code page, and is never mapped to a look-alike. The
// conversions at that boundary live here.
#pragma once
#include <windows.h>

#include "base/text.h"

// A zero-terminated UTF-16 copy of a UTF-8 text, for the calls it is given to.
class WideText {
public:
    // `length` bytes, or up to the terminating zero when it is negative.
    explicit WideText(const char* utf8, int length = -1);
    explicit WideText(const Text& utf8) : WideText(utf8.Data(), static_cast<int>(utf8.Length())) {}
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
    ~WideText();
    wchar_t* Data() const { return data_; }
    // The characters converted: with the terminating zero when the text was
    // given without its length.
    int Length() const { return length_; }

private:
    wchar_t* data_;
    int length_;
};

// The UTF-8 form of `length` UTF-16 characters, or of all up to the
// terminating zero.
Text Utf8FromWide(const wchar_t* wide, size_t length);
Text Utf8FromWide(const wchar_t* zeroTerminated);
// CreateFileW on a UTF-8 path, without security attributes or template.
HANDLE OpenPath(const Text& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
// Whether the text is well-formed UTF-8.
bool IsUtf8(const Text& text);
// The program's own file, or the empty text when its path is too long.
Text ExecutablePath();
// The UTF-8 form of bytes in the system's code page: what a setup's stored
// names and values always meant.
Text Utf8FromSystemCodePage(const Text& bytes);
// The system's own words for an error code, in its language, on one line.
Text SystemReason(DWORD error);
