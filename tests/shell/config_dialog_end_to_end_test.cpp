// Quenbrel.scr /c as the screensaver host starts it: every form of the switch shows the dialog,
// closing it without OK writes nothing, and a user who changes controls and presses OK leaves
// settings that the next full-screen run goes by. The program runs as a child process; the test
// drives its dialog with the messages a user's clicks and keys produce.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include <map>
#include <string>

#include "resources/resource_ids.h"
#include "resources/version.h"
#include "tests/settings/stored_settings.h"
#include "tests/shell/saver_process.h"

namespace {

constexpr DWORD kStartMs = 5000; // a start under Wine, window shown
// Ends promptly: well under a second on an idle machine; the bound leaves room for Wine tearing
// down the device and the process on a loaded one.
constexpr DWORD kPromptMs = 3000;
constexpr DWORD kWhileMs = 400; // long enough to see that something keeps running
constexpr char kDialogTitle[] = QUENBREL_DIALOG_TITLE;
constexpr char kChooserTitle[] = "Select image file for background";

const std::string kProgram = QUENBREL_PROGRAM;

class DialogEndToEnd : public testing::Test {
  protected:
    // Xvfb has no window manager; unmanaged windows spare Wine's wait for one on every close.
    static void SetUpTestSuite() {
        unmanaged_ = new WineAppSetting("Quenbrel.scr", "X11 Driver", "Managed", "N");
    }
    static void TearDownTestSuite() {
        delete unmanaged_;
        unmanaged_ = nullptr;
    }
    void SetUp() override { DeleteStoredSettings(); }
    void TearDown() override {
        EXPECT_EQ(OpenSaverWindows(), 0) << "a saver window was left open";
        DeleteStoredSettings();
    }

    static WineAppSetting* unmanaged_;
};
WineAppSetting* DialogEndToEnd::unmanaged_ = nullptr;

// The dialog once it is on the screen: the window exists before WM_INITDIALOG has filled it, and
// the dialog manager shows it only afterwards.
HWND WaitForShownWindow(const SaverProcess& saver, const char* title) {
    HWND window = saver.WaitForWindow("#32770", title, kStartMs);
    for (DWORD waited = 0; window != nullptr && !IsWindowVisible(window) && waited < kStartMs;
         waited += 20) {
        PumpMessagesFor(20);
    }
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

void PressButton(HWND dialog, int id) {
    // Posted: a button that opens a modal window would hold a sent message until it closes.
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

bool Checked(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::wstring ControlText(HWND control) {
    wchar_t text[512] = {};
    SendMessageW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return text;
}

// The edit box at or under `window`, where a user types.
HWND FindEdit(HWND window) {
    char className[32] = {};
    if (window == nullptr ||
        (GetClassNameA(window, className, sizeof className) && _stricmp(className, "Edit") == 0)) {
        return window;
    }
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (HWND edit = FindEdit(child)) {
            return edit;
        }
    }
    return nullptr;
}

// A way the user leaves the dialog without OK.
struct Leaving {
    const char* name;
    const char* commandLine;
    void (*leave)(HWND dialog);
};

void PrintTo(const Leaving& c, std::ostream* out) {
    *out << c.name;
}

class DialogSwitches : public DialogEndToEnd, public testing::WithParamInterface<Leaving> {};

TEST_P(DialogSwitches, ShowTheDialogAndWriteNothingWithoutOk) {
    SaverProcess saver(kProgram, GetParam().commandLine);
    ASSERT_TRUE(saver.Started());
    HWND dialog = WaitForShownWindow(saver, kDialogTitle);
    ASSERT_NE(dialog, nullptr);
    // What a user without stored settings sees first.
    EXPECT_TRUE(Checked(dialog, IDC_USE_DESKTOP_SETTINGS));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_RESOLUTION)));
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_COUNT_SLIDER, TBM_GETPOS, 0, 0), 12);
    // Changes that are not confirmed must not reach the registry.
    SendDlgItemMessageA(dialog, IDC_EXIT_ON_MOUSE, BM_CLICK, 0, 0);
    EXPECT_TRUE(Checked(dialog, IDC_EXIT_ON_MOUSE));
    GetParam().leave(dialog);
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(SettingsKeyExists());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DialogSwitches,
    testing::Values(Leaving{"slash_c_cancel", "/c",
                            [](HWND dialog) { PressButton(dialog, IDC_CONFIG_CANCEL); }},
                    Leaving{"host_number_after_colon_close_button", "/c:1234",
                            [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                    Leaving{"host_number_after_blank_escape", "/c 1234",
                            [](HWND dialog) { PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0); }},
                    Leaving{"host_number_joined_cancel", "/c1234",
                            [](HWND dialog) { PressButton(dialog, IDC_CONFIG_CANCEL); }},
                    Leaving{"upper_case_dash_escape", "-C",
                            [](HWND dialog) { PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0); }}),
    [](const testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

// Whether a full-screen run ends on mouse movement, read from its behaviour: eight moves to new
// places are more than the saver tolerates when "ExitOnMouse" is set.
bool SaverEndsOnMouseMoves() {
    SaverProcess saver(kProgram, "/s");
    HWND window = saver.WaitForWindow("CSaverClass", "Quenbrel", kStartMs);
    EXPECT_NE(window, nullptr);
    if (window == nullptr) {
        return false;
    }
    EXPECT_TRUE(SaverProcess::WaitUntilHandlingMessages(window, kStartMs))
        << "the saver did not reach its message loop";
    for (int i = 1; i <= 8; ++i) {
        PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(20 * i, 15 * i));
    }
    DWORD exitCode = 1;
    if (saver.WaitForExit(kPromptMs, &exitCode)) {
        EXPECT_EQ(exitCode, 0u);
        return true;
    }
    PostMessageA(window, WM_KEYDOWN, 'Q', 0);
    EXPECT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
    return false;
}

