// The configuration dialog made from the real resource and driven through its controls: what it
// shows for stored settings, the enabling rules, what OK writes, what Cancel, Escape and the
// close button leave alone, the file chooser and the home page.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "settings/config_dialog.h"
#include "settings/settings_store.h"
#include "gfx/open_link.h"
#include "tests/settings/stored_settings.h"

namespace {

using Settings = std::vector<std::pair<const char*, std::string>>;

// Check boxes in the order the state strings list them.
constexpr int kCheckBoxes[] = {IDC_USE_DESKTOP_SETTINGS, IDC_EXIT_ON_MOUSE, IDC_USE_DESKTOP,
                               IDC_USE_DEFAULT,          IDC_RANDOM_SIZE,   IDC_RANDOM_SPEED,
                               IDC_RANDOM_AMPLITUDE};
// Controls that the enabling rules switch, in the order the state strings list them.
constexpr int kRuledControls[] = {IDC_RESOLUTION,       IDC_SIZE_SLIDER, IDC_SPEED_SLIDER,
                                  IDC_AMPLITUDE_SLIDER, IDC_BACK_FILE,   IDC_BROWSE};
// Controls that stay enabled whatever is checked.
constexpr int kAlwaysEnabled[] = {IDC_CONFIG_OK,    IDC_CONFIG_CANCEL,        IDC_HOME_PAGE,
                                  IDC_COUNT_SLIDER, IDC_USE_DESKTOP_SETTINGS, IDC_EXIT_ON_MOUSE,
                                  IDC_USE_DESKTOP,  IDC_USE_DEFAULT,          IDC_RANDOM_SIZE,
                                  IDC_RANDOM_SPEED, IDC_RANDOM_AMPLITUDE};
// Sliders in the order "Size", "Count", "Speed", "Amplitude".
constexpr int kSliders[] = {IDC_SIZE_SLIDER, IDC_COUNT_SLIDER, IDC_SPEED_SLIDER,
                            IDC_AMPLITUDE_SLIDER};

// One digit per check box: 0 clear, 1 checked (2 would be the indeterminate state).
std::string CheckStates(HWND dialog) {
    std::string states;
    for (int id : kCheckBoxes) {
        states += static_cast<char>('0' + IsDlgButtonChecked(dialog, id));
    }
    return states;
}

std::string EnabledStates(HWND dialog) {
    std::string states;
    for (int id : kRuledControls) {
        states += IsWindowEnabled(GetDlgItem(dialog, id)) ? '1' : '0';
    }
    return states;
}

std::string SliderPositions(HWND dialog) {
    std::string text;
    for (int id : kSliders) {
        text += (text.empty() ? "" : ",") +
                std::to_string(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
    }
    return text;
}

std::string SliderRanges(HWND dialog) {
    std::string text;
    for (int id : kSliders) {
        text += (text.empty() ? "" : ",") +
                std::to_string(SendDlgItemMessageA(dialog, id, TBM_GETRANGEMIN, 0, 0)) + "-" +
                std::to_string(SendDlgItemMessageA(dialog, id, TBM_GETRANGEMAX, 0, 0));
    }
    return text;
}

std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

int Selection(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_GETCURSEL, 0, 0));
}

// A path with Greek and Japanese letters, outside every 8-bit code page at once.
const std::wstring kWidePath = L"C:\\Bilder\\\x03B1\x03C6\x03C1\x03CC\x03C2-\x65E5\x672C.jpg";

// What OK writes for a dialog left as it opened without stored settings.
std::map<std::wstring, StoredValue> DefaultSave() {
    std::map<std::wstring, StoredValue> values;
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {L"Resolution", L"0"},  {L"ChangeResolution", L"0"},
        {L"ExitOnMouse", L"0"}, {L"UseDesktop", L"0"},
        {L"UseDefault", L"0"},  {L"RandomSpeed", L"0"},
        {L"RandomSize", L"0"},  {L"RandomAmp", L"0"},
        {L"BackFile", L""},     {L"Count", L"12"},
        {L"Speed", L"5"},       {L"Size", L"8"},
        {L"Amplitude", L"4"}};
    for (const auto& text : texts) {
        values[text.first] = StoredValue{REG_SZ, text.second};
    }
    return values;
}

