// The grammar's actions: each pops what its production's pieces pushed and pushes what it
// builds, on the context's stacks. Instruction, definition and debug comment words go to the
// body and definition streams here.
#include "shaderasm/shader_assembler.h"

#include "shaderasm/decimal.h"
#include "shaderasm/shader_tokens.h"

#include <cstdio>
#include <cstring>

namespace shaderasm {

namespace {

DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

void ShaderAssembler::PopIdentifier(char (&text)[kTextSize]) {
    const std::unique_ptr<char[]> popped = identifierTexts_.Pop();
    text[0] = '\0';
    if (popped != nullptr) {
        std::strncat(text, popped.get(), kTextSize - 1);
    }
    identifierLine_ = static_cast<int>(identifierLines_.Pop());
    useIdentifierLine_ = true;
}

void ShaderAssembler::PushBody(DWORD word) {
    body_.Push(word);
    bodyBytes_ += sizeof(DWORD);
}

// version : VS '.' int '.' int | PS '.' int '.' int
void ShaderAssembler::ReduceVersion(bool pixelShader) {
    const DWORD minor = integers_.Pop();
    const DWORD major = integers_.Pop();
    if (major >= 256 || minor >= 256) {
        ReportError("invalid version");
        return;
    }
    pixelShader_ = pixelShader;
    versionToken_ = (pixelShader ? kPixelVersionBase : kVertexVersionBase) | major << 8 | minor;
    statementLine_ = currentLine_;
}

// defword : DEF
void ShaderAssembler::ReduceDefKeyword() {
    statementLine_ = currentLine_;
}

// definition : defword register ',' number ',' number ',' number ',' number
void ShaderAssembler::ReduceDefinition() {
    const DWORD w = reals_.Pop();
    const DWORD z = reals_.Pop();
    const DWORD y = reals_.Pop();
    const DWORD x = reals_.Pop();
    EmitConstantDefinition(parameters_.Pop(), x, y, z, w);
}

// opN : OPN | '+' OPN
void ShaderAssembler::ReduceMnemonic(bool coissue) {
    DWORD opcodeWord = currentOpcode_;
    if (coissue) {
        if (!pixelShader_) {
            ReportError("coissue not supported in vertex shaders");
        }
        opcodeWord |= kCoissueBit;
    }
    instructions_.Push(opcodeWord);
    instructions_.Push(currentResultModifier_);
    EmitDebugLineInfo();
}

// instruction : op0 | op1 destination | op2 destination ',' source | ...
// A vertex "sub d, a, b" is stored as "add d, a, -b": the vertex model has no subtraction.
void ShaderAssembler::ReduceInstruction(int operands) {
    DWORD words[4] = {};
    for (int i = operands - 1; i >= 0; --i) {
        words[i] = parameters_.Pop();
    }
    const DWORD resultModifier = instructions_.Pop();
    DWORD opcodeWord = instructions_.Pop();
    if (operands > 0) {
        words[0] |= resultModifier;
    }
    if (!pixelShader_ && (opcodeWord & kOpcodeMask) == kSubOpcode && operands == 3) {
        opcodeWord = (opcodeWord & ~kOpcodeMask) | kAddOpcode;
        words[2] ^= kNegateBit;
    }
    PushBody(opcodeWord);
    for (int i = 0; i < operands; ++i) {
        PushBody(words[i]);
    }
}

// destination : register | register '.' identifier
void ShaderAssembler::ReduceDestination(bool masked) {
    DWORD mask = kWriteMaskAll;
    if (masked) {
        char letters[kTextSize];
        PopIdentifier(letters);
        mask = ParseWriteMask(letters);
        EndIdentifier();
    }
    const DWORD parameter = parameters_.Pop();
    parameters_.Push((parameter & ~kWriteMaskAll) | mask);
}

// selected : register | register '.' identifier
void ShaderAssembler::ReduceSelected(bool swizzled) {
    DWORD swizzle = kIdentitySwizzle;
    if (swizzled) {
        char letters[kTextSize];
        PopIdentifier(letters);
        swizzle = ParseSwizzle(letters);
        EndIdentifier();
    }
    const DWORD parameter = parameters_.Pop();
    parameters_.Push((parameter & ~kSwizzleMask) | swizzle);
}

// source : selected
void ShaderAssembler::ReducePlainSource() {
    const DWORD parameter = parameters_.Pop();
    if (versionToken_ == kPixelVersion14 && RegisterTypeOf(parameter) == kConstant &&
        ModifierOf(parameter) != kNoModifier) {
        ReportError("constant modifiers not supported in ps.1.4");
    }
    parameters_.Push(parameter);
}

// source : '-' selected
void ShaderAssembler::ReduceNegatedSource() {
    DWORD parameter = parameters_.Pop();
    if (versionToken_ == kPixelVersion14 && RegisterTypeOf(parameter) == kConstant) {
        ReportError("constant modifiers not supported in ps.1.4");
    } else {
        switch (ModifierOf(parameter)) {
        case kNoModifier:
            parameter = WithModifier(parameter, kNegate);
            break;
        case kBias:
            parameter = WithModifier(parameter, kBiasNegate);
            break;
        case kSignedScale:
            parameter = WithModifier(parameter, kSignedScaleNegate);
            break;
        case kTimesTwo:
            parameter = WithModifier(parameter, kTimesTwoNegate);
            break;
        case kDivideByZ:
        case kDivideByW:
            ReportError("negate and divide modifiers cannot be combined");
            break;
        default:
            break;
        }
    }
    parameters_.Push(parameter);
}

// source : int '-' selected (the integer's value is not examined)
void ShaderAssembler::ReduceComplementSource() {
    const DWORD parameter = parameters_.Pop();
    integers_.Pop();
    if (!pixelShader_) {
        ReportError("complement not supported in vertex shaders");
    } else if (versionToken_ == kPixelVersion14 && RegisterTypeOf(parameter) == kConstant) {
        ReportError("constant modifiers not supported in ps.1.4");
    } else if (ModifierOf(parameter) != kNoModifier) {
        ReportError("complement cannot be used with other modifiers");
    }
    parameters_.Push(WithModifier(parameter, kComplement));
}

// register : identifier | identifier '[' index ']'
void ShaderAssembler::ReduceRegister(bool indexed) {
    const DWORD index = indexed ? parameters_.Pop() : 0;
    char name[kTextSize];
    PopIdentifier(name);
    const DWORD parameter = ParseRegister(name, index, indexed);
    EndIdentifier();
    parameters_.Push(parameter | kParameterBit);
}

// An index register must be a0.x, and only vertex shaders have one.
void ShaderAssembler::CheckIndexRegister(DWORD selected) {
    if (pixelShader_) {
        ReportError("syntax error");
    } else if (selected != kAddressX) {
        ReportError("illegal register in index expression");
    }
}

// index : selected
void ShaderAssembler::ReduceIndexFromSelected() {
    CheckIndexRegister(parameters_.Pop());
    parameters_.Push(kRelativeBit);
}

// index : int
// A number beyond the register range is reported and kept within the 13-bit field, so that it
// cannot spill into the relative bit or the register type.
void ShaderAssembler::ReduceIndexFromInteger() {
    const DWORD value = integers_.Pop();
    if (value > kMaxRegisterNumber) {
        ReportError("illegal register number");
    }
    parameters_.Push(value & kRegisterNumberMask);
}

// index : selected '+' index
void ShaderAssembler::ReduceIndexAddSelected() {
    const DWORD index = parameters_.Pop();
    CheckIndexRegister(parameters_.Pop());
    if ((index & kRelativeBit) != 0) {
        ReportError("a0.x can only appear once in an index expression");
    }
    parameters_.Push(index | kRelativeBit);
}

// index : int '+' index
void ShaderAssembler::ReduceIndexAddInteger() {
    const DWORD index = parameters_.Pop();
    const uint64_t offset = uint64_t{index & kRegisterNumberMask} + integers_.Pop();
    if (offset > kMaxRegisterNumber) {
        ReportError("illegal register number");
    }
    parameters_.Push((index & kRelativeBit) | static_cast<DWORD>(offset & kRegisterNumberMask));
}

// number : int | '+' int | '-' int
void ShaderAssembler::ReduceIntegerNumber(bool negate) {
    const float value = static_cast<float>(integers_.Pop());
    reals_.Push(FloatBits(negate ? -value : value));
}

// number : '-' float
void ShaderAssembler::ReduceNegatedReal() {
    reals_.Push(reals_.Pop() ^ 0x80000000u);
}

// identifier : IDENT
void ShaderAssembler::ReduceIdentifier() {
    identifierTexts_.Push(tokenText_);
    identifierLines_.Push(static_cast<DWORD>(currentLine_));
}

// int : INT
void ShaderAssembler::ReduceInteger() {
    integers_.Push(static_cast<DWORD>(DecimalValue(tokenText_, std::strlen(tokenText_))));
}

// float : FLOAT (read with '.' as decimal point: the numeric locale is "C" during the parse)
void ShaderAssembler::ReduceFloat() {
    float value = 0.0f;
    if (std::sscanf(tokenText_, "%f", &value) != 1) {
        value = 0.0f;
    }
    reals_.Push(FloatBits(value));
}

// A def statement: a pixel shader keeps it in its token stream; a vertex shader hands it back
// as a vertex declaration fragment that loads the constant. Only a plain constant register
// (no index, no modifier) can be defined.
void ShaderAssembler::EmitConstantDefinition(DWORD parameter, DWORD x, DWORD y, DWORD z, DWORD w) {
    if (RegisterTypeOf(parameter) != kConstant || (parameter & kRelativeBit) != 0 ||
        ModifierOf(parameter) != kNoModifier) {
        ReportError("invalid constant");
        return;
    }
    if (pixelShader_) {
        definitions_.Push(kDefOpcode);
        definitions_.Push(parameter | kWriteMaskAll);
    } else {
        definitions_.Push(kVertexConstantToken | (parameter & kRegisterNumberMask));
    }
    definitions_.Push(x);
    definitions_.Push(y);
    definitions_.Push(z);
    definitions_.Push(w);
    definitionBytes_ += pixelShader_ ? 24 : 20;
}

// A comment: token, tag, then the bytes in whole little-endian words, zero-padded.
void ShaderAssembler::PushComment(DWORD tag, const BYTE* bytes, size_t length) {
    const DWORD dataWords = static_cast<DWORD>((length + 3) / 4);
    PushBody(CommentToken(dataWords + 1));
    PushBody(tag);
    for (size_t i = 0; i < length; i += 4) {
        DWORD word = 0;
        for (size_t k = 0; k < 4 && i + k < length; ++k) {
            word |= static_cast<DWORD>(bytes[i + k]) << (8 * k);
        }
        PushBody(word);
    }
}

// The whole source text, for a debugger, when there is no file to point at. A comment holds at
// most 32767 words, so a text longer than 131,064 bytes is carried by several TEXT comments in
// order instead of one whose count would be wrong.
void ShaderAssembler::EmitSourceTextComment() {
    constexpr size_t kChunkBytes = (kMaxCommentWords - 1) * 4;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text_);
    for (size_t offset = 0; offset < length_; offset += kChunkBytes) {
        const size_t chunk = length_ - offset < kChunkBytes ? length_ - offset : kChunkBytes;
        PushComment(kTextTag, bytes + offset, chunk);
    }
}

// Run at every mnemonic: the statement starts here, and in debug mode the file and line of the
// instruction go ahead of it when they changed.
void ShaderAssembler::EmitDebugLineInfo() {
    statementLine_ = currentLine_;
    if (!debug_) {
        lastEmittedLine_ = currentLine_;
        return;
    }
    if (std::strcmp(fileName_, lastEmittedFileName_) != 0) {
        PushComment(kFileTag, reinterpret_cast<const BYTE*>(fileName_), std::strlen(fileName_) + 1);
        std::memcpy(lastEmittedFileName_, fileName_, sizeof(fileName_));
    }
    if (currentLine_ != lastEmittedLine_) {
        PushBody(CommentToken(2));
        PushBody(kLineTag);
        PushBody(static_cast<DWORD>(currentLine_));
        lastEmittedLine_ = currentLine_;
    }
}

} // namespace shaderasm
