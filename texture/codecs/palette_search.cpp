// The nearest-entry rule, and a search that gives the same index while computing the distance of
// a few entries only.
//
// Pixels in 0..1 fall into cells of a grid over the channels. For one cell, entry j is left out
// when some entry k is nearer than j to every point of the cell by more than kMargin: the
// exact difference d_j(q) - d_k(q) is linear in q, so its minimum over the cell is found channel
// by channel. The float distances differ from the exact ones by at most 7 roundings of relative
// size 2^-23 (any rounding mode, with or without fused or wider arithmetic), under 3e-6 for
// distances up to 4, so a left-out entry's float distance always exceeds k's and it can neither
// be the smallest nor tie with it. The remaining entries are compared with the rule's own float
// distances, in index order, and the first smallest is the rule's answer; a cell with one entry
// left needs no distance at all. Answers are also remembered by the pixel's exact bits.
#include "texture/codecs/palette_search.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr int kLevels = 3;

// Cells have side 2^-bits: 1/8, 1/16, 1/32 over four channels (2^20 fine cells, whose table takes
// memory only where it is used); 1/8, 1/16, 1/64 over three; 1/8, 1/64, 1/256 over fewer.
constexpr unsigned LevelBits(int axes, int level) {
    return level == 0 ? 3 : level == 1 ? (axes >= 3 ? 4 : 6) : (axes == 4 ? 5 : axes == 3 ? 6 : 8);
}
// Lists with fewer entries than this plus one are searched rather than refined further.
constexpr unsigned kShortList = 3;
constexpr double kMargin = 1e-4;
// The middle and fine tables hold handles rather than bare pool offsets, so that most pixels need
// no read of the pool to know what to do: a one-entry cell's handle is the entry itself with
// kOneEntry set, a middle list short enough to search has kShort set beside its offset, and any
// other handle is the offset. Offsets stay below kShort, as the pool stays below 2^30 bytes.
constexpr uint32_t kOneEntry = 1u << 31;
constexpr uint32_t kShort = 1u << 30;
constexpr unsigned kCacheBits = 8;

template <bool kIgnoreAlpha> BYTE FullSearch(const PalettePlanes& palette, const FloatPixel& px) {
    const float(&planes)[4][256] = palette.channel;
    // Distances first (a loop the compiler vectorises over the channel planes), then the first
    // smallest one.
    float distance[256];
    for (int i = 0; i < 256; ++i) {
        const float dr = px.r - planes[0][i];
        const float dg = px.g - planes[1][i];
        const float db = px.b - planes[2][i];
        const float da = kIgnoreAlpha ? 0.0f : px.a - planes[3][i];
        distance[i] = dr * dr + dg * dg + db * db + da * da;
    }
    // Eight independent lanes (lane j sees entries j, j + 8, ...), merged so that among equal
    // distances the lowest index wins.
    float laneDistance[8];
    int laneIndex[8];
    for (int j = 0; j < 8; ++j) {
        laneDistance[j] = distance[j];
        laneIndex[j] = j;
    }
    for (int i = 8; i < 256; i += 8) {
        for (int j = 0; j < 8; ++j) {
            const bool nearer = distance[i + j] < laneDistance[j];
            laneDistance[j] = nearer ? distance[i + j] : laneDistance[j];
            laneIndex[j] = nearer ? i + j : laneIndex[j];
        }
    }
    int best = laneIndex[0];
    float bestDistance = laneDistance[0];
    for (int j = 1; j < 8; ++j) {
        if (laneDistance[j] < bestDistance ||
            (laneDistance[j] == bestDistance && laneIndex[j] < best)) {
            best = laneIndex[j];
            bestDistance = laneDistance[j];
        }
    }
    return BYTE(best);
}

// The full search's distance of one entry, rounded to float as its array of distances is.
template <bool kIgnoreAlpha>
float EntryDistance(const PalettePlanes& palette, const FloatPixel& px, unsigned i) {
    const float dr = px.r - palette.channel[0][i];
    const float dg = px.g - palette.channel[1][i];
    const float db = px.b - palette.channel[2][i];
    const float da = kIgnoreAlpha ? 0.0f : px.a - palette.channel[3][i];
#if FLT_EVAL_METHOD != 0
    volatile float stored = dr * dr + dg * dg + db * db + da * da;
    return stored;
#else
    return dr * dr + dg * dg + db * db + da * da;
#endif
}

bool InUnitRange(float v) {
    return v >= 0.0f && v <= 1.0f;
}

