// The saver windows' input rules, driven with messages on real windows: which keys, mouse moves,
// system commands and power notices end which mode, and the static picture of a narrow preview.
#include <pbt.h>

#include "gfx/open_link.h"
#include "tests/shell/saver_fixture.h"

namespace {

struct KeyCase {
    SaverMode mode;
    WPARAM key;
    bool ends;      // the saver asks to close
    bool opensHome; // the maker's home page is opened first
};

class KeyTest : public SaverFixture, public testing::WithParamInterface<KeyCase> {};

// The key is sent directly to the window procedure; a case passes only if the close request and
// the opened links both match.
TEST_P(KeyTest, EndsOrOpensTheHomePageByMode) {
    const KeyCase& c = GetParam();
    HWND window = MakeSaverWindow(c.mode);
    SendMessageA(window, WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(TakeQuit(), c.ends);
    EXPECT_EQ(openedLinks, c.opensHome ? std::vector<std::string>{kHomePageAddress}
                                       : std::vector<std::string>{});
}

// In saver mode any key ends the saver, and space also opens the home page; test mode does
// neither.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    testing::Values(KeyCase{ModeSaver, 'A', true, false},
                    KeyCase{ModeSaver, VK_ESCAPE, true, false},
                    KeyCase{ModeSaver, VK_SPACE, true, true}, KeyCase{ModeTest, 'A', false, false},
                    KeyCase{ModeTest, VK_SPACE, false, false},
                    // The preview cannot be ended by input, but space still opens the page.
                    KeyCase{ModePreview, 'A', false, false},
                    KeyCase{ModePreview, VK_SPACE, false, true}));

using WindowProcTest = SaverFixture;

// A system key press and a left click are both sent; neither may produce a close request.
TEST_F(WindowProcTest, KeysWithAltHeldDoNotEndTheSaver) {
    HWND window = MakeSaverWindow(ModeSaver);
    SendMessageA(window, WM_SYSKEYDOWN, VK_F10, 0);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_FALSE(TakeQuit());
}

struct MouseCase {
    const char* name;
    bool exitOnMouse;
    SaverMode mode;
    std::vector<POINT> positions;
    int endsAt; // index of the move after which the saver asks to close; -1: never
};

class MouseTest : public SaverFixture, public testing::WithParamInterface<MouseCase> {};

// TakeQuit is checked after every move, so a failure names the move that closed the saver too
// early or too late.
TEST_P(MouseTest, TheSixthChangedPositionEndsTheSaver) {
    const MouseCase& c = GetParam();
    g_exitOnMouse = c.exitOnMouse;
    HWND window = MakeSaverWindow(c.mode);
    for (size_t i = 0; i < c.positions.size(); ++i) {
        SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(c.positions[i].x, c.positions[i].y));
        EXPECT_EQ(TakeQuit(), static_cast<int>(i) == c.endsAt) << c.name << ", move " << i;
    }
}

