// The LC_NUMERIC switch around one parse.
#include "shaderasm/numeric_locale.h"

#include <clocale>
#include <cstring>
#include <new>

namespace shaderasm {

namespace {

bool IsCLocale(const char* name) {
    return std::strcmp(name, "C") == 0;
}

} // namespace

// The name is copied because a later setlocale call may overwrite the returned string. If it
// cannot be read or copied, the switch to "C" still happens, and the destructor restores nothing.
NumericLocaleScope::NumericLocaleScope() {
    if (const char* name = std::setlocale(LC_NUMERIC, nullptr)) {
        const size_t length = std::strlen(name);
        saved_.reset(new (std::nothrow) char[length + 1]);
        if (saved_ != nullptr) {
            std::memcpy(saved_.get(), name, length + 1);
        }
    }
    if (saved_ == nullptr || !IsCLocale(saved_.get())) {
        std::setlocale(LC_NUMERIC, "C");
    }
}

// Restores only when a non-"C" name was saved; an entry locale of "C" was never changed.
NumericLocaleScope::~NumericLocaleScope() {
    if (saved_ != nullptr && !IsCLocale(saved_.get())) {
        std::setlocale(LC_NUMERIC, saved_.get());
    }
}

} // namespace shaderasm
