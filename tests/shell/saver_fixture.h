// A CSaver on the test's own thread with real windows, the settings it reads under control, and
// the shell's "open" call recorded instead of started. Whether the saver asked to close shows as
// a WM_QUIT in the thread's queue.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "shell/saver.h"

class SaverFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a number setting for this test only; TearDown removes it again.
    void SetSetting(const char* name, int value);
    // True when the saver posted its quit message since the last call; the message is taken.
    bool TakeQuit();
    // A window of the saver's class, the main window of a saver in `mode`.
    HWND MakeSaverWindow(SaverMode mode);

    CSaver saver;
    static std::vector<std::string> openedLinks;

  private:
    static HINSTANCE WINAPI RecordShellOpen(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT);
    std::vector<std::string> settingsWritten_;
};
