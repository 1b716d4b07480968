// The validation step of the text core with a validator supplied by the test: what it is given,
// and how its verdict and text reach the result and the messages.
#include <gtest/gtest.h>

#include "tests/shaderasm/assembly_support.h"

#include <string>
#include <vector>

namespace {

using shaderasm::RuntimeVerdict;
using shaderasm_test::Assemble;
using shaderasm_test::AssemblyOptions;

// What the last validator call saw.
struct Seen {
    int calls = 0;
    bool pixelShader = false;
    bool wantText = false;
    std::vector<DWORD> head; // first words of the stream: version token and banner comment
};
Seen g_seen;

void Record(bool pixelShader, const DWORD* code, bool wantText) {
    ++g_seen.calls;
    g_seen.pixelShader = pixelShader;
    g_seen.wantText = wantText;
    g_seen.head.assign(code, code + 2);
}

RuntimeVerdict Rejecting(bool pixelShader, const DWORD* code, bool wantText) {
    Record(pixelShader, code, wantText);
    RuntimeVerdict verdict;
    verdict.found = true;
    verdict.result = E_FAIL;
    verdict.hasText = wantText;
    verdict.text = "validator: no";
    return verdict;
}

RuntimeVerdict AcceptingWithText(bool pixelShader, const DWORD* code, bool wantText) {
    Record(pixelShader, code, wantText);
    RuntimeVerdict verdict;
    verdict.found = true;
    verdict.hasText = true;
    verdict.text = "validator: fine";
    return verdict;
}

RuntimeVerdict Absent(bool pixelShader, const DWORD* code, bool wantText) {
    Record(pixelShader, code, wantText);
    return RuntimeVerdict{};
}

class ValidationStep : public testing::Test {
  protected:
    void SetUp() override { g_seen = Seen{}; }
    static AssemblyOptions With(shaderasm::RuntimeValidator validator) {
        AssemblyOptions options;
        options.flags = 0;
        options.validator = validator;
        return options;
    }
};

TEST_F(ValidationStep, RejectionFailsKeepsTheBuffersAndEndsWithTheValidatorText) {
    const auto assembly = Assemble("vs.1.1\ndef c1, 1, 1, 1, 1\nmov oPos, v0", With(Rejecting));
    EXPECT_EQ(assembly.result, D3DXERR_INVALIDDATA);
    EXPECT_EQ(assembly.messages, std::vector<std::string>{"validator: no"});
    EXPECT_TRUE(assembly.hasShader);
    EXPECT_EQ(assembly.constants.size(), 5u);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_FALSE(g_seen.pixelShader);
    EXPECT_TRUE(g_seen.wantText);
    EXPECT_EQ(g_seen.head, (std::vector<DWORD>{0xFFFE0101, 0x0009FFFE}));
}

TEST_F(ValidationStep, TextAloneDoesNotFail) {
    const auto assembly = Assemble("ps.1.4\ntexld r0, t0", With(AcceptingWithText));
    EXPECT_EQ(assembly.result, S_OK);
    EXPECT_EQ(assembly.messages, std::vector<std::string>{"validator: fine"});
    EXPECT_TRUE(g_seen.pixelShader);
}

TEST_F(ValidationStep, NoRuntimeMeansNoValidation) {
    const auto assembly = Assemble("ps.1.4\ntexld r0, t0", With(Absent));
    EXPECT_EQ(assembly.result, S_OK);
    EXPECT_TRUE(assembly.messages.empty());
    EXPECT_EQ(g_seen.calls, 1);
}

// A caller that wants no shader buffer still has its text validated, on a stream built for the
// validator alone; one that wants no errors buffer asks the validator for no text.
TEST_F(ValidationStep, RunsWithoutAShaderOutput) {
    AssemblyOptions options = With(Rejecting);
    options.askShader = false;
    options.askErrors = false;
    const auto assembly = Assemble("ps.1.1\ntex t0", options);
    EXPECT_EQ(assembly.result, D3DXERR_INVALIDDATA);
    EXPECT_FALSE(assembly.hasShader);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_FALSE(g_seen.wantText);
    EXPECT_EQ(g_seen.head, (std::vector<DWORD>{0xFFFF0101, 0x0009FFFE}));
}

TEST_F(ValidationStep, IsNotReachedAfterAMessageOrWhenSkipped) {
    Assemble("vs.1.1\nmov r0, q0", With(Rejecting));
    AssemblyOptions skipping = With(Rejecting);
    skipping.flags = D3DXASM_SKIPVALIDATION;
    EXPECT_EQ(Assemble("vs.1.1\nnop", skipping).result, S_OK);
    const auto empty = Assemble("vs.1.1", With(Rejecting));
    EXPECT_EQ(empty.messages,
              std::vector<std::string>{"(1) : (Assembly Error) statement expected"});
    EXPECT_EQ(g_seen.calls, 0);
}

} // namespace
