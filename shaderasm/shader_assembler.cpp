// One assembly from start to end: set-up, the parse, the outputs, the validation step, and the
// one function through which every message passes.
#include "shaderasm/shader_assembler.h"

#include "shaderasm/grammar_glue.h"
#include "shaderasm/memory_buffer.h"
#include "shaderasm/numeric_locale.h"
#include "shaderasm/shader_tokens.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace shaderasm {

namespace {

// Set only for the duration of RunParser. ActiveAssembler dereferences it, so the lexer and error
// callbacks are usable only inside a parse.
ShaderAssembler* g_activeAssembler = nullptr;

// Internal error number of a working stack that ran out of memory or was popped empty.
constexpr int kInternalStackError = 955;

// Whole token streams must fit a buffer's 32-bit size.
constexpr size_t kMaximumStreamBytes = 0xFFFFFFF0u;

} // namespace

ShaderAssembler& ActiveAssembler() {
    return *g_activeAssembler;
}

// All outputs are cleared first, so the invalid-call return leaves every requested pointer null.
HRESULT ShaderAssembler::Assemble(const char* text, UINT length, const char* fileName,
                                  int firstLine, DWORD flags, ID3DXBuffer** constants,
                                  ID3DXBuffer** shader, ID3DXBuffer** errors) {
    for (ID3DXBuffer** output : {constants, shader, errors}) {
        if (output != nullptr) {
            *output = nullptr;
        }
    }
    if (text == nullptr || length == 0) {
        return D3DERR_INVALIDCALL;
    }
    text_ = text;
    length_ = length;
    lineStart_ = 0;
    cursor_ = 0;
    // A first line of 0 means counting starts at 1.
    currentLine_ = firstLine != 0 ? firstLine : 1;
    debug_ = (flags & D3DXASM_DEBUG) != 0;
    statementStart_ = false;
    statementLine_ = 0;
    useIdentifierLine_ = false;
    identifierLine_ = 0;
    pixelShader_ = false;
    versionToken_ = 0;
    fileName_[0] = '\0';
    if (fileName != nullptr) {
        // fileName_ was just emptied, so strncat copies at most kTextSize - 1 characters and
        // always terminates the result.
        std::strncat(fileName_, fileName, kTextSize - 1);
    } else if (debug_) {
        EmitSourceTextComment();
    }
    lastEmittedFileName_[0] = '\0';
    lastEmittedLine_ = 0;

    {
        // The "C" numeric locale covers only the parse; the caller's locale is back before outputs
        // are built or validated.
        const NumericLocaleScope numericLocale;
        if (RunParser() != 0) {
            failed_ = true;
        }
    }

    // Outputs are built only when nothing so far set failed_. Validation inside StoreOutputs can
    // still set it, and then D3DXERR_INVALIDDATA is returned even though the shader buffer was
    // filled.
    if (!failed_) {
        const HRESULT hr = StoreOutputs(constants, shader, (flags & D3DXASM_SKIPVALIDATION) == 0,
                                        errors != nullptr);
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Messages go to `errors` whenever any were pushed, including validator text on a successful
    // assembly.
    if (messageCount_ != 0 && errors != nullptr) {
        const HRESULT hr = messages_.ToBuffer(errors);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return failed_ ? D3DXERR_INVALIDDATA : S_OK;
}

// Clearing the pointer afterwards means a callback outside a parse would dereference null.
int ShaderAssembler::RunParser() {
    g_activeAssembler = this;
    const int result = qbasm_parse();
    g_activeAssembler = nullptr;
    return result;
}

// The constants (vertex shaders only) and the shader token stream; then the validation step,
// which sees the same stream. A caller that asks for no shader still has its text validated:
// the stream is built for the validator and dropped afterwards.
HRESULT ShaderAssembler::StoreOutputs(ID3DXBuffer** constants, ID3DXBuffer** shader, bool validate,
                                      bool wantText) {
    HRESULT hr = S_OK;
    // Vertex shaders return their definition words in a separate constants buffer.
    if (constants != nullptr && !pixelShader_) {
        *constants =
            MemoryBuffer::Create(definitions_.Items(), definitions_.Count() * sizeof(DWORD), &hr);
        if (FAILED(hr)) {
            return E_OUTOFMEMORY;
        }
    }
    if (shader == nullptr && !validate) {
        return S_OK;
    }

    // The stream is the version token, a comment token, the banner, the definitions (pixel shaders
    // only), the body, then the end token. For example, a pixel shader with 8 definition and 20
    // body words needs 2 + kBannerWords + 8 + 20 + 1 words.
    const size_t definitionWords = pixelShader_ ? definitions_.Count() : 0;
    const size_t words = 2 + kBannerWords + definitionWords + body_.Count() + 1;
    // Keeps words * sizeof(DWORD) within the 32-bit size passed to Init.
    if (words > kMaximumStreamBytes / sizeof(DWORD)) {
        return E_OUTOFMEMORY;
    }
    MemoryBuffer* stream = new (std::nothrow) MemoryBuffer();
    if (stream == nullptr || FAILED(stream->Init(static_cast<DWORD>(words * sizeof(DWORD))))) {
        if (stream != nullptr) {
            stream->Release();
        }
        return E_OUTOFMEMORY;
    }
    DWORD* out = static_cast<DWORD*>(stream->GetBufferPointer());
    *out++ = versionToken_;
    *out++ = CommentToken(kBannerWords);
    std::memcpy(out, kBanner, sizeof(kBanner));
    out += kBannerWords;
    if (definitionWords != 0) {
        std::memcpy(out, definitions_.Items(), definitionWords * sizeof(DWORD));
        out += definitionWords;
    }
    if (body_.Count() != 0) {
        std::memcpy(out, body_.Items(), body_.Count() * sizeof(DWORD));
        out += body_.Count();
    }
    *out = kEndToken;

    // The caller's reference is added before the local Release below, so the stream outlives this
    // function only when handed out.
    if (shader != nullptr) {
        *shader = stream;
        stream->AddRef();
    }
    if (validate) {
        Validate(static_cast<const DWORD*>(stream->GetBufferPointer()), wantText);
    }
    stream->Release();
    return S_OK;
}

void ShaderAssembler::Validate(const DWORD* code, bool wantText) {
    // An empty body is reported instead of being passed to the validator.
    if (bodyBytes_ == 0) {
        ReportError("statement expected");
        return;
    }
    // With no validator, or none found by it, validation is skipped silently and does not fail the
    // assembly.
    if (validator_ == nullptr) {
        return;
    }
    const RuntimeVerdict verdict = validator_(pixelShader_, code, wantText);
    if (!verdict.found) {
        return;
    }
    // A failing runtime verdict sets failed_ without a message of its own. The runtime's text,
    // when present, is pushed as given, without a file or line prefix.
    if (FAILED(verdict.result)) {
        failed_ = true;
    }
    if (verdict.hasText) {
        messages_.Push(verdict.text.c_str());
        ++messageCount_;
    }
}

// The message is formatted into kTextSize bytes, and longer text is cut. A parser "syntax error"
// on a statement-beginning token becomes one of three specific messages. Otherwise, the line shown
// is the identifier's line when that is selected, else the current line, with 0 shown as 1.
void ShaderAssembler::ReportError(const char* format, ...) {
    char message[kTextSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);

    // A statement-beginning token that does not fit means the statement before it is
    // unfinished (or that no version statement came first).
    char line[kTextSize];
    if (statementStart_ && std::strcmp(message, "syntax error") == 0) {
        if (statementLine_ == 0) {
            std::snprintf(line, sizeof(line), "%s(%d) : (Assembly Error) shader version expected",
                          fileName_, currentLine_);
        } else if (bodyBytes_ != 0 && std::strcmp(tokenText_, "def") == 0) {
            std::snprintf(line, sizeof(line),
                          "%s(%d) : (Assembly Error) constant definition in shader body", fileName_,
                          currentLine_);
        } else {
            std::snprintf(line, sizeof(line), "%s(%d) : (Assembly Error) statement incomplete",
                          fileName_, statementLine_);
        }
    } else {
        int lineNumber = useIdentifierLine_ ? identifierLine_ : currentLine_;
        if (lineNumber == 0) {
            lineNumber = 1;
        }
        std::snprintf(line, sizeof(line), "%s(%d) : (Assembly Error) %s", fileName_, lineNumber,
                      message);
    }
    messages_.Push(line);
    ++messageCount_;
    // Every report marks the assembly as failed, whatever its wording.
    failed_ = true;
}

// Each stack's TakeError runs while the array is built, so every pending error is taken. Even so,
// only one message is reported however many stacks failed.
void ShaderAssembler::CheckWorkingStacks() {
    const HRESULT errors[] = {
        identifierTexts_.TakeError(), identifierLines_.TakeError(), integers_.TakeError(),
        reals_.TakeError(),           parameters_.TakeError(),      body_.TakeError(),
    };
    for (const HRESULT error : errors) {
        if (FAILED(error)) {
            ReportError("Internal assembler error! %d", kInternalStackError);
            return;
        }
    }
}

} // namespace shaderasm

// Only valid inside RunParser, where ActiveAssembler is set.
int qbasm_lex() {
    return shaderasm::ActiveAssembler().NextToken();
}

// The generator names a full state stack "memory exhausted"; this system's text for it is the
// yacc one.
void qbasm_error(const char* message) {
    if (std::strcmp(message, "memory exhausted") == 0) {
        message = "yacc stack overflow";
    }
    shaderasm::ActiveAssembler().ReportError("%s", message);
}