class ConfigDialog : public testing::Test {
  protected:
    void SetUp() override {
        DeleteStoredSettings();
        InitConfigDialogControls();
        openedLinks.clear();
        g_shellOpen = RecordShellOpen;
    }
    void TearDown() override {
        if (dialog != nullptr) {
            DestroyWindow(dialog);
        }
        g_shellOpen = ShellExecuteA;
        g_openFileChooserW = GetOpenFileNameW;
        g_openFileChooserA = GetOpenFileNameA;
        g_usesWideText = SettingsUseWideText;
        DeleteStoredSettings();
    }

    static void Store(const Settings& settings) {
        for (const auto& setting : settings) {
            StoreSetting(setting.first, setting.second);
        }
    }

    // What the registry holds after storing `settings` (ASCII texts) and `file` as "BackFile".
    static std::map<std::wstring, StoredValue> StoredAs(const Settings& settings,
                                                        const std::wstring& file = L"") {
        std::map<std::wstring, StoredValue> values;
        for (const auto& setting : settings) {
            const std::string& text = setting.second;
            values[std::wstring(setting.first, setting.first + strlen(setting.first))] =
                StoredValue{REG_SZ, std::wstring(text.begin(), text.end())};
        }
        if (!file.empty()) {
            values[L"BackFile"] = StoredValue{REG_SZ, file};
        }
        return values;
    }

    // A modeless dialog from the program's own resource, hidden, after WM_INITDIALOG; Unicode
    // where settings text is, as the program shows it.
    HWND Open() {
        dialog = g_usesWideText() ? CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_CONFIG),
                                                       nullptr, ConfigDialogProc, 0)
                                  : CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CONFIG),
                                                       nullptr, ConfigDialogProc, 0);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // A click as a user makes it: the button changes and notifies the dialog.
    void Click(int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

    // A modeless dialog is hidden, not destroyed, when it ends.
    void ShowAndClick(int id) {
        ShowWindow(dialog, SW_SHOWNOACTIVATE);
        Click(id);
    }

    static HINSTANCE WINAPI RecordShellOpen(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
        openedLinks.push_back(file);
        return reinterpret_cast<HINSTANCE>(33); // above 32: the shell's success
    }

    HWND dialog = nullptr;
    static std::vector<std::string> openedLinks;
};
std::vector<std::string> ConfigDialog::openedLinks;

