// Broken texts and the exact messages they produce, in order, as the errors buffer lists them.
#include <gtest/gtest.h>

#include "tests/shaderasm/assembly_support.h"

#include <string>
#include <vector>

namespace {

using shaderasm_test::Assemble;
using shaderasm_test::AssemblyOptions;

// One row of a parameterized case: the text to assemble, the exact messages expected in order, and
// an optional name passed as options.fileName.
struct MessageCase {
    const char* name;
    std::string text;
    std::vector<std::string> messages;
    // Rows that leave fileName null expect messages that begin directly with "(line)", as E builds
    // them; rows that set it expect the name before the parenthesis.
    const char* fileName = nullptr;
};

// GoogleTest picks up this overload when it prints a failing parameter, so a failure shows only
// the row's name rather than its whole text and message list.
void PrintTo(const MessageCase& row, std::ostream* out) {
    *out << row.name;
}

// One fixture body serves the Syntax, Lexer and Semantics instantiations below; each instantiation
// differs only in its table of rows.
class AssemblyMessages : public testing::TestWithParam<MessageCase> {};

// Every row must fail as a whole. The result is D3DXERR_INVALIDDATA, neither a shader nor a
// constants buffer comes back, and the message list matches element for element, so both count and
// order are checked.
TEST_P(AssemblyMessages, AreReportedInSourceOrderAndFailTheAssembly) {
    AssemblyOptions options;
    options.fileName = GetParam().fileName;
    const auto assembly = Assemble(GetParam().text, options);
    EXPECT_EQ(assembly.result, D3DXERR_INVALIDDATA);
    EXPECT_FALSE(assembly.hasShader);
    EXPECT_FALSE(assembly.hasConstants);
    EXPECT_EQ(assembly.messages, GetParam().messages);
}

// Builds an expected message for an unnamed file by stringizing the line and joining adjacent
// literals. For example, E(2, "syntax error") becomes "(2) : (Assembly Error) syntax error".
#define E(line, text) "(" #line ") : (Assembly Error) " text

const MessageCase kSyntaxCases[] = {
    {"instruction_before_version", "mov r0, r1", {E(1, "shader version expected")}},
    {"unknown_first_word", "foo r0", {E(1, "syntax error")}},
    {"definition_after_instruction",
     "ps.1.4\nmov r0, r1\ndef c0, 1, 1, 1, 1",
     {E(3, "constant definition in shader body")}},
    {"instruction_cut_short_by_the_next",
     "ps.1.4\nmov r0,\nmov r1, r2",
     {E(2, "statement incomplete")}},
    {"instruction_cut_short_by_the_end",
     "vs.1.1\nnop\nmad r0, r1, r2",
     {E(3, "statement incomplete")}},
    {"replacement_names_the_file",
     "vs.1.1\nmad r0, r1, r2",
     {"s.vsh(2) : (Assembly Error) statement incomplete"},
     "s.vsh"},
    {"version_expected_names_the_file",
     "\n\nnop",
     {"s.vsh(3) : (Assembly Error) shader version expected"},
     "s.vsh"},
    {"definition_cut_short", "vs.1.1\ndef c0, 1, 2, 3\nnop", {E(2, "statement incomplete")}},
    {"second_version_statement", "vs.1.1\nnop\nvs.1.1", {E(2, "statement incomplete")}},
    {"missing_comma", "vs.1.1\nmov r0 r1", {E(2, "syntax error")}},
    {"blank_before_hash", "vs.1.1\n #line 5\nnop", {E(2, "syntax error")}},
    {"high_byte_after_a_name", "vs.1.1\nmov r0, r1\xE9", {E(2, "syntax error")}},
    // The statement before a misplaced token is reduced (and checked) before the error.
    {"statement_reduced_before_the_misplaced_token",
     "vs.1.1\nmov r0, q1 r2",
     {E(2, "invalid register 'q1'"), E(2, "syntax error")}},
    {"nul_byte_ends_the_tokens", std::string("vs.1.1\0nop", 10), {E(1, "syntax error")}},
    {"number_before_version_has_no_fraction", "vs.1.1.5", {E(1, "syntax error")}},
    {"sign_is_not_part_of_a_number", "vs.1.1\ndef c0, 1, 2, 3, --4\nnop", {E(2, "syntax error")}},
    {"nothing_after_the_first_syntax_error",
     "vs.1.1\nmov r0.wx, r1\nmov r0 r1\nmov r0, q9",
     {E(2, "invalid mask 'wx'"), E(3, "syntax error")}},
    // Words outside the vocabulary of the shader are plain identifiers.
    {"pixel_word_in_vertex_shader", "vs.1.1\nlrp r0, r1, r2, r3", {E(2, "syntax error")}},
    {"suffix_in_vertex_shader", "vs.1.1\nmov_sat r0, r1", {E(2, "syntax error")}},
    {"sat_before_shift", "ps.1.4\nmov_sat_x2 r0, r1", {E(2, "syntax error")}},
    {"unknown_shift", "ps.1.4\nmov_x3 r0, r1", {E(2, "syntax error")}},
    {"two_shifts", "ps.1.4\nmov_x2_x2 r0, r1", {E(2, "syntax error")}},
    {"texld_below_1_4", "ps.1.1\ntexld r0, t0", {E(2, "syntax error")}},
    {"texcoord_in_1_4", "ps.1.4\ntexcoord r0", {E(2, "syntax error")}},
    {"rcp_in_pixel_shader", "ps.1.4\nrcp r0, r1", {E(2, "syntax error")}},
    {"uppercase_mnemonic", "vs.1.1\nMOV r0, r1", {E(2, "syntax error")}},
};
// The generator turns each row's name into the test-name suffix, so names must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Syntax, AssemblyMessages, testing::ValuesIn(kSyntaxCases),
                         [](const auto& info) { return std::string(info.param.name); });