uint32_t Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
} // namespace

// Three grids over the channels in which the entries differ (the others add the same exact amount
// to every entry's distance): coarse cells of side 1/8, whose lists are made from all entries,
// then middle and fine cells, each inside a cell of the grid before, whose lists are made from
// that cell's list. Fine cells are visited only where the middle cell has more than one entry. A
// list is stored as its length less one, then the entry indices in increasing order.
struct NearestEntrySearch::Cells {
    struct Remembered {
        uint32_t key[4];
        BYTE index;
    };

    ~Cells() {
        for (uint32_t* level : lists) {
            std::free(level);
        }
        std::free(pool);
    }

    // What the lists were made for.
    PalettePlanes planes;
    bool ignoreAlpha = false;
    int axes = 0;
    int axis[4] = {};
    // The entries on those channels, and their squared lengths there.
    double coord[4][256];
    double norm[256];
    // Per level, the offsets of the cells' lists in the pool; 0 for a cell not yet made.
    uint32_t* lists[kLevels] = {};
    BYTE* pool = nullptr;
    size_t poolUsed = 1;
    size_t poolSize = 0;
    Remembered remembered[1u << kCacheBits];
};

BYTE NearestEntryFullSearch(const PalettePlanes& planes, const FloatPixel& px, bool ignoreAlpha) {
    return ignoreAlpha ? FullSearch<true>(planes, px) : FullSearch<false>(planes, px);
}

NearestEntrySearch::NearestEntrySearch(const PalettePlanes& planes, bool ignoreAlpha)
    : planes_(planes), ignoreAlpha_(ignoreAlpha) {}

// The lists depend only on the palette, so the last search's are kept for the next one with the
// same palette (the mip levels of one texture, successive copies); one slot, taken and given back
// whole, so that concurrent searches never share them.
std::atomic<NearestEntrySearch::Cells*>& NearestEntrySearch::KeptCells() {
    static std::atomic<Cells*> kept{nullptr};
    return kept;
}

NearestEntrySearch::~NearestEntrySearch() {
    if (cells_) {
        delete KeptCells().exchange(cells_.release());
    }
}

BYTE NearestEntrySearch::Find(const FloatPixel& px) {
    const bool inRange = InUnitRange(px.r) && InUnitRange(px.g) && InUnitRange(px.b) &&
                         (ignoreAlpha_ || InUnitRange(px.a));
    if (inRange && !cells_ && !cellsFailed_) {
        cellsFailed_ = !MakeCells();
    }
    if (inRange && cells_) {
        const int found = ignoreAlpha_ ? FindInRange<true>(px) : FindInRange<false>(px);
        if (found >= 0) {
            return BYTE(found);
        }
    }
    return NearestEntryFullSearch(planes_, px, ignoreAlpha_);
}

void NearestEntrySearch::FindRow(const FloatPixel* pixels, UINT count, BYTE* out, size_t stride) {
    for (UINT x = 0; x < count; ++x, out += stride) {
        const FloatPixel& px = pixels[x];
        const bool inRange = InUnitRange(px.r) && InUnitRange(px.g) && InUnitRange(px.b) &&
                             (ignoreAlpha_ || InUnitRange(px.a));
        const int found = !inRange || !cells_ ? -1
                          : ignoreAlpha_      ? FindInRange<true>(px)
                                              : FindInRange<false>(px);
        *out = found >= 0 ? BYTE(found) : Find(px);
    }
}

bool NearestEntrySearch::MakeCells() {
    std::unique_ptr<Cells> kept(KeptCells().exchange(nullptr));
    if (kept && kept->ignoreAlpha == ignoreAlpha_ &&
        std::memcmp(&kept->planes, &planes_, sizeof planes_) == 0) {
        cells_ = std::move(kept);
        ForgetColours();
        return true;
    }
    kept.reset();
    std::unique_ptr<Cells> cells(new (std::nothrow) Cells);
    if (!cells) {
        return false;
    }
    cells->planes = planes_;
    cells->ignoreAlpha = ignoreAlpha_;
    for (int c = 0; c < (ignoreAlpha_ ? 3 : 4); ++c) {
        for (int i = 1; i < 256; ++i) {
            if (planes_.channel[c][i] != planes_.channel[c][0]) {
                cells->axis[cells->axes++] = c;
                break;
            }
        }
    }
    for (int j = 0; j < 256; ++j) {
        cells->norm[j] = 0;
        for (int a = 0; a < cells->axes; ++a) {
            const double e = planes_.channel[cells->axis[a]][j];
            cells->coord[a][j] = e;
            cells->norm[j] += e * e;
        }
    }
    for (int level = 0; level < kLevels; ++level) {
        cells->lists[level] = static_cast<uint32_t*>(std::calloc(
            size_t(1) << (LevelBits(cells->axes, level) * cells->axes), sizeof(uint32_t)));
        if (!cells->lists[level]) {
            return false;
        }
    }
    cells_ = std::move(cells);
    ForgetColours();
    return true;
}

