// The context of one assembly: the working stacks the grammar actions share, the lexer's
// position, the messages, and the outputs built from them. One assembly runs at a time in the
// process (the parser's own state and the numeric locale are process-wide).
#pragma once

#include "shaderasm/d3dx_shader.h"
#include "shaderasm/dword_stack.h"
#include "shaderasm/string_list.h"

#include <cstddef>
#include <string>

namespace shaderasm {

// What the Direct3D runtime's validator said about a finished token stream. `found` is false
// when no runtime or no validator export could be had; then nothing else counts.
struct RuntimeVerdict {
    bool found = false;
    HRESULT result = S_OK;
    bool hasText = false;
    std::string text;
};

// Hands a token stream to the runtime's validator of the given kind. `wantText` asks for the
// validator's message text.
typedef RuntimeVerdict (*RuntimeValidator)(bool pixelShader, const DWORD* code, bool wantText);

class ShaderAssembler {
  public:
    static constexpr size_t kTextSize = 256;

    ShaderAssembler() = default;
    ShaderAssembler(const ShaderAssembler&) = delete;
    ShaderAssembler& operator=(const ShaderAssembler&) = delete;

    // Without a validator (the host build, or a caller that has none) the runtime step finds
    // nothing and is skipped, as on a system without the runtime.
    void SetRuntimeValidator(RuntimeValidator validator) { validator_ = validator; }

    // A context assembles one text; the next text needs a new context.
    // Assembles `length` bytes of `text` (not necessarily NUL-terminated). `fileName` (may be
    // null) names the text in messages; `firstLine` 0 means 1. Flags: D3DXASM_DEBUG,
    // D3DXASM_SKIPVALIDATION. Each non-null output is set to null first; the caller owns what
    // it receives.
    HRESULT Assemble(const char* text, UINT length, const char* fileName, int firstLine,
                     DWORD flags, ID3DXBuffer** constants, ID3DXBuffer** shader,
                     ID3DXBuffer** errors);

    // The lexer: the next token for the parser (a token code of the grammar, a character code,
    // or 0 at the end of the input).
    int NextToken();

    // Formats one message, adds the file name and line, and marks the assembly failed.
    void ReportError(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // Grammar actions, named after the productions they implement (see grammar.y).
    void ReduceVersion(bool pixelShader);
    void ReduceDefKeyword();
    void ReduceDefinition();
    void ReduceMnemonic(bool coissue);
    void ReduceInstruction(int operands);
    void ReduceDestination(bool masked);
    void ReducePlainSource();
    void ReduceNegatedSource();
    void ReduceComplementSource();
    void ReduceSelected(bool swizzled);
    void ReduceRegister(bool indexed);
    void ReduceIndexFromSelected();
    void ReduceIndexFromInteger();
    void ReduceIndexAddSelected();
    void ReduceIndexAddInteger();
    void ReduceIntegerNumber(bool negate);
    void ReduceNegatedReal();
    void ReduceIdentifier();
    void ReduceInteger();
    void ReduceFloat();
    // Run after every action: a working stack that ran out of memory or was popped empty is an
    // internal error.
    void CheckWorkingStacks();

  private:
    // Operand encoding.
    DWORD ParseRegister(const char* name, DWORD index, bool indexed);
    DWORD ParseWriteMask(const char* letters);
    DWORD ParseSwizzle(const char* letters);
    void CheckIndexRegister(DWORD selected);
    void EmitConstantDefinition(DWORD parameter, DWORD x, DWORD y, DWORD z, DWORD w);
    void EmitSourceTextComment();
    void EmitDebugLineInfo();
    void PushComment(DWORD tag, const BYTE* bytes, size_t length);
    void PushBody(DWORD word);

    // Identifiers: the popped text, with its line used by messages until the next call.
    void PopIdentifier(char (&text)[kTextSize]);
    void EndIdentifier() {
        useIdentifierLine_ = false;
    }

    // Lexer pieces.
    void ApplyLineDirective(size_t begin, size_t end);
    void SkipDirective();
    void SkipToLineEnd();
    void SkipBlockComment();
    int ReadIdentifier();
    int ReadNumber();
    void NewLine(size_t next);

    int RunParser();
    HRESULT StoreOutputs(ID3DXBuffer** constants, ID3DXBuffer** shader, bool validate,
                         bool wantText);
    void Validate(const DWORD* code, bool wantText);

    StringList identifierTexts_;
    DwordStack identifierLines_;
    DwordStack integers_;
    DwordStack reals_;
    DwordStack parameters_;
    DwordStack instructions_;
    DwordStack definitions_;
    DwordStack body_;
    StringList messages_;
    bool failed_ = false;
    size_t definitionBytes_ = 0;
    size_t bodyBytes_ = 0;
    UINT messageCount_ = 0;
    bool pixelShader_ = false;
    bool debug_ = false;
    DWORD versionToken_ = 0;
    // Positions in the caller's text, as offsets from its start; the cursor goes one past the
    // end once the END token has been given.
    const char* text_ = nullptr;
    size_t length_ = 0;
    size_t lineStart_ = 0;
    size_t cursor_ = 0;
    char tokenText_[kTextSize] = {};
    DWORD currentOpcode_ = 0;
    DWORD currentResultModifier_ = 0;
    int currentLine_ = 0;
    char fileName_[kTextSize] = {};
    int lastEmittedLine_ = 0;
    char lastEmittedFileName_[kTextSize] = {};
    bool statementStart_ = false;
    int statementLine_ = 0;
    bool useIdentifierLine_ = false;
    int identifierLine_ = 0;
    RuntimeValidator validator_ = nullptr;
};

} // namespace shaderasm
