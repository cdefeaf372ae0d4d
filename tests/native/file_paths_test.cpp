#include <gtest/gtest.h>

#include <string>

#include "pack/file_io.h"
#include "pack/platform.h"

namespace {

// How the builder takes paths apart and joins them: what names a setup's
// files get (BaseName), where its temporaries go (FolderOf), and how
// messages show paths (JoinPath keeps the separator the user typed).
TEST(FilePaths, SplitAndJoinedAsTyped) {
    const struct {
        const char* path;
        const char* base;
        const char* folder;
        const char* joined;  // JoinPath(path, "x")
    } cases[] = {
        {"dir/a.txt", "a.txt", "dir", "dir/a.txt/x"},
        {"dir/sub/", "sub", "dir/sub", "dir/sub/x"},
        {"/a.txt", "a.txt", "/", "/a.txt/x"},
        {"/", "/", "/", "/x"},
#ifdef _WIN32
        {"C:\\my app\\Setup.exe", "Setup.exe", "C:\\my app", "C:\\my app\\Setup.exe\\x"},
        {"C:/out dir\\sub", "sub", "C:/out dir", "C:/out dir\\sub\\x"},
        {"C:\\Setup.exe", "Setup.exe", "C:\\", "C:\\Setup.exe\\x"},
        {"C:Setup.exe", "Setup.exe", "C:", "C:Setup.exe\\x"},
        {"C:\\", "C:\\", "C:\\", "C:\\x"},
        {"C:", "C:", "C:", "C:x"},
        {"\\\\server\\share\\dist\\a.txt", "a.txt", "\\\\server\\share\\dist", "\\\\server\\share\\dist\\a.txt\\x"},
        {"\\\\server\\share\\a.txt", "a.txt", "\\\\server\\share\\", "\\\\server\\share\\a.txt\\x"},
        {"\\\\?\\C:\\my app", "my app", "\\\\?\\C:\\", "\\\\?\\C:\\my app\\x"},
        {"name", "name", ".", "name\\x"},
#else
        {"name", "name", ".", "name/x"},
        {"C:\\dir\\a.txt", "C:\\dir\\a.txt", ".", "C:\\dir\\a.txt/x"},  // a name like any other
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaseName(c.path), c.base) << c.path;
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(JoinPath(c.path, "x"), c.joined) << c.path;
    }
}

}  // namespace