// Repeats cases: the positions change at moves 0, 2, 4, 6, 7 and 9, so the sixth change is move 9.
// Negative cases: move 0 repeats the start position, so the changes fall at moves 1 to 6 and the
// sixth is move 6.
INSTANTIATE_TEST_SUITE_P(
    MouseRule, MouseTest,
    testing::Values(
        MouseCase{
            "six changes", true, ModeSaver, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, 5},
        MouseCase{"repeats do not count",
                  true,
                  ModeSaver,
                  {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {3, 3}, {3, 3}, {4, 4}, {5, 5}, {5, 5}, {6, 6}},
                  9},
        // The start position (-1, -1) counts as seen, and the halves are signed.
        MouseCase{"negative positions",
                  true,
                  ModeSaver,
                  {{-1, -1}, {-2, -1}, {-2, -2}, {-3, -2}, {-3, -3}, {-4, -3}, {-4, -4}},
                  6},
        MouseCase{"exit on mouse clear",
                  false,
                  ModeSaver,
                  {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}},
                  -1},
        MouseCase{"test window",
                  true,
                  ModeTest,
                  {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}},
                  -1}),
    [](const testing::TestParamInfo<MouseCase>& info) {
        // Case names contain spaces, which test names cannot; each character other than a letter
        // or digit becomes '_', so "six changes" becomes "six_changes".
        std::string name = info.param.name;
        for (char& c : name) {
            c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

struct CommandCase {
    SaverMode mode;
    WPARAM command;
    bool refused;
};

class SystemCommandTest : public SaverFixture, public testing::WithParamInterface<CommandCase> {};

// A refused command returns 0 and leaves the window alive, with no close request.
TEST_P(SystemCommandTest, TheFullScreenSaverRefusesClosingAndSwitching) {
    const CommandCase& c = GetParam();
    HWND window = MakeSaverWindow(c.mode);
    const LRESULT result = SendMessageA(window, WM_SYSCOMMAND, c.command, 0);
    if (c.refused) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_FALSE(TakeQuit());
    } else {
        // Passed to the system, which closes the window; its destruction ends the loop.
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(TakeQuit());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SystemCommandTest,
    testing::Values(
        CommandCase{ModeSaver, SC_CLOSE, true}, CommandCase{ModeSaver, SC_NEXTWINDOW, true},
        CommandCase{ModeSaver, SC_PREVWINDOW, true}, CommandCase{ModeSaver, SC_SCREENSAVE, true},
        // The system's private low bits do not let a command through.
        CommandCase{ModeSaver, SC_CLOSE | 0x2, true}, CommandCase{ModeTest, SC_CLOSE, false}));

struct PowerCase {
    SaverMode mode;
    WPARAM event;
    bool ends;
};

class PowerTest : public SaverFixture, public testing::WithParamInterface<PowerCase> {};

TEST_P(PowerTest, SuspendEndsTheSaver) {
    const PowerCase& c = GetParam();
    HWND window = MakeSaverWindow(c.mode);
    SendMessageA(window, WM_POWERBROADCAST, c.event, 0);
    EXPECT_EQ(TakeQuit(), c.ends);
}

// Only a suspend notice produces a close request, in saver and test mode; resume and power status
// changes do not, and the preview ignores even suspend.
INSTANTIATE_TEST_SUITE_P(Power, PowerTest,
                         testing::Values(PowerCase{ModeSaver, PBT_APMSUSPEND, true},
                                         PowerCase{ModeSaver, PBT_APMRESUMESUSPEND, false},
                                         PowerCase{ModeSaver, PBT_APMPOWERSTATUSCHANGE, false},
                                         PowerCase{ModeTest, PBT_APMSUSPEND, true},
                                         PowerCase{ModePreview, PBT_APMSUSPEND, false}));

// An arrow cursor is set first, so a null cursor afterwards shows that WM_SETCURSOR cleared it and
// reported the message handled.
TEST_F(WindowProcTest, TheFullScreenSaverSetsNoCursor) {
    HWND window = MakeSaverWindow(ModeSaver);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), nullptr);
}

// Besides the close request, the saver's record of its main window must be cleared.
TEST_F(WindowProcTest, AFullScreenMainWindowDestroyedFromOutsideEndsTheSaver) {
    HWND window = MakeSaverWindow(ModeSaver);
    DestroyWindow(window);
    EXPECT_TRUE(TakeQuit());
    EXPECT_EQ(saver.mainWindow, nullptr);
}

TEST_F(WindowProcTest, TheTestWindowsDestructionEndsTheLoop) {
    HWND window = MakeSaverWindow(ModeTest);
    DestroyWindow(window);
    EXPECT_TRUE(TakeQuit());
}

// The second window shares the saver's class and title but is not its main window, so destroying
// it must not end the saver.
TEST_F(WindowProcTest, AnotherFullScreenWindowsDestructionLeavesTheSaverRunning) {
    MakeSaverWindow(ModeSaver);
    HWND other = CreateWindowExA(0, kSaverClassName, kSaverTitle, WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, saver.instance, nullptr);
    ASSERT_NE(other, nullptr);
    DestroyWindow(other);
    EXPECT_FALSE(TakeQuit());
}

} // namespace