const MessageCase kLexerCases[] = {
    {"unsupported_directive",
     "vs.1.1\n#pragma once\nnop",
     {E(2, "preprocessor directives are not supported")}},
    {"bare_line_directive",
     "vs.1.1\n#line\nnop",
     {E(2, "preprocessor directives are not supported")}},
    // Carriage returns before the line feeds change nothing.
    {"bare_line_directive_with_crlf",
     "vs.1.1\r\n#line\r\nnop\r\n",
     {E(2, "preprocessor directives are not supported")}},
    {"line_directive_with_crlf",
     "vs.1.1\r\n#line 40 \"x.vsh\"\r\nmov r0, q0\r\n",
     {"x.vsh(40) : (Assembly Error) invalid register 'q0'"}},
    {"open_block_comment", "vs.1.1\nnop\n/* open\n", {E(4, "comment extends past end-of-file")}},
    {"line_directive_names_file_and_line",
     "vs.1.1\n#line 40 \"x.vsh\"\nmov r0, q0",
     {"x.vsh(40) : (Assembly Error) invalid register 'q0'"}},
    {"line_directive_without_name_keeps_the_file",
     "vs.1.1\n#line 9\nmov r0, q0",
     {"in.vsh(9) : (Assembly Error) invalid register 'q0'"},
     "in.vsh"},
    {"line_directive_with_empty_name_keeps_the_file",
     "vs.1.1\n#line 9 \"\"\nmov r0, q0",
     {"in.vsh(9) : (Assembly Error) invalid register 'q0'"},
     "in.vsh"},
    {"line_zero_is_written_as_one", "vs.1.1\n#line 0\nmov r0, q0", {E(1, "invalid register 'q0'")}},
    {"file_name_given",
     "vs.1.1\nmov r0, q0",
     {"a.vsh(2) : (Assembly Error) invalid register 'q0'"},
     "a.vsh"},
};
// The same fixture runs over the lexer rows, again named after each row.
INSTANTIATE_TEST_SUITE_P(Lexer, AssemblyMessages, testing::ValuesIn(kLexerCases),
                         [](const auto& info) { return std::string(info.param.name); });

