// The nearest palette entry to a pixel: the squared distance over red, green, blue and, unless
// ignored, alpha, computed in float; the lowest index wins among equal distances.
#pragma once

#include "gfx/platform_types.h"
#include "texture/codecs/float_pixel.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The entries as red, green, blue and alpha planes.
struct PalettePlanes {
    float channel[4][256];
};

// Every entry's distance, then the first smallest: the rule itself, for any pixel.
BYTE NearestEntryFullSearch(const PalettePlanes& planes, const FloatPixel& px, bool ignoreAlpha);

// The same choice, made by looking at only the entries that can win for pixels whose channels
// lie in 0..1, and remembered per colour. Pixels outside that range take the full search.
class NearestEntrySearch {
  public:
    NearestEntrySearch(const PalettePlanes& planes, bool ignoreAlpha);
    ~NearestEntrySearch();
    NearestEntrySearch(const NearestEntrySearch&) = delete;
    NearestEntrySearch& operator=(const NearestEntrySearch&) = delete;

    BYTE Find(const FloatPixel& px);
    // Find for `count` pixels, each index stored `stride` bytes after the last.
    void FindRow(const FloatPixel* pixels, UINT count, BYTE* out, size_t stride);

    struct Cells;

  private:
    static std::atomic<Cells*>& KeptCells();
    bool MakeCells();
    void ForgetColours();
    // The entry, or -1 when memory ran out.
    template <bool kIgnoreAlpha> int FindInRange(const FloatPixel& px);
    // The handle of the list that decides for these channel values (0 when memory ran out).
    template <int kAxes> uint32_t ListOf(const float values[4]);
    // The pool offset of the list of the cell of `level` holding the fine cell `fineAt`.
    template <int kAxes> uint32_t CellList(const unsigned fineAt[4], int level, uint32_t from);
    // The handle of the list at `offset`: with `searchable`, a short list is marked to be
    // searched without going to a finer level.
    uint32_t Handle(uint32_t offset, bool searchable) const;
    // The list of the cell at `at` (cells of side 2^-bits) in the pool, made from the list at
    // `from` or, for 0, from all entries; 0 when memory ran out.
    uint32_t MakeList(const unsigned at[4], unsigned bits, uint32_t from);

    PalettePlanes planes_;
    bool ignoreAlpha_;
    // Made on the first pixel in range; without it (out of memory) every pixel is searched fully.
    std::unique_ptr<Cells> cells_;
    bool cellsFailed_ = false;
};
