// The closest-format search over the format table.
#include "texture/creation/format_search.h"

namespace {

// Which families a wanted format may be converted to.
bool FamiliesConvert(FormatFamily wanted, FormatFamily candidate) {
    // Palette and luminance formats may widen to RGB; RGB, bump and depth-stencil formats only
    // match their own family.
    switch (wanted) {
    case FormatFamily::Rgb:
        return candidate == FormatFamily::Rgb;
    case FormatFamily::Palette:
        return candidate == FormatFamily::Rgb || candidate == FormatFamily::Palette;
    case FormatFamily::Luminance:
        return candidate == FormatFamily::Rgb || candidate == FormatFamily::Luminance;
    case FormatFamily::Bump:
        return candidate == FormatFamily::Bump;
    case FormatFamily::DepthStencil:
        return candidate == FormatFamily::DepthStencil;
    }
    // Reached only for a family value outside the listed cases, which can then never be converted.
    return false;
}

// The dropped-channel weight sits in the top byte so that the number of dropped channels can be
// read back with a shift of kDroppedShift.
constexpr uint32_t kDroppedChannel = 0x1000000u;
constexpr uint32_t kExtraChannel = 0x100u;
constexpr int kLostBitShift = 16;
constexpr int kDroppedShift = 24;

} // namespace

uint32_t FormatDistance(const FormatDescription& wanted, const FormatDescription& candidate) {
    if (!FamiliesConvert(wanted.family, candidate.family)) {
        return kUnusableDistance;
    }
    uint32_t score = 0;
    uint32_t wantedChannels = 0;
    // Worked example of the per-channel terms: wanted 8 bits against candidate 5 adds (8-5)<<16 =
    // 0x30000; wanted 5 against candidate 8 adds 3; wanted 0 against candidate 8 adds 0x100;
    // wanted 8 against candidate 0 adds 0x1000000.
    for (size_t i = 0; i < 5; ++i) {
        const uint32_t a = wanted.channelBits[i];
        const uint32_t b = candidate.channelBits[i];
        if (a > 0) {
            ++wantedChannels;
        }
        if (a < b) {
            score += a == 0 ? kExtraChannel : b - a;
        } else if (a > b) {
            score += b == 0 ? kDroppedChannel : (a - b) << kLostBitShift;
        }
    }
    // The top byte counts the dropped channels; when it equals the wanted channels, nothing wanted
    // survives. Two wanted channels both dropped give 0x2000000 >> 24 = 2. A wanted format with no
    // channels also ends here, with 0 == 0.
    if ((score >> kDroppedShift) == wantedChannels) {
        return kUnusableDistance;
    }
    return score;
}

D3DFORMAT ChooseClosestFormat(const FormatDescription& wanted,
                              const std::function<bool(D3DFORMAT)>& isAvailable) {
    const FormatDescription* best = nullptr;
    uint32_t bestDistance = kUnusableDistance;
    for (const FormatDescription& row : FormatDescriptionTable) {
        // Unavailable rows are skipped before the exact-match test, so the wanted code itself wins
        // only when the predicate accepts it.
        if (row.format == D3DFMT_UNKNOWN || !isAvailable(row.format)) {
            continue;
        }
        // This test comes before the `candidate` flag, so a row not marked as a candidate is still
        // returned when it is the wanted code.
        if (row.format == wanted.format) {
            return row.format;
        }
        if (!row.candidate) {
            continue;
        }
        const uint32_t distance = FormatDistance(wanted, row);
        if (distance == kUnusableDistance) {
            continue;
        }
        // Strict comparisons keep the earlier row when both distance and bits per pixel tie.
        if (best == nullptr || distance < bestDistance ||
            (distance == bestDistance && row.bitsPerPixel < best->bitsPerPixel)) {
            best = &row;
            bestDistance = distance;
        }
    }
    return best == nullptr ? D3DFMT_UNKNOWN : best->format;
}
