// The picture of the desktop that "UseDesktop" puts behind the bubbles: taken at start-up, before
// any saver window shows, written as a BMP to a temporary file and deleted again once the scene
// has loaded it, or on any way out of the process before that.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr int kCapturePathChars = 260;

// The path of the capture file; empty while there is none.
extern wchar_t g_captureFile[kCapturePathChars];

// True when the last capture found the desktop blank or one flat colour (as on a separate secure
// desktop); no file is written then, and the scene shows the built-in picture instead.
extern bool g_captureFlat;

// Copies the primary display into a bottom-up BMP in the temporary folder (or the fixed fallback
// path) and puts the file's path into `path`. False when nothing usable was written.
bool CaptureDesktop(wchar_t (&path)[kCapturePathChars]);

// The capture of `source`'s rectangle (0, 0, width, height) at `bitsPerPixel`, written as
// CaptureDesktop writes the screen (the same flat rule, path and file). At 8 bits or fewer the
// section's colour table is `palette` (`paletteSize` entries), so the copy keeps the colours;
// CaptureDesktop passes the display's own palette.
bool CaptureDeviceContext(HDC source, int width, int height, int bitsPerPixel,
                          const PALETTEENTRY* palette, uint32_t paletteSize,
                          wchar_t (&path)[kCapturePathChars]);

// Whether a run with these settings will show the desktop picture: only the modes that draw a
// scene, with "UseDesktop" set and "UseDefault" clear.
bool DesktopPictureWanted(bool drawsScene);

// Deletes the capture file, if any, and forgets its path. Safe to call on every way out.
void DiscardDesktopCapture();
