// Register names, write masks and swizzles: the three kinds of identifier inside an operand.
// Each reports its own message and gives 0 when the identifier is not valid.
#include "shaderasm/shader_assembler.h"

#include "shaderasm/shader_tokens.h"

#include <cstring>

namespace shaderasm {

namespace {

// The shader kinds a register name is valid in; Both matches vertex and pixel shaders alike.
enum class Shaders { Vertex, Pixel, Both };

struct RegisterRow {
    const char* letters;
    Shaders shaders;
    RegisterType type;
    bool numbered;     // letters followed by a number (or a suffix), else the exact name
    DWORD fixedNumber; // the number of an exact name
};

// Register names; a numbered name needs something after its letters.
constexpr RegisterRow kRegisters[] = {
    {"r", Shaders::Both, kTemporary, true, 0},
    {"v", Shaders::Both, kInput, true, 0},
    {"c", Shaders::Both, kConstant, true, 0},
    {"a", Shaders::Vertex, kAddressOrTexture, true, 0},
    {"t", Shaders::Pixel, kAddressOrTexture, true, 0},
    {"oPos", Shaders::Vertex, kRasteriserOutput, false, 0},
    {"oFog", Shaders::Vertex, kRasteriserOutput, false, 1},
    {"oPts", Shaders::Vertex, kRasteriserOutput, false, 2},
    {"oD", Shaders::Vertex, kColourOutput, true, 0},
    {"oT", Shaders::Vertex, kTextureCoordinateOutput, true, 0},
};
static_assert(sizeof(kRegisters) / sizeof(kRegisters[0]) == 10, "ten register names");

struct SuffixRow {
    const char* suffix;
    SourceModifier modifier;
};

// Source modifier suffixes of pixel shader registers.
constexpr SuffixRow kSuffixes[] = {
    {"_bias", kBias},    {"_bx2", kSignedScale}, {"_x2", kTimesTwo},  {"_dz", kDivideByZ},
    {"_db", kDivideByZ}, {"_dw", kDivideByW},    {"_da", kDivideByW},
};
static_assert(sizeof(kSuffixes) / sizeof(kSuffixes[0]) == 7, "seven register suffixes");

struct ComponentRow {
    char xyzw;
    char rgba;
};

// Component letters in component order 0 to 3.
constexpr ComponentRow kComponents[] = {{'x', 'r'}, {'y', 'g'}, {'z', 'b'}, {'w', 'a'}};
static_assert(sizeof(kComponents) / sizeof(kComponents[0]) == 4, "four components");

// Maps 'x'/'r' to 0, 'y'/'g' to 1, 'z'/'b' to 2 and 'w'/'a' to 3, case-sensitively; any other
// character gives -1.
int ComponentOf(char letter) {
    for (int i = 0; i < 4; ++i) {
        if (letter == kComponents[i].xyzw || letter == kComponents[i].rgba) {
            return i;
        }
    }
    return -1;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Splits the name into a letter run, a decimal number and a rest. For example, "r5" gives letters
// "r", number 5 and an empty rest; "t0_bx2" in a pixel shader gives letters "t", number 0 and rest
// "_bx2". The result packs register type, source modifier and number. A name that is not valid is
// reported here and yields 0.
DWORD ShaderAssembler::ParseRegister(const char* name, DWORD index, bool indexed) {
    // letters, digits, rest
    size_t letters = 0;
    while (IsLetter(name[letters])) {
        ++letters;
    }
    size_t digitsEnd = letters;
    DWORD number = 0;
    bool valid = true;
    while (IsDigit(name[digitsEnd])) {
        number = number * 10 + static_cast<DWORD>(name[digitsEnd] - '0');
        // Once the number passes the maximum, it is held at maximum + 1. Further digits then
        // cannot wrap the DWORD back round to a small, seemingly valid number.
        if (number > kMaxRegisterNumber) {
            valid = false;
            number = kMaxRegisterNumber + 1;
        }
        ++digitsEnd;
    }
    const char* rest = name + digitsEnd;
    DWORD modifier = kNoModifier;
    // Trailing text makes the name invalid unless it is exactly one of the pixel-shader suffixes.
    // A suffix after an out-of-range number stays invalid.
    if (*rest != '\0') {
        valid = false;
        if (pixelShader_) {
            for (const SuffixRow& row : kSuffixes) {
                if (std::strcmp(rest, row.suffix) == 0) {
                    modifier = row.modifier;
                    valid = number <= kMaxRegisterNumber;
                    break;
                }
            }
        }
    }

    // Only the bare name "c" may be indexed. Its result keeps just the relative bit and the number
    // bits of `index`. Any other name is reported in the bracketed form, with a0.x shown when the
    // relative bit is set.
    if (indexed) {
        if (std::strcmp(name, "c") == 0) {
            return (static_cast<DWORD>(kConstant) << kRegisterTypeShift) |
                   (index & (kRelativeBit | kRegisterNumberMask));
        }
        if ((index & kRelativeBit) != 0) {
            ReportError("invalid register '%s[a0.x + %d]'", name,
                        static_cast<int>(index & kRegisterNumberMask));
        } else {
            ReportError("invalid register '%s[%d]'", name,
                        static_cast<int>(index & kRegisterNumberMask));
        }
        return 0;
    }

    // Numbered rows need digits or a suffix after their letters, and exact names forbid them. So
    // "r" alone and "oPos1" both fail, while "oT1" matches the "oT" row.
    const bool somethingAfterLetters = name[letters] != '\0';
    const Shaders kind = pixelShader_ ? Shaders::Pixel : Shaders::Vertex;
    // Rows are compared against the whole letter run and filtered by shader kind, so "a0" in a
    // pixel shader finds no row and is reported.
    for (const RegisterRow& row : kRegisters) {
        if ((row.shaders != Shaders::Both && row.shaders != kind) ||
            std::strlen(row.letters) != letters || std::memcmp(name, row.letters, letters) != 0) {
            continue;
        }
        // The first row with matching letters decides. A bad number, a bad suffix or a numbering
        // mismatch ends the search with the message below.
        if (!valid || row.numbered != somethingAfterLetters) {
            break;
        }
        const DWORD registerNumber = row.numbered ? number : row.fixedNumber;
        // For example, "oFog" yields the rasteriser-output type with fixed number 1 and no
        // modifier.
        return (static_cast<DWORD>(row.type) << kRegisterTypeShift) | (modifier << kModifierShift) |
               registerNumber;
    }
    ReportError("invalid register '%s'", name);
    return 0;
}

// Components in increasing order, each at most once; an empty mask is all four.
DWORD ShaderAssembler::ParseWriteMask(const char* letters) {
    if (*letters == '\0') {
        return kWriteMaskAll;
    }
    DWORD mask = 0;
    int previous = -1;
    for (const char* p = letters; *p != '\0'; ++p) {
        const int component = ComponentOf(*p);
        // ComponentOf's -1 is never above `previous`, so this one test rejects unknown letters,
        // repeats such as "xx" and out-of-order masks such as "zx".
        if (component <= previous) {
            ReportError("invalid mask '%s'", letters);
            return 0;
        }
        // Component n sets bit 16 + n; "xz" gives bits 16 and 18.
        mask |= DWORD{1} << (16 + component);
        previous = component;
    }
    return mask;
}

// Up to four selectors; the last one given fills the rest (x is xxxx, xy is xyyy).
DWORD ShaderAssembler::ParseSwizzle(const char* letters) {
    const size_t count = std::strlen(letters);
    if (count == 0) {
        return kIdentitySwizzle;
    }
    // More than four letters is rejected before any letter is looked at.
    if (count > 4) {
        ReportError("invalid swizzle '%s'", letters);
        return 0;
    }
    DWORD swizzle = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Past the given letters, the last one repeats. For example, "xy" reads as x, y, y, y,
        // giving 0 at bit 16 and 1 at bits 18, 20 and 22.
        const int component = ComponentOf(letters[i < count ? i : count - 1]);
        if (component < 0) {
            ReportError("invalid swizzle '%s'", letters);
            return 0;
        }
        swizzle |= static_cast<DWORD>(component) << (16 + 2 * i);
    }
    return swizzle;
}

} // namespace shaderasm
