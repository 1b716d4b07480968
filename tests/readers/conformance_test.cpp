// Files that other programs wrote, read by SourceImage::Load and compared pixel by pixel with an
// independent decode: the PNG suite against libpng's own decode with the same transforms; JPEGs
// from cjpeg and ImageMagick against djpeg; BMP, TGA, PPM and DDS files from ImageMagick against
// ImageMagick's RGBA. The files are made in the build tree by make_conformance_files.sh; what is
// missing is skipped. Native only.
#include "texture/codecs/dxt_block.h"
#include "texture/codecs/format_table.h"
#include "texture/source_image.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set once by main before the tests run; every path the tests open is built from it.
std::string g_folder;

using Bytes = std::vector<BYTE>;

// Reads the whole file as raw bytes; the istreambuf_iterator pair copies every byte with no
// whitespace skipping. False only when the stream cannot be opened.
bool ReadFile(const std::string& path, Bytes* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A missing folder yields an empty list rather than an error, so the suite test sees nothing to
// check there. A name must be longer than four characters, so a file called just ".png" is left
// out. The names are sorted so the order does not depend on readdir.
std::vector<std::string> ListPng(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A picture as red, green, blue, alpha samples of `depth` bits (8 or 16).
struct Rgba {
    // samples holds width * height * 4 values in red, green, blue, alpha order; depth tells
    // Difference which scale they are on.
    unsigned width = 0, height = 0, depth = 8;
    std::vector<uint16_t> samples;
};

// Little-endian: bytes 0x34, 0x12 give 0x1234.
uint16_t Le16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// 5- and 6-bit fields widened to 8 bits by repeating their top bits, as ImageMagick does.
uint16_t Widen5(unsigned v) {
    // Example: v = 31 gives 248 | 7 = 255, and v = 16 gives 128 | 4 = 132, so the ends of the
    // range map to 0 and 255.
    return static_cast<uint16_t>(v << 3 | v >> 2);
}
uint16_t Widen6(unsigned v) {
    // Example: v = 63 gives 252 | 3 = 255.
    return static_cast<uint16_t>(v << 2 | v >> 4);
}

// Our record in RGBA. False for a format this comparison does not know.
bool ToRgba(const SourceImage& im, Rgba* out) {
    out->width = im.width;
    out->height = im.height;
    out->depth = 8;
    // Every sample starts at zero; the paths below fill each pixel or return false.
    out->samples.assign(size_t{im.width} * im.height * 4, 0);
    // Block formats are decoded one 4x4 tile at a time. rowPitch steps between rows of blocks and
    // blockBytes steps between blocks in a row. Float texels are scaled by 255 and rounded, so
    // depth stays 8.
    const BlockFormat* block = FindBlockFormat(im.format);
    if (block != nullptr) {
        // Rounds up: a height of 5 needs 2 block rows, and texels past the picture's edge are
        // skipped below.
        for (UINT by = 0; by < (im.height + 3) / 4; ++by) {
            for (UINT bx = 0; bx < (im.width + 3) / 4; ++bx) {
                FloatPixel texels[16];
                block->decode(im.bits + size_t{by} * im.rowPitch + size_t{bx} * block->blockBytes,
                              texels, 4);
                for (UINT t = 0; t < 16; ++t) {
                    // Texel t sits at column t % 4 and row t / 4 of its block: for t = 6 that is x
                    // = 4bx + 2, y = 4by + 1.
                    const UINT x = 4 * bx + t % 4, y = 4 * by + t / 4;
                    if (x >= im.width || y >= im.height)
                        continue;
                    uint16_t* s = &out->samples[(size_t{y} * im.width + x) * 4];
                    const float c[4] = {texels[t].r, texels[t].g, texels[t].b, texels[t].a};
                    for (int i = 0; i < 4; ++i)
                        s[i] = static_cast<uint16_t>(std::lround(c[i] * 255.0f));
                }
            }
        }
        return true;
    }
    // These formats carry 16-bit samples, so the comparison must be against a 16-bit reference; a
    // depth mismatch makes Difference return -1.
    if (im.format == FMT_L16 || im.format == FMT_A16L16 || im.format == FMT_R16G16B16 ||
        im.format == FMT_A16R16G16B16)
        out->depth = 16;
    for (UINT y = 0; y < im.height; ++y) {
        const BYTE* row = im.bits + size_t{y} * im.rowPitch;
        for (UINT x = 0; x < im.width; ++x) {
            uint16_t* s = &out->samples[(size_t{y} * im.width + x) * 4];
            uint16_t r, g, b, a = 255;
            // Only the uncompressed formats listed here are understood; any other format makes the
            // whole conversion return false.
            switch (static_cast<DWORD>(im.format)) {
            case D3DFMT_L8:
                r = g = b = row[x];
                break;
            case D3DFMT_A8L8:
                r = g = b = row[2 * x];
                a = row[2 * x + 1];
                break;
            case D3DFMT_P8: {
                // Each palette entry is 4 bytes, read here as red, green, blue and alpha in that
                // order.
                const BYTE* e = im.palette + 4 * row[x];
                r = e[0], g = e[1], b = e[2], a = e[3];
                break;
            }
            case D3DFMT_R8G8B8:
                // Bytes in memory run blue, green, red.
                b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
                break;
            case D3DFMT_X8R8G8B8:
            case D3DFMT_A8R8G8B8:
                b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2];
                if (im.format == D3DFMT_A8R8G8B8)
                    a = row[4 * x + 3];
                break;
            case D3DFMT_R5G6B5: {
                const unsigned v = Le16(row + 2 * x);
                // Example: v = 0xF800 gives red 31, widened to 255, with green and blue 0.
                r = Widen5(v >> 11), g = Widen6((v >> 5) & 63), b = Widen5(v & 31);
                break;
            }
            case D3DFMT_X1R5G5B5:
            case D3DFMT_A1R5G5B5: {
                const unsigned v = Le16(row + 2 * x);
                r = Widen5((v >> 10) & 31), g = Widen5((v >> 5) & 31), b = Widen5(v & 31);
                if (im.format == D3DFMT_A1R5G5B5)
                    a = (v & 0x8000) ? 255 : 0;
                break;
            }
            case FMT_L16:
                // Grey with full 16-bit opacity.
                r = g = b = Le16(row + 2 * x), a = 65535;
                break;
            case FMT_A16L16:
                r = g = b = Le16(row + 4 * x), a = Le16(row + 4 * x + 2);
                break;
            case FMT_R16G16B16:
                b = Le16(row + 6 * x), g = Le16(row + 6 * x + 2), r = Le16(row + 6 * x + 4);
                a = 65535;
                break;
            case FMT_A16R16G16B16:
                b = Le16(row + 8 * x), g = Le16(row + 8 * x + 2), r = Le16(row + 8 * x + 4);
                a = Le16(row + 8 * x + 6);
                break;
            default:
                return false;
            }
            s[0] = r, s[1] = g, s[2] = b, s[3] = a;
        }
    }
    return true;
}

// The largest difference of any sample, or -1 when the sizes differ.
int Difference(const Rgba& a, const Rgba& b) {
    // Depth must match as well as size, so an 8-bit decode never passes against a 16-bit
    // reference.
    if (a.width != b.width || a.height != b.height || a.depth != b.depth ||
        a.samples.size() != b.samples.size())
        return -1;
    int worst = 0;
    for (size_t i = 0; i < a.samples.size(); ++i)
        worst = std::max(worst, std::abs(int{a.samples[i]} - int{b.samples[i]}));
    return worst;
}

// A read cursor over the in-memory file, handed to libpng through its io pointer.
struct PngInput {
    const Bytes* bytes;
    size_t position;
};

void ReferenceRead(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // position never passes size, so the subtraction cannot wrap. A request past the end calls
    // png_error, which lands in ReferenceError and jumps back to ReferencePng's setjmp.
    if (count > in->bytes->size() - in->position)
        png_error(png, "read error");
    std::memcpy(out, in->bytes->data() + in->position, count);
    in->position += count;
}

void ReferenceError(png_structp png, png_const_charp) {
    // libpng's error handler must not return; jumping with 1 makes the setjmp branch clean up and
    // report refusal.
    png_longjmp(png, 1);
}

// Warnings are ignored so that they do not count as refusals.
void ReferenceWarning(png_structp, png_const_charp) {}

// libpng's own decode to RGBA with the gamma rule the reader uses. False when libpng refuses.
bool ReferencePng(const Bytes& file, Rgba* out, bool* paletteGamma) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ReferenceError, ReferenceWarning);
    png_infop info = png_create_info_struct(png);
    PngInput input = {&file, 0};
    std::vector<BYTE> pixels;
    std::vector<png_bytep> rows;
    // setjmp returns nonzero only when libpng reports an error after this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, ReferenceRead);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    // Expansion turns palettes and low-depth grey into 8-bit samples and tRNS into alpha. Grey is
    // then spread to RGB, and a filler alpha is added only when no alpha is present. Together
    // these give four samples per pixel for every colour type.
    png_set_expand(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    int intent = 0;
    double gamma = 0;
    *paletteGamma = false;
    // Gamma is corrected only when there is a gAMA chunk and no sRGB chunk, toward a 2.2 display.
    // Palette pictures corrected this way are flagged for the looser check.
    if (!png_get_sRGB(png, info, &intent) && png_get_gAMA(png, info, &gamma)) {
        png_set_gamma(png, 2.2, gamma);
        *paletteGamma = colourType == PNG_COLOR_TYPE_PALETTE;
    }
    // Width, row bytes and depth are read after the update so that they describe the transformed
    // output.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + rowBytes * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out->width = width;
    out->height = height;
    out->depth = static_cast<unsigned>(depth);
    out->samples.resize(size_t{width} * height * 4);
    for (size_t i = 0; i < out->samples.size(); ++i)
        out->samples[i] =
            depth == 16 ? static_cast<uint16_t>(pixels[2 * i] << 8 | pixels[2 * i + 1]) : pixels[i];
    return true;
}