// What the dialog shows when it opens for one set of stored settings.
struct OpenCase {
    const char* name;
    Settings stored;
    std::wstring storedFile; // "BackFile" stored as UTF-16 when not empty
    int selection;           // resolution entry, -1 for none
    const char* checks;      // kCheckBoxes
    const char* enabled;     // kRuledControls
    const char* positions;   // Size, Count, Speed, Amplitude
    std::wstring shownFile;
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfigDialogOpens : public ConfigDialog, public testing::WithParamInterface<OpenCase> {};

TEST_P(ConfigDialogOpens, ShowsTheStoredSettings) {
    const OpenCase& c = GetParam();
    Store(c.stored);
    if (!c.storedFile.empty()) {
        StoreSettingW(L"BackFile", c.storedFile);
    }
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Selection(dialog), c.selection);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(CheckStates(dialog), c.checks);
    EXPECT_EQ(EnabledStates(dialog), c.enabled);
    for (int id : kAlwaysEnabled) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << "control " << id;
    }
    EXPECT_EQ(SliderRanges(dialog), "3-12,5-20,2-10,1-7");
    EXPECT_EQ(SliderPositions(dialog), c.positions);
    EXPECT_EQ(ControlText(dialog, IDC_BACK_FILE), c.shownFile);
    // Opening writes nothing: every stored value is still what it was, and none was added.
    EXPECT_EQ(ReadStoredSettings(), StoredAs(c.stored, c.storedFile));
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ConfigDialogOpens,
    testing::Values(
        OpenCase{"nothing", {}, L"", 0, "1000000", "011111", "8,12,5,4", L""},
        OpenCase{"every_flag",
                 {{"Resolution", "3"},
                  {"ChangeResolution", "1"},
                  {"ExitOnMouse", "1"},
                  {"UseDesktop", "1"},
                  {"UseDefault", "1"},
                  {"RandomSize", "1"},
                  {"RandomSpeed", "1"},
                  {"RandomAmp", "1"},
                  {"Size", "3"},
                  {"Count", "20"},
                  {"Speed", "2"},
                  {"Amplitude", "7"}},
                 L"C:\\pictures\\lake.jpg",
                 3,
                 "0101111",
                 "100000",
                 "3,20,2,7",
                 L"C:\\pictures\\lake.jpg"},
        OpenCase{"numbers_below_range",
                 {{"Resolution", "7"},
                  {"Size", "2"},
                  {"Count", "4"},
                  {"Speed", "1"},
                  {"Amplitude", "0"}},
                 L"",
                 -1,
                 "1000000",
                 "011111",
                 "8,12,5,4",
                 L""},
        OpenCase{"numbers_above_range",
                 {{"Resolution", "5"},
                  {"Size", "13"},
                  {"Count", "30"},
                  {"Speed", "11"},
                  {"Amplitude", "8"}},
                 L"",
                 -1,
                 "1000000",
                 "011111",
                 "8,12,5,4",
                 L""},
        OpenCase{"upper_ends_of_the_ranges",
                 {{"Resolution", "4"},
                  {"Size", "12"},
                  {"Count", "5"},
                  {"Speed", "10"},
                  {"Amplitude", "1"}},
                 L"",
                 4,
                 "1000000",
                 "011111",
                 "12,5,10,1",
                 L""},
        OpenCase{"resolution_minus_one",
                 {{"Resolution", "-1"}},
                 L"",
                 -1,
                 "1000000",
                 "011111",
                 "8,12,5,4",
                 L""},
        OpenCase{"text_after_digits_and_no_digits",
                 {{"Size", "10 bubbles"}, {"Count", "many"}, {"Resolution", " 2x"}},
                 L"",
                 2,
                 "1000000",
                 "011111",
                 "10,12,5,4",
                 L""},
        // Any non-zero number counts as set and shows as a plain check mark.
        OpenCase{"flags_other_than_one",
                 {{"ChangeResolution", "5"},
                  {"ExitOnMouse", "2"},
                  {"UseDesktop", "-1"},
                  {"RandomSpeed", "7"}},
                 L"",
                 0,
                 "0110010",
                 "110100",
                 "8,12,5,4",
                 L""},
        OpenCase{
            "use_desktop", {{"UseDesktop", "1"}}, L"", 0, "1010000", "011100", "8,12,5,4", L""},
        OpenCase{"use_default_wins_over_use_desktop",
                 {{"UseDesktop", "1"}, {"UseDefault", "1"}},
                 L"",
                 0,
                 "1001000",
                 "011100",
                 "8,12,5,4",
                 L""},
        OpenCase{"file_outside_the_code_page",
                 {},
                 kWidePath,
                 0,
                 "1000000",
                 "011111",
                 "8,12,5,4",
                 kWidePath},
        // Longer than the 259 characters a path may have: read as missing, not cut.
        OpenCase{
            "file_too_long", {}, std::wstring(300, L'p'), 0, "1000000", "011111", "8,12,5,4", L""}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// Check boxes clicked one after another from a stored start, and the states that follow.
struct ClickCase {
    const char* name;
    Settings stored;
    std::vector<int> clicks;
    const char* checks;
    const char* enabled;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfigDialogClicks : public ConfigDialog, public testing::WithParamInterface<ClickCase> {};

TEST_P(ConfigDialogClicks, ApplyTheEnablingRules) {
    const ClickCase& c = GetParam();
    Store(c.stored);
    ASSERT_NE(Open(), nullptr);
    for (int id : c.clicks) {
        Click(id);
    }
    EXPECT_EQ(CheckStates(dialog), c.checks);
    EXPECT_EQ(EnabledStates(dialog), c.enabled);
    EXPECT_EQ(ReadStoredSettings(), StoredAs(c.stored)) << "a click wrote to the registry";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ConfigDialogClicks,
    testing::Values(
        ClickCase{"own_resolution", {}, {IDC_USE_DESKTOP_SETTINGS}, "0000000", "111111"},
        ClickCase{"desktop_resolution_again",
                  {},
                  {IDC_USE_DESKTOP_SETTINGS, IDC_USE_DESKTOP_SETTINGS},
                  "1000000",
                  "011111"},
        ClickCase{"random_size", {}, {IDC_RANDOM_SIZE}, "1000100", "001111"},
        ClickCase{"random_speed", {}, {IDC_RANDOM_SPEED}, "1000010", "010111"},
        ClickCase{"random_amplitude", {}, {IDC_RANDOM_AMPLITUDE}, "1000001", "011011"},
        ClickCase{"random_size_cleared_again",
                  {},
                  {IDC_RANDOM_SIZE, IDC_RANDOM_SPEED, IDC_RANDOM_AMPLITUDE, IDC_RANDOM_SIZE},
                  "1000011",
                  "010011"},
        ClickCase{"stored_random_cleared",
                  {{"RandomSpeed", "1"}},
                  {IDC_RANDOM_SPEED},
                  "1000000",
                  "011111"},
        ClickCase{"exit_on_mouse_has_no_rule", {}, {IDC_EXIT_ON_MOUSE}, "1100000", "011111"},
        ClickCase{"use_desktop", {}, {IDC_USE_DESKTOP}, "1010000", "011100"},
        ClickCase{
            "use_desktop_cleared", {}, {IDC_USE_DESKTOP, IDC_USE_DESKTOP}, "1000000", "011111"},
        ClickCase{"use_default_clears_use_desktop",
                  {{"UseDesktop", "1"}},
                  {IDC_USE_DEFAULT},
                  "1001000",
                  "011100"},
        ClickCase{"use_default_cleared_frees_the_file",
                  {{"UseDesktop", "1"}},
                  {IDC_USE_DEFAULT, IDC_USE_DEFAULT},
                  "1000000",
                  "011111"},
        ClickCase{"use_desktop_clears_use_default",
                  {{"UseDefault", "1"}},
                  {IDC_USE_DESKTOP},
                  "1010000",
                  "011100"}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// OK after some editing, and the values it writes beyond those of an untouched dialog.
struct SaveCase {
    const char* name;
    Settings stored;
    void (*edit)(HWND dialog);
    std::vector<std::pair<const wchar_t*, std::wstring>> changed;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfigDialogSaves : public ConfigDialog, public testing::WithParamInterface<SaveCase> {};

TEST_P(ConfigDialogSaves, WritesAllThirteenValuesOnOk) {
    const SaveCase& c = GetParam();
    Store(c.stored);
    ASSERT_NE(Open(), nullptr);
    if (c.edit != nullptr) {
        c.edit(dialog);
    }
    ShowAndClick(IDC_CONFIG_OK);
    EXPECT_FALSE(IsWindowVisible(dialog)) << "OK did not end the dialog";
    std::map<std::wstring, StoredValue> expected = DefaultSave();
    for (const auto& change : c.changed) {
        expected[change.first] = StoredValue{REG_SZ, change.second};
    }
    EXPECT_EQ(ReadStoredSettings(), expected);
}

void SetSlider(HWND dialog, int id, int position) {
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ConfigDialogSaves,
    testing::Values(
        SaveCase{"untouched", {}, nullptr, {}},
        // Stored numbers out of range come back as what the dialog showed.
        SaveCase{"out_of_range_values_as_shown",
                 {{"Count", "30"}, {"Resolution", "7"}, {"Size", "abc"}, {"ExitOnMouse", "5"}},
                 nullptr,
                 {{L"Resolution", L"7"}, {L"ExitOnMouse", L"1"}}},
        SaveCase{"every_control_changed",
                 {},
                 [](HWND dialog) {
                     SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_SETCURSEL, 2, 0);
                     for (int id : {IDC_USE_DESKTOP_SETTINGS, IDC_EXIT_ON_MOUSE, IDC_RANDOM_SIZE,
                                    IDC_RANDOM_SPEED, IDC_RANDOM_AMPLITUDE}) {
                         SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
                     }
                     // Disabled by their "Random" boxes, the sliders are saved all the same.
                     SetSlider(dialog, IDC_SIZE_SLIDER, 11);
                     SetSlider(dialog, IDC_COUNT_SLIDER, 6);
                     SetSlider(dialog, IDC_SPEED_SLIDER, 9);
                     SetSlider(dialog, IDC_AMPLITUDE_SLIDER, 2);
                     SetDlgItemTextW(dialog, IDC_BACK_FILE, kWidePath.c_str());
                 },
                 {{L"Resolution", L"2"},
                  {L"ChangeResolution", L"1"},
                  {L"ExitOnMouse", L"1"},
                  {L"RandomSize", L"1"},
                  {L"RandomSpeed", L"1"},
                  {L"RandomAmp", L"1"},
                  {L"Size", L"11"},
                  {L"Count", L"6"},
                  {L"Speed", L"9"},
                  {L"Amplitude", L"2"},
                  {L"BackFile", kWidePath}}},
        SaveCase{"use_desktop",
                 {},
                 [](HWND dialog) { SendDlgItemMessageA(dialog, IDC_USE_DESKTOP, BM_CLICK, 0, 0); },
                 {{L"UseDesktop", L"1"}}},
        // The file box keeps its text while "Use default" disables it; the text is saved.
        SaveCase{"use_default_keeps_the_file",
                 {{"UseDesktop", "1"}},
                 [](HWND dialog) {
                     SetDlgItemTextW(dialog, IDC_BACK_FILE, L"D:\\sky.png");
                     SendDlgItemMessageA(dialog, IDC_USE_DEFAULT, BM_CLICK, 0, 0);
                 },
                 {{L"UseDefault", L"1"}, {L"BackFile", L"D:\\sky.png"}}},
        // No entry selected and no size typed: the stored value stays.
        SaveCase{"no_resolution_selected",
                 {{"Resolution", "3"}},
                 [](HWND dialog) {
                     SendDlgItemMessageA(dialog, IDC_RESOLUTION, CB_SETCURSEL,
                                         static_cast<WPARAM>(-1), 0);
                 },
                 {{L"Resolution", L"3"}}},
        // A file name longer than the value can hold, set by another program past the box's
        // limit, is not cut into the name of some other file: the stored one stays.
        SaveCase{"file_name_too_long_keeps_the_stored_one",
                 {{"BackFile", "D:\\sky.png"}},
                 [](HWND dialog) {
                     SetDlgItemTextW(dialog, IDC_BACK_FILE, std::wstring(300, L'q').c_str());
                 },
                 {{L"BackFile", L"D:\\sky.png"}}},
        SaveCase{"file_name_too_long_without_a_stored_one",
                 {},
                 [](HWND dialog) {
                     SetDlgItemTextW(dialog, IDC_BACK_FILE, std::wstring(300, L'q').c_str());
                 },
                 {}}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// Keystrokes as a user types them into an edit box: each character, then nothing more.
void Type(HWND edit, const std::wstring& text) {
    for (wchar_t c : text) {
        SendMessageW(edit, WM_CHAR, c, 1);
    }
}

// The resolution box's own edit field, where typing goes.
HWND ResolutionEdit(HWND dialog) {
    return FindWindowExA(GetDlgItem(dialog, IDC_RESOLUTION), nullptr, "Edit", nullptr);
}

// A size typed into the resolution box (its text selected first and typed over), and what OK
// saves for "Resolution".
struct TypeCase {
    const char* name;
    Settings stored;
    std::wstring typed; // a backspace clears the selected text
    const wchar_t* saved;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfigDialogTypedResolution : public ConfigDialog,
                                    public testing::WithParamInterface<TypeCase> {};

TEST_P(ConfigDialogTypedResolution, SavesTheEntryTheTextNamesOrKeepsTheStoredOne) {
    const TypeCase& c = GetParam();
    Store(c.stored);
    ASSERT_NE(Open(), nullptr);
    Click(IDC_USE_DESKTOP_SETTINGS);
    HWND edit = ResolutionEdit(dialog);
    ASSERT_NE(edit, nullptr);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(edit, c.typed);
    // Typing leaves the list without a selection, as it does for a user.
    ASSERT_EQ(Selection(dialog), -1);
    ShowAndClick(IDC_CONFIG_OK);
    const std::map<std::wstring, StoredValue> stored = ReadStoredSettings();
    EXPECT_EQ(stored.at(L"Resolution"), (StoredValue{REG_SZ, c.saved}));
    EXPECT_EQ(stored.at(L"ChangeResolution"), (StoredValue{REG_SZ, L"1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ConfigDialogTypedResolution,
    testing::Values(TypeCase{"listed_size", {}, L"1280x1024", L"3"},
                    TypeCase{
                        "listed_size_over_a_stored_one", {{"Resolution", "1"}}, L"1600x1200", L"4"},
                    TypeCase{"blanks_and_capitals", {{"Resolution", "4"}}, L" 800 X 600 ", L"1"},
                    TypeCase{"unlisted_size", {{"Resolution", "4"}}, L"1280x1000", L"4"},
                    TypeCase{"unlisted_size_nothing_stored", {}, L"1920x1080", L"0"},
                    TypeCase{"text_cleared", {{"Resolution", "2"}}, L"\b", L"2"},
                    TypeCase{"listed_size_with_more", {{"Resolution", "2"}}, L"640x4800", L"2"},
                    TypeCase{"listed_size_then_long_text",
                             {{"Resolution", "2"}},
                             L"1280x1024" + std::wstring(40, L' ') + L"z",
                             L"2"}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// Typing or pasting stops at what the value can hold (259 characters), where the user sees it.
TEST_F(ConfigDialog, TheFileBoxTakesNoMoreThanTheValueHolds) {
    ASSERT_NE(Open(), nullptr);
    HWND edit = GetDlgItem(dialog, IDC_BACK_FILE);
    Type(edit, std::wstring(300, L'q'));
    EXPECT_EQ(GetWindowTextLengthW(edit), 259);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    const std::wstring pasted = L"C:\\" + std::wstring(290, L'p');
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
    EXPECT_EQ(ControlText(dialog, IDC_BACK_FILE), pasted.substr(0, 259));
    ShowAndClick(IDC_CONFIG_OK);
    EXPECT_EQ(ReadStoredSettings()[L"BackFile"], (StoredValue{REG_SZ, pasted.substr(0, 259)}));
}

// The dialog run modally, as the saver runs it, and ended by one posted user action.
using Action = void (*)(HWND dialog);
Action g_action = nullptr;
constexpr UINT_PTR kGuardTimer = 77;
constexpr INT_PTR kTimedOut = -77;

INT_PTR CALLBACK DrivenDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_action(dialog);
        SetTimer(dialog, kGuardTimer, 5000, nullptr);
    }
    if (message == WM_TIMER && wParam == kGuardTimer) {
        EndDialog(dialog, kTimedOut);
    }
    return ConfigDialogProc(dialog, message, wParam, lParam);
}

struct EndCase {
    const char* name;
    Action action;
    INT_PTR endCode;
    bool writes;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfigDialogEnds : public ConfigDialog, public testing::WithParamInterface<EndCase> {};

TEST_P(ConfigDialogEnds, WithItsCodeAndWritesOnlyOnOk) {
    const EndCase& c = GetParam();
    Store({{"Count", "30"}});
    g_action = c.action;
    const INT_PTR code = RunConfigDialogBox(DrivenDialog);
    EXPECT_EQ(code, c.endCode);
    const std::map<std::wstring, StoredValue> stored = ReadStoredSettings();
    if (c.writes) {
        EXPECT_EQ(stored, DefaultSave());
    } else {
        EXPECT_EQ(stored, (std::map<std::wstring, StoredValue>{{L"Count", {REG_SZ, L"30"}}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ConfigDialogEnds,
    testing::Values(EndCase{"ok_button",
                            [](HWND dialog) {
                                PostMessageA(GetDlgItem(dialog, IDC_CONFIG_OK), BM_CLICK, 0, 0);
                            },
                            IDC_CONFIG_OK, true},
                    // Enter presses the default button, "Ok".
                    EndCase{"enter_key",
                            [](HWND dialog) { PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0); },
                            IDC_CONFIG_OK, true},
                    EndCase{"cancel_button",
                            [](HWND dialog) {
                                PostMessageA(GetDlgItem(dialog, IDC_CONFIG_CANCEL), BM_CLICK, 0, 0);
                            },
                            IDC_CONFIG_CANCEL, false},
                    EndCase{"escape_key",
                            [](HWND dialog) { PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0); },
                            IDCANCEL, false},
                    EndCase{"close_button",
                            [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
                            IDCANCEL, false}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// What the modal dialog was made of, seen from inside it as it opened.
struct Windows {
    bool dialogUnicode = false;
    bool fileBoxUnicode = false;
};
Windows g_windows;

bool NotWideText() {
    return false;
}

// On the NT family the file box must hold characters outside the 8-bit code page from the first
// keystroke to the registry: the controls of an 8-bit dialog are 8-bit windows there, and an
// 8-bit edit control keeps its text in the code page and loses them. Wine's edit controls keep
// UTF-16 and call themselves Unicode whatever the dialog, so the dialog's own kind tells.
TEST_F(ConfigDialog, ModalDialogIsUnicodeWhereSettingsTextIs) {
    g_action = [](HWND dialog) {
        HWND edit = GetDlgItem(dialog, IDC_BACK_FILE);
        g_windows = Windows{IsWindowUnicode(dialog) != FALSE, IsWindowUnicode(edit) != FALSE};
        // Posted, so that the keys arrive after the dialog has filled its controls.
        for (wchar_t c : kWidePath) {
            PostMessageW(edit, WM_CHAR, c, 1);
        }
        PostMessageA(GetDlgItem(dialog, IDC_CONFIG_OK), BM_CLICK, 0, 0);
    };
    ASSERT_TRUE(SettingsUseWideText()) << "the tests run on an NT system";
    g_windows = Windows{};
    EXPECT_EQ(RunConfigDialogBox(DrivenDialog), IDC_CONFIG_OK);
    EXPECT_TRUE(g_windows.dialogUnicode);
    EXPECT_TRUE(g_windows.fileBoxUnicode);
    EXPECT_EQ(ReadStoredSettings()[L"BackFile"], (StoredValue{REG_SZ, kWidePath}));

    // Systems outside the NT family get an 8-bit dialog, matching their 8-bit value.
    DeleteStoredSettings();
    g_usesWideText = NotWideText;
    g_windows = Windows{true, true};
    EXPECT_EQ(RunConfigDialogBox(DrivenDialog), IDC_CONFIG_OK);
    EXPECT_FALSE(g_windows.dialogUnicode);
}

TEST_F(ConfigDialog, HomePageOpensTheProductsAddressAndStaysOpen) {
    ASSERT_NE(Open(), nullptr);
    ShowAndClick(IDC_HOME_PAGE);
    EXPECT_EQ(openedLinks, std::vector<std::string>{kHomePageAddress});
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(SettingsKeyExists());
}

// What the dialog handed to the file chooser, and what the chooser answers.
struct ChooserCall {
    int calls = 0;
    OPENFILENAMEW wide = {};
    OPENFILENAMEA narrow = {};
    std::wstring filterW, titleW;
    std::string filterA, titleA;
    bool bufferZeroed = false;
    BOOL answer = TRUE;
    std::wstring chosenW;
    std::string chosenA;
};
ChooserCall g_chooser;

// A double-terminated list up to and including its final terminator.
template <typename Char> std::basic_string<Char> FilterList(const Char* list) {
    const Char* end = list;
    while (end[0] != 0 || end[1] != 0) {
        ++end;
    }
    return std::basic_string<Char>(list, end + 2);
}

template <typename Char> bool AllZero(const Char* buffer, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (buffer[i] != 0) {
            return false;
        }
    }
    return true;
}

BOOL WINAPI RecordChooserW(OPENFILENAMEW* chooser) {
    ++g_chooser.calls;
    g_chooser.wide = *chooser;
    g_chooser.filterW = FilterList(chooser->lpstrFilter);
    g_chooser.titleW = chooser->lpstrTitle;
    g_chooser.bufferZeroed = AllZero(chooser->lpstrFile, chooser->nMaxFile);
    if (g_chooser.answer) {
        wcscpy(chooser->lpstrFile, g_chooser.chosenW.c_str());
    }
    return g_chooser.answer;
}

BOOL WINAPI RecordChooserA(OPENFILENAMEA* chooser) {
    ++g_chooser.calls;
    g_chooser.narrow = *chooser;
    g_chooser.filterA = FilterList(chooser->lpstrFilter);
    g_chooser.titleA = chooser->lpstrTitle;
    g_chooser.bufferZeroed = AllZero(chooser->lpstrFile, chooser->nMaxFile);
    if (g_chooser.answer) {
        strcpy(chooser->lpstrFile, g_chooser.chosenA.c_str());
    }
    return g_chooser.answer;
}

// The structure with the members the dialog sets taken out: everything else must be zero.
template <typename Chooser> bool RestIsZero(Chooser chooser) {
    chooser.lStructSize = 0;
    chooser.hwndOwner = nullptr;
    chooser.lpstrFilter = nullptr;
    chooser.lpstrFile = nullptr;
    chooser.nMaxFile = 0;
    chooser.lpstrTitle = nullptr;
    return AllZero(reinterpret_cast<const unsigned char*>(&chooser), sizeof chooser);
}

class ConfigDialogBrowse : public ConfigDialog {
  protected:
    void SetUp() override {
        ConfigDialog::SetUp();
        g_chooser = ChooserCall{};
        g_openFileChooserW = RecordChooserW;
        g_openFileChooserA = RecordChooserA;
    }
};

TEST_F(ConfigDialogBrowse, HandsTheChooserItsFilterTitleAndAnEmptyBuffer) {
    g_chooser.chosenW = kWidePath;
    ASSERT_NE(Open(), nullptr);
    SetDlgItemTextW(dialog, IDC_BACK_FILE, L"C:\\old.jpg");
    ShowAndClick(IDC_BROWSE);
    ASSERT_EQ(g_chooser.calls, 1);
    EXPECT_EQ(g_chooser.wide.lStructSize, 88u);
    EXPECT_EQ(g_chooser.wide.hwndOwner, dialog);
    EXPECT_EQ(g_chooser.filterW, std::wstring(L"Images\0*.jpg;*.bmp;*.png\0\0", 26));
    EXPECT_EQ(g_chooser.titleW, L"Select image file for background");
    EXPECT_EQ(g_chooser.wide.nMaxFile, 260u);
    EXPECT_TRUE(g_chooser.bufferZeroed) << "the chooser must open without a preset name";
    EXPECT_TRUE(RestIsZero(g_chooser.wide));
    // The choice goes into the file box only; the dialog stays and nothing is written.
    EXPECT_EQ(ControlText(dialog, IDC_BACK_FILE), kWidePath);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(SettingsKeyExists());
    Click(IDC_CONFIG_OK);
    EXPECT_EQ(ReadStoredSettings()[L"BackFile"], (StoredValue{REG_SZ, kWidePath}));
}

TEST_F(ConfigDialogBrowse, ACancelledChooserChangesNothing) {
    g_chooser.answer = FALSE;
    ASSERT_NE(Open(), nullptr);
    SetDlgItemTextW(dialog, IDC_BACK_FILE, L"C:\\old.jpg");
    ShowAndClick(IDC_BROWSE);
    EXPECT_EQ(g_chooser.calls, 1);
    EXPECT_EQ(ControlText(dialog, IDC_BACK_FILE), L"C:\\old.jpg");
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(SettingsKeyExists());
}

// Systems outside the NT family keep "BackFile" and the chooser in 8-bit text.
TEST_F(ConfigDialogBrowse, WithoutUtf16TextTheFileGoesThroughThe8BitCalls) {
    g_usesWideText = NotWideText;
    StoreSetting("BackFile", "C:\\Pictures\\lake.bmp");
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(ControlText(dialog, IDC_BACK_FILE), L"C:\\Pictures\\lake.bmp");
    g_chooser.chosenA = "E:\\new\\sky.png";
    ShowAndClick(IDC_BROWSE);
    ASSERT_EQ(g_chooser.calls, 1);
    EXPECT_EQ(g_chooser.narrow.lStructSize, 88u);
    EXPECT_EQ(g_chooser.narrow.hwndOwner, dialog);
    EXPECT_EQ(g_chooser.filterA, std::string("Images\0*.jpg;*.bmp;*.png\0\0", 26));
    EXPECT_EQ(g_chooser.titleA, "Select image file for background");
    EXPECT_EQ(g_chooser.narrow.nMaxFile, 260u);
    EXPECT_TRUE(g_chooser.bufferZeroed);
    EXPECT_TRUE(RestIsZero(g_chooser.narrow));
    EXPECT_EQ(ControlText(dialog, IDC_BACK_FILE), L"E:\\new\\sky.png");
    Click(IDC_CONFIG_OK);
    EXPECT_EQ(ReadStoredSettings()[L"BackFile"], (StoredValue{REG_SZ, L"E:\\new\\sky.png"}));
}

} // namespace
