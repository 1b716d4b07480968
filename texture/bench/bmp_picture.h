// A minimal reader of uncompressed 24-bit BMP files, for benchmark pictures only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaPicture {
    int width = 0;
    int height = 0;
    // Red, green, blue, alpha bytes, rows top to bottom.
    std::vector<uint8_t> rgba;
};

// False when the file is missing, not a bottom-up 24-bit BMP, or shorter than it claims.
bool ReadBmp24(const std::string& path, RgbaPicture& picture);
