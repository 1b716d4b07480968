// One reference to a COM object, released when the holder goes out of scope, so that every path
// out of a creation sequence gives back what it obtained. Windows only.
#pragma once

#include "gfx/platform_types.h"

template <typename Interface> class ComRef {
  public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { Reset(); }

    Interface* Get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // For the out parameter of a Create or Get call; gives back what was held first.
    Interface** Receive() {
        Reset();
        return &object_;
    }
    // Hands the reference to the caller, who releases it.
    Interface* Detach() {
        Interface* object = object_;
        object_ = nullptr;
        return object;
    }
    void Reset() {
        if (object_ != nullptr) {
            object_->Release();
            object_ = nullptr;
        }
    }

  private:
    Interface* object_ = nullptr;
};
