// The plain integer box routines, one per format, from the masks and rounding constants of each
// layout, and the two process-wide slots for the 32-bit formats with their selector.
#include "texture/copy/box_routines.h"

#include "math/processor_features.h"

#include <cstdint>
#include <cstring>

namespace {
template <typename Pixel> Pixel Load(const BYTE* p) {
    Pixel v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Pixel> void Store(BYTE* p, Pixel v) {
    std::memcpy(p, &v, sizeof v);
}

// Two groups of fields summed at once in a 32-bit word: within a group the fields are far
// enough apart that the sum of four never carries into the next one.
template <typename Pixel, uint32_t MaskA, uint32_t RoundA, uint32_t MaskB, uint32_t RoundB>
HRESULT MaskedBox(BYTE* dest, const BYTE* source, UINT sourceWidth, UINT sourceHeight,
                  UINT sourcePitch, UINT destPitch) {
    const UINT width = sourceWidth / 2;
    for (UINT j = 0; j < sourceHeight / 2; ++j) {
        const BYTE* row0 = source + size_t(2 * j) * sourcePitch;
        const BYTE* row1 = row0 + sourcePitch;
        BYTE* out = dest + size_t(j) * destPitch;
        for (UINT i = 0; i < width; ++i) {
            const uint32_t p00 = Load<Pixel>(row0 + (2 * i) * sizeof(Pixel));
            const uint32_t p01 = Load<Pixel>(row0 + (2 * i + 1) * sizeof(Pixel));
            const uint32_t p10 = Load<Pixel>(row1 + (2 * i) * sizeof(Pixel));
            const uint32_t p11 = Load<Pixel>(row1 + (2 * i + 1) * sizeof(Pixel));
            const uint32_t a = (p00 & MaskA) + (p01 & MaskA) + (p10 & MaskA) + (p11 & MaskA);
            const uint32_t b = (p00 & MaskB) + (p01 & MaskB) + (p10 & MaskB) + (p11 & MaskB);
            const uint32_t result = (((a + RoundA) >> 2) & MaskA) | (((b + RoundB) >> 2) & MaskB);
            Store<Pixel>(out + i * sizeof(Pixel), Pixel(result));
        }
    }
    return S_OK;
}

// 32-bit pixels: red and blue sum in place; alpha and green are shifted right by 2 first so that
// their 10-bit sums fit in the word, and come back from it already in place.
template <bool KeepAlpha>
HRESULT Box8888(BYTE* dest, const BYTE* source, UINT sourceWidth, UINT sourceHeight,
                UINT sourcePitch, UINT destPitch) {
    const UINT width = sourceWidth / 2;
    for (UINT j = 0; j < sourceHeight / 2; ++j) {
        const BYTE* row0 = source + size_t(2 * j) * sourcePitch;
        const BYTE* row1 = row0 + sourcePitch;
        BYTE* out = dest + size_t(j) * destPitch;
        for (UINT i = 0; i < width; ++i) {
            const uint32_t p00 = Load<uint32_t>(row0 + 8 * i);
            const uint32_t p01 = Load<uint32_t>(row0 + 8 * i + 4);
            const uint32_t p10 = Load<uint32_t>(row1 + 8 * i);
            const uint32_t p11 = Load<uint32_t>(row1 + 8 * i + 4);
            const uint32_t rb = (p00 & 0x00FF00FFu) + (p01 & 0x00FF00FFu) + (p10 & 0x00FF00FFu) +
                                (p11 & 0x00FF00FFu) + 0x00020002u;
            uint32_t result = (rb >> 2) & 0x00FF00FFu;
            if (KeepAlpha) {
                const uint32_t ag = ((p00 >> 2) & 0xFFC03FC0u) + ((p01 >> 2) & 0xFFC03FC0u) +
                                    ((p10 >> 2) & 0xFFC03FC0u) + ((p11 >> 2) & 0xFFC03FC0u) +
                                    0x00800080u;
                result |= ag & 0xFF00FF00u;
            } else {
                const uint32_t g = (p00 & 0x0000FF00u) + (p01 & 0x0000FF00u) + (p10 & 0x0000FF00u) +
                                   (p11 & 0x0000FF00u) + 0x200u;
                result |= (g >> 2) & 0x0000FF00u;
            }
            Store<uint32_t>(out + 4 * i, result);
        }
    }
    return S_OK;
}

struct PlainRoutine {
    D3DFORMAT format;
    BoxRoutine routine;
};

// Formats with an integer routine, in the order of the format table.
constexpr PlainRoutine kPlainRoutines[] = {
    {D3DFMT_A8R8G8B8, Box8888<true>},
    {D3DFMT_X8R8G8B8, Box8888<false>},
    {D3DFMT_R5G6B5, MaskedBox<uint16_t, 0xF81F, 0x1002, 0x07E0, 0x40>},
    {D3DFMT_X1R5G5B5, MaskedBox<uint16_t, 0x7C1F, 0x802, 0x03E0, 0x40>},
    {D3DFMT_A1R5G5B5, MaskedBox<uint16_t, 0x7C1F, 0x802, 0x83E0, 0x10040>},
    {D3DFMT_A4R4G4B4, MaskedBox<uint16_t, 0x0F0F, 0x202, 0xF0F0, 0x2020>},
    {D3DFMT_X4R4G4B4, MaskedBox<uint16_t, 0x0F0F, 0x202, 0x00F0, 0x20>},
    {D3DFMT_R3G3B2, MaskedBox<uint8_t, 0xE3, 0x42, 0x1C, 0x08>},
    {D3DFMT_A8R3G3B2, MaskedBox<uint16_t, 0x00E3, 0x42, 0xFF1C, 0x208>},
    {D3DFMT_A8, MaskedBox<uint8_t, 0xFF, 2, 0, 0>},
    {D3DFMT_L8, MaskedBox<uint8_t, 0xFF, 2, 0, 0>},
    {D3DFMT_A8L8, MaskedBox<uint16_t, 0x00FF, 2, 0xFF00, 0x200>},
    {D3DFMT_A4L4, MaskedBox<uint8_t, 0x0F, 2, 0xF0, 0x20>},
};
static_assert(sizeof(kPlainRoutines) / sizeof(kPlainRoutines[0]) == 13,
              "twelve formats of the layout table, A8 and L8 sharing one routine");

HRESULT SelectA8R8G8B8(BYTE*, const BYTE*, UINT, UINT, UINT, UINT);
HRESULT SelectX8R8G8B8(BYTE*, const BYTE*, UINT, UINT, UINT, UINT);

// Written once, by the first call through either; the loader runs on one thread.
BoxRoutine g_slotA8R8G8B8 = SelectA8R8G8B8;
BoxRoutine g_slotX8R8G8B8 = SelectX8R8G8B8;

// SSE2, AVX2 and AVX-512 imply MMX; the vector routines all write the same bytes, so the switch
// that turns MMX off turns them all off.
void FillSlots() {
    BoxRoutine vector = nullptr;
    if (HasMmx()) {
        vector = HasAvx512Bw() ? Avx512BoxRoutine() : nullptr;
        if (vector == nullptr && HasAvx2()) {
            vector = Avx2BoxRoutine();
        }
        if (vector == nullptr && IsProcessorFeatureAvailable(kFeatureSse2)) {
            vector = Sse2BoxRoutine();
        }
        vector = vector ? vector : MmxBoxRoutine();
    }
    g_slotA8R8G8B8 = vector ? vector : PlainBoxRoutine(D3DFMT_A8R8G8B8);
    g_slotX8R8G8B8 = vector ? vector : PlainBoxRoutine(D3DFMT_X8R8G8B8);
}

HRESULT SelectA8R8G8B8(BYTE* dest, const BYTE* source, UINT width, UINT height, UINT sourcePitch,
                       UINT destPitch) {
    FillSlots();
    return g_slotA8R8G8B8(dest, source, width, height, sourcePitch, destPitch);
}

HRESULT SelectX8R8G8B8(BYTE* dest, const BYTE* source, UINT width, UINT height, UINT sourcePitch,
                       UINT destPitch) {
    FillSlots();
    return g_slotX8R8G8B8(dest, source, width, height, sourcePitch, destPitch);
}

HRESULT ThroughSlotA8R8G8B8(BYTE* dest, const BYTE* source, UINT width, UINT height,
                            UINT sourcePitch, UINT destPitch) {
    return g_slotA8R8G8B8(dest, source, width, height, sourcePitch, destPitch);
}

HRESULT ThroughSlotX8R8G8B8(BYTE* dest, const BYTE* source, UINT width, UINT height,
                            UINT sourcePitch, UINT destPitch) {
    return g_slotX8R8G8B8(dest, source, width, height, sourcePitch, destPitch);
}
} // namespace

BoxRoutine PlainBoxRoutine(D3DFORMAT format) {
    for (const PlainRoutine& entry : kPlainRoutines) {
        if (entry.format == format) {
            return entry.routine;
        }
    }
    return nullptr;
}

BoxRoutine FindBoxRoutine(D3DFORMAT format) {
    if (format == D3DFMT_A8R8G8B8) {
        return ThroughSlotA8R8G8B8;
    }
    if (format == D3DFMT_X8R8G8B8) {
        return ThroughSlotX8R8G8B8;
    }
    return PlainBoxRoutine(format);
}

BoxRoutine SelectedBoxRoutine(D3DFORMAT format) {
    if (g_slotA8R8G8B8 == SelectA8R8G8B8 || g_slotX8R8G8B8 == SelectX8R8G8B8) {
        FillSlots();
    }
    if (format == D3DFMT_A8R8G8B8) {
        return g_slotA8R8G8B8;
    }
    return format == D3DFMT_X8R8G8B8 ? g_slotX8R8G8B8 : PlainBoxRoutine(format);
}
