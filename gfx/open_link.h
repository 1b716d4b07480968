// Web and mail addresses handed to the shell, and the addresses the saver offers.
#pragma once

#include <windows.h>

// The maker's home page (opened by the space bar and the dialog) and the page where the Direct3D
// runtime can be had (offered when it is missing). Kept together so they change in one place.
constexpr char kHomePageAddress[] = "https://www.example.com/quenbrel/";
constexpr char kRuntimeMakerAddress[] = "www.microsoft.com";
constexpr char kRuntimeDownloadAddress[] =
    "https://www.microsoft.com/en-us/download/details.aspx?id=35";

// Longest text handed to the shell, terminator excluded; longer addresses are cut.
constexpr unsigned kLinkTextChars = 255;

// The shell call that opens a text; tests put a recorder in its place so no browser starts.
using ShellOpenFunction = HINSTANCE(WINAPI*)(HWND window, LPCSTR verb, LPCSTR file,
                                             LPCSTR parameters, LPCSTR directory, INT show);
extern ShellOpenFunction g_shellOpen;

// The text OpenLink hands to the shell: a mail address (an at sign before any of '%', '/', ':')
// gets "mailto:" in front, anything else goes unchanged. At most kLinkTextChars characters.
void LinkText(const char* address, char (&text)[kLinkTextChars + 1]);

// Opens `address` with the shell's "open" verb; the shell's answer is not looked at.
void OpenLink(const char* address);
