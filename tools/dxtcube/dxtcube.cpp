// dxtcube FACES.rgba SIZE OUT.dds: packs six SIZE x SIZE faces (8-bit R, G, B, A texels, faces in
// Direct3D's order +X, -X, +Y, -Y, +Z, -Z) into a one-level DXT5 cube-map DDS, encoded by the
// texture loader's own block encoder. Prints each face's PSNR after decoding the blocks again.
#include "texture/codecs/dxt_block.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kFaces = 6;

// Appends value as four bytes, least significant first, the byte order the DDS header fields use.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// The 128-byte DDS header of a one-level DXT5 cube map with all six faces.
std::vector<uint8_t> CubeHeader(uint32_t size) {
    // Flag bits for the header's flags, the pixel-format flags and the two caps fields, written
    // below in that order.
    constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPixelFormat = 0x1000,
                       kLinearSize = 0x80000;
    constexpr uint32_t kFourCC = 0x4;
    constexpr uint32_t kComplex = 0x8, kTexture = 0x1000;
    constexpr uint32_t kCubeAllFaces = 0x200 | 0xFC00;
    // The four-byte magic plus the 124-byte header written below (31 four-byte fields) give 128
    // bytes.
    std::vector<uint8_t> header = {'D', 'D', 'S', ' '};
    PutU32(header, 124);
    PutU32(header, kCaps | kHeight | kWidth | kPixelFormat | kLinearSize);
    PutU32(header, size);
    PutU32(header, size);
    // Linear size is the top level of one face at 16 bytes per 4 x 4 block, so SIZE 8 gives 2 * 2
    // * 16 = 64.
    PutU32(header, (size / 4) * (size / 4) * 16);
    PutU32(header, 0); // depth
    PutU32(header, 1); // levels
    for (int i = 0; i < 11; ++i) {
        PutU32(header, 0);
    }
    // The pixel-format block starts here: its size of 32, then the FourCC flag and code, then five
    // unused fields.
    PutU32(header, 32);
    PutU32(header, kFourCC);
    PutU32(header, 0x35545844); // "DXT5"
    for (int i = 0; i < 5; ++i) {
        PutU32(header, 0);
    }
    PutU32(header, kComplex | kTexture);
    PutU32(header, kCubeAllFaces);
    for (int i = 0; i < 3; ++i) {
        PutU32(header, 0);
    }
    return header;
}

struct SquaredErrors {
    double colour = 0;
    double alpha = 0;
};

// PSNR against a peak of 255 is 10 log10(255^2 / mean squared error). With 48 samples and a
// squared error of 48 the mean is 1, giving about 48.13 dB. Zero error returns infinity.
double Psnr(double squaredError, double samples) {
    if (squaredError == 0) {
        return INFINITY;
    }
    return 10.0 * std::log10(255.0 * 255.0 * samples / squaredError);
}

// Encodes one face's blocks onto `out` and returns the squared errors of the decoded blocks.
SquaredErrors EncodeFace(const uint8_t* face, uint32_t size, std::vector<uint8_t>& out) {
    SquaredErrors errors;
    // Blocks are written one row of blocks at a time, left to right, 16 bytes each, appended after
    // whatever out already holds.
    for (uint32_t by = 0; by < size; by += 4) {
        for (uint32_t bx = 0; bx < size; bx += 4) {
            FloatPixel texels[16];
            for (int t = 0; t < 16; ++t) {
                // Texel t of the block sits at row by + t / 4 and column bx + t % 4, four bytes
                // per texel. For example, t = 5 reads row by + 1, column bx + 1.
                const uint8_t* p = face + ((by + t / 4) * size + bx + t % 4) * 4;
                texels[t] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
            }
            uint8_t block[16];
            EncodeBlockDxt5(block, texels);
            out.insert(out.end(), block, block + 16);
            FloatPixel decoded[16];
            DecodeBlockDxt5(decoded, block);
            for (int t = 0; t < 16; ++t) {
                const float in[4] = {texels[t].r, texels[t].g, texels[t].b, texels[t].a};
                const float back[4] = {decoded[t].r, decoded[t].g, decoded[t].b, decoded[t].a};
                for (int c = 0; c < 4; ++c) {
                    // The decoded value is rounded to the nearest 8-bit step and compared with the
                    // input byte. Channels 0 to 2 add to the colour error and channel 3 to the
                    // alpha error.
                    const double d = std::floor(back[c] * 255.0 + 0.5) - in[c] * 255.0;
                    (c < 3 ? errors.colour : errors.alpha) += d * d;
                }
            }
        }
    }
    return errors;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: dxtcube FACES.rgba SIZE OUT.dds\n");
        return 2;
    }
    // A non-numeric SIZE parses as 0, which the range check then refuses.
    const long size = std::strtol(argv[2], nullptr, 10);
    if (size < 4 || size > 4096 || size % 4 != 0) {
        std::fprintf(stderr, "dxtcube: SIZE must be a multiple of 4 from 4 to 4096\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dxtcube: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> faces((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const size_t faceBytes = static_cast<size_t>(size) * size * 4;
    // The input must hold exactly six faces; at SIZE 4 that is 6 * 64 = 384 bytes.
    if (faces.size() != faceBytes * kFaces) {
        std::fprintf(stderr, "dxtcube: %s must hold exactly six faces of %ld x %ld x 4 bytes\n",
                     argv[1], size, size);
        return 1;
    }
    std::vector<uint8_t> dds = CubeHeader(static_cast<uint32_t>(size));
    static const char* const kNames[kFaces] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    // Faces are encoded in file order and appended after the header, so the DDS holds one face
    // after another. Colour PSNR counts three samples per texel and alpha counts one.
    for (int f = 0; f < kFaces; ++f) {
        const SquaredErrors e =
            EncodeFace(faces.data() + f * faceBytes, static_cast<uint32_t>(size), dds);
        const double texels = static_cast<double>(size) * size;
        std::printf("face %s: PSNR colour %.2f dB, alpha %.2f dB\n", kNames[f],
                    Psnr(e.colour, texels * 3), Psnr(e.alpha, texels));
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(dds.data()), static_cast<std::streamsize>(dds.size()));
    // Closing before the check makes a failed write or flush show up in the stream state.
    out.close();
    if (!out) {
        std::fprintf(stderr, "dxtcube: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
