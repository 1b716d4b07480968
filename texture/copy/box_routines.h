// The integer 2:1 box reductions that work directly on stored pixels: each field of a
// destination pixel is the rounded mean (f00 + f01 + f10 + f11 + 2) >> 2 of its 2 x 2 source
// block, fields that mean nothing written as 0. Only exact 2:1 reductions of even sizes.
#pragma once

#include "gfx/platform_types.h"

// Destination, source, source width and height (both even, at least 2), source row pitch and
// destination row pitch in bytes. Always S_OK.
typedef HRESULT (*BoxRoutine)(BYTE* dest, const BYTE* source, UINT sourceWidth, UINT sourceHeight,
                              UINT sourcePitch, UINT destPitch);

// The routine the copy engine uses for a format: for D3DFMT_A8R8G8B8 and D3DFMT_X8R8G8B8 the
// process-wide slot (chosen on its first call), for the others the plain routine; null for
// formats without one.
BoxRoutine FindBoxRoutine(D3DFORMAT format);

// The plain routine of a format, the reference for every other; null for formats without one.
BoxRoutine PlainBoxRoutine(D3DFORMAT format);

// The MMX routine for 32-bit pixels: all four bytes averaged (so the X byte of D3DFMT_X8R8G8B8
// is the mean of the four X bytes). Widths that are not a multiple of 4 go to the plain
// D3DFMT_A8R8G8B8 routine. Call only where the processor has MMX; null in builds without it.
BoxRoutine MmxBoxRoutine();

// The SSE2 routine for 32-bit pixels: the MMX routine's bytes (all four bytes averaged), four
// destination pixels a step, any even width. Call only where the processor has SSE2; null in
// builds without it.
BoxRoutine Sse2BoxRoutine();

// The AVX2 routine for 32-bit pixels: the SSE2 routine's bytes, eight destination pixels a step,
// any even width. Call only where HasAvx2(); null in builds without it.
BoxRoutine Avx2BoxRoutine();

// The AVX-512 routine for 32-bit pixels: the SSE2 routine's bytes, sixteen destination pixels a
// step, any even width. Call only where HasAvx512Bw(); null in builds without it.
BoxRoutine Avx512BoxRoutine();

// Whichever routines the selector put into the two slots: where the processor has MMX (and it
// is not switched off), the fastest vector routine it runs (AVX-512, AVX2, SSE2, then MMX: all
// write the same bytes); the plain ones otherwise. For tests; fills the slots if they are still
// empty.
BoxRoutine SelectedBoxRoutine(D3DFORMAT format);
