// The launcher's DOS program, dropped after linking. Windows reads only two
// fields of the DOS header (its mark and where the PE header is); the
// linker's program behind it, which tells DOS users that the file needs
// Windows, pushes the i686 stub's headers 24 bytes past one file-alignment
// unit, so that every setup would carry a second unit of padding.
#pragma once
#include <cstdint>
#include <vector>

// Moves the PE header and the section table to right behind the DOS header
// and, when the headers then fit fewer file-alignment units together with
// the room for the builder's note, moves every section's bytes forward by
// the units saved. The image's addresses in memory stay as they are.
// Leaves an image that gains nothing unchanged; refuses (throws
// std::runtime_error) one that holds file offsets besides the sections'
// (a signature or debug data).
void DropDosProgram(std::vector<uint8_t>* image);
