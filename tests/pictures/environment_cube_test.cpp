// The environment cube as the saver gets it: the DDS that Quenbrel.scr carries, decoded with the
// texture loader's own DXT5 block decoder. Checks the header, that the faces still meet without
// seams after compression, and that the highlight threshold of the bubble's pixel shader
// (alpha above sqrt(0.75)) is crossed only on the two bright spots, the sun and its glitter.
#include "texture/codecs/dxt_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kSize = 256;
constexpr int kFaces = 6;
constexpr size_t kHeaderBytes = 128;
constexpr size_t kFaceBytes = (kSize / 4) * (kSize / 4) * 16;
const float kHighlightAlpha = std::sqrt(0.75f);

struct Direction {
    float x, y, z;
};

struct Texel {
    int face, row, column;
};

std::vector<uint8_t> ReadCube() {
    std::ifstream in(QUENBREL_PICTURES_DIR "/environment.dds", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<uint8_t>& data, size_t offset) {
    if (offset + 4 > data.size()) {
        return 0;
    }
    return data[offset] | data[offset + 1] << 8 | data[offset + 2] << 16 |
           static_cast<uint32_t>(data[offset + 3]) << 24;
}

// Direction of the point (s, t) of a face, both -1..1 with t growing downwards, by Direct3D's
// cube-map table (faces +X, -X, +Y, -Y, +Z, -Z).
Direction FacePoint(int face, float s, float t) {
    switch (face) {
    case 0:
        return {1, -t, -s};
    case 1:
        return {-1, -t, s};
    case 2:
        return {s, 1, t};
    case 3:
        return {s, -1, -t};
    case 4:
        return {s, -t, 1};
    default:
        return {-s, -t, -1};
    }
}

// The texel that a lookup along `d` samples (the same table read from the major axis).
Texel Lookup(Direction d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    int face;
    float major, sc, tc;
    if (ax >= ay && ax >= az) {
        face = d.x > 0 ? 0 : 1;
        major = ax;
        sc = d.x > 0 ? -d.z : d.z;
        tc = -d.y;
    } else if (ay >= az) {
        face = d.y > 0 ? 2 : 3;
        major = ay;
        sc = d.x;
        tc = d.y > 0 ? d.z : -d.z;
    } else {
        face = d.z > 0 ? 4 : 5;
        major = az;
        sc = d.z > 0 ? d.x : -d.x;
        tc = -d.y;
    }
    auto index = [](float v) { return std::clamp(int((v + 1) * 0.5f * kSize), 0, kSize - 1); };
    return {face, index(tc / major), index(sc / major)};
}

float Coordinate(int index) {
    return (index + 0.5f) * (2.0f / kSize) - 1.0f;
}

Direction Normalised(Direction d) {
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / n, d.y / n, d.z / n};
}

float Luminance(const FloatPixel& p) {
    return 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b;
}

class EnvironmentCube : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        data = new std::vector<uint8_t>(ReadCube());
        texels = new std::vector<FloatPixel>(size_t(kFaces) * kSize * kSize);
        if (data->size() != kHeaderBytes + kFaces * kFaceBytes) {
            return;
        }
        const uint8_t* block = data->data() + kHeaderBytes;
        for (int f = 0; f < kFaces; ++f) {
            for (int by = 0; by < kSize; by += 4) {
                for (int bx = 0; bx < kSize; bx += 4, block += 16) {
                    FloatPixel decoded[16];
                    DecodeBlockDxt5(decoded, block);
                    for (int t = 0; t < 16; ++t) {
                        At({f, by + t / 4, bx + t % 4}) = decoded[t];
                    }
                }
            }
        }
    }
    static void TearDownTestSuite() {
        delete data;
        delete texels;
    }
    static FloatPixel& At(Texel t) {
        return (*texels)[(size_t(t.face) * kSize + t.row) * kSize + t.column];
    }

    static std::vector<uint8_t>* data;
    static std::vector<FloatPixel>* texels;
};
std::vector<uint8_t>* EnvironmentCube::data = nullptr;
std::vector<FloatPixel>* EnvironmentCube::texels = nullptr;

