// The delete list: the file in the destination folder that names, one per
// line, every file the extraction run wrote, so that they can be deleted
// once the setup program has ended. The run writes it; the launcher reads
// it back; a run that stops early takes back what it wrote.
#pragma once
#include "base/text.h"

struct FileIdentity;

inline constexpr char kDeleteListName[] = "$d$e$l$.lst";

// Reading: a line runs to the next carriage return, Ctrl-Z or the end; one
// line feed after a carriage return is skipped; a Ctrl-Z ends the list.
using ListLineVisitor = void (*)(const Text& line, void* context);
void ForEachListLine(const Text& content, ListLineVisitor visit, void* context);

// Writing, during the run: creates the list at `path` for the files of
// `entries` entries, never over something that stands there (false then);
// in a run that only extracts, the list is deleted once it is closed.
// Also makes room for the files the run replaces.
// The list stays open, shared for reading only, until the clean-up, so
// that it holds what the run wrote. Failures to write raise EInOutError.
bool CreateDeleteList(const Text& path, int32_t entries);
void AddDeleteListLine(const Text& line, const FileIdentity& identity);

// Deletes every file the list names that is still the file the run created
// there (read-only ones too), then the list, and puts back what the run
// replaced (extract/replaced_files.h). A list that can't be read raises
// EInOutError.
void DeleteListedFiles();
// Closes the list and leaves it, and the files it names, where they are.
void ReleaseDeleteList();

// Takes back an extraction run that stops early (cancelled, refused, or
// ended by a failure): the file being written, every listed file and the
// list itself; then puts back what the run replaced and removes the
// folders it made and left empty. Never fails; does nothing outside a run.
void TakeBackRun();
