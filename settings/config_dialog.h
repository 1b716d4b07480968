// The configuration dialog's procedure: it fills the controls from the stored settings when the
// dialog opens, applies the enabling rules while it is open and writes every setting on OK only.
// Showing the dialog is the caller's business (CSaver::RunConfigDialog). Windows only.
#pragma once

#include <windows.h>

#include <commdlg.h>

// The dialog procedure for resource IDD_CONFIG. Returns FALSE for every message, WM_INITDIALOG
// included, so the dialog manager sets no initial focus.
INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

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
