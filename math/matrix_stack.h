// The reference-counted matrix stack: a stack of 16-byte aligned matrices whose top is changed
// by products with rotation, scaling and translation matrices, on the right (MultMatrix, Rotate...,
// Scale, Translate) or on the left (the ...Local operations).
#pragma once

#include "math/d3dx_math.h"

extern "C" const GUID IID_ID3DXMatrixStack; // {E3357330-CC5E-11D2-A434-00A0C90629A8}

struct ID3DXMatrixStack : IUnknown {
    // Drops the top level; the last level is never popped. S_OK in every case.
    virtual HRESULT STDMETHODCALLTYPE Pop() = 0;
    // Copies the top into a new level above it; E_OUTOFMEMORY leaves the stack as it was.
    virtual HRESULT STDMETHODCALLTYPE Push() = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadIdentity() = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadMatrix(const D3DXMATRIX* m) = 0;
    // top = top x m
    virtual HRESULT STDMETHODCALLTYPE MultMatrix(const D3DXMATRIX* m) = 0;
    // top = m x top
    virtual HRESULT STDMETHODCALLTYPE MultMatrixLocal(const D3DXMATRIX* m) = 0;
    virtual HRESULT STDMETHODCALLTYPE RotateAxis(const D3DXVECTOR3* axis, FLOAT angle) = 0;
    virtual HRESULT STDMETHODCALLTYPE RotateAxisLocal(const D3DXVECTOR3* axis, FLOAT angle) = 0;
    virtual HRESULT STDMETHODCALLTYPE RotateYawPitchRoll(FLOAT yaw, FLOAT pitch, FLOAT roll) = 0;
    virtual HRESULT STDMETHODCALLTYPE RotateYawPitchRollLocal(FLOAT yaw, FLOAT pitch,
                                                              FLOAT roll) = 0;
    virtual HRESULT STDMETHODCALLTYPE Scale(FLOAT x, FLOAT y, FLOAT z) = 0;
    virtual HRESULT STDMETHODCALLTYPE ScaleLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
    virtual HRESULT STDMETHODCALLTYPE Translate(FLOAT x, FLOAT y, FLOAT z) = 0;
    virtual HRESULT STDMETHODCALLTYPE TranslateLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
    // The top matrix, valid until the next Push.
    virtual D3DXMATRIX* STDMETHODCALLTYPE GetTop() = 0;

  protected:
    ~ID3DXMatrixStack() = default;
};

// A new stack of one identity level with room for 16; flags are not used. The caller owns the
// one reference. D3DERR_INVALIDCALL for a null stack pointer, E_OUTOFMEMORY.
extern "C" HRESULT WINAPI D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);
