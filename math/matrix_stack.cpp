// The matrix stack object behind D3DXCreateMatrixStack. Its matrices live in one 16-byte aligned
// array that doubles when a Push reaches its end.
#include "math/matrix_stack.h"

#include "math/aligned_matrices.h"

#include <cstring>
#include <new>

extern "C" const GUID IID_ID3DXMatrixStack = {
    0xE3357330, 0xCC5E, 0x11D2, {0xA4, 0x34, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};

namespace {

// A new stack holds 16 matrices. Push grows the array before it writes past the end: at top_ 15
// and capacity 16, Grow raises capacity to 32 before index 16 is written.
constexpr DWORD kInitialCapacity = 16;

class MatrixStack final : public ID3DXMatrixStack {
  public:
    ~MatrixStack() { mathlib::FreeAlignedMatrices(matrices_); }

    // Second step of creation: the first array. False when it cannot be allocated.
    bool Init() {
        // Called once, right after construction. On failure capacity_ stays 0 and matrices_ stays
        // null.
        matrices_ = mathlib::AllocateAlignedMatrices(kInitialCapacity);
        if (!matrices_) {
            return false;
        }
        capacity_ = kInitialCapacity;
        top_ = 0;
        // The bottom matrix starts as identity, because a scaling by 1 on every axis is the
        // identity.
        LoadIdentity();
        return true;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) {
            return D3DERR_INVALIDCALL;
        }
        // Only IUnknown and the stack interface are served, and both get the same pointer. The
        // reference is taken before returning S_OK.
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ID3DXMatrixStack)) {
            *object = static_cast<ID3DXMatrixStack*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    // count_ starts at 1, so the creator already holds the first reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }

    ULONG STDMETHODCALLTYPE Release() override {
        // The count is read into a local before delete. The return value therefore never touches
        // the freed object.
        ULONG count = --count_;
        if (count == 0) {
            delete this;
        }
        return count;
    }

    HRESULT STDMETHODCALLTYPE Pop() override {
        // Popping at the bottom leaves top_ at 0 and still reports S_OK. The stack never empties,
        // so Top() always points at a valid matrix.
        if (top_ > 0) {
            --top_;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Push() override {
        // The array grows when the next index would reach capacity. If growing fails, top_ is
        // unchanged and the error is returned.
        if (top_ + 1 >= capacity_) {
            HRESULT hr = Grow();
            if (FAILED(hr)) {
                return hr;
            }
        }
        // The new level starts as a copy of the old top, so later changes leave the level below
        // untouched.
        matrices_[top_ + 1] = matrices_[top_];
        ++top_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE LoadIdentity() override {
        D3DXMatrixScaling(Top(), 1.0f, 1.0f, 1.0f);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE LoadMatrix(const D3DXMATRIX* m) override {
        if (!m) {
            return D3DERR_INVALIDCALL;
        }
        *Top() = *m;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE MultMatrix(const D3DXMATRIX* m) override {
        if (!m) {
            return D3DERR_INVALIDCALL;
        }
        // Computes top = top × m: m is applied after the current transform.
        D3DXMatrixMultiply(Top(), Top(), m);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE MultMatrixLocal(const D3DXMATRIX* m) override {
        if (!m) {
            return D3DERR_INVALIDCALL;
        }
        // Computes top = m × top: m is applied before the current transform, in local space.
        D3DXMatrixMultiply(Top(), m, Top());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE RotateAxis(const D3DXVECTOR3* axis, FLOAT angle) override {
        if (!axis) {
            return D3DERR_INVALIDCALL;
        }
        D3DXMATRIX rotation;
        // The rotation is built in a local matrix and then goes through the same path as
        // MultMatrix.
        return MultMatrix(D3DXMatrixRotationAxis(&rotation, axis, angle));
    }

    HRESULT STDMETHODCALLTYPE RotateAxisLocal(const D3DXVECTOR3* axis, FLOAT angle) override {
        if (!axis) {
            return D3DERR_INVALIDCALL;
        }
        D3DXMATRIX rotation;
        return MultMatrixLocal(D3DXMatrixRotationAxis(&rotation, axis, angle));
    }

    HRESULT STDMETHODCALLTYPE RotateYawPitchRoll(FLOAT yaw, FLOAT pitch, FLOAT roll) override {
        D3DXMATRIX rotation;
        return MultMatrix(D3DXMatrixRotationYawPitchRoll(&rotation, yaw, pitch, roll));
    }

    HRESULT STDMETHODCALLTYPE RotateYawPitchRollLocal(FLOAT yaw, FLOAT pitch, FLOAT roll) override {
        D3DXMATRIX rotation;
        return MultMatrixLocal(D3DXMatrixRotationYawPitchRoll(&rotation, yaw, pitch, roll));
    }

    HRESULT STDMETHODCALLTYPE Scale(FLOAT x, FLOAT y, FLOAT z) override {
        D3DXMATRIX scaling;
        return MultMatrix(D3DXMatrixScaling(&scaling, x, y, z));
    }

    HRESULT STDMETHODCALLTYPE ScaleLocal(FLOAT x, FLOAT y, FLOAT z) override {
        D3DXMATRIX scaling;
        return MultMatrixLocal(D3DXMatrixScaling(&scaling, x, y, z));
    }

    HRESULT STDMETHODCALLTYPE Translate(FLOAT x, FLOAT y, FLOAT z) override {
        D3DXMATRIX translation;
        return MultMatrix(D3DXMatrixTranslation(&translation, x, y, z));
    }

    HRESULT STDMETHODCALLTYPE TranslateLocal(FLOAT x, FLOAT y, FLOAT z) override {
        D3DXMATRIX translation;
        return MultMatrixLocal(D3DXMatrixTranslation(&translation, x, y, z));
    }

    D3DXMATRIX* STDMETHODCALLTYPE GetTop() override { return Top(); }

  private:
    D3DXMATRIX* Top() { return &matrices_[top_]; }

    // Doubles the array; on failure the old array stays in place.
    HRESULT Grow() {
        // The cap keeps the doubling within DWORD range. For example, 0x80000000 × 2 would wrap to
        // 0.
        if (capacity_ > 0x7FFFFFFFu) {
            return E_OUTOFMEMORY;
        }
        DWORD capacity = capacity_ * 2;
        D3DXMATRIX* matrices = mathlib::AllocateAlignedMatrices(capacity);
        if (!matrices) {
            return E_OUTOFMEMORY;
        }
        // All old slots are copied, not just those up to top_, so the array keeps its contents as
        // they were.
        std::memcpy(static_cast<void*>(matrices), matrices_, capacity_ * sizeof(D3DXMATRIX));
        mathlib::FreeAlignedMatrices(matrices_);
        matrices_ = matrices;
        capacity_ = capacity;
        return S_OK;
    }

    ULONG count_ = 1;
    DWORD capacity_ = 0;
    // top_ is the index of the current top matrix, always below capacity_.
    DWORD top_ = 0;
    D3DXMATRIX* matrices_ = nullptr;
};

} // namespace

// The flags are ignored. On any failure *stack is left unwritten.
extern "C" HRESULT WINAPI D3DXCreateMatrixStack(DWORD /*flags*/, ID3DXMatrixStack** stack) {
    if (!stack) {
        return D3DERR_INVALIDCALL;
    }
    MatrixStack* created = new (std::nothrow) MatrixStack();
    if (!created) {
        return E_OUTOFMEMORY;
    }
    if (!created->Init()) {
        // Release drops the count from 1 to 0 and deletes the half-built object.
        created->Release();
        return E_OUTOFMEMORY;
    }
    *stack = created;
    return S_OK;
}
