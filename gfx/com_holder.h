// One reference to a COM object, released when the holder goes, so that every path out of a
// sequence of Create and Get calls gives back what it obtained.
#pragma once

template <typename T> class ComHolder {
  public:
    ComHolder() = default;
    ~ComHolder() { Reset(); }
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For calls that hand out a reference: the holder must be empty.
    T** Receive() {
        Reset();
        return &object_;
    }
    void Reset() {
        if (object_) {
            object_->Release();
            object_ = nullptr;
        }
    }
    // Hands the reference to the caller, who releases it.
    T* Detach() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }
    // Takes over the other holder's reference, releasing its own.
    void TakeFrom(ComHolder& other) {
        if (this != &other) {
            Reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
    }

  private:
    T* object_ = nullptr;
};
