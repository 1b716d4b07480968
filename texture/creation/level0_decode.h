// Creation from a JPEG or PNG whose rows are decoded straight into the locked level 0, without
// the intermediate picture (its fresh pages and the copy out of it). Taken only where the
// level-0 load would be a copy of the picture's pixels: a plain texture of the picture's size,
// no colour key, no palette, and a destination format the rows can be written in (the
// picture's own, one the reader writes exactly, or a same-size fast row of the copy engine);
// further levels must come from level 0 by the mip filter. Windows only.
#pragma once

#include "texture/creation/creation_steps.h"
#include "texture/readers/picture_rows.h"

// How the rows go into level 0: decoded in `rowFormat`, then `finish` on each row (or none).
struct Level0Rows {
    D3DFORMAT rowFormat;
    RowFinish finish;
};

// Whether a picture opened as `rows` can fill level 0 of a texture made to `plan` directly, and
// how.
bool Level0RowsFor(const PictureRows& rows, const CreationPlan& plan, Level0Rows* how);

// A JPEG or PNG opened and planned for decoding into level 0.
struct Level0Decode {
    std::unique_ptr<PictureRows> rows;
    // What SourceImage::Load would report for the file.
    D3DXIMAGE_INFO info;
    CreationPlan plan;
    Level0Rows how;
};

// True when `data` is a JPEG or PNG (by header) whose creation with `request` on `device` can
// fill level 0 from the rows; `*decode` then holds the opened rows and the plan fitted to the
// device. Asks the device only the creation's requirement questions.
bool PlanLevel0Decode(IDirect3DDevice8* device, const BYTE* data, UINT size,
                      const CreationRequest& request, Level0Decode* decode);

// Returns false, having left nothing behind and written nothing the caller sees, when the
// creation must go through the decoded picture instead: not a JPEG or PNG, a plan the rows
// cannot fill, a plan the device refuses (so that a broken file is still reported as such), a
// file broken past its header (so that the readers tried after the JPEG or PNG reader still
// get their turn), or a texture the device does not make for a file that does not decode whole
// (whose decode fails first on that path). Otherwise returns true with the creation's result in
// `*result`; on success
// `*texture` holds the caller's reference.
bool CreatedByDecodingIntoLevel0(IDirect3DDevice8* device, const BYTE* data, UINT size,
                                 const CreationRequest& request, IDirect3DBaseTexture8** texture,
                                 HRESULT* result);
