// The nearest-entry search against the full search it replaces: random and tied palettes, pixels
// from stored bytes, pixels anywhere in 0..1 and on cell edges, pixels outside 0..1, and whole
// rows through the P8 and A8P8 codecs.
#include "codec_test_support.h"
#include "texture/codecs/float_rounding.h"
#include "texture/codecs/palette_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// Builds the float planes the search reads by dividing each byte by 255; for example peRed 51
// becomes 0.2. peFlags fills the fourth plane. All 256 entries are read, so the palette must hold
// at least 256.
PalettePlanes PlanesOf(const PALETTEENTRY* palette) {
    PalettePlanes planes;
    for (int i = 0; i < 256; ++i) {
        planes.channel[0][i] = palette[i].peRed / 255.0f;
        planes.channel[1][i] = palette[i].peGreen / 255.0f;
        planes.channel[2][i] = palette[i].peBlue / 255.0f;
        planes.channel[3][i] = palette[i].peFlags / 255.0f;
    }
    return planes;
}

enum class PaletteKind { Random, FewDistinct, Grid, Greys, TiedAroundMidpoints };

// Palettes whose entries repeat or sit symmetrically around many pixels, so that equal float
// distances are common, besides plain random ones.
std::vector<PALETTEENTRY> MakePalette(PaletteKind kind, std::mt19937& random) {
    // Entries start zeroed; the tied kind writes them in pairs from each even index.
    std::vector<PALETTEENTRY> palette(256);
    std::uniform_int_distribution<int> byte(0, 255);
    // The five colours are drawn for every kind, so they consume random numbers even when unused,
    // and later draws depend on this.
    std::vector<PALETTEENTRY> distinct(5);
    for (PALETTEENTRY& e : distinct) {
        e = {BYTE(byte(random)), BYTE(byte(random)), BYTE(byte(random)), BYTE(byte(random))};
    }
    for (int i = 0; i < 256; ++i) {
        switch (kind) {
        case PaletteKind::Random:
            palette[i] = {BYTE(byte(random)), BYTE(byte(random)), BYTE(byte(random)),
                          BYTE(byte(random))};
            break;
        case PaletteKind::FewDistinct:
            // Every entry is one of five colours, so many indices are exactly equally near, and
            // the search must pick the same one of the duplicates as the full search.
            palette[i] = distinct[byte(random) % 5];
            break;
        case PaletteKind::Grid:
            // The low three index bits set red in steps of 36, the next three set green, and the
            // top two set blue in steps of 85. For example, i = 73 gives (36, 36, 85, 255).
            palette[i] = {BYTE((i & 7) * 36), BYTE(((i >> 3) & 7) * 36), BYTE((i >> 6) * 85), 255};
            break;
        case PaletteKind::Greys:
            // Grey level rises with the index while alpha falls, giving 255 - i.
            palette[i] = {BYTE(i), BYTE(i), BYTE(i), BYTE(255 - i)};
            break;
        case PaletteKind::TiedAroundMidpoints:
            // Pairs 2m and 2m + 1 at equal byte distances on either side of a random colour.
            if (i % 2 == 0) {
                // d runs from 1 to 40. Clamping to 0..255 can break the symmetry near the ends, so
                // not every pair ties exactly.
                const int d = 1 + byte(random) % 40;
                const int c[4] = {byte(random), byte(random), byte(random), byte(random)};
                auto at = [&](int v, int sign) {
                    return BYTE(std::min(255, std::max(0, v + sign * d)));
                };
                // Entry 2m moves red down and green up by d, and entry 2m + 1 does the reverse.
                // Colour c is therefore the same byte distance from both.
                palette[i] = {at(c[0], -1), at(c[1], 1), BYTE(c[2]), BYTE(c[3])};
                palette[i + 1] = {at(c[0], 1), at(c[1], -1), BYTE(c[2]), BYTE(c[3])};
            }
            break;
        }
    }
    return palette;
}

constexpr PaletteKind kKinds[] = {PaletteKind::Random, PaletteKind::FewDistinct, PaletteKind::Grid,
                                  PaletteKind::Greys, PaletteKind::TiedAroundMidpoints};

