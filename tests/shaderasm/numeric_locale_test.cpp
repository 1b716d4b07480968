// Real literals are read with '.' as decimal point whatever the process's numeric locale, and
// the locale is given back afterwards.
#include <gtest/gtest.h>

#include "tests/shaderasm/assembly_support.h"

#include <clocale>
#include <string>
#include <vector>

namespace {

// Switches LC_NUMERIC to the first locale found whose decimal point is a comma.
class CommaLocale : public testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        const char* candidates[] = {"German_Germany.1252", "German", "de_DE.UTF-8", "de_DE",
                                    "fr_FR.UTF-8"};
        for (const char* name : candidates) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr &&
                std::localeconv()->decimal_point[0] == ',') {
                commaLocale_ = std::setlocale(LC_NUMERIC, nullptr);
                return;
            }
        }
        std::setlocale(LC_NUMERIC, previous_.c_str());
        GTEST_SKIP() << "no locale with a decimal comma on this system";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, previous_.c_str()); }

    std::string previous_;
    std::string commaLocale_;
};

TEST_F(CommaLocale, ReadsRealsWithAPointAndRestoresTheLocale) {
    const auto assembly = shaderasm_test::Assemble("ps.1.4\ndef c0, 0.5, 1.25, 2.5e1, -1e-3\nnop");
    ASSERT_EQ(assembly.result, S_OK);
    EXPECT_EQ(shaderasm_test::BodyWords(assembly),
              (std::vector<DWORD>{0x51, 0xA00F0000, 0x3F000000, 0x3FA00000, 0x41C80000, 0xBA83126F,
                                  0x00}));
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), commaLocale_);
    EXPECT_EQ(std::localeconv()->decimal_point[0], ',');
}

} // namespace