const MessageCase kSemanticCases[] = {
    {"version_number_too_large", "vs.256.0", {E(1, "invalid version")}},
    {"minor_version_too_large", "ps.1.256\nnop", {E(1, "invalid version")}},
    {"coissue_in_vertex_shader",
     "vs.1.1\nmov r0, r1\n+mov r0, r1",
     {E(3, "coissue not supported in vertex shaders")}},
    {"masks_out_of_order_repeated_or_unknown",
     "vs.1.1\nmov r0.wx, r1\nmov r0.xx, r1\nmov r0.xq, r1",
     {E(2, "invalid mask 'wx'"), E(3, "invalid mask 'xx'"), E(4, "invalid mask 'xq'")}},
    {"swizzles_too_long_or_unknown",
     "vs.1.1\nmov r0, r1.xyzwx\nmov r0, r1.xq",
     {E(2, "invalid swizzle 'xyzwx'"), E(3, "invalid swizzle 'xq'")}},
    {"registers_outside_the_vocabulary",
     "vs.1.1\nmov r0, r9000\nmov r0, r0_bias\nmov t0, r0\nmov oPos0, r0\nmov r0, x[3]\n"
     "mov r0, x[a0.x + 3]\nmov r0, r",
     {E(2, "invalid register 'r9000'"), E(3, "invalid register 'r0_bias'"),
      E(4, "invalid register 't0'"), E(5, "invalid register 'oPos0'"),
      E(6, "invalid register 'x[3]'"), E(7, "invalid register 'x[a0.x + 3]'"),
      E(8, "invalid register 'r'")}},
    {"pixel_registers_outside_the_vocabulary",
     "ps.1.1\nmov r0, a0\nmov oD0, r0\nmov r0, r1_bx3",
     {E(2, "invalid register 'a0'"), E(3, "invalid register 'oD0'"),
      E(4, "invalid register 'r1_bx3'")}},
    {"index_out_of_range",
     "vs.1.1\nmov r0, c[9000]\nmov r0, c[8000 + 192]",
     {E(2, "illegal register number"), E(3, "illegal register number")}},
    {"index_register_other_than_a0_x",
     "vs.1.1\nmov r0, c[r1.x]\nmov r0, c[a0]",
     {E(2, "illegal register in index expression"), E(3, "illegal register in index expression")}},
    {"a0_x_twice",
     "vs.1.1\nmov r0, c[a0.x + a0.x]",
     {E(2, "a0.x can only appear once in an index expression")}},
    {"index_register_in_pixel_shader",
     "ps.1.4\nmov r0, c[a0.x]",
     {E(2, "invalid register 'a0'"), E(2, "syntax error")}},
    {"invalid_constants",
     "vs.1.1\ndef r0, 1, 1, 1, 1\ndef c[a0.x], 1, 1, 1, 1\nnop",
     {E(2, "invalid constant"), E(3, "invalid constant")}},
    // Output and input registers are not constants either.
    {"output_and_input_registers_cannot_be_defined",
     "vs.1.1\ndef oT0, 1, 1, 1, 1\ndef oPos, 1, 1, 1, 1\ndef oD0, 1, 1, 1, 1\ndef v0, 1, 1, 1, "
     "1\nnop",
     {E(2, "invalid constant"), E(3, "invalid constant"), E(4, "invalid constant"),
      E(5, "invalid constant")}},
    {"pixel_registers_cannot_be_defined",
     "ps.1.4\ndef t0, 1, 1, 1, 1\ndef v0, 1, 1, 1, 1\ndef r0, 1, 1, 1, 1\nnop",
     {E(2, "invalid constant"), E(3, "invalid constant"), E(4, "invalid constant")}},
    {"constant_with_modifier_cannot_be_defined",
     "ps.1.1\ndef c0_bx2, 1, 1, 1, 1\nnop",
     {E(2, "invalid constant")}},
    {"complement_in_vertex_shader",
     "vs.1.1\nmov r0, 1-r1",
     {E(2, "complement not supported in vertex shaders")}},
    {"complement_with_modifier",
     "ps.1.1\nmov r0, 1-r1_bx2",
     {E(2, "complement cannot be used with other modifiers")}},
    // Both divide modifiers, under both spellings, in both texture instructions; each message
    // names the line of the token after the source, as below.
    {"negated_divide_modifiers",
     "ps.1.4\ntexld r0, -t1_dz\ntexld r0, -t1_db\ntexcrd r0.rgb, -t1_dw\ntexcrd r0.rgb, -t1_da",
     {E(3, "negate and divide modifiers cannot be combined"),
      E(4, "negate and divide modifiers cannot be combined"),
      E(5, "negate and divide modifiers cannot be combined"),
      E(5, "negate and divide modifiers cannot be combined")}},
    // Source checks run once the token after the source has been read, so they name its line.
    {"constant_modifiers_in_1_4",
     "ps.1.4\nmov r0, -c0\nmov r0, c0_bx2\nmov r0, 1-c0",
     {E(3, "constant modifiers not supported in ps.1.4"),
      E(4, "constant modifiers not supported in ps.1.4"),
      E(4, "constant modifiers not supported in ps.1.4")}},
    // A message about an identifier names the identifier's own line, not the lookahead's.
    {"identifier_line",
     "vs.1.1\nmov r0.wx\n, q1\n\nnop",
     {E(2, "invalid mask 'wx'"), E(3, "invalid register 'q1'")}},
    {"several_errors_in_source_order",
     "vs.1.1\nmov r0.wx, q1\nmov r0, r1.xyzwx",
     {E(2, "invalid mask 'wx'"), E(2, "invalid register 'q1'"), E(3, "invalid swizzle 'xyzwx'")}},
};
// The same fixture runs over the semantic rows.
INSTANTIATE_TEST_SUITE_P(Semantics, AssemblyMessages, testing::ValuesIn(kSemanticCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected message is cut to 255 characters. The prefix "(2) : (Assembly Error) invalid
// register '" has 41 characters, so only 214 characters of the name survive and the closing quote
// is lost.
TEST(AssemblyMessages, AreCutTo255Characters) {
    // The name is 301 characters long. It starts with 'q', as the other invalid-register rows do,
    // followed by 300 'z'.
    const std::string name = "q" + std::string(300, 'z');
    const auto assembly = Assemble("vs.1.1\nmov r0, " + name);
    const std::string full = E(2, "invalid register '") + name.substr(0, 255) + "'";
    EXPECT_EQ(assembly.messages, std::vector<std::string>{full.substr(0, 255)});
}

// Calls ShaderAssembler directly to inspect the raw errors buffer, which the helper would
// otherwise split into separate messages.
TEST(AssemblyMessages, EndEachWithALineFeedInOneBuffer) {
    shaderasm::ShaderAssembler assembler;
    const char text[] = "vs.1.1\nmov r0.wx, q1";
    ID3DXBuffer* errors = nullptr;
    // Passing sizeof(text) - 1 leaves out the array's terminator. The name "f" becomes the prefix
    // of each message.
    ASSERT_EQ(assembler.Assemble(text, sizeof(text) - 1, "f", 0, 0, nullptr, nullptr, &errors),
              D3DXERR_INVALIDDATA);
    ASSERT_NE(errors, nullptr);
    const std::string expected = "f(2) : (Assembly Error) invalid mask 'wx'\n"
                                 "f(2) : (Assembly Error) invalid register 'q1'\n";
    // Two lines, their line feeds and the terminator.
    ASSERT_EQ(errors->GetBufferSize(), expected.size() + 1);
    // Building the string stops at the first NUL. Together with the size check above, this shows
    // the terminator is the buffer's last byte and no NUL appears inside the messages.
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetBufferPointer())), expected);
    // The caller owns the returned buffer and must release it.
    errors->Release();
}