TEST_F(DialogEndToEnd, OkSavesTheUsersChangesAndTheNextRunGoesByThem) {
    ASSERT_FALSE(SaverEndsOnMouseMoves()) << "without settings the mouse must not end the saver";

    SaverProcess dialogRun(kProgram, "/c");
    HWND dialog = WaitForShownWindow(dialogRun, kDialogTitle);
    ASSERT_NE(dialog, nullptr);
    // A user's own resolution: clear "Use desktop settings", then pick 1024x768 in the list.
    SendDlgItemMessageA(dialog, IDC_USE_DESKTOP_SETTINGS, BM_CLICK, 0, 0);
    HWND resolution = GetDlgItem(dialog, IDC_RESOLUTION);
    ASSERT_TRUE(IsWindowEnabled(resolution));
    SendMessageA(resolution, CB_SETCURSEL, 2, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RESOLUTION, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(resolution));
    SendDlgItemMessageA(dialog, IDC_EXIT_ON_MOUSE, BM_CLICK, 0, 0);
    // Three presses of the right arrow key on the "Count" slider.
    HWND count = GetDlgItem(dialog, IDC_COUNT_SLIDER);
    for (int i = 0; i < 3; ++i) {
        SendMessageA(count, WM_KEYDOWN, VK_RIGHT, 0);
        SendMessageA(count, WM_KEYUP, VK_RIGHT, 0);
    }
    EXPECT_EQ(SendMessageA(count, TBM_GETPOS, 0, 0), 15);
    // "Random speed" takes the "Speed" slider out of use.
    SendDlgItemMessageA(dialog, IDC_RANDOM_SPEED, BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SPEED_SLIDER)));
    const std::wstring path = L"C:\\Bilder\\\x03B1\x03C6\x03C1\x03CC\x03C2.jpg";
    SendDlgItemMessageW(dialog, IDC_BACK_FILE, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(path.c_str()));
    PressButton(dialog, IDC_CONFIG_OK);
    DWORD exitCode = 1;
    ASSERT_TRUE(dialogRun.WaitForExit(kPromptMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);

    std::map<std::wstring, StoredValue> expected;
    const std::pair<const wchar_t*, std::wstring> texts[] = {
        {L"Resolution", L"2"},  {L"ChangeResolution", L"1"},
        {L"ExitOnMouse", L"1"}, {L"UseDesktop", L"0"},
        {L"UseDefault", L"0"},  {L"RandomSpeed", L"1"},
        {L"RandomSize", L"0"},  {L"RandomAmp", L"0"},
        {L"BackFile", path},    {L"Count", L"15"},
        {L"Speed", L"5"},       {L"Size", L"8"},
        {L"Amplitude", L"4"}};
    for (const auto& text : texts) {
        expected[text.first] = StoredValue{REG_SZ, text.second};
    }
    EXPECT_EQ(ReadStoredSettings(), expected);

    EXPECT_TRUE(SaverEndsOnMouseMoves()) << "the saved \"Exit on mouse move\" was not used";
}

