// Direct registry access for the tests, independent of the settings store under test.
#include "tests/settings/stored_settings.h"

#include <cstring>

namespace {

// The same path that DeleteStoredSettings removes and that ReadStoredSettings enumerates.
constexpr wchar_t kKey[] = L"Software\\Tavimora\\Quenbrel\\Settings";

void StoreRaw(const wchar_t* name, const std::wstring& text) {
    HKEY key = nullptr;
    // Opens the key, or creates it with any missing parents; on failure nothing is stored and
    // nothing is reported.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    // The size in bytes counts the terminator: "abc" gives (3 + 1) * 2 = 8.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

} // namespace

void DeleteStoredSettings() {
    // RegDeleteKeyW removes only keys without subkeys, so deletion goes deepest first; a parent
    // still holding other subkeys stays, and a missing key is ignored.
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tavimora\\Quenbrel");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tavimora");
}

// The 8-bit texts of the tests are plain ASCII, so widening them changes no character.
void StoreSetting(const char* name, const std::string& text) {
    // Each char becomes one wchar_t of the same value, with the name's length taken from strlen.
    StoreRaw(std::wstring(name, name + strlen(name)).c_str(),
             std::wstring(text.begin(), text.end()));
}

void StoreSettingW(const wchar_t* name, const std::wstring& text) {
    StoreRaw(name, text);
}

std::map<std::wstring, StoredValue> ReadStoredSettings() {
    std::map<std::wstring, StoredValue> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return values;
    }
    // The loop ends at the first error, normally when no values remain; nameChars is reset on each
    // pass because the call overwrites it.
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD nameChars = 256;
        wchar_t data[1024] = {};
        // One wchar_t is held back, so a value that fills the buffer without a terminator still
        // ends in the buffer's zero.
        DWORD dataBytes = sizeof data - sizeof(wchar_t); // keeps a terminator at the end
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameChars, nullptr, &type,
                          reinterpret_cast<BYTE*>(data), &dataBytes) != ERROR_SUCCESS) {
            break;
        }
        // Building the wstring from `data` stops at the first 0, so the text ends at the value's
        // first terminator.
        values[name] = StoredValue{type, data};
    }
    RegCloseKey(key);
    return values;
}

bool SettingsKeyExists() {
    HKEY key = nullptr;
    // The key is opened only to learn whether it exists.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}