TEST(PictureConformance, PngSuiteAgainstLibpng) {
    const std::string suite = g_folder + "/pngsuite";
    // Files meant to fail: the suite's corrupt files (names starting with x) and Apple's CgBI
    // files, which are not PNG.
    const char* folders[] = {"primary", "16bit", "unused", "corrupt", "iphone"};
    unsigned checked = 0, identical = 0, withinOne = 0, refused = 0, mustFail = 0;
    for (const char* folder : folders) {
        for (const std::string& name : ListPng(suite + "/" + folder)) {
            Bytes file;
            ASSERT_TRUE(ReadFile(suite + "/" + folder + "/" + name, &file));
            // Files are meant to fail if their name starts with x or they sit in the corrupt or
            // iphone folders.
            const bool meantToFail = name[0] == 'x' || std::string(folder) == "corrupt" ||
                                     std::string(folder) == "iphone";
            Rgba reference;
            bool paletteGamma = false;
            const bool libpngReads = ReferencePng(file, &reference, &paletteGamma);
            SourceImage image;
            D3DXIMAGE_INFO info = {};
            const HRESULT hr = image.Load(file.data(), file.size(), &info, true);
            ++checked;
            // A file libpng refuses must also be refused by the reader. refused counts both kinds,
            // while mustFail counts only the files meant to fail.
            if (meantToFail || !libpngReads) {
                EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << folder << "/" << name;
                if (meantToFail)
                    ++mustFail;
                refused += hr == D3DXERR_INVALIDDATA;
                continue;
            }
            ASSERT_EQ(hr, S_OK) << folder << "/" << name;
            EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG) << name;
            Rgba ours;
            ASSERT_TRUE(ToRgba(image, &ours)) << name;
            // Difference is -1 on a size mismatch; EXPECT_LE alone would pass that, so EXPECT_GE
            // below catches it.
            const int difference = Difference(ours, reference);
            identical += difference == 0;
            withinOne += difference == 1;
            // A palette's gamma goes through the reader's own table, which may round one step
            // away from libpng's; everything else is libpng's own arithmetic.
            EXPECT_LE(difference, paletteGamma ? 1 : 0) << folder << "/" << name;
            EXPECT_GE(difference, 0) << folder << "/" << name;
        }
    }
    // The skip comes after the loop, so it fires only when no suite file was found at all.
    if (checked == 0)
        GTEST_SKIP() << "no PNG suite in " << suite;
    std::printf("PNG suite: %u files, %u identical, %u within one step (palette gamma), %u "
                "refused (%u meant to fail)\n",
                checked, identical, withinOne, refused, mustFail);
}

