// Integer row converters for the common same-size conversions of the copy engine: each writes
// exactly the bytes the float intermediate would, for every stored value and every dither
// position, and is offered only for the pairs where that has been checked exhaustively.
#pragma once

#include "texture/surface_view.h"

// One row of `width` pixels from stored source bytes to stored destination bytes.
typedef void (*FastRow)(BYTE* dest, const BYTE* source, UINT width);

// The converter for this pair of views (same box size, dither flag already set on `dest`), or
// null when the float path must do the copy: another format pair, a source colour key, or
// source and destination boxes sharing memory.
FastRow FindFastRow(const SurfaceView& dest, const SurfaceView& source);

// Converts every row of the box with `row`.
void CopyFastRows(const SurfaceView& dest, const SurfaceView& source, FastRow row);
