// The Direct3D 8 shader token format as this assembler writes it: version, instruction,
// parameter, comment and end tokens, register types and modifier codes.
#pragma once

#include "gfx/platform_types.h"

namespace shaderasm {

// Version tokens: base | major << 8 | minor.
constexpr DWORD kVertexVersionBase = 0xFFFE0000u;
constexpr DWORD kPixelVersionBase = 0xFFFF0000u;
// The pixel shader version whose constant registers take no modifiers, and the first version of
// the two-phase vocabulary.
constexpr DWORD kPixelVersion14 = 0xFFFF0104u;

// Instruction token.
constexpr DWORD kOpcodeMask = 0x0000FFFFu;
constexpr DWORD kCoissueBit = 0x40000000u;
constexpr DWORD kSubOpcode = 3;
constexpr DWORD kAddOpcode = 2;
constexpr DWORD kDefOpcode = 0x51;

// Parameter token fields.
constexpr DWORD kParameterBit = 0x80000000u;
constexpr int kRegisterTypeShift = 28;
constexpr DWORD kRegisterTypeMask = 0x70000000u;
constexpr int kModifierShift = 24;
constexpr DWORD kModifierMask = 0x0F000000u;
constexpr DWORD kSaturateBit = 0x00100000u;
constexpr DWORD kSwizzleMask = 0x00FF0000u;
constexpr DWORD kIdentitySwizzle = 0x00E40000u;
constexpr DWORD kWriteMaskAll = 0x000F0000u;
constexpr DWORD kRelativeBit = 0x00002000u;
constexpr DWORD kRegisterNumberMask = 0x00001FFFu;
constexpr DWORD kMaxRegisterNumber = 8191;
constexpr DWORD kNegateBit = 0x01000000u;
// a0 with all four selectors x and no modifier: the only register an index may hold.
constexpr DWORD kAddressX = 0xB0000000u;

enum RegisterType : DWORD {
    kTemporary = 0,
    kInput = 1,
    kConstant = 2,
    kAddressOrTexture = 3,
    kRasteriserOutput = 4,
    kColourOutput = 5,
    kTextureCoordinateOutput = 6,
};

enum SourceModifier : DWORD {
    kNoModifier = 0,
    kNegate = 1,
    kBias = 2,
    kBiasNegate = 3,
    kSignedScale = 4,
    kSignedScaleNegate = 5,
    kComplement = 6,
    kTimesTwo = 7,
    kTimesTwoNegate = 8,
    kDivideByZ = 9,
    kDivideByW = 10,
};

inline DWORD RegisterTypeOf(DWORD parameter) {
    return (parameter & kRegisterTypeMask) >> kRegisterTypeShift;
}
inline DWORD ModifierOf(DWORD parameter) {
    return (parameter & kModifierMask) >> kModifierShift;
}
inline DWORD WithModifier(DWORD parameter, DWORD modifier) {
    return (parameter & ~kModifierMask) | (modifier << kModifierShift);
}

// Comments: 0xFFFE | words << 16, with a 15-bit word count.
constexpr DWORD kCommentOpcode = 0x0000FFFEu;
constexpr DWORD kMaxCommentWords = 0x7FFF;
constexpr DWORD kTextTag = 0x54584554u; // "TEXT"
constexpr DWORD kFileTag = 0x454C4946u; // "FILE"
constexpr DWORD kLineTag = 0x454E494Cu; // "LINE"
inline DWORD CommentToken(DWORD words) {
    return kCommentOpcode | (words << 16);
}

constexpr DWORD kEndToken = 0x0000FFFFu;

// Vertex declaration fragment that loads one constant register: type 4, count 1, address.
constexpr DWORD kVertexConstantToken = 0x82000000u;

// The banner comment after the version token: 9 words of text with its terminator.
constexpr char kBanner[] = "D3DX8 Shader Assembler Version 0.91";
static_assert(sizeof(kBanner) == 36, "the banner fills nine words exactly");
constexpr DWORD kBannerWords = sizeof(kBanner) / 4;
// Version token, banner comment token, banner, end token.
constexpr DWORD kShaderFrameBytes = 4 + 4 + sizeof(kBanner) + 4;
static_assert(kShaderFrameBytes == 48, "shader frame is 48 bytes");

} // namespace shaderasm