// Every statement keeps its parser-stack entry until the end of the text; the 500-entry stack
// holds 498 bare statements or 495 two-operand instructions.
struct OverflowCase {
    // Each statement ends in its own line feed, so every copy occupies exactly one line.
    const char* statement;
    // The largest number of copies that still assembles without a message.
    int fitting;
};

class StackLimit : public testing::TestWithParam<OverflowCase> {};

TEST_P(StackLimit, AcceptsTheLastFittingCountAndOverflowsOneLater) {
    std::string text = "vs.1.1\n";
    for (int i = 0; i < GetParam().fitting; ++i) {
        text += GetParam().statement;
    }
    const auto fits = Assemble(text);
    EXPECT_EQ(fits.result, S_OK);
    EXPECT_TRUE(fits.messages.empty());

    const auto overflows = Assemble(text + GetParam().statement);
    EXPECT_EQ(overflows.result, D3DXERR_INVALIDDATA);
    const std::string line = std::to_string(GetParam().fitting + 2);
    EXPECT_EQ(overflows.messages,
              std::vector<std::string>{"(" + line + ") : (Assembly Error) yacc stack overflow"});
}

INSTANTIATE_TEST_SUITE_P(Statements, StackLimit,
                         testing::Values(OverflowCase{"nop\n", 498},
                                         OverflowCase{"mov r0, r1\n", 495}));

