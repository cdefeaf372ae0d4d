// Where the archive begins: the launcher's string resource 1 holds its
// offset in the setup as nine decimal digits, written by the post-link step
// and the builder and read by the launcher.
#pragma once
#include <cstddef>
#include <cstdint>

static constexpr uint16_t kArchiveOffsetString = 1;
static constexpr size_t kArchiveOffsetDigits = 9;