// Pixels of stored bytes (what an 8-bit source reads), the palette's own entries and the
// midpoints between pairs of entries (ties), arbitrary floats in 0..1, cell edges and their
// neighbours, and values outside 0..1.
std::vector<FloatPixel> MakePixels(const std::vector<PALETTEENTRY>& palette, std::mt19937& random) {
    std::vector<FloatPixel> pixels;
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Pixels that an 8-bit source could produce: whole bytes over 255.
    for (int n = 0; n < 600; ++n) {
        pixels.push_back({byte(random) / 255.0f, byte(random) / 255.0f, byte(random) / 255.0f,
                          byte(random) / 255.0f});
    }
    for (int n = 0; n < 300; ++n) {
        const PALETTEENTRY& a = palette[byte(random)];
        const PALETTEENTRY& b = palette[byte(random)];
        // Dividing the sum by 510 gives the average over 255; for example, reds 10 and 20 give
        // 30/510 = 15/255. The entry itself follows.
        pixels.push_back({(a.peRed + b.peRed) / 510.0f, (a.peGreen + b.peGreen) / 510.0f,
                          (a.peBlue + b.peBlue) / 510.0f, (a.peFlags + b.peFlags) / 510.0f});
        pixels.push_back(
            {a.peRed / 255.0f, a.peGreen / 255.0f, a.peBlue / 255.0f, a.peFlags / 255.0f});
    }
    for (int n = 0; n < 300; ++n) {
        pixels.push_back({unit(random), unit(random), unit(random), unit(random)});
    }
    auto edge = [&]() {
        // e is one of the nine multiples of 1/8 from 0 to 1. The other cases step to the adjacent
        // float above or below it.
        const float e = (byte(random) % 9) / 8.0f;
        switch (byte(random) % 3) {
        case 0:
            return e;
        case 1:
            return std::nextafter(e, 2.0f);
        default:
            return std::nextafter(e, -1.0f);
        }
    };
    for (int n = 0; n < 300; ++n) {
        pixels.push_back({edge(), edge(), edge(), edge()});
    }
    // Negative zero, a tiny negative, above one, a negative value, infinity and NaN. Each is
    // placed once in red and once in alpha.
    const float odd[] = {-0.0f,
                         -1e-30f,
                         1.5f,
                         -0.25f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (float v : odd) {
        pixels.push_back({v, 0.5f, 0.5f, 1.0f});
        pixels.push_back({0.2f, 0.3f, 0.4f, v});
    }
    return pixels;
}

TEST(NearestEntrySearch, ChoosesTheFullSearchsEntryForEveryPixel) {
    // The fixed seed makes every palette and pixel reproducible when a failure is reported.
    std::mt19937 random(19);
    for (PaletteKind kind : kKinds) {
        for (int round = 0; round < 4; ++round) {
            const std::vector<PALETTEENTRY> palette = MakePalette(kind, random);
            const PalettePlanes planes = PlanesOf(palette.data());
            const std::vector<FloatPixel> pixels = MakePixels(palette, random);
            for (bool ignoreAlpha : {false, true}) {
                // One search object per palette and alpha mode is reused across both passes, so
                // its remembered colours carry over.
                NearestEntrySearch search(planes, ignoreAlpha);
                // Twice over: the second pass answers from the remembered colours.
                for (int pass = 0; pass < 2; ++pass) {
                    int wrong = 0;
                    for (const FloatPixel& px : pixels) {
                        const BYTE expected = NearestEntryFullSearch(planes, px, ignoreAlpha);
                        const BYTE got = search.Find(px);
                        // Only the first three mismatches of a pass are reported, to keep the
                        // output short. The && stops the counter from moving on matches.
                        if (got != expected && ++wrong <= 3) {
                            ADD_FAILURE() << "kind " << int(kind) << " ignoreAlpha " << ignoreAlpha
                                          << " pass " << pass << " pixel " << px.r << " " << px.g
                                          << " " << px.b << " " << px.a << ": " << int(got)
                                          << " instead of " << int(expected);
                        }
                    }
                }
            }
        }
    }
}

// Under the row writers' truncating mode, as the codec calls it.
TEST(NearestEntrySearch, AgreesInsideTheTruncatingMode) {
    std::mt19937 random(7);
    const std::vector<PALETTEENTRY> palette = MakePalette(PaletteKind::TiedAroundMidpoints, random);
    const PalettePlanes planes = PlanesOf(palette.data());
    const std::vector<FloatPixel> pixels = MakePixels(palette, random);
    NearestEntrySearch search(planes, false);
    // The scope lasts to the end of the test, so the full search also runs in the truncating mode.
    TruncatingScope truncating;
    for (const FloatPixel& px : pixels) {
        ASSERT_EQ(search.Find(px), NearestEntryFullSearch(planes, px, false))
            << px.r << " " << px.g << " " << px.b << " " << px.a;
    }
}

// Whole random rows, with runs of repeated colours, through the P8 and A8P8 writers.
TEST(NearestEntrySearch, PaletteCodecsWriteTheFullSearchsIndices) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> byte(0, 255);
    const UINT width = 67;
    const UINT height = 9;
    for (PaletteKind kind : kKinds) {
        std::vector<PALETTEENTRY> palette = MakePalette(kind, random);
        const PalettePlanes planes = PlanesOf(palette.data());
        std::vector<FloatPixel> pixels(width * height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Every fifth pixel (i = 4, 9, ...) repeats its predecessor, making runs of two. i is
            // never 0 in that case, so pixels[i - 1] exists.
            pixels[i] = i % 5 == 4 ? pixels[i - 1]
                                   : FloatPixel{byte(random) / 255.0f, byte(random) / 255.0f,
                                                byte(random) / 255.0f, byte(random) / 255.0f};
        }
        for (bool a8p8 : {false, true}) {
            // A8P8 takes two bytes per pixel. The index is checked at the first byte of each
            // pixel.
            const UINT bytes = a8p8 ? 2 : 1;
            std::vector<BYTE> memory(width * height * bytes);
            // The pitch has no padding, so pixel i starts at byte i * bytes.
            SurfaceView view = MakeView(a8p8 ? D3DFMT_A8P8 : D3DFMT_P8, memory.data(),
                                        width * bytes, width, height);
            view.palette = palette.data();
            WriteRows(view, pixels);
            // The writer searches in the truncating mode, which can move a near tie.
            TruncatingScope truncating;
            for (size_t i = 0; i < pixels.size(); ++i) {
                // a8p8 is passed as ignoreAlpha: P8 indices are compared with alpha included, and
                // A8P8 indices without it.
                ASSERT_EQ(memory[i * bytes], NearestEntryFullSearch(planes, pixels[i], a8p8))
                    << "kind " << int(kind) << " a8p8 " << a8p8 << " pixel " << i;
            }
        }
    }
}

} // namespace
