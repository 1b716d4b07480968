// What reaches the shell for an address: mail addresses get "mailto:", everything else goes as
// it is, nothing longer than 255 characters, always with the "open" verb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/open_link.h"

namespace {

struct LinkCase {
    std::string address;
    std::string text;
};

class LinkTextTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkTextTest, GivesTheShellsText) {
    char text[kLinkTextChars + 1];
    LinkText(GetParam().address.c_str(), text);
    EXPECT_EQ(std::string(text), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LinkTextTest,
    testing::Values(LinkCase{"bubbles@example.com", "mailto:bubbles@example.com"},
                    // An at sign after '/', ':' or '%' belongs to a web address.
                    LinkCase{"https://user@example.com/", "https://user@example.com/"},
                    LinkCase{"example.com/a@b", "example.com/a@b"},
                    LinkCase{"name%40x@example.com", "name%40x@example.com"},
                    LinkCase{"www.example.com", "www.example.com"}, LinkCase{"", ""},
                    LinkCase{"@", "mailto:@"},
                    // Long addresses are cut at 255 characters, the prefix included.
                    LinkCase{std::string(300, 'a'), std::string(255, 'a')},
                    LinkCase{std::string(260, 'b') + "@x", "mailto:" + std::string(248, 'b')}));

std::vector<std::string> g_calls;

HINSTANCE WINAPI RecordOpen(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                            LPCSTR directory, INT show) {
    g_calls.push_back(std::string(verb) + "|" + file + "|" + (parameters ? parameters : "-") + "|" +
                      (directory ? directory : "-") + "|" + std::to_string(show) + "|" +
                      (window ? "owner" : "-"));
    return reinterpret_cast<HINSTANCE>(33);
}

TEST(OpenLink, OpensTheTextWithTheShell) {
    const ShellOpenFunction original = g_shellOpen;
    g_shellOpen = RecordOpen;
    g_calls.clear();
    OpenLink("bubbles@example.com");
    OpenLink(kHomePageAddress);
    g_shellOpen = original;
    EXPECT_EQ(g_calls, (std::vector<std::string>{"open|mailto:bubbles@example.com|-|-|" +
                                                     std::to_string(SW_SHOW) + "|-",
                                                 "open|" + std::string(kHomePageAddress) + "|-|-|" +
                                                     std::to_string(SW_SHOW) + "|-"}));
}

} // namespace
