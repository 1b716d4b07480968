// Private wide formats to the published 8-bit formats of the same channels.
#include "texture/creation/standard_format.h"

#include "texture/format_table.h"

namespace {

struct StandardPair {
    D3DFORMAT wide;
    D3DFORMAT standard;
};

constexpr StandardPair kStandardPairs[] = {
    {FMT_L16, D3DFMT_L8},
    {FMT_A16L16, D3DFMT_A8L8},
    {FMT_R16G16B16, D3DFMT_R8G8B8},
    {FMT_A16R16G16B16, D3DFMT_A8R8G8B8},
};

} // namespace

D3DFORMAT ToStandardFormat(D3DFORMAT format) {
    for (const StandardPair& pair : kStandardPairs) {
        if (pair.wide == format) {
            return pair.standard;
        }
    }
    return format;
}
