// The configuration dialog's procedure: it fills the controls from the stored settings when the
// dialog opens, applies the enabling rules while it is open and writes every setting on OK only.
// CSaver::RunConfigDialog shows it through RunConfigDialogBox. Windows only.
#pragma once

#include <windows.h>

#include <commdlg.h>

// The dialog procedure for resource IDD_CONFIG. Returns FALSE for every message, WM_INITDIALOG
// included, so the dialog manager sets no initial focus.
INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the dialog modally with `procedure`, which hands its messages to ConfigDialogProc, and
// returns the code it ended with. Where settings text is UTF-16 (the NT family) the dialog and
// its controls are Unicode windows, so the file box holds any path the value can; elsewhere they
// are 8-bit windows, as the value is.
INT_PTR RunConfigDialogBox(DLGPROC procedure);

// Registers the trackbar class that the dialog's sliders need; call before creating the dialog.
void InitConfigDialogControls();

// The system calls the dialog depends on. Tests put recorders or other answers in their place,
// so no chooser window needs driving and the 8-bit text path can run on an NT system.
using OpenFileChooserW = BOOL(WINAPI*)(OPENFILENAMEW* chooser);
using OpenFileChooserA = BOOL(WINAPI*)(OPENFILENAMEA* chooser);
using WideTextQuery = bool (*)();
extern OpenFileChooserW g_openFileChooserW;
extern OpenFileChooserA g_openFileChooserA;
extern WideTextQuery g_usesWideText; // SettingsUseWideText by default
