// Runs the real Quenbrel.scr as a child process the way the screensaver host does, and finds its
// windows and message boxes. A SaverProcess that is still running when it goes out of scope is
// ended, so no test leaves a process behind.
#pragma once

#include <windows.h>

#include <string>

class SaverProcess {
  public:
    // Starts `program` with `arguments`.
    SaverProcess(const std::string& program, const std::string& arguments);
    ~SaverProcess();
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    bool Started() const { return process_.hProcess != nullptr; }
    // True when the process ended within `milliseconds`; the exit code goes to `exitCode`.
    // The calling thread's messages are handled meanwhile (a preview host lives there).
    bool WaitForExit(DWORD milliseconds, DWORD* exitCode);
    // A top-level window of this process with the class and title, waited for up to
    // `milliseconds`; null when none appears.
    HWND WaitForWindow(const char* className, const char* title, DWORD milliseconds) const;
    DWORD Id() const { return process_.dwProcessId; }
    // True once `window`'s thread handles messages (its start-up work done and its message loop
    // reached), within `milliseconds`. Input posted after that is handled at once, so a test's
    // wait for the reaction measures the reaction, not a slow start on a busy machine.
    static bool WaitUntilHandlingMessages(HWND window, DWORD milliseconds);

  private:
    PROCESS_INFORMATION process_ = {};
};

// Handles the calling thread's pending messages for about `milliseconds`.
void PumpMessagesFor(DWORD milliseconds);

// The text of a message box (its static text control).
std::string MessageBoxText(HWND box);

// Top-level windows of the saver's class that are still open, in any process.
int OpenSaverWindows();

// A per-program Wine setting (HKCU\Software\Wine\AppDefaults\<program>\<section>) that lives
// as long as this object; the keys are removed again afterwards. Wine reads these when a process
// of that file name starts: DLL overrides pick a stand-in runtime, and X11 driver options set
// how its windows meet the X server.
class WineAppSetting {
  public:
    WineAppSetting(const std::string& program, const std::string& section, const char* name,
                   const char* value);
    ~WineAppSetting();
    WineAppSetting(const WineAppSetting&) = delete;
    WineAppSetting& operator=(const WineAppSetting&) = delete;

  private:
    static constexpr char kAppDefaults[] = "Software\\Wine\\AppDefaults";
    std::string appKey_;
    std::string sectionKey_;
};
