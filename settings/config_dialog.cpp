// The configuration dialog: controls filled from the registry on opening, enabling rules on every
// check box click, all thirteen values written back on OK and nothing written otherwise.
#include "settings/config_dialog.h"

#include <commctrl.h>

#include <cstring>

#include "resources/resource_ids.h"
#include "settings/setting_ranges.h"
#include "settings/settings_store.h"
#include "gfx/open_link.h"

OpenFileChooserW g_openFileChooserW = GetOpenFileNameW;
OpenFileChooserA g_openFileChooserA = GetOpenFileNameA;
WideTextQuery g_usesWideText = SettingsUseWideText;

namespace {

// "BackFile" buffers: 260 characters (or bytes), terminator included.
constexpr int kBackFileChars = 260;
// Room for what can be typed into the resolution box and still name an entry, with some blanks.
constexpr int kResolutionTextChars = 32;

// The chooser gets the whole structure, with the three members added for Windows 2000: 88 bytes
// in this 32-bit program.
static_assert(sizeof(void*) != 4 || sizeof(OPENFILENAMEW) == 88, "OPENFILENAMEW layout");
static_assert(sizeof(void*) != 4 || sizeof(OPENFILENAMEA) == 88, "OPENFILENAMEA layout");

struct SliderSetting {
    int id;
    const NumberSetting* setting;
};

// The order in which the sliders are filled when the dialog opens.
constexpr SliderSetting kSliders[] = {{IDC_SIZE_SLIDER, &kSizeSetting},
                                      {IDC_COUNT_SLIDER, &kCountSetting},
                                      {IDC_SPEED_SLIDER, &kSpeedSetting},
                                      {IDC_AMPLITUDE_SLIDER, &kAmplitudeSetting}};

// A "Random" check box and the slider it takes over.
struct RandomSetting {
    int checkBox;
    const char* name;
    int slider;
};

// The order in which they are filled when the dialog opens.
constexpr RandomSetting kRandomSettings[] = {
    {IDC_RANDOM_SPEED, "RandomSpeed", IDC_SPEED_SLIDER},
    {IDC_RANDOM_SIZE, "RandomSize", IDC_SIZE_SLIDER},
    {IDC_RANDOM_AMPLITUDE, "RandomAmp", IDC_AMPLITUDE_SLIDER}};

// The flags saved after "ChangeResolution", each the check state of its box, in saving order.
struct FlagControl {
    const char* name;
    int checkBox;
};
constexpr FlagControl kSavedFlags[] = {
    {"ExitOnMouse", IDC_EXIT_ON_MOUSE}, {"UseDesktop", IDC_USE_DESKTOP},
    {"UseDefault", IDC_USE_DEFAULT},    {"RandomSpeed", IDC_RANDOM_SPEED},
    {"RandomSize", IDC_RANDOM_SIZE},    {"RandomAmp", IDC_RANDOM_AMPLITUDE}};

// The slider positions saved after "BackFile", in saving order.
constexpr SliderSetting kSavedSliders[] = {{IDC_COUNT_SLIDER, &kCountSetting},
                                           {IDC_SPEED_SLIDER, &kSpeedSetting},
                                           {IDC_SIZE_SLIDER, &kSizeSetting},
                                           {IDC_AMPLITUDE_SLIDER, &kAmplitudeSetting}};

bool IsChecked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// Stored flags are normalised: any non-zero number shows as a plain check mark.
void SetChecked(HWND dialog, int id, bool checked) {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void EnableControl(HWND dialog, int id, bool enabled) {
    EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE);
}

void ApplyResolutionRule(HWND dialog) {
    EnableControl(dialog, IDC_RESOLUTION, !IsChecked(dialog, IDC_USE_DESKTOP_SETTINGS));
}

void ApplyRandomRule(HWND dialog, const RandomSetting& random) {
    EnableControl(dialog, random.slider, !IsChecked(dialog, random.checkBox));
}

// A file name can be typed or browsed for only while neither background box is checked.
void ApplyBackFileRule(HWND dialog) {
    const bool free = !IsChecked(dialog, IDC_USE_DESKTOP) && !IsChecked(dialog, IDC_USE_DEFAULT);
    EnableControl(dialog, IDC_BACK_FILE, free);
    EnableControl(dialog, IDC_BROWSE, free);
}

// "Use desktop" and "Use default" exclude each other: checking one clears the other.
void OnBackgroundClicked(HWND dialog, int clicked, int other) {
    if (IsChecked(dialog, clicked)) {
        SetChecked(dialog, other, false);
    }
    ApplyBackFileRule(dialog);
}

// The box takes no more than the stored value can hold, so a typed or pasted path stops at the
// limit where the user sees it rather than being cut when saved.
void ShowBackFile(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_BACK_FILE);
    SendMessageA(edit, EM_LIMITTEXT, kBackFileChars - 1, 0);
    if (g_usesWideText()) {
        wchar_t path[kBackFileChars] = {};
        ReadSettingStringW(L"Settings", L"BackFile", path, kBackFileChars);
        SetWindowTextW(edit, path);
    } else {
        char path[kBackFileChars] = {};
        ReadSettingString(kSettingsSection, "BackFile", path, kBackFileChars);
        SetWindowTextA(edit, path);
    }
}

