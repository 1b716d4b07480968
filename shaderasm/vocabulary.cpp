// Mnemonic lookup: one table in the order the words are tried, each row tagged with the
// vocabulary that knows it; then the optional "_shift" and "_sat" suffix words.
#include "shaderasm/vocabulary.h"

#include "shaderasm/shader_tokens.h"

#include <cstring>
#include <string_view>

namespace shaderasm {

namespace {

// Which shaders know a row; Knows decides it from the shader kind and the whole version token.
enum class Vocabulary { All, Pixel, Pixel14, PixelBelow14, Vertex };

struct MnemonicRow {
    std::string_view name;
    DWORD opcode;
    WordClass form;
    Vocabulary vocabulary;
};

// In the order the lookup tries them; within one shader only one row of a name can apply.
constexpr MnemonicRow kMnemonics[] = {
    {"nop", 0, WordClass::Op0, Vocabulary::All},
    {"mov", 1, WordClass::Op2, Vocabulary::All},
    {"add", 2, WordClass::Op3, Vocabulary::All},
    {"sub", 3, WordClass::Op3, Vocabulary::All},
    {"mad", 4, WordClass::Op4, Vocabulary::All},
    {"mul", 5, WordClass::Op3, Vocabulary::All},
    {"dp3", 8, WordClass::Op3, Vocabulary::All},
    {"dp4", 9, WordClass::Op3, Vocabulary::All},
    {"frc", 19, WordClass::Op2, Vocabulary::All},
    {"lrp", 18, WordClass::Op4, Vocabulary::Pixel},
    {"cnd", 0x50, WordClass::Op4, Vocabulary::Pixel},
    {"cmp", 0x58, WordClass::Op4, Vocabulary::Pixel},
    {"phase", 0xFFFD, WordClass::Op0, Vocabulary::Pixel14},
    {"texcrd", 0x40, WordClass::Op2, Vocabulary::Pixel14},
    {"texkill", 0x41, WordClass::Op1, Vocabulary::Pixel14},
    {"texdepth", 0x57, WordClass::Op1, Vocabulary::Pixel14},
    {"texld", 0x42, WordClass::Op2, Vocabulary::Pixel14},
    {"bem", 0x59, WordClass::Op3, Vocabulary::Pixel14},
    {"texcoord", 0x40, WordClass::Op1, Vocabulary::PixelBelow14},
    {"texkill", 0x41, WordClass::Op1, Vocabulary::PixelBelow14},
    {"tex", 0x42, WordClass::Op1, Vocabulary::PixelBelow14},
    {"texbem", 0x43, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texbeml", 0x44, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texreg2ar", 0x45, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texreg2gb", 0x46, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texm3x2pad", 0x47, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texm3x2tex", 0x48, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texm3x3pad", 0x49, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texm3x3tex", 0x4A, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texm3x3spec", 0x4C, WordClass::Op3, Vocabulary::PixelBelow14},
    {"texm3x3vspec", 0x4D, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texm3x2depth", 0x54, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texdp3", 0x55, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texreg2rgb", 0x52, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texm3x3", 0x56, WordClass::Op2, Vocabulary::PixelBelow14},
    {"texdp3tex", 0x53, WordClass::Op2, Vocabulary::PixelBelow14},
    {"rcp", 6, WordClass::Op2, Vocabulary::Vertex},
    {"rsq", 7, WordClass::Op2, Vocabulary::Vertex},
    {"min", 10, WordClass::Op3, Vocabulary::Vertex},
    {"max", 11, WordClass::Op3, Vocabulary::Vertex},
    {"slt", 12, WordClass::Op3, Vocabulary::Vertex},
    {"sge", 13, WordClass::Op3, Vocabulary::Vertex},
    {"exp", 14, WordClass::Op2, Vocabulary::Vertex},
    {"log", 15, WordClass::Op2, Vocabulary::Vertex},
    {"lit", 16, WordClass::Op2, Vocabulary::Vertex},
    {"dst", 17, WordClass::Op3, Vocabulary::Vertex},
    {"m4x4", 20, WordClass::Op3, Vocabulary::Vertex},
    {"m4x3", 21, WordClass::Op3, Vocabulary::Vertex},
    {"m3x4", 22, WordClass::Op3, Vocabulary::Vertex},
    {"m3x3", 23, WordClass::Op3, Vocabulary::Vertex},
    {"m3x2", 24, WordClass::Op3, Vocabulary::Vertex},
    {"expp", 0x4E, WordClass::Op2, Vocabulary::Vertex},
    {"logp", 0x4F, WordClass::Op2, Vocabulary::Vertex},
};
// Adding or removing a row must also update this count.
static_assert(sizeof(kMnemonics) / sizeof(kMnemonics[0]) == 53, "53 mnemonic rows");

// A destination suffix word and the code it puts into the modifier field of the result.
struct ShiftRow {
    std::string_view word;
    DWORD scale; // bits 24-27 of the destination
};

// Shift scale suffix words; "sat" may follow one of them.
constexpr ShiftRow kShifts[] = {
    {"x8", 3}, {"x4", 2}, {"x2", 1}, {"d2", 15}, {"d4", 14}, {"d8", 13},
};
static_assert(sizeof(kShifts) / sizeof(kShifts[0]) == 6, "six shift scale words");

// Longest name or suffix part tried against the tables; a longer part makes the word a plain
// identifier.
constexpr size_t kMaxWordLength = 15;

// Compares whole version tokens. Pixel tokens share one base, so ordering by token orders by major
// then minor: ps 1.1 (0xFFFF0101) is below 0xFFFF0104. Before the version statement the token is 0
// and pixelShader false, so only All and Vertex rows apply.
bool Knows(Vocabulary vocabulary, bool pixelShader, DWORD versionToken) {
    switch (vocabulary) {
    case Vocabulary::All:
        return true;
    case Vocabulary::Pixel:
        return pixelShader;
    case Vocabulary::Pixel14:
        return pixelShader && versionToken >= kPixelVersion14;
    case Vocabulary::PixelBelow14:
        return pixelShader && versionToken < kPixelVersion14;
    case Vocabulary::Vertex:
        return !pixelShader;
    }
    return false;
}

// A part of the word: [begin, begin + length).
struct Part {
    // present tells a missing part from an empty one. For "mov_", first is present with length 0;
    // it matches no shift word, becomes second, fails the "sat" test, and the word stays an
    // identifier.
    const char* begin = nullptr;
    size_t length = 0;
    bool present = false;