TEST_F(EnvironmentCube, HeaderDescribesOneLevelDxt5CubeOfSixFaces) {
    ASSERT_EQ(data->size(), kHeaderBytes + kFaces * kFaceBytes);
    EXPECT_EQ(U32(*data, 0), 0x20534444u); // "DDS "
    EXPECT_EQ(U32(*data, 4), 124u);
    EXPECT_EQ(U32(*data, 12), uint32_t(kSize));   // height
    EXPECT_EQ(U32(*data, 16), uint32_t(kSize));   // width
    EXPECT_EQ(U32(*data, 20), kFaceBytes);        // linear size of one face
    EXPECT_LE(U32(*data, 28), 1u);                // levels
    EXPECT_EQ(U32(*data, 80) & 0x4, 0x4u);        // the pixel format is a four-character code
    EXPECT_EQ(U32(*data, 84), 0x35545844u);       // "DXT5"
    EXPECT_EQ(U32(*data, 108) & 0x1000, 0x1000u); // a texture
    EXPECT_EQ(U32(*data, 108) & 0x400000, 0u);    // no mip levels
    EXPECT_EQ(U32(*data, 112), 0xFE00u);          // cube map with all six faces
}

// Each border texel against the texel across the edge on the neighbouring face.
TEST_F(EnvironmentCube, FacesMeetWithoutSeamsAfterCompression) {
    ASSERT_EQ(data->size(), kHeaderBytes + kFaces * kFaceBytes);
    std::vector<float> seam;
    double inside = 0;
    size_t insideCount = 0;
    for (int f = 0; f < kFaces; ++f) {
        for (int r = 0; r < kSize; ++r) {
            for (int c = 0; c < kSize; ++c) {
                const FloatPixel& here = At({f, r, c});
                if (c + 1 < kSize) {
                    const FloatPixel& next = At({f, r, c + 1});
                    inside += std::fabs(here.r - next.r) + std::fabs(here.g - next.g) +
                              std::fabs(here.b - next.b);
                    insideCount += 3;
                }
                const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& step : steps) {
                    const int r2 = r + step[0], c2 = c + step[1];
                    if (r2 >= 0 && r2 < kSize && c2 >= 0 && c2 < kSize) {
                        continue;
                    }
                    const Texel across = Lookup(FacePoint(f, Coordinate(c2), Coordinate(r2)));
                    ASSERT_NE(across.face, f);
                    const FloatPixel& there = At(across);
                    seam.push_back(std::fabs(here.r - there.r));
                    seam.push_back(std::fabs(here.g - there.g));
                    seam.push_back(std::fabs(here.b - there.b));
                }
            }
        }
    }
    ASSERT_EQ(seam.size(), size_t(kFaces) * 4 * kSize * 3);
    double mean = 0;
    for (float d : seam) {
        mean += d;
    }
    mean /= seam.size();
    std::sort(seam.begin(), seam.end());
    EXPECT_LT(mean, 2.0 * inside / insideCount + 2.0 / 255);
    EXPECT_LT(seam[seam.size() * 999 / 1000], 32.0f / 255);
}

TEST_F(EnvironmentCube, HighlightAlphaOnlyOnTheTwoBrightestSpots) {
    ASSERT_EQ(data->size(), kHeaderBytes + kFaces * kFaceBytes);
    std::vector<Direction> lit;
    std::vector<float> litAlpha;
    float dimmestLit = 1.0f;
    for (int f = 0; f < kFaces; ++f) {
        for (int r = 0; r < kSize; ++r) {
            for (int c = 0; c < kSize; ++c) {
                const FloatPixel& p = At({f, r, c});
                if (p.a > kHighlightAlpha) {
                    lit.push_back(Normalised(FacePoint(f, Coordinate(c), Coordinate(r))));
                    litAlpha.push_back(p.a);
                    dimmestLit = std::min(dimmestLit, Luminance(p));
                }
            }
        }
    }
    const size_t all = size_t(kFaces) * kSize * kSize;
    ASSERT_GT(lit.size(), 50u) << "no sun";
    EXPECT_LT(lit.size(), all / 50);
    EXPECT_GT(dimmestLit, 0.8f);
    // Two spots: every lit texel lies within 15 degrees of the strongest one or of the strongest
    // of those that are not near it.
    const float near = std::cos(15.0f * 3.14159265f / 180.0f);
    auto dot = [](Direction a, Direction b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    std::array<Direction, 2> spots{};
    for (Direction& spot : spots) {
        float best = -1;
        for (size_t i = 0; i < lit.size(); ++i) {
            const bool taken = &spot != &spots[0] && dot(lit[i], spots[0]) > near;
            if (!taken && litAlpha[i] > best) {
                best = litAlpha[i];
                spot = lit[i];
            }
        }
    }
    for (const Direction& d : lit) {
        EXPECT_TRUE(dot(d, spots[0]) > near || dot(d, spots[1]) > near)
            << "stray highlight towards " << d.x << ", " << d.y << ", " << d.z;
    }
}

} // namespace
