/*
 * Makes a uniquely named folder in the system's temporary folder for one test and removes it, with
 * everything below it, when the object is destroyed. Write, MakeFolder and Link all append a
 * relative name to path_ with a forward slash and pass the result through u8path, so names are
 * UTF-8 and use '/' between parts.
 */
#include "tests/native/temp_tree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::random_device random;
    // create_directory returns false when the name already exists, so another random number is
    // drawn; any other failure throws instead of looping.
    for (;;) {
        fs::path folder = fs::temp_directory_path() / ("sfxtest-" + std::to_string(random()));
        if (fs::create_directory(folder)) {
            path_ = folder.u8string();
            return;
        }
    }
}

TempTree::~TempTree() {
    // Read-only files stay in the way of removal on Windows.
    std::error_code ignored;
    // Errors are ignored so that a vanished folder only skips work. Owner write is added to every
    // entry except links, because setting permissions on a link would reach its target outside the
    // tree.
    for (fs::recursive_directory_iterator entry(fs::u8path(path_), ignored), end; entry != end; entry.increment(ignored)) {
        if (!entry->is_symlink(ignored)) fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    std::error_code error;
    fs::remove_all(fs::u8path(path_), error);
    if (error) fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), error.message().c_str());
}

std::string TempTree::MakeFolder(const std::string& relative) const {
    std::string full = path_ + "/" + relative;
    fs::create_directories(fs::u8path(full));
    return full;
}

std::string TempTree::Write(const std::string& relative, const std::string& content) const {
    size_t slash = relative.rfind('/');
    // Only the part before the last slash is made, e.g. "a/b/c.txt" makes "a/b"; a name without a
    // slash is written straight into the root.
    if (slash != std::string::npos) MakeFolder(relative.substr(0, slash));
    std::string full = path_ + "/" + relative;
    std::ofstream(fs::u8path(full), std::ios::binary) << content;
    return full;
}

bool TempTree::Link(const std::string& target, const std::string& relative) const {
    std::error_code error;
    fs::path link = fs::u8path(path_ + "/" + relative);
    // The target is resolved against the link's own folder, as the system resolves a relative
    // link, to pick a directory link when it names a folder.
    if (fs::is_directory(link.parent_path() / fs::u8path(target))) fs::create_directory_symlink(fs::u8path(target), link, error);
    else fs::create_symlink(fs::u8path(target), link, error);
    return !error;
}