// Colours are remembered per search only, so that a copy's speed does not depend on the last one.
void NearestEntrySearch::ForgetColours() {
    for (Cells::Remembered& r : cells_->remembered) {
        r.key[0] = 0xFFFFFFFFu; // a NaN red, which no pixel in range has
    }
}

template <bool kIgnoreAlpha> int NearestEntrySearch::FindInRange(const FloatPixel& px) {
    Cells& cells = *cells_;
    const float alpha = kIgnoreAlpha ? 0.0f : px.a;
    const float values[4] = {px.r, px.g, px.b, alpha};
    uint32_t from = 0;
    switch (cells.axes) {
    case 0:
        from = ListOf<0>(values);
        break;
    case 1:
        from = ListOf<1>(values);
        break;
    case 2:
        from = ListOf<2>(values);
        break;
    case 3:
        from = ListOf<3>(values);
        break;
    default:
        from = ListOf<4>(values);
        break;
    }
    if (from == 0) {
        return -1;
    }
    // A cell with one entry left answers at once; only the comparisons are worth remembering.
    if (from & kOneEntry) {
        return int(from & 0xFF);
    }
    const BYTE* list = cells.pool + (from & ~kShort);
    const uint32_t key[4] = {Bits(px.r), Bits(px.g), Bits(px.b), Bits(alpha)};
    const uint32_t hash = (key[0] * 0x9E3779B1u) ^ (key[1] * 0x85EBCA77u) ^ (key[2] * 0xC2B2AE3Du) ^
                          (key[3] * 0x27D4EB2Fu);
    Cells::Remembered& remembered = cells.remembered[hash >> (32 - kCacheBits)];
    if (std::memcmp(remembered.key, key, sizeof key) == 0) {
        return remembered.index;
    }
    unsigned best = list[1];
    float bestDistance = EntryDistance<kIgnoreAlpha>(planes_, px, best);
    for (unsigned n = 2; n <= unsigned(list[0]) + 1; ++n) {
        const float distance = EntryDistance<kIgnoreAlpha>(planes_, px, list[n]);
        if (distance < bestDistance) {
            best = list[n];
            bestDistance = distance;
        }
    }
    std::memcpy(remembered.key, key, sizeof key);
    remembered.index = BYTE(best);
    return int(best);
}

template <int kAxes> uint32_t NearestEntrySearch::ListOf(const float values[4]) {
    Cells& cells = *cells_;
    constexpr unsigned kMiddleBits = LevelBits(kAxes, 1);
    constexpr unsigned kFineBits = LevelBits(kAxes, 2);
    constexpr unsigned kFineSide = 1u << kFineBits;
    unsigned fineAt[4] = {};
    unsigned middle = 0;
    for (int a = 0; a < kAxes; ++a) {
        // Exact: the scale is a power of two.
        const unsigned i = unsigned(values[cells.axis[a]] * float(kFineSide));
        fineAt[a] = i < kFineSide ? i : kFineSide - 1;
        middle = middle << kMiddleBits | fineAt[a] >> (kFineBits - kMiddleBits);
    }
    // Most pixels end at the middle level; the coarse cells only serve to make its lists.
    uint32_t& middleList = cells.lists[1][middle];
    if (middleList == 0) {
        const uint32_t coarse = CellList<kAxes>(fineAt, 0, 0);
        const uint32_t made = coarse != 0 ? CellList<kAxes>(fineAt, 1, coarse) : 0;
        if (made == 0) {
            return 0;
        }
        middleList = Handle(made, true);
    }
    if (middleList & (kOneEntry | kShort)) {
        return middleList;
    }
    unsigned fine = 0;
    for (int a = 0; a < kAxes; ++a) {
        fine = fine << kFineBits | fineAt[a];
    }
    uint32_t& fineList = cells.lists[2][fine];
    if (fineList == 0) {
        const uint32_t made = CellList<kAxes>(fineAt, 2, middleList);
        fineList = made != 0 ? Handle(made, false) : 0;
    }
    return fineList;
}

