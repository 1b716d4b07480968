// Starting and watching the saver as a child process.
#include "tests/shell/saver_process.h"

#include <cstring>

namespace {

// Sets the pause, in milliseconds, between searches in WaitForWindow and between queue checks in
// PumpMessagesFor.
constexpr DWORD kPollMs = 20;

// Is passed to MatchWindow through the LPARAM: the process, class and title to match, with found
// left null until a window matches.
struct WindowQuery {
    DWORD process;
    const char* className;
    const char* title;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first top-level window whose process, class and title
// all match exactly. A title longer than 127 characters is cut short and so never matches.
BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    WindowQuery* query = reinterpret_cast<WindowQuery*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = {};
    char title[128] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, title, sizeof title);
    if (process == query->process && strcmp(className, query->className) == 0 &&
        strcmp(title, query->title) == 0) {
        query->found = window;
        return FALSE;
    }
    return TRUE;
}

// Takes the first Static child, with the class compared case-insensitively, that has text, so a
// text-less Static such as an icon is passed over. The text, up to 511 characters, goes into the
// std::string behind the LPARAM.
BOOL CALLBACK FindStaticText(HWND child, LPARAM parameter) {
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    char text[512] = {};
    if (_stricmp(className, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0) {
        *reinterpret_cast<std::string*>(parameter) = text;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CountSaverWindow(HWND window, LPARAM parameter) {
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    // No process is compared, so saver windows of the test's own process count too.
    if (strcmp(className, "CSaverClass") == 0) {
        ++*reinterpret_cast<int*>(parameter);
    }
    return TRUE;
}

} // namespace

SaverProcess::SaverProcess(const std::string& program, const std::string& arguments) {
    // Quotes the program so a path with spaces stays one argument. The command line is passed as a
    // writable buffer because CreateProcessA may change it.
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty()) {
        commandLine += " " + arguments;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process_)) {
        // After a failed start process_ is zeroed, so Started() is false and the destructor
        // returns at once.
        process_ = PROCESS_INFORMATION{};
    }
}

SaverProcess::~SaverProcess() {
    if (process_.hProcess == nullptr) {
        return;
    }
    // When the process is still running after a zero wait, it is ended with exit code 1, with up
    // to 5 seconds for that, before the handles are closed.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

bool SaverProcess::WaitForExit(DWORD milliseconds, DWORD* exitCode) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap. Once the
        // time is up, left is 0 and the round only polls; for example, 1000 ms allowed and 1200
        // elapsed gives left 0.
        const DWORD elapsed = GetTickCount() - start;
        const DWORD left = elapsed < milliseconds ? milliseconds - elapsed : 0;
        const DWORD result =
            MsgWaitForMultipleObjects(1, &process_.hProcess, FALSE, left, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0) {
            GetExitCodeProcess(process_.hProcess, exitCode);
            return true;
        }
        // WAIT_OBJECT_0 + 1 means input for this thread arrived. It is handled and the wait
        // resumes with the time left; a timeout or failure returns false.
        if (result != WAIT_OBJECT_0 + 1) {
            return false;
        }
        PumpMessagesFor(0);
    }
}

bool SaverProcess::WaitUntilHandlingMessages(HWND window, DWORD milliseconds) {
    // A sent message is handled only where the thread looks for messages: in the saver, its loop.
    DWORD_PTR result = 0;
    // WM_NULL does nothing, so a nonzero return only shows that the window's thread took the
    // message within the timeout.
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, milliseconds, &result) != 0;
}

HWND SaverProcess::WaitForWindow(const char* className, const char* title,
                                 DWORD milliseconds) const {
    const DWORD start = GetTickCount();
    // The do-while makes even a 0 ms wait search once.
    do {
        WindowQuery query = {process_.dwProcessId, className, title, nullptr};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
        if (query.found != nullptr) {
            return query.found;
        }
        PumpMessagesFor(kPollMs);
    } while (GetTickCount() - start < milliseconds);
    return nullptr;
}

void PumpMessagesFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // With 0 ms the queue is emptied once and nothing waits. Otherwise each round sleeps up to
        // 20 ms or until input arrives.
        if (milliseconds > 0) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
        }
    } while (GetTickCount() - start < milliseconds);
}

std::string MessageBoxText(HWND box) {
    std::string text;
    EnumChildWindows(box, FindStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

int OpenSaverWindows() {
    int count = 0;
    EnumWindows(CountSaverWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

WineAppSetting::WineAppSetting(const std::string& program, const std::string& section,
                               const char* name, const char* value)
    : appKey_(std::string(kAppDefaults) + "\\" + program), sectionKey_(appKey_ + "\\" + section) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, sectionKey_.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
        // The size counts the terminating null that REG_SZ data carries.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>(strlen(value) + 1));
        RegCloseKey(key);
    }
}

WineAppSetting::~WineAppSetting() {
    // RegDeleteKeyA does not remove a key that still has subkeys, so the section goes first. The
    // program key stays if other sections remain under it.
    RegDeleteKeyA(HKEY_CURRENT_USER, sectionKey_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, appKey_.c_str());
}
