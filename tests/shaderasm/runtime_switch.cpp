// The "LoadDebugRuntime" switch for one test, and the stand-in runtime's loader.
#include "tests/shaderasm/runtime_switch.h"

#include <string>

namespace {

// Opened under HKEY_LOCAL_MACHINE, so the tests need write access there. RegCreateKeyEx opens the
// key, or creates it if it is absent.
constexpr char kDirect3DKey[] = "SOFTWARE\\Microsoft\\Direct3D";
constexpr char kSwitch[] = "LoadDebugRuntime";

} // namespace

// Saves the switch's current type and bytes so TearDown can restore them. The size must be reset
// to the buffer size before the query, because the query overwrites it. hadValue_ is false when
// the value is absent or larger than 64 bytes.
void RuntimeSwitch::SetUp() {
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDirect3DKey, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    savedSize_ = sizeof(saved_);
    hadValue_ =
        RegQueryValueExA(key_, kSwitch, nullptr, &savedType_, saved_, &savedSize_) == ERROR_SUCCESS;
}

// key_ stays null when the create in SetUp failed. Otherwise the saved value is written back, or a
// value the test created is deleted.
void RuntimeSwitch::TearDown() {
    if (key_ == nullptr) {
        return;
    }
    if (hadValue_) {
        RegSetValueExA(key_, kSwitch, 0, savedType_, saved_, savedSize_);
    } else {
        RegDeleteValueA(key_, kSwitch);
    }
    RegCloseKey(key_);
}

void RuntimeSwitch::Set(DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetValueExA(key_, kSwitch, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
}

void RuntimeSwitch::Remove() {
    RegDeleteValueA(key_, kSwitch);
}

HMODULE LoadStandInRuntime() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    std::string folder(path, length);
    folder.erase(folder.find_last_of("\\/") + 1);
    return LoadLibraryA((folder + "standin\\d3d8d.dll").c_str());
}

// Looks up an already-loaded d3d8d.dll by name without loading it, then calls its exported
// StandInCalls.
const StandInCall* StandInCalls() {
    HMODULE module = GetModuleHandleA("d3d8d.dll");
    if (module == nullptr) {
        return nullptr;
    }
    const auto calls = reinterpret_cast<StandInCallsFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "StandInCalls")));
    return calls != nullptr ? calls() : nullptr;
}
