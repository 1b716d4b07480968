// The screensaver host's command lines and the mode and host window each one gives.
#include <gtest/gtest.h>

#include "shell/saver.h"

namespace {

struct CommandLineCase {
    const char* commandLine;
    SaverMode mode;
    UINT_PTR hostWindow;
};

class ParseCommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLineTest, GivesTheModeAndHostWindow) {
    const CommandLineCase& c = GetParam();
    CSaver saver;
    saver.hostWindow = reinterpret_cast<HWND>(0x5555); // left over from nothing: must be reset
    EXPECT_EQ(saver.ParseCommandLine(c.commandLine), c.mode) << c.commandLine;
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(saver.hostWindow), c.hostWindow) << c.commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    ScreensaverHost, ParseCommandLineTest,
    testing::Values(
        // Full-screen saver: no switch, /s in either case, unknown letters, a dash.
        CommandLineCase{"Quenbrel.scr", ModeSaver, 0},
        CommandLineCase{"Quenbrel.scr /s", ModeSaver, 0},
        CommandLineCase{"Quenbrel.scr /S", ModeSaver, 0},
        CommandLineCase{"Quenbrel.scr /x", ModeSaver, 0},
        CommandLineCase{"Quenbrel.scr -q", ModeSaver, 0}, CommandLineCase{"", ModeSaver, 0},
        CommandLineCase{"Quenbrel.scr /", ModeSaver, 0},
        // Preview: the number directly, after a blank or after a colon; none gives 0.
        CommandLineCase{"Quenbrel.scr /p 1234", ModePreview, 1234},
        CommandLineCase{"Quenbrel.scr /p1234", ModePreview, 1234},
        CommandLineCase{"Quenbrel.scr /P:1234", ModePreview, 1234},
        CommandLineCase{"Quenbrel.scr -p 1234", ModePreview, 1234},
        CommandLineCase{"Quenbrel.scr /p", ModePreview, 0},
        // A number past 32 bits saturates instead of wrapping to some other window.
        CommandLineCase{"Quenbrel.scr /p 99999999999", ModePreview, 0xFFFFFFFFu},
        // Dialog, with or without a (parsed, unused) number.
        CommandLineCase{"Quenbrel.scr /c", ModeConfig, 0},
        CommandLineCase{"Quenbrel.scr /c:5678", ModeConfig, 5678},
        // Test window: no number is read.
        CommandLineCase{"Quenbrel.scr /t", ModeTest, 0},
        CommandLineCase{"Quenbrel.scr -T 77", ModeTest, 0},
        // Password: the number is parsed and not used.
        CommandLineCase{"Quenbrel.scr /a 12", ModePassword, 12},
        // Only the first switch counts.
        CommandLineCase{"Quenbrel.scr /s /p 5", ModeSaver, 0},
        CommandLineCase{"Quenbrel.scr /t /p 5", ModeTest, 0},
        // A quoted program name is skipped whole, slashes and dashes included.
        CommandLineCase{"\"C:\\Saver-s\\Dir/x\\Quenbrel.scr\" /p 77", ModePreview, 77},
        CommandLineCase{"\"C:\\Saver-s\\Quenbrel.scr\"/c", ModeConfig, 0},
        // An unterminated quote swallows the whole line.
        CommandLineCase{"\"C:\\Quenbrel.scr /p 5", ModeSaver, 0},
        // An unquoted name is skipped only up to its first blank: "-s" in the rest wins.
        CommandLineCase{"C:\\My Saver-s\\Quenbrel.scr /p 99", ModeSaver, 0},
        CommandLineCase{"C:\\My Saver\\Quenbrel.scr /p 99", ModePreview, 99}));

} // namespace