// A size typed into the resolution box (which leaves the list without a selection) is saved as
// the entry it names, and a stored path outside every 8-bit code page comes back whole through
// the program's file box, a Unicode window.
TEST_F(DialogEndToEnd, ATypedSizeAndAWidePathReachTheRegistry) {
    const std::wstring path = L"C:\\Bilder\\\x03B1\x03C6\x03C1\x03CC\x03C2-\x65E5\x672C.jpg";
    StoreSettingW(L"BackFile", path);
    StoreSetting("Resolution", "1");
    SaverProcess saver(kProgram, "/c");
    HWND dialog = WaitForShownWindow(saver, kDialogTitle);
    ASSERT_NE(dialog, nullptr);
    HWND fileBox = GetDlgItem(dialog, IDC_BACK_FILE);
    // A Unicode dialog, whose controls are Unicode windows too (Wine's edit controls are so in
    // any dialog, so the dialog tells).
    EXPECT_TRUE(IsWindowUnicode(dialog));
    EXPECT_TRUE(IsWindowUnicode(fileBox));
    EXPECT_EQ(ControlText(fileBox), path);

    SendDlgItemMessageA(dialog, IDC_USE_DESKTOP_SETTINGS, BM_CLICK, 0, 0);
    HWND typed = FindEdit(GetDlgItem(dialog, IDC_RESOLUTION));
    ASSERT_NE(typed, nullptr);
    SendMessageW(typed, EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"1280x1024")) {
        SendMessageW(typed, WM_CHAR, c, 1);
    }
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_GETCURSEL, 0, 0), CB_ERR);
    PressButton(dialog, IDC_CONFIG_OK);
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    std::map<std::wstring, StoredValue> stored = ReadStoredSettings();
    EXPECT_EQ(stored[L"Resolution"], (StoredValue{REG_SZ, L"3"}));
    EXPECT_EQ(stored[L"ChangeResolution"], (StoredValue{REG_SZ, L"1"}));
    EXPECT_EQ(stored[L"BackFile"], (StoredValue{REG_SZ, path}));
}

// "Browse" opens the system's file chooser over the dialog; the file picked there lands in the
// file box, and the dialog lives on until the user leaves it.
TEST_F(DialogEndToEnd, BrowsePutsTheChosenFileIntoTheFileBox) {
    wchar_t folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"quenbrel-\x65E5\x672C.jpg";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    SaverProcess saver(kProgram, "/c");
    HWND dialog = WaitForShownWindow(saver, kDialogTitle);
    ASSERT_NE(dialog, nullptr);
    PressButton(dialog, IDC_BROWSE);
    HWND chooser = WaitForShownWindow(saver, kChooserTitle);
    ASSERT_NE(chooser, nullptr);
    // The only file type offered, and the file name field (an edit inside the name combo box).
    EXPECT_EQ(ControlText(GetDlgItem(chooser, cmb1)), L"Images");
    HWND name = FindEdit(GetDlgItem(chooser, cmb13));
    ASSERT_NE(name, nullptr);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageA(chooser, WM_COMMAND, IDOK, 0);
    for (DWORD waited = 0; IsWindow(chooser) && waited < kStartMs; waited += 20) {
        PumpMessagesFor(20);
    }
    EXPECT_FALSE(IsWindow(chooser));
    EXPECT_EQ(ControlText(GetDlgItem(dialog, IDC_BACK_FILE)), path);
    EXPECT_TRUE(IsWindowVisible(dialog));
    PressButton(dialog, IDC_CONFIG_CANCEL);
    DWORD exitCode = 1;
    ASSERT_TRUE(saver.WaitForExit(kPromptMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(SettingsKeyExists());
    DeleteFileW(path.c_str());
}

} // namespace