// Text set into the box by another program can pass its limit; a cut path would name some other
// file, so the stored one is kept then.
void SaveBackFile(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_BACK_FILE);
    if (g_usesWideText()) {
        wchar_t path[kBackFileChars] = {};
        if (GetWindowTextLengthW(edit) >= kBackFileChars) {
            ReadSettingStringW(L"Settings", L"BackFile", path, kBackFileChars);
        } else {
            GetWindowTextW(edit, path, kBackFileChars);
        }
        WriteSettingStringW(L"Settings", L"BackFile", path);
    } else {
        char path[kBackFileChars] = {};
        if (GetWindowTextLengthA(edit) >= kBackFileChars) {
            ReadSettingString(kSettingsSection, "BackFile", path, kBackFileChars);
        } else {
            GetWindowTextA(edit, path, kBackFileChars);
        }
        WriteSettingString(kSettingsSection, "BackFile", path);
    }
}

// The list entry that `typed` names, blanks and letter case aside; -1 when it names none.
int ResolutionNamed(const char* typed) {
    char compact[kResolutionTextChars] = {};
    size_t length = 0;
    for (const char* c = typed; *c != '\0'; ++c) {
        if (*c == ' ' || *c == '\t') {
            continue;
        }
        if (length + 1 == sizeof compact) {
            return -1;
        }
        compact[length++] = static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
    for (int i = 0; i < kResolutionCount; ++i) {
        if (strcmp(compact, kResolutionNames[i]) == 0) {
            return i;
        }
    }
    return -1;
}

// The box is editable, and typing in it clears the selection: the typed text then counts when it
// names an entry, and otherwise the stored value stays (saving no entry at all would switch a
// "ChangeResolution" run to 640 x 480).
int ChosenResolution(HWND dialog) {
    HWND box = GetDlgItem(dialog, IDC_RESOLUTION);
    const int selected = static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0));
    if (selected >= 0) {
        return selected;
    }
    char typed[kResolutionTextChars] = {};
    const bool whole = GetWindowTextLengthA(box) < kResolutionTextChars;
    const int named =
        whole && GetWindowTextA(box, typed, kResolutionTextChars) > 0 ? ResolutionNamed(typed) : -1;
    return named >= 0 ? named : ReadSettingInt(kSettingsSection, "Resolution", 0);
}