uint32_t NearestEntrySearch::Handle(uint32_t offset, bool searchable) const {
    const BYTE* list = cells_->pool + offset;
    if (list[0] == 0) {
        return kOneEntry | list[1];
    }
    return searchable && list[0] < kShortList ? kShort | offset : offset;
}

// The list of the cell of `level` holding the fine cell `fineAt`, made from `from` when new.
template <int kAxes>
uint32_t NearestEntrySearch::CellList(const unsigned fineAt[4], int level, uint32_t from) {
    constexpr unsigned kFineBits = LevelBits(kAxes, 2);
    const unsigned bits = LevelBits(kAxes, level);
    unsigned at[4] = {};
    unsigned cell = 0;
    for (int a = 0; a < kAxes; ++a) {
        at[a] = fineAt[a] >> (kFineBits - bits);
        cell = cell << bits | at[a];
    }
    uint32_t& list = cells_->lists[level][cell];
    if (list == 0) {
        list = MakeList(at, bits, from);
    }
    return list;
}

uint32_t NearestEntrySearch::MakeList(const unsigned at[4], unsigned bits, uint32_t from) {
    Cells& cells = *cells_;
    double low[4];
    double high[4];
    double centre[4];
    for (int a = 0; a < cells.axes; ++a) {
        low[a] = double(at[a]) / double(1u << bits);
        high[a] = double(at[a] + 1) / double(1u << bits);
        centre[a] = (low[a] + high[a]) / 2;
    }
    // The entries to consider: those of the enclosing cell's list, or all. Coordinates are
    // gathered first so that the loops below run over plain arrays.
    BYTE entries[256];
    double coord[4][256];
    double norm[256];
    unsigned count = 256;
    if (from != 0) {
        count = cells.pool[from] + 1u;
        std::memcpy(entries, cells.pool + from + 1, count);
        for (unsigned n = 0; n < count; ++n) {
            for (int a = 0; a < cells.axes; ++a) {
                coord[a][n] = cells.coord[a][entries[n]];
            }
            norm[n] = cells.norm[entries[n]];
        }
    } else {
        for (unsigned j = 0; j < 256; ++j) {
            entries[j] = BYTE(j);
        }
        std::memcpy(coord, cells.coord, sizeof coord);
        std::memcpy(norm, cells.norm, sizeof norm);
    }
    // Any entry serves as k; the one nearest the centre leaves out the most.
    double distance[256] = {};
    for (int a = 0; a < cells.axes; ++a) {
        for (unsigned n = 0; n < count; ++n) {
            const double delta = centre[a] - coord[a][n];
            distance[n] += delta * delta;
        }
    }
    unsigned k = 0;
    for (unsigned n = 1; n < count; ++n) {
        k = distance[n] < distance[k] ? n : k;
    }
    // The minimum over the cell of d_j(q) - d_k(q): |ej|^2 - |ek|^2 plus, per channel,
    // 2 (ek - ej) q at whichever end of the cell makes it smallest.
    double lowest[256];
    for (unsigned n = 0; n < count; ++n) {
        lowest[n] = norm[n] - norm[k];
    }
    for (int a = 0; a < cells.axes; ++a) {
        const double ek = coord[a][k];
        for (unsigned n = 0; n < count; ++n) {
            const double slope = 2 * (ek - coord[a][n]);
            lowest[n] += std::min(slope * low[a], slope * high[a]);
        }
    }
    BYTE kept[256];
    unsigned keptCount = 0;
    for (unsigned n = 0; n < count; ++n) {
        kept[keptCount] = entries[n];
        keptCount += lowest[n] <= kMargin;
    }
    if (from != 0 && keptCount == count) {
        return from;
    }
    if (cells.poolUsed + keptCount + 1 > cells.poolSize) {
        const size_t size = std::max<size_t>(4096, 2 * (cells.poolUsed + keptCount + 1));
        BYTE* grown = size < kShort ? static_cast<BYTE*>(std::realloc(cells.pool, size)) : nullptr;
        if (!grown) {
            return 0;
        }
        cells.pool = grown;
        cells.poolSize = size;
    }
    const uint32_t offset = uint32_t(cells.poolUsed);
    cells.pool[offset] = BYTE(keptCount - 1);
    std::memcpy(cells.pool + offset + 1, kept, keptCount);
    cells.poolUsed += keptCount + 1;
    return offset;
}
