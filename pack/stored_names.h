// Names as the archive stores them: relative and backslash-separated. The
// builder takes any name that a Windows folder can hold, in UTF-8; the
// catalog holds an ASCII stand-in for each that is not plain ASCII, and the
// configuration the real name (format/real_names.h). Catalogs of other
// builders hold their names in the system's code page (Windows-1252 here).
#pragma once
#include <string>
#include <vector>

// Converts UTF-8 (as Linux file names come) to Windows-1252. Returns false
// when a character has no Windows-1252 form or the text is not UTF-8.
bool Utf8ToWindows1252(const std::string& utf8, std::string* ansi);
std::string Windows1252ToUtf8(const std::string& ansi);

// Text for a terminal: control characters (below 32, 127 and the C1 range)
// and bytes that are not UTF-8 as \xNN, so that a name can't move the
// cursor, ring or retitle the window, nor break the terminal's decoding.
std::string Printable(const std::string& utf8);
// A stored name or a text of the launcher, in the terminal's UTF-8.
std::string ShownName(const std::string& ansi);
// Whether a stored name holds a byte below 32, which the launcher refuses.
bool HoldsControlBytes(const std::string& ansi);
// Whether the launcher refuses to write an entry of this stored name: one
// that holds a control byte or a colon, steps out of its folder or names a
// device.
bool LauncherRefusesName(const std::string& ansi, bool useDirs);

// Why Windows could not hold `relative` (a path with "/" separators, in
// UTF-8) as a stored name, or the empty text when it can; on success
// `stored` is the name with backslashes.
std::string CheckStoredName(const std::string& relative, std::string* stored);

// A name (UTF-8) as Windows compares names: FoldNameCase
// (format/name_folding.h) for the builder's strings.
std::string FoldCase(const std::string& name);

// The catalog's names for `names` (stored names, UTF-8), in their order:
// plain ASCII names as they are; in the others each character beyond ASCII
// becomes its Latin base letter or "_", and a file's own name that would
// meet another's, without regard to case, gets "~2", "~3"... before its
// extension.
std::vector<std::string> StandInNames(const std::vector<std::string>& names);
// A text in ASCII for launchers that read only the catalog's kind of text:
// each character beyond ASCII as in a stand-in name.
std::string StandInText(const std::string& utf8);

// The name this system's launcher gives an entry, in UTF-8: the real name
// that the configuration holds for it (`real`), else its catalog name read
// as Windows-1252. False when the launcher refuses the real name: it is no
// UTF-8, or it lands in another folder than its stand-in.
bool LauncherName(const std::string& stored, const std::string& real, std::string* name);
