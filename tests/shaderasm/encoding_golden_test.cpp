// Golden encodings: shader texts and the exact words they assemble to. Words are listed after
// the 11-word header (version token, banner comment) and before the end token.
#include <gtest/gtest.h>

#include "tests/shaderasm/assembly_support.h"

#include <string>
#include <vector>

namespace {

using shaderasm_test::Assemble;
using shaderasm_test::AssemblyOptions;
using shaderasm_test::BodyWords;

// One golden row: the gtest name, the source text, and the words expected between the header and
// the end token.
struct GoldenCase {
    const char* name;
    const char* text;
    std::vector<DWORD> body;
};

// gtest finds this overload and uses it to print the row by name in failure output, instead of
// dumping its bytes.
void PrintTo(const GoldenCase& golden, std::ostream* out) {
    *out << golden.name;
}

class EncodingGolden : public testing::TestWithParam<GoldenCase> {};

// Uses the default options, so validation is skipped and every output buffer is requested.
TEST_P(EncodingGolden, AssemblesToTheExpectedWords) {
    const GoldenCase& golden = GetParam();
    const auto assembly = Assemble(golden.text);
    // Only the first message is printed on failure; one message is enough to show why assembly
    // stopped.
    ASSERT_EQ(assembly.result, S_OK) << (assembly.messages.empty() ? "" : assembly.messages[0]);
    // A successful assembly must also report nothing, so a warning on a golden text fails the
    // test.
    EXPECT_TRUE(assembly.messages.empty());
    EXPECT_EQ(BodyWords(assembly), golden.body);
}

// Destination r0 and sources r1, r2, r3 in the tables below.
constexpr DWORD kR0 = 0x800F0000;
// kR1 and kR2 differ only in the low bits, which hold the register number; the
// highest_register_number row shows r8191 written as 0x1FFF there.
constexpr DWORD kR1 = 0x80E40001;
constexpr DWORD kR2 = 0x80E40002;

// Notable rows: vertex sub is written as add (0x02) with the second source negated, so negating an
// already negated source gives the plain kR2 word. 2-r2.r encodes exactly like 1-r2.r. A co-issued
// "+" instruction gets a flag in its opcode word (0x40000001). Several statements may share one
// line.
const GoldenCase kInstructionCases[] = {
    // The instruction forms.
    {"m4x4_to_oPos", "vs.1.1\nm4x4 oPos, r0, c4", {0x14, 0xC00F0000, 0x80E40000, 0xA0E40004}},
    {"mov_texture_output", "vs.1.1\nmov oT0, v7", {0x01, 0xE00F0000, 0x90E40007}},
    {"vertex_sub_becomes_add_with_negated_source",
     "vs.1.1\nsub r0, r0, c0.y",
     {0x02, 0x800F0000, 0x80E40000, 0xA1550000}},
    {"vertex_sub_of_negated_source_is_positive", "vs.1.1\nsub r0, r1, -r2", {0x02, kR0, kR1, kR2}},
    {"pixel_sub_stays_sub", "ps.1.1\nsub r0, r1, r2", {0x03, kR0, kR1, kR2}},
    {"mad_with_swizzles_and_negate",
     "vs.1.1\nmad r4, v8.zxyw, -r3.yzxw, r4",
     {0x04, 0x800F0004, 0x90D20008, 0x81C90003, 0x80E40004}},
    {"relative_constant", "vs.1.1\nmov r0, c[a0.x + 5]", {0x01, 0x800F0000, 0xA0E42005}},
    {"masked_frc", "vs.1.1\nfrc r0.xy, r0", {0x13, 0x80030000, 0x80E40000}},
    {"texld", "ps.1.4\ntexld r0, t0", {0x42, 0x800F0000, 0xB0E40000}},
    {"texcrd_rgb", "ps.1.4\ntexcrd r2.rgb, t2", {0x40, 0x80070002, 0xB0E40002}},
    {"cmp_with_negated_source",
     "ps.1.4\ncmp r2.r, r2.r, r2.r, -r2.r",
     {0x58, 0x80010002, 0x80000002, 0x80000002, 0x81000002}},
    {"mad_x4_sat",
     "ps.1.4\nmad_x4_sat r1.a, r1.a, r1.a, c0.a",
     {0x04, 0x82180001, 0x80FF0001, 0x80FF0001, 0xA0FF0000}},
    {"complement",
     "ps.1.4\nmad r2.a, 1-r2.r, c1.x, c1.y",
     {0x04, 0x80080002, 0x86000002, 0xA0000001, 0xA0550001}},
    {"complement_with_any_integer",
     "ps.1.4\nmad r2.a, 2-r2.r, c1.x, c1.y",
     {0x04, 0x80080002, 0x86000002, 0xA0000001, 0xA0550001}},
    {"phase", "ps.1.4\nphase", {0xFFFD}},
    {"coissue",
     "ps.1.4\nmov r0.rgb, r1\n+ mov r0.a, r1",
     {0x01, 0x80070000, kR1, 0x40000001, 0x80080000, kR1}},
    {"statements_share_a_line", "vs.1.1 nop mov r0, r1 nop", {0x00, 0x01, kR0, kR1, 0x00}},
    // Register kinds.
    {"vertex_outputs",
     "vs.1.1\nmov oFog, r0.x\nmov oPts, r0.x\nmov oD1, r0\nmov oT3, r0",
     {0x01, 0xC00F0001, 0x80000000, 0x01, 0xC00F0002, 0x80000000, 0x01, 0xD00F0001, 0x80E40000,
      0x01, 0xE00F0003, 0x80E40000}},
    {"address_register", "vs.1.1\nmov a0.x, v0", {0x01, 0xB0010000, 0x90E40000}},
    {"vertex_inputs_temporaries_constants",
     "vs.1.1\nadd r11, v15, c95",
     {0x02, 0x800F000B, 0x90E4000F, 0xA0E4005F}},
    {"highest_register_number", "vs.1.1\nmov r8191, c8191", {0x01, 0x800F1FFF, 0xA0E41FFF}},
    {"pixel_texture_and_colour_inputs",
     "ps.1.1\nmul r0, t3, v1",
     {0x05, kR0, 0xB0E40003, 0x90E40001}},
    // Write masks.
    {"masks",
     "vs.1.1\nmov r0.x, r1\nmov r0.yw, r1\nmov r0.xyz, r1\nmov r0.rgba, r1\nmov r0.ba, r1",
     {0x01, 0x80010000, kR1, 0x01, 0x800A0000, kR1, 0x01, 0x80070000, kR1, 0x01, 0x800F0000, kR1,
      0x01, 0x800C0000, kR1}},
    // Swizzles: one, two and three letters repeat the last.
    {"swizzles",
     "vs.1.1\nmov r0, r1.x\nmov r0, r1.w\nmov r0, r1.xy\nmov r0, r1.xyz\nmov r0, r1.wzyx\n"
     "mov r0, r1.abgr",
     {0x01, kR0, 0x80000001, 0x01, kR0, 0x80FF0001, 0x01, kR0, 0x80540001, 0x01, kR0, 0x80A40001,
      0x01, kR0, 0x801B0001, 0x01, kR0, 0x801B0001}},
    // Source modifiers of pixel shaders.
    {"source_modifiers",
     "ps.1.1\nmov r0, r1_bias\nmov r0, -r1_bias\nmov r0, r1_bx2\nmov r0, -r1_bx2\n"
     "mov r0, 1-r1\nmov r0, r1_x2\nmov r0, -r1_x2\nmov r0, -c0\nmov r0, c0_bx2",
     {0x01, kR0, 0x82E40001, 0x01, kR0, 0x83E40001, 0x01, kR0, 0x84E40001,
      0x01, kR0, 0x85E40001, 0x01, kR0, 0x86E40001, 0x01, kR0, 0x87E40001,
      0x01, kR0, 0x88E40001, 0x01, kR0, 0xA1E40000, 0x01, kR0, 0xA4E40000}},
    {"suffix_without_number_is_register_zero", "ps.1.1\nmov r0, r_bias", {0x01, kR0, 0x82E40000}},
    {"divide_modifiers",
     "ps.1.4\ntexld r0, t1_dz\ntexld r0, t1_db\ntexcrd r0.rgb, t1_dw\ntexcrd r0.rgb, t1_da",
     {0x42, kR0, 0xB9E40001, 0x42, kR0, 0xB9E40001, 0x40, 0x80070000, 0xBAE40001, 0x40, 0x80070000,
      0xBAE40001}},
    // Instruction modifiers.
    {"instruction_modifiers",
     "ps.1.1\nmov_x2 r0, r1\nmov_x4 r0, r1\nmov_x8 r0, r1\nmov_d2 r0, r1\nmov_d4 r0, r1\n"
     "mov_d8 r0, r1\nmov_sat r0, r1\nmul_x2_sat r0, r1, r2",
     {0x01, 0x810F0000, kR1, 0x01, 0x820F0000, kR1, 0x01, 0x830F0000, kR1,
      0x01, 0x8F0F0000, kR1, 0x01, 0x8E0F0000, kR1, 0x01, 0x8D0F0000, kR1,
      0x01, 0x801F0000, kR1, 0x05, 0x811F0000, kR1, kR2}},
    // Relative and absolute indexes.
    {"indexes",
     "vs.1.1\nmov r0, c[a0.x]\nmov r0, c[5 + a0.x]\nmov r0, c[2 + 3 + a0.x]\nmov r0, c[12]\n"
     "mov r0, c[a0.x + 2 + 3].x\nmov r0, c[8190 + 1]",
     {0x01, kR0, 0xA0E42000, 0x01, kR0, 0xA0E42005, 0x01, kR0, 0xA0E42005, 0x01, kR0, 0xA0E4000C,
      0x01, kR0, 0xA0002005, 0x01, kR0, 0xA0E41FFF}},
    // Pixel def statements precede the instructions in the stream.
    {"pixel_definitions",
     "ps.1.4\ndef c0, 0.0, 0.5, 1.0, -0.75\ndef c7, 1, -2, +3, 2f\nmov r0, c0",
     {0x51, 0xA00F0000, 0x00000000, 0x3F000000, 0x3F800000, 0xBF400000, 0x51, 0xA00F0007,
      0x3F800000, 0xC0000000, 0x40400000, 0x40000000, 0x01, kR0, 0xA0E40000}},
    {"real_literals",
     "ps.1.4\ndef c1, 1e-3, 2.5e+1, -1.5f, +0.5e1\nnop",
     {0x51, 0xA00F0001, 0x3A83126F, 0x41C80000, 0xBFC00000, 0x40A00000, 0x00}},
    // Comments and blanks.
    {"comments",
     "vs.1.1 ; version\n// line comment\nnop /* block\ncomment */ nop\r\n\tnop",
     {0x00, 0x00, 0x00}},
};
// The generator turns each row's name into the test name, and gtest accepts only letters, digits
// and underscores, so the row names use underscores.
INSTANTIATE_TEST_SUITE_P(Instructions, EncodingGolden, testing::ValuesIn(kInstructionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every mnemonic of every vocabulary, with r0 as destination and r1, r2, r3 as sources.
struct MnemonicCase {
    const char* version;
    const char* mnemonic;
    // Counts every operand, destination first, so it indexes the operand tables in the test; no
    // row needs more than 4.
    int operands; // destination included
    // The first body word expected for the instruction.
    DWORD opcode;
};

void PrintTo(const MnemonicCase& row, std::ostream* out) {
    *out << row.version << " " << row.mnemonic;
}

class MnemonicGolden : public testing::TestWithParam<MnemonicCase> {};

// Builds text such as "vs.1.1\nmad r0, r1, r2, r3" with expected words {0x04, r0, r1, r2, r3};
// with 0 operands, "ps.1.4\nphase" must give just {0xFFFD}.
TEST_P(MnemonicGolden, EncodesOpcodeAndOperands) {
    const MnemonicCase& row = GetParam();
    std::string text = std::string(row.version) + "\n" + row.mnemonic;
    std::vector<DWORD> expected = {row.opcode};
    // Only the first operand begins with a space and the rest begin with a comma, so joining them
    // in order makes a valid operand list.
    const char* operands[] = {" r0", ", r1", ", r2", ", r3"};
    const DWORD words[] = {0x800F0000, 0x80E40001, 0x80E40002, 0x80E40003};
    for (int i = 0; i < row.operands; ++i) {
        text += operands[i];
        expected.push_back(words[i]);
    }
    const auto assembly = Assemble(text);
    // Unlike the golden test, messages are not checked here; only the result and the words are.
    ASSERT_EQ(assembly.result, S_OK) << text;
    EXPECT_EQ(BodyWords(assembly), expected) << text;
}

const MnemonicCase kMnemonicCases[] = {
    {"vs.1.1", "nop", 0, 0x00},          {"vs.1.1", "mov", 2, 0x01},
    {"vs.1.1", "add", 3, 0x02},          {"vs.1.1", "mad", 4, 0x04},
    {"vs.1.1", "mul", 3, 0x05},          {"vs.1.1", "dp3", 3, 0x08},
    {"vs.1.1", "dp4", 3, 0x09},          {"vs.1.1", "frc", 2, 0x13},
    {"vs.1.1", "rcp", 2, 0x06},          {"vs.1.1", "rsq", 2, 0x07},
    {"vs.1.1", "min", 3, 0x0A},          {"vs.1.1", "max", 3, 0x0B},
    {"vs.1.1", "slt", 3, 0x0C},          {"vs.1.1", "sge", 3, 0x0D},
    {"vs.1.1", "exp", 2, 0x0E},          {"vs.1.1", "log", 2, 0x0F},
    {"vs.1.1", "lit", 2, 0x10},          {"vs.1.1", "dst", 3, 0x11},
    {"vs.1.1", "m4x4", 3, 0x14},         {"vs.1.1", "m4x3", 3, 0x15},
    {"vs.1.1", "m3x4", 3, 0x16},         {"vs.1.1", "m3x3", 3, 0x17},
    {"vs.1.1", "m3x2", 3, 0x18},         {"vs.1.1", "expp", 2, 0x4E},
    {"vs.1.1", "logp", 2, 0x4F},         {"vs.1.0", "mov", 2, 0x01},
    {"ps.1.4", "nop", 0, 0x00},          {"ps.1.4", "mov", 2, 0x01},
    {"ps.1.4", "add", 3, 0x02},          {"ps.1.4", "sub", 3, 0x03},
    {"ps.1.4", "mad", 4, 0x04},          {"ps.1.4", "mul", 3, 0x05},
    {"ps.1.4", "dp3", 3, 0x08},          {"ps.1.4", "dp4", 3, 0x09},
    {"ps.1.4", "frc", 2, 0x13},          {"ps.1.4", "lrp", 4, 0x12},
    {"ps.1.4", "cnd", 4, 0x50},          {"ps.1.4", "cmp", 4, 0x58},
    {"ps.1.4", "phase", 0, 0xFFFD},      {"ps.1.4", "texcrd", 2, 0x40},
    {"ps.1.4", "texkill", 1, 0x41},      {"ps.1.4", "texdepth", 1, 0x57},
    {"ps.1.4", "texld", 2, 0x42},        {"ps.1.4", "bem", 3, 0x59},
    {"ps.2.0", "texld", 2, 0x42},        {"ps.1.1", "nop", 0, 0x00},
    {"ps.1.1", "mov", 2, 0x01},          {"ps.1.1", "add", 3, 0x02},
    {"ps.1.1", "sub", 3, 0x03},          {"ps.1.1", "mad", 4, 0x04},
    {"ps.1.1", "mul", 3, 0x05},          {"ps.1.1", "dp3", 3, 0x08},
    {"ps.1.1", "dp4", 3, 0x09},          {"ps.1.1", "frc", 2, 0x13},
    {"ps.1.1", "lrp", 4, 0x12},          {"ps.1.1", "cnd", 4, 0x50},
    {"ps.1.1", "cmp", 4, 0x58},          {"ps.1.1", "texcoord", 1, 0x40},
    {"ps.1.1", "texkill", 1, 0x41},      {"ps.1.1", "tex", 1, 0x42},
    {"ps.1.1", "texbem", 2, 0x43},       {"ps.1.1", "texbeml", 2, 0x44},
    {"ps.1.1", "texreg2ar", 2, 0x45},    {"ps.1.1", "texreg2gb", 2, 0x46},
    {"ps.1.1", "texm3x2pad", 2, 0x47},   {"ps.1.1", "texm3x2tex", 2, 0x48},
    {"ps.1.1", "texm3x3pad", 2, 0x49},   {"ps.1.1", "texm3x3tex", 2, 0x4A},
    {"ps.1.1", "texm3x3spec", 3, 0x4C},  {"ps.1.1", "texm3x3vspec", 2, 0x4D},
    {"ps.1.1", "texm3x2depth", 2, 0x54}, {"ps.1.1", "texdp3", 2, 0x55},
    {"ps.1.1", "texreg2rgb", 2, 0x52},   {"ps.1.1", "texm3x3", 2, 0x56},
    {"ps.1.3", "texdp3tex", 2, 0x53},
};
// No name generator is given, so the rows get numbered names; PrintTo above makes failures
// readable instead.
INSTANTIATE_TEST_SUITE_P(Vocabularies, MnemonicGolden, testing::ValuesIn(kMnemonicCases));

// The frame around the body: version token, banner comment, end token.
struct FrameCase {
    const char* text;
    std::vector<DWORD> words;
};

class ShaderFrame : public testing::TestWithParam<FrameCase> {};

// Compares the whole stream, frame included, rather than BodyWords.
TEST_P(ShaderFrame, HoldsVersionBannerAndEndToken) {
    const auto assembly = Assemble(GetParam().text);
    ASSERT_EQ(assembly.result, S_OK);
    EXPECT_EQ(assembly.shader, GetParam().words);
}

// "D3DX8 Shader Assembler Version 0.91" and its terminator, as little-endian words.
#define BANNER                                                                                     \
    0x0009FFFE, 0x58443344, 0x68532038, 0x72656461, 0x73734120, 0x6C626D65, 0x56207265,            \
        0x69737265, 0x30206E6F, 0x0031392E

// The version token holds the major number in bits 8 to 15 and the minor in bits 0 to 7
// ("ps.255.0" gives 0xFFFFFF00, "vs.0.255" gives 0xFFFE00FF). The last row shows that the version
// may be split by spaces and line feeds. With no instructions the end token follows the banner
// directly.
INSTANTIATE_TEST_SUITE_P(
    Versions, ShaderFrame,
    testing::Values(FrameCase{"ps.1.4", {0xFFFF0104, BANNER, 0x0000FFFF}},
                    FrameCase{"vs.1.1", {0xFFFE0101, BANNER, 0x0000FFFF}},
                    FrameCase{"vs.1.0\nnop", {0xFFFE0100, BANNER, 0x00000000, 0x0000FFFF}},
                    FrameCase{"ps.255.0", {0xFFFFFF00, BANNER, 0x0000FFFF}},
                    FrameCase{"vs.0.255", {0xFFFE00FF, BANNER, 0x0000FFFF}},
                    FrameCase{"ps\n.\n1 .1", {0xFFFF0101, BANNER, 0x0000FFFF}}));

// Each vertex def takes 5 words in the constants buffer: a header word with the register number in
// its low bits (c95 gives 0x8200005F), then the four floats. The shader body keeps only the nop.
TEST(VertexDefinitions, GoToTheConstantsOutputAndNotTheStream) {
    const auto assembly = Assemble("vs.1.1\ndef c4, 1, 2, 3, 4\ndef c95, -0.5, 0, 0, 1\nnop");
    ASSERT_EQ(assembly.result, S_OK);
    ASSERT_TRUE(assembly.hasConstants);
    EXPECT_EQ(assembly.constants,
              (std::vector<DWORD>{0x82000004, 0x3F800000, 0x40000000, 0x40400000, 0x40800000,
                                  0x8200005F, 0xBF000000, 0x00000000, 0x00000000, 0x3F800000}));
    EXPECT_EQ(BodyWords(assembly), std::vector<DWORD>{0x00});
}

// For a vertex shader the constants buffer is still returned when it was requested, even with
// nothing in it.
TEST(VertexDefinitions, WithoutDefStatementsTheConstantsBufferIsEmpty) {
    const auto assembly = Assemble("vs.1.1\nnop");
    ASSERT_EQ(assembly.result, S_OK);
    EXPECT_TRUE(assembly.hasConstants);
    EXPECT_TRUE(assembly.constants.empty());
}

// A pixel shader returns no constants buffer even though one is requested; its defs stay in the
// stream as opcode 0x51, as the pixel_definitions row shows.
TEST(PixelDefinitions, GiveNoConstantsBuffer) {
    const auto assembly = Assemble("ps.1.4\ndef c0, 1, 1, 1, 1\nnop");
    ASSERT_EQ(assembly.result, S_OK);
    EXPECT_FALSE(assembly.hasConstants);
}

// Debug comments: the whole text without a file name; file and line comments with one.
struct DebugCase {
    const char* name;
    const char* text;
    const char* fileName;
    std::vector<DWORD> body;
};

void PrintTo(const DebugCase& row, std::ostream* out) {
    *out << row.name;
}

class DebugComments : public testing::TestWithParam<DebugCase> {};

// D3DXASM_DEBUG adds the comments; validation is still skipped so that short texts need no
// complete shader.
TEST_P(DebugComments, PrecedeTheInstructions) {
    AssemblyOptions options;
    options.flags = D3DXASM_DEBUG | D3DXASM_SKIPVALIDATION;
    options.fileName = GetParam().fileName;
    const auto assembly = Assemble(GetParam().text, options);
    ASSERT_EQ(assembly.result, S_OK);
    EXPECT_EQ(BodyWords(assembly), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, DebugComments,
    testing::Values(
        // 10 bytes of text: comment of 4 words, "TEXT", "vs.1", ".1\nn", "op" padded; then the
        // line of the nop and the nop.
        DebugCase{"text_without_file_name",
                  "vs.1.1\nnop",
                  nullptr,
                  {0x0004FFFE, 0x54584554, 0x312E7376, 0x6E0A312E, 0x0000706F, 0x0002FFFE,
                   0x454E494C, 2, 0x00}},
        // 12 bytes: three whole words and no terminator.
        DebugCase{"text_of_whole_words",
                  "vs.1.1\nnop  ",
                  nullptr,
                  {0x0004FFFE, 0x54584554, 0x312E7376, 0x6E0A312E, 0x2020706F, 0x0002FFFE,
                   0x454E494C, 2, 0x00}},
        // "a.vsh" and its terminator: 6 bytes in 2 words; the second nop shares the line.
        DebugCase{"file_and_lines",
                  "vs.1.1\nnop nop\n\nnop",
                  "a.vsh",
                  {0x0003FFFE, 0x454C4946, 0x73762E61, 0x00000068, 0x0002FFFE, 0x454E494C, 2, 0x00,
                   0x00, 0x0002FFFE, 0x454E494C, 4, 0x00}},
        // "#line" changes both: the FILE comment names x.vsh and the line is 40.
        DebugCase{
            "line_directive",
            "vs.1.1\n#line 40 \"x.vsh\"\nnop",
            "a.vsh",
            {0x0003FFFE, 0x454C4946, 0x73762E78, 0x00000068, 0x0002FFFE, 0x454E494C, 40, 0x00}},
        DebugCase{"line_directive_with_escaped_backslash",
                  "vs.1.1\n#line 7 \"a\\\\b\"\nnop",
                  "z",
                  {0x0002FFFE, 0x454C4946, 0x00625C61, 0x0002FFFE, 0x454E494C, 7, 0x00}},
        DebugCase{"first_line_given",
                  "vs.1.1 nop",
                  "f",
                  {0x0002FFFE, 0x454C4946, 0x00000066, 0x0002FFFE, 0x454E494C, 1, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// One comment holds at most 32767 words: the tag word plus 32766 words of text, which is 131,064
// bytes.
TEST(DebugComments, SplitAVeryLongTextOverSeveralComments) {
    // 131,064 bytes fill one comment of 32767 words; one byte more needs a second comment.
    std::string text = "vs.1.1\nnop\n";
    // Pads the text with spaces to 131,065 bytes, so the one extra space spills into a second
    // comment.
    text.resize(131065, ' ');
    AssemblyOptions options;
    options.flags = D3DXASM_DEBUG | D3DXASM_SKIPVALIDATION;
    const auto assembly = Assemble(text, options);
    ASSERT_EQ(assembly.result, S_OK);
    const auto body = BodyWords(assembly);
    // 32768 words for the full comment with its header, 3 for the second (header, tag, one word
    // holding the space), 3 for the line comment, and 1 for the nop.
    ASSERT_EQ(body.size(), 32768u + 3u + 3u + 1u);
    // 0x7FFF in the upper half is the 32767-word count.
    EXPECT_EQ(body[0], 0x7FFFFFFEu);
    EXPECT_EQ(body[1], 0x54584554u);
    EXPECT_EQ(body[32768], 0x0002FFFEu);
    EXPECT_EQ(body[32769], 0x54584554u);
    EXPECT_EQ(body[32770], 0x00000020u);
    EXPECT_EQ(body[32771], 0x0002FFFEu);
}

// With firstLine 100 the first line is numbered 100, so the nop on the third line is reported as
// 102.
TEST(FirstLine, NumbersTheLinesOfTheText) {
    AssemblyOptions options;
    options.flags = D3DXASM_DEBUG | D3DXASM_SKIPVALIDATION;
    options.fileName = "f";
    options.firstLine = 100;
    const auto assembly = Assemble("vs.1.1\n\nnop", options);
    ASSERT_EQ(assembly.result, S_OK);
    EXPECT_EQ(BodyWords(assembly), (std::vector<DWORD>{0x0002FFFE, 0x454C4946, 0x00000066,
                                                       0x0002FFFE, 0x454E494C, 102, 0x00}));
}

} // namespace