void CentreOnPrimaryScreen(HWND dialog) {
    RECT rect = {};
    GetWindowRect(dialog, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    MoveWindow(dialog, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, TRUE);
}

void FillControls(HWND dialog) {
    HWND resolution = GetDlgItem(dialog, IDC_RESOLUTION);
    for (const char* name : kResolutionNames) {
        SendMessageA(resolution, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    // An index outside the list selects nothing; OK then keeps it unless a listed size is typed.
    SendMessageA(resolution, CB_SETCURSEL,
                 static_cast<WPARAM>(ReadSettingInt(kSettingsSection, "Resolution", 0)), 0);
    SetChecked(dialog, IDC_USE_DESKTOP_SETTINGS, !ReadFlagSetting("ChangeResolution"));
    SetChecked(dialog, IDC_EXIT_ON_MOUSE, ReadFlagSetting("ExitOnMouse"));

    // A stored "UseDefault" wins over "UseDesktop", as it does in the scene.
    const bool useDefault = ReadFlagSetting("UseDefault");
    SetChecked(dialog, IDC_USE_DEFAULT, useDefault);
    SetChecked(dialog, IDC_USE_DESKTOP, !useDefault && ReadFlagSetting("UseDesktop"));

    for (const RandomSetting& random : kRandomSettings) {
        SetChecked(dialog, random.checkBox, ReadFlagSetting(random.name));
        ApplyRandomRule(dialog, random);
    }
    ShowBackFile(dialog);
    ApplyBackFileRule(dialog);
    ApplyResolutionRule(dialog);

    for (const SliderSetting& slider : kSliders) {
        const int position = ReadNumberSetting(*slider.setting);
        HWND control = GetDlgItem(dialog, slider.id);
        SendMessageA(control, TBM_SETRANGEMIN, TRUE, slider.setting->minimum);
        SendMessageA(control, TBM_SETRANGEMAX, TRUE, slider.setting->maximum);
        SendMessageA(control, TBM_SETPOS, TRUE, position);
    }
    CentreOnPrimaryScreen(dialog);
}

void SaveControls(HWND dialog) {
    WriteSettingInt(kSettingsSection, "Resolution", ChosenResolution(dialog));
    WriteSettingInt(kSettingsSection, "ChangeResolution",
                    IsChecked(dialog, IDC_USE_DESKTOP_SETTINGS) ? 0 : 1);
    for (const FlagControl& flag : kSavedFlags) {
        WriteSettingInt(kSettingsSection, flag.name, IsChecked(dialog, flag.checkBox) ? 1 : 0);
    }
    SaveBackFile(dialog);
    // A slider disabled by its "Random" box keeps its position and is saved all the same.
    for (const SliderSetting& slider : kSavedSliders) {
        const int position =
            static_cast<int>(SendDlgItemMessageA(dialog, slider.id, TBM_GETPOS, 0, 0));
        WriteSettingInt(kSettingsSection, slider.setting->name, position);
    }
}

void BrowseForBackFile(HWND dialog) {
    if (g_usesWideText()) {
        wchar_t path[kBackFileChars] = {};
        OPENFILENAMEW chooser = {};
        chooser.lStructSize = sizeof chooser;
        chooser.hwndOwner = dialog;
        chooser.lpstrFilter = L"Images\0*.jpg;*.bmp;*.png\0";
        chooser.lpstrFile = path;
        chooser.nMaxFile = kBackFileChars;
        chooser.lpstrTitle = L"Select image file for background";
        if (g_openFileChooserW(&chooser)) {
            SetDlgItemTextW(dialog, IDC_BACK_FILE, path);
        }
    } else {
        char path[kBackFileChars] = {};
        OPENFILENAMEA chooser = {};
        chooser.lStructSize = sizeof chooser;
        chooser.hwndOwner = dialog;
        chooser.lpstrFilter = "Images\0*.jpg;*.bmp;*.png\0";
        chooser.lpstrFile = path;
        chooser.nMaxFile = kBackFileChars;
        chooser.lpstrTitle = "Select image file for background";
        if (g_openFileChooserA(&chooser)) {
            SetDlgItemTextA(dialog, IDC_BACK_FILE, path);
        }
    }
}

void OnCommand(HWND dialog, int id) {
    switch (id) {
    case IDC_CONFIG_OK:
        SaveControls(dialog);
        EndDialog(dialog, IDC_CONFIG_OK);
        break;
    case IDC_CONFIG_CANCEL:
    case IDCANCEL:
        EndDialog(dialog, id);
        break;
    case IDC_HOME_PAGE:
        OpenLink(kHomePageAddress);
        break;
    case IDC_USE_DESKTOP_SETTINGS:
        ApplyResolutionRule(dialog);
        break;
    case IDC_USE_DESKTOP:
        OnBackgroundClicked(dialog, IDC_USE_DESKTOP, IDC_USE_DEFAULT);
        break;
    case IDC_USE_DEFAULT:
        OnBackgroundClicked(dialog, IDC_USE_DEFAULT, IDC_USE_DESKTOP);
        break;
    case IDC_BROWSE:
        BrowseForBackFile(dialog);
        break;
    default:
        for (const RandomSetting& random : kRandomSettings) {
            if (random.checkBox == id) {
                ApplyRandomRule(dialog, random);
            }
        }
        break;
    }
}

} // namespace

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillControls(dialog);
        break;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        break;
    }
    return FALSE;
}

INT_PTR RunConfigDialogBox(DLGPROC procedure) {
    if (g_usesWideText()) {
        return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONFIG), nullptr, procedure, 0);
    }
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_CONFIG), nullptr, procedure, 0);
}

void InitConfigDialogControls() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
}
