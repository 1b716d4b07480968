// The picture behind the bubbles: the desktop captured at start-up, the built-in picture or the
// user's file, as the settings choose. Windows only.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include <vector>

#include "scene/scene_settings.h"

// Largest capture file read into memory; a screen of 8192 x 8192 at 32 bits is 256 MiB.
constexpr DWORD kMaxDesktopPictureBytes = 256u << 20;

// Makes the background texture. A picture that cannot be made leaves the texture null; it never
// fails the scene. On the first use of the desktop capture its file is read into
// `desktopPicture` (the caller deletes the file); every later scene, one made anew after a lost
// device included, is made from those bytes.
IDirect3DTexture8* CreateBackground(IDirect3DDevice8* device, HMODULE module,
                                    const SceneSettings& settings, bool nonPow2Conditional,
                                    std::vector<BYTE>& desktopPicture);

// The whole file at `path` into `bytes`; false (and `bytes` empty) when it cannot be read or is
// larger than `limit`.
bool ReadWholeFile(const wchar_t* path, DWORD limit, std::vector<BYTE>& bytes);
