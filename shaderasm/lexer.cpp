// The lexer: one pass over the caller's text, one switch on the current character. Character
// classes are those of the C locale for 7-bit characters; bytes 0x80 to 0xFF are neither
// letters, digits nor blanks, so they come out as single-character tokens that the grammar
// rejects.
#include "shaderasm/shader_assembler.h"

#include "grammar_tokens.h"
#include "shaderasm/decimal.h"
#include "shaderasm/vocabulary.h"

#include <cstring>

namespace shaderasm {

namespace {

bool IsLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The parser's token for each word class, in WordClass order.
constexpr int kWordTokens[] = {TK_OP0, TK_OP1, TK_OP2, TK_OP3, TK_OP4, TK_IDENT};
static_assert(sizeof(kWordTokens) / sizeof(kWordTokens[0]) ==
                  static_cast<size_t>(WordClass::Identifier) + 1,
              "one token per word class");

constexpr char kLineDirective[] = "#line";
constexpr size_t kLineDirectiveLength = sizeof(kLineDirective) - 1;

// Copies at most kTextSize - 1 bytes of [begin, begin + length) as a NUL-terminated text.
void CopyCut(char (&out)[ShaderAssembler::kTextSize], const char* begin, size_t length) {
    if (length > ShaderAssembler::kTextSize - 1) {
        length = ShaderAssembler::kTextSize - 1;
    }
    std::memcpy(out, begin, length);
    out[length] = '\0';
}

} // namespace

int ShaderAssembler::NextToken() {
    statementStart_ = false;
    for (;;) {
        if (cursor_ == length_) {
            ++cursor_;
            statementStart_ = true;
            return TK_END;
        }
        if (cursor_ > length_) {
            return 0;
        }
        const unsigned char c = static_cast<unsigned char>(text_[cursor_]);
        const unsigned char next =
            cursor_ + 1 < length_ ? static_cast<unsigned char>(text_[cursor_ + 1]) : '\0';
        switch (c) {
        case '\n':
            ++cursor_;
            NewLine(cursor_);
            break;
        case '#':
            if (cursor_ != lineStart_) {
                ++cursor_;
                return '#';
            }
            SkipDirective();
            break;
        case ';':
            SkipToLineEnd();
            break;
        case '/':
            if (next == '/') {
                SkipToLineEnd();
            } else if (next == '*') {
                SkipBlockComment();
            } else {
                ++cursor_;
                return '/';
            }
            break;
        case '+':
            ++cursor_;
            statementStart_ = true;
            return '+';
        default:
            if (IsBlank(c)) {
                ++cursor_;
            } else if (IsLetter(c)) {
                return ReadIdentifier();
            } else if (IsDigit(c)) {
                return ReadNumber();
            } else {
                ++cursor_;
                return c;
            }
            break;
        }
    }
}

void ShaderAssembler::NewLine(size_t next) {
    currentLine_ = AddLines(currentLine_, 1);
    lineStart_ = next;
}

void ShaderAssembler::SkipToLineEnd() {
    while (cursor_ < length_ && text_[cursor_] != '\n') {
        ++cursor_;
    }
}

// A carriage return before the line feed belongs to the line end, not to the directive, so a
// text with CR LF line ends reads as the same text with line feeds alone.
void ShaderAssembler::SkipDirective() {
    const size_t begin = cursor_;
    SkipToLineEnd();
    size_t end = cursor_;
    if (end > begin && text_[end - 1] == '\r') {
        --end;
    }
    const size_t length = end - begin;
    if (length > kLineDirectiveLength &&
        std::memcmp(text_ + begin, kLineDirective, kLineDirectiveLength) == 0) {
        ApplyLineDirective(begin + kLineDirectiveLength, end);
    } else {
        ReportError("preprocessor directives are not supported");
    }
}

// #line number "name": the number makes the next line that number; a non-empty quoted name
// (with "\\" read as one backslash) replaces the file name. A name longer than the 255
// characters the file name holds is cut there: the line numbers still apply and the message
// still points into the right file.
void ShaderAssembler::ApplyLineDirective(size_t begin, size_t end) {
    size_t i = begin;
    while (i < end && IsBlank(static_cast<unsigned char>(text_[i]))) {
        ++i;
    }
    const size_t numberBegin = i;
    while (i < end && !IsBlank(static_cast<unsigned char>(text_[i]))) {
        ++i;
    }
    if (i != numberBegin) {
        char number[kTextSize];
        CopyCut(number, text_ + numberBegin, i - numberBegin);
        currentLine_ = AddLines(DecimalValue(number, std::strlen(number)), -1);
    }
    const void* open = std::memchr(text_ + i, '"', end - i);
    if (open == nullptr) {
        return;
    }
    const size_t nameBegin = static_cast<size_t>(static_cast<const char*>(open) - text_) + 1;
    const void* close = std::memchr(text_ + nameBegin, '"', end - nameBegin);
    if (close == nullptr) {
        return;
    }
    const size_t nameEnd = static_cast<size_t>(static_cast<const char*>(close) - text_);
    if (nameEnd == nameBegin) {
        return;
    }
    size_t length = 0;
    for (size_t j = nameBegin; j < nameEnd && length < kTextSize - 1; ++j) {
        fileName_[length++] = text_[j];
        if (text_[j] == '\\' && j + 1 < nameEnd && text_[j + 1] == '\\') {
            ++j;
        }
    }
    fileName_[length] = '\0';
}

void ShaderAssembler::SkipBlockComment() {
    cursor_ += 2;
    while (cursor_ < length_) {
        if (text_[cursor_] == '*' && cursor_ + 1 < length_ && text_[cursor_ + 1] == '/') {
            cursor_ += 2;
            return;
        }
        ++cursor_;
        if (text_[cursor_ - 1] == '\n') {
            NewLine(cursor_);
        }
    }
    ReportError("comment extends past end-of-file");
}

int ShaderAssembler::ReadIdentifier() {
    const size_t begin = cursor_;
    ++cursor_;
    while (cursor_ < length_) {
        const unsigned char c = static_cast<unsigned char>(text_[cursor_]);
        if (!IsLetter(c) && !IsDigit(c) && c != '_') {
            break;
        }
        ++cursor_;
    }
    CopyCut(tokenText_, text_ + begin, cursor_ - begin);
    statementStart_ = true;
    if (std::strcmp(tokenText_, "vs") == 0) {
        return TK_VS;
    }
    if (std::strcmp(tokenText_, "ps") == 0) {
        return TK_PS;
    }
    if (std::strcmp(tokenText_, "def") == 0) {
        return TK_DEF;
    }
    Mnemonic mnemonic = {};
    const WordClass word = LookupOpcode(tokenText_, pixelShader_, versionToken_, &mnemonic);
    if (word == WordClass::Identifier) {
        statementStart_ = false;
    } else {
        currentOpcode_ = mnemonic.opcode;
        currentResultModifier_ = mnemonic.resultModifier;
    }
    return kWordTokens[static_cast<size_t>(word)];
}

// Digits; after the version statement also '.', 'e', and a sign right after 'e', which make a
// real; then an 'f' after the number is taken as part of a real. A sign before a number is
// never part of it.
int ShaderAssembler::ReadNumber() {
    const size_t begin = cursor_;
    const bool realsAllowed = versionToken_ != 0;
    bool real = false;
    ++cursor_;
    while (cursor_ < length_) {
        const unsigned char c = static_cast<unsigned char>(text_[cursor_]);
        const bool sign = (c == '+' || c == '-') && text_[cursor_ - 1] == 'e';
        const bool realPart = realsAllowed && (c == '.' || c == 'e' || sign);
        if (!IsDigit(c) && !realPart) {
            break;
        }
        real = real || realPart;
        ++cursor_;
    }
    CopyCut(tokenText_, text_ + begin, cursor_ - begin);
    if (realsAllowed && cursor_ < length_ && text_[cursor_] == 'f') {
        ++cursor_;
        real = true;
    }
    return real ? TK_FLOAT : TK_INT;
}

} // namespace shaderasm
