// The launcher's import lookup table, dropped after linking. A descriptor
// that names no lookup table has the loader read the imported names from
// the address table, which holds the same entries until the loader binds
// them; so the lookup table is a second copy that every setup would carry.
// The linker script gives it a last section of its own, which this removes.
#pragma once
#include <cstdint>
#include <vector>

// Clears every descriptor's lookup-table field and removes the image's last
// section. Refuses (throws std::runtime_error) an image whose last section
// holds anything but lookup tables that equal their address tables, or
// does not end the file.
void DropImportLookupTable(std::vector<uint8_t>* image);
