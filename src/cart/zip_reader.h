// ZIP archives, read without the archive library: the central directory
// is walked, the member is chosen by extension, and a stored or deflated
// member is unpacked with zlib. Every offset and length from the archive
// is checked against the buffer before it is used.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cart/archive_reader.h"

UnpackError zip_unpack(const uint8_t* data, int64_t size, std::vector<uint8_t>& out, std::string& member_name);
bool zip_extract(const uint8_t* data, int64_t size, std::vector<uint8_t>& out, std::string& member_name);