TEST(AssemblyValidation, ReportsAnEmptyBodyButKeepsTheShader) {
    AssemblyOptions options;
    options.flags = 0;
    const auto assembly = Assemble("ps.1.4\n\n", options);
    EXPECT_EQ(assembly.result, D3DXERR_INVALIDDATA);
    EXPECT_EQ(assembly.messages, std::vector<std::string>{E(3, "statement expected")});
    ASSERT_TRUE(assembly.hasShader);
    // The shader holds DWORD words, so multiplying by 4 gives 48 bytes.
    EXPECT_EQ(assembly.shader.size() * 4, 48u);
}

// With the helper's default options, a lone version line gives S_OK and no message, in contrast to
// the test above.
TEST(AssemblyValidation, IsSkippedOnRequest) {
    const auto assembly = Assemble("vs.1.1");
    EXPECT_EQ(assembly.result, S_OK);
    EXPECT_TRUE(assembly.messages.empty());
    EXPECT_TRUE(assembly.hasShader);
}

// A length of zero is refused even though the pointer is valid. Each output starts as a non-null
// sentinel, which is never dereferenced, so the test can see that the call writes null into all
// three outputs.
TEST(AssemblyCall, RefusesAnEmptyTextAndNullsTheOutputs) {
    shaderasm::ShaderAssembler assembler;
    ID3DXBuffer* sentinel = reinterpret_cast<ID3DXBuffer*>(&assembler);
    ID3DXBuffer* constants = sentinel;
    ID3DXBuffer* shader = sentinel;
    ID3DXBuffer* errors = sentinel;
    EXPECT_EQ(assembler.Assemble("vs.1.1", 0, nullptr, 0, 0, &constants, &shader, &errors),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(constants, nullptr);
    EXPECT_EQ(shader, nullptr);
    EXPECT_EQ(errors, nullptr);
    shaderasm::ShaderAssembler other;
    // A null text with a nonzero length is also refused, on a fresh assembler and with no outputs
    // at all.
    EXPECT_EQ(other.Assemble(nullptr, 6, nullptr, 0, 0, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
}

TEST(AssemblyCall, ReadsOnlyTheGivenLength) {
    // The text continues past the length with a register that would be invalid.
    const char text[] = "vs.1.1 nop mov r0, q0";
    shaderasm::ShaderAssembler assembler;
    // The length 10 covers exactly "vs.1.1 nop". D3DXASM_SKIPVALIDATION makes the result depend on
    // the assembly alone, so S_OK shows q0 was never read.
    EXPECT_EQ(
        assembler.Assemble(text, 10, nullptr, 0, D3DXASM_SKIPVALIDATION, nullptr, nullptr, nullptr),
        S_OK);
}

} // namespace