// A binary PNM that djpeg wrote: P5 grey or P6 colour, maximum 255.
bool ReadPnm(const Bytes& file, Rgba* out) {
    // Only the first 64 bytes are parsed as text; the stream skips the whitespace between the
    // magic, width, height and maximum.
    std::string header(file.begin(), file.begin() + std::min<size_t>(file.size(), 64));
    std::istringstream in(header);
    std::string magic;
    unsigned maxValue = 0;
    in >> magic >> out->width >> out->height >> maxValue;
    if ((magic != "P5" && magic != "P6") || maxValue != 255)
        return false;
    // After the maximum, tellg points at the single whitespace byte that ends the header; one past
    // it the samples begin.
    const size_t start = static_cast<size_t>(in.tellg()) + 1;
    const unsigned channels = magic == "P5" ? 1 : 3;
    // The file must hold every promised sample before any is copied.
    if (file.size() < start + size_t{out->width} * out->height * channels)
        return false;
    out->samples.resize(size_t{out->width} * out->height * 4);
    for (size_t p = 0; p < size_t{out->width} * out->height; ++p) {
        const BYTE* s = &file[start + p * channels];
        out->samples[4 * p] = s[0];
        // For P5 the one grey sample is reused for red, green and blue.
        out->samples[4 * p + 1] = s[channels == 3 ? 1 : 0];
        out->samples[4 * p + 2] = s[channels == 3 ? 2 : 0];
        out->samples[4 * p + 3] = 255;
    }
    return true;
}

