// Base64 text to bytes, for the pictures the whiteboard writes to files: the standard alphabet
// with its padding; anything else in the text (line breaks, spaces) is skipped.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The bytes the text encodes. Decoding ends at the first padding character; a last group of
// fewer than four characters gives the whole bytes it holds (one lone character gives none).
std::vector<uint8_t> DecodeBase64(std::string_view text);
