// The text of a vector image file the host downloaded: read whole, up to a limit that the vector
// image reader shares, so that neither holds more than it can parse.
#pragma once

#include <cstddef>
#include <string>

// The largest vector image text taken (16 MiB).
inline constexpr size_t kMaxVectorImageTextBytes = size_t{16} << 20;

// The whole file at `path` into `text`; false (logged) when it cannot be opened or read, or is
// longer than kMaxVectorImageTextBytes (`text` is then left empty).
bool ReadVectorImageText(const std::string& path, std::string* text);
