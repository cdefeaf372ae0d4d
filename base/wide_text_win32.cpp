#include "base/wide_text_win32.h"

#include "base/memory.h"

WideText::WideText(const char* utf8, int length) {
    int count = MultiByteToWideChar(CP_UTF8, 0, utf8, length, nullptr, 0);
    data_ = static_cast<wchar_t*>(AllocateOrFail((static_cast<size_t>(count) + 1) * sizeof(wchar_t)));
    length_ = MultiByteToWideChar(CP_UTF8, 0, utf8, length, data_, count);
    data_[length_] = 0;
}

WideText::~WideText() { Release(data_); }

// Three bytes of UTF-8 at most for each UTF-16 character.
Text Utf8FromWide(const wchar_t* wide, size_t length) {
    Text utf8;
    utf8.Resize(3 * length);
    int room = static_cast<int>(utf8.Length());
    utf8.Resize(static_cast<size_t>(
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), utf8.Data(), room, nullptr, nullptr)));
    return utf8;
}

Text Utf8FromWide(const wchar_t* zeroTerminated) {
    return Utf8FromWide(zeroTerminated, static_cast<size_t>(lstrlenW(zeroTerminated)));
}

HANDLE OpenPath(const Text& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    return CreateFileW(WideText(path).Data(), access, share, nullptr, disposition, flags, nullptr);
}

bool IsUtf8(const Text& text) {
    return text.Empty() ||
           MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.Data(), static_cast<int>(text.Length()), nullptr, 0);
}

Text ExecutablePath() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Utf8FromWide(path, length < MAX_PATH ? length : 0);
}

Text Utf8FromSystemCodePage(const Text& bytes) {
    int length = static_cast<int>(bytes.Length());
    auto* wide = static_cast<wchar_t*>(AllocateOrFail((bytes.Length() + 1) * sizeof(wchar_t)));
    Text utf8 = Utf8FromWide(wide, static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, bytes.Data(), length, wide, length)));
    Release(wide);
    return utf8;
}

Text SystemReason(DWORD error) {
    wchar_t reason[256];
    // One line, without the line break the system's texts end with.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                  nullptr, error, 0, reason, 256, nullptr);
    return Utf8FromWide(reason, length);
}