    bool Is(std::string_view text) const {
        return present && std::string_view(begin, length) == text;
    }
};

} // namespace

// Example: "mul_x2_sat" splits into "mul", "x2" and "sat", giving opcode 5 and resultModifier 1 <<
// 24 | 0x00100000 = 0x01100000. "mov_sat" gives the saturate bit alone. "add_sat_x2" is an
// identifier, because a non-shift first part may not be followed by a second. *mnemonic is written
// only when a mnemonic is returned.
WordClass LookupOpcode(const char* word, bool pixelShader, DWORD versionToken, Mnemonic* mnemonic) {
    // mnemonic[_first[_second]]: the second part keeps any further underscores.
    Part name{word, std::strlen(word), true};
    Part first;
    Part second;
    if (const char* underscore = std::strchr(word, '_')) {
        name.length = static_cast<size_t>(underscore - word);
        first = Part{underscore + 1, std::strlen(underscore + 1), true};
        if (const char* next = std::strchr(first.begin, '_')) {
            first.length = static_cast<size_t>(next - first.begin);
            second = Part{next + 1, std::strlen(next + 1), true};
        }
    }
    if (name.length > kMaxWordLength) {
        return WordClass::Identifier;
    }
    const MnemonicRow* row = nullptr;
    // Every identifier (registers and swizzles too) comes here: the cheap tests go first.
    for (const MnemonicRow& candidate : kMnemonics) {
        // Length and first letter are checked before the full compare. The first match whose
        // vocabulary applies wins, so "texkill" resolves to whichever of its two rows fits the
        // pixel shader version.
        if (candidate.name.size() == name.length && candidate.name[0] == word[0] &&
            name.Is(candidate.name) && Knows(candidate.vocabulary, pixelShader, versionToken)) {
            row = &candidate;
            break;
        }
    }
    if (row == nullptr) {
        return WordClass::Identifier;
    }

    DWORD resultModifier = 0;
    if (first.present) {
        // Suffixes are only accepted in pixel shaders; in a vertex shader "mov_sat" is an ordinary
        // identifier.
        if (!pixelShader || first.length > kMaxWordLength) {
            return WordClass::Identifier;
        }
        const ShiftRow* shift = nullptr;
        for (const ShiftRow& candidate : kShifts) {
            if (first.Is(candidate.word)) {
                shift = &candidate;
                break;
            }
        }
        if (shift != nullptr) {
            resultModifier |= shift->scale << kModifierShift;
        } else if (second.present) {
            return WordClass::Identifier;
        } else {
            // A single suffix that is not a shift word is checked as the saturate word instead.
            second = first;
        }
    }
    if (second.present) {
        // second keeps any further underscores, so "mov_x2_sat_y" compares "sat_y" with "sat" and
        // fails.
        if (!pixelShader || second.length > kMaxWordLength || !second.Is("sat")) {
            return WordClass::Identifier;
        }
        resultModifier |= kSaturateBit;
    }
    mnemonic->opcode = row->opcode;
    mnemonic->resultModifier = resultModifier;
    return row->form;
}

} // namespace shaderasm