TEST(PictureConformance, FilesFromOtherWriters) {
    // Each manifest line gives a file name, an expectation and a reference extension. Reading
    // stops at the first incomplete line, and an absent manifest means zero checks and a skip.
    std::ifstream manifest(g_folder + "/files/manifest.txt");
    std::string name, expectation, reference;
    unsigned checked = 0, identical = 0, refused = 0;
    int worstBlock = 0;
    while (manifest >> name >> expectation >> reference) {
        Bytes file;
        ASSERT_TRUE(ReadFile(g_folder + "/files/" + name, &file)) << name;
        SourceImage image;
        D3DXIMAGE_INFO info = {};
        const HRESULT hr = image.Load(file.data(), file.size(), &info, true);
        ++checked;
        // Only "fail" expects refusal; any other word means the file must load and match its
        // reference.
        if (expectation == "fail") {
            EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << name;
            refused += hr == D3DXERR_INVALIDDATA;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << name;
        Rgba ours, theirs;
        ASSERT_TRUE(ToRgba(image, &ours)) << name << " format " << image.format;
        Bytes referenceBytes;
        ASSERT_TRUE(ReadFile(g_folder + "/files/" + name + "." + reference, &referenceBytes));
        if (reference == "pnm") {
            ASSERT_TRUE(ReadPnm(referenceBytes, &theirs)) << name;
        } else {
            // A non-PNM reference is raw RGBA, one byte per sample, sized by our own decode. A
            // length mismatch still shows up as -1 through the sample count check in Difference.
            theirs.width = ours.width;
            theirs.height = ours.height;
            theirs.samples.assign(referenceBytes.begin(), referenceBytes.end());
            // ImageMagick reads a set 1-bit alpha as 128: any set alpha counts as opaque.
            if (reference == "rgba-alpha1") {
                // Alpha is every fourth sample, starting at index 3.
                for (size_t i = 3; i < theirs.samples.size(); i += 4)
                    theirs.samples[i] = theirs.samples[i] != 0 ? 255 : 0;
            }
        }
        const int difference = Difference(ours, theirs);
        ASSERT_GE(difference, 0) << name << ": sizes differ";
        // Block formats may differ by up to 2 steps; every other format must match exactly.
        if (IsBlockFormat(image.format)) {
            // Block decoders may round the interpolated colours one or two steps apart.
            worstBlock = std::max(worstBlock, difference);
            EXPECT_LE(difference, 2) << name;
        } else {
            EXPECT_EQ(difference, 0) << name;
        }
        identical += difference == 0;
    }
    if (checked == 0)
        GTEST_SKIP() << "no generated files in " << g_folder;
    std::printf("other writers: %u files, %u identical, %u refused as meant, largest DXT "
                "difference %d\n",
                checked, identical, refused, worstBlock);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argv, so argv[1] is the first argument
    // left for the program.
    g_folder = argc > 1 ? argv[1] : ".";
    return RUN_ALL_TESTS();
}
