// A start-up message comes up over nothing of the saver's: the full-screen windows are hidden,
// the device and Direct3D object released and the cursor shown before the box appears, and the
// box keeps its text, caption and buttons.
#include <string>
#include <vector>

#include "gfx/d3d_runtime.h"
#include "shell/startup_messages.h"
#include "tests/shell/saver_fixture.h"
#include "tests/shell/scripted_displays.h"

namespace {

// What the timer found while the box was up, before it pressed `button`.
struct BoxSeen {
    // The box's caption, which FindWindowA looks it up by; it must be set before the timer starts.
    const char* caption = nullptr;
    int button = 0;
    // Set on the first tick that finds the box visible, so later ticks return early while the
    // posted button closes it.
    bool found = false;
    std::string text;
    std::vector<int> buttons;
    // The -1 starting values (here and for cursor) mean "not measured"; the test asserts found
    // before comparing them.
    int visibleSaverWindows = -1;
    bool deviceGone = false;
    bool direct3DGone = false;
    int cursor = -1;
    bool onTop = false;
};
BoxSeen g_seen;

// EnumWindows callback: counts only visible top-level windows of this process with the saver
// class, and returns TRUE so every window is visited.
BOOL CALLBACK CountVisibleSaverWindow(HWND window, LPARAM count) {
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && strcmp(className, kSaverClassName) == 0 &&
        IsWindowVisible(window)) {
        ++*reinterpret_cast<int*>(count);
    }
    return TRUE;
}

// True when the window at the box's centre belongs to the box itself. For a box at
// (100,100)-(400,300) the point tested is (250,200), so any window covering that point makes it
// false.
bool UnderCentre(HWND box) {
    RECT rect = {};
    GetWindowRect(box, &rect);
    const POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    HWND under = WindowFromPoint(centre);
    return under != nullptr && GetAncestor(under, GA_ROOT) == box;
}

// Thread timer callback. ShowStartupMessage blocks in the box's modal loop, which dispatches this
// timer; the callback samples the saver's state, then posts the case's button id so the box closes
// with that answer.
void CALLBACK LookAtBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowA("#32770", g_seen.caption);
    if (box == nullptr || g_seen.found || !IsWindowVisible(box)) {
        return;
    }
    g_seen.found = true;
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text); // the message's static text
    g_seen.text = text;
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        if (GetDlgItem(box, id) != nullptr) {
            g_seen.buttons.push_back(id);
        }
    }
    g_seen.visibleSaverWindows = 0;
    EnumWindows(CountVisibleSaverWindow, reinterpret_cast<LPARAM>(&g_seen.visibleSaverWindows));
    g_seen.deviceGone = g_device == nullptr;
    g_seen.direct3DGone = g_d3d == nullptr;
    // A show followed by a hide leaves the display counter where it was; the hide's return value
    // is that counter.
    ShowCursor(TRUE);
    g_seen.cursor = ShowCursor(FALSE);
    g_seen.onTop = UnderCentre(box);
    PostMessageA(box, WM_COMMAND, g_seen.button, 0);
}

struct MessageCase {
    const char* name;
    std::string text;
    const char* caption;
    UINT style;
    int button; // the button the user presses
    std::vector<int> buttons;
};

// Failure messages name the case rather than dump its bytes.
void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.name;
}

// Each instance runs the same steps with one message case from the table at the end of the file.
class StartupMessageTest : public SaverFixture, public testing::WithParamInterface<MessageCase> {};

TEST_P(StartupMessageTest, ShowsOverHiddenWindowsWithoutTheDevice) {
    const MessageCase& c = GetParam();
    // Two attached adapters give two full-screen windows; the second is checked to be visible
    // first, so seeing it hidden later means something.
    UseScriptedMachine({{"A", "M", kPrimary, true, {0, 0, 1024, 768}},
                        {"B", "M", kAttached, true, {1024, 0, 1824, 600}}});
    saver.displayCount = EnumerateDisplayOutputs(ScriptedDisplayApi(), saver.displays);
    saver.mode = ModeSaver;
    ShowCursor(TRUE);
    const int cursorStart = ShowCursor(FALSE);
    ASSERT_TRUE(saver.CreateSaverWindows());
    ASSERT_TRUE(IsWindowVisible(saver.displays[1].window));
    gfx::Direct3DRuntime runtime;
    // A real runtime and windowed device are created so that ShowStartupMessage has a device and a
    // Direct3D object to release before the box appears.
    ASSERT_TRUE(gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime));
    g_d3d = runtime.create(gfx::kSdkVersion);
    ASSERT_NE(g_d3d, nullptr);
    D3DDISPLAYMODE desktop = {};
    g_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    D3DPRESENT_PARAMETERS windowed = {};
    windowed.Windowed = TRUE;
    windowed.SwapEffect = D3DSWAPEFFECT_DISCARD;
    windowed.BackBufferFormat = desktop.Format;
    // HRESULT success codes are zero or positive, so GE 0 accepts any success.
    ASSERT_GE(g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, saver.mainWindow,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &windowed, &g_device),
              0);
    g_seen = BoxSeen{};
    g_seen.caption = c.caption;
    g_seen.button = c.button;
    // With no window, the timer is dispatched by any message loop on this thread, including the
    // box's own loop.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, LookAtBox);

    // The box returns the id that LookAtBox posted, so this checks that the id is passed through
    // unchanged.
    EXPECT_EQ(saver.ShowStartupMessage(c.text.c_str(), c.caption, c.style), c.button);

    // Killed once the box has returned, so it cannot fire during later tests.
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_seen.found);
    EXPECT_EQ(g_seen.text, c.text);
    EXPECT_EQ(g_seen.buttons, c.buttons);
    EXPECT_EQ(g_seen.visibleSaverWindows, 0);
    EXPECT_TRUE(g_seen.deviceGone);
    EXPECT_TRUE(g_seen.direct3DGone);
    EXPECT_GE(g_seen.cursor, 0);
    EXPECT_TRUE(g_seen.onTop);
    // The windows stay (hidden) until the process ends; the cursor count goes back for the next
    // test.
    EXPECT_TRUE(IsWindow(saver.mainWindow));
    ShowCursor(TRUE);
    // The loop body is empty because each call in the condition hides the cursor once, until the
    // counter falls back to cursorStart.
    for (int now = ShowCursor(FALSE); now > cursorStart; now = ShowCursor(FALSE)) {
    }
}

// ShowCursor's counter from `start`, after RevealCursor: the cursor shows (zero or above), and a
// counter that showed it already is untouched.
TEST(RevealCursor, ShowsTheCursorHoweverOftenItWasHidden) {
    ShowCursor(TRUE);
    const int start = ShowCursor(FALSE);
    // -2 shows the cursor twice instead, so the case where the cursor is already shown is covered.
    for (int hides : {0, 1, 3, -2}) {
        for (int i = 0; i < hides; ++i) {
            ShowCursor(FALSE);
        }
        for (int i = 0; i > hides; --i) {
            ShowCursor(TRUE);
        }
        // With start 0, three hides give before = -3 and RevealCursor must raise the counter to 0;
        // two extra shows give before = 2, which must stay 2.
        const int before = start - hides;
        RevealCursor();
        ShowCursor(TRUE);
        const int after = ShowCursor(FALSE);
        EXPECT_EQ(after, before < 0 ? 0 : before) << "hidden " << hides << " times";
        // Steps the counter back to start one call at a time, showing when it is below and hiding
        // when above, so the next round begins from the same place.
        for (int now = after; now != start; now = ShowCursor(now < start ? TRUE : FALSE)) {
        }
    }
}

// The lambda names each instance after its case's name, so failures read as, for example,
// old_adapter.
INSTANTIATE_TEST_SUITE_P(
    Messages, StartupMessageTest,
    testing::Values(
        MessageCase{"initialization_failed", kInitFailedText, kErrorCaption, MB_OK, IDOK, {IDOK}},
        MessageCase{"missing_runtime",
                    MissingRuntimeText(),
                    kWarningCaption,
                    MB_YESNO | MB_ICONQUESTION,
                    IDNO,
                    {IDYES, IDNO}},
        MessageCase{"old_adapter", kOldAdapterText, kWarningCaption, MB_OK, IDOK, {IDOK}}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

} // namespace
