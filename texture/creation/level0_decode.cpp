// The creation that decodes into level 0: the choice of row format, then plan, texture, lock,
// rows and completion, falling back to the path through the picture where that decides.
#include "texture/creation/level0_decode.h"

#include "texture/codecs/format_table.h"
#include "texture/copy/fast_rows.h"
#include "texture/copy/locked_surface.h"
#include "texture/copy/mip_cascade.h"
#include "texture/source_image.h"

#include <cstring>
#include <memory>

namespace {

constexpr DWORD kFilterKindMask = 0xFFFF;
constexpr DWORD kFilterLimit = 0x100000;

// The formats the readers deliver at eight bits per channel that the copy engine copies
// byte for byte between equal formats.
bool PlainPictureFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_L8 ||
           format == D3DFMT_A8L8;
}

// A filter the copy engine accepts; with any other the level-0 load fails, as it must here too.
bool CopyFilterValid(DWORD filter) {
    const DWORD kind = filter & kFilterKindMask;
    return kind != 0 && kind <= 5 && filter < kFilterLimit;
}

// What SourceImage::Load gives for the file, without the pixels.
void Describe(const PictureRows& rows, SourceImage* image, D3DXIMAGE_INFO* info) {
    image->format = rows.format;
    image->width = rows.width;
    image->height = rows.height;
    image->depth = 1;
    image->rowPitch = rows.rowBytes;
    image->rect = PixelBox{0, 0, rows.width, rows.height, 0, 1};
    image->resourceType = D3DRTYPE_TEXTURE;
    image->fileFormat = rows.fileFormat;
    std::memset(info, 0, sizeof(*info));
    info->Width = rows.width;
    info->Height = rows.height;
    info->Depth = 1;
    info->MipLevels = 1;
    info->Format = rows.format;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = rows.fileFormat;
}

// The caller's srcInfo and palette as they were, put back when the creation falls back.
class CallerOutputs {
  public:
    explicit CallerOutputs(const CreationRequest& request) : request_(request) {
        if (request.srcInfo != nullptr) {
            info_ = *request.srcInfo;
        }
        if (request.palette != nullptr) {
            std::memcpy(palette_, request.palette, sizeof(palette_));
        }
    }
    void Write(const D3DXIMAGE_INFO& info, const CreationPlan& plan) {
        if (request_.srcInfo != nullptr) {
            *request_.srcInfo = info;
        }
        if (request_.palette != nullptr) {
            std::memcpy(request_.palette, plan.working, sizeof(plan.working));
        }
    }
    void Restore() {
        if (request_.srcInfo != nullptr) {
            *request_.srcInfo = info_;
        }
        if (request_.palette != nullptr) {
            std::memcpy(request_.palette, palette_, sizeof(palette_));
        }
    }

  private:
    const CreationRequest& request_;
    D3DXIMAGE_INFO info_ = {};
    PALETTEENTRY palette_[kPaletteEntries] = {};
};

// Level 0 of the created texture, locked for writing as the level-0 load locks it, filled with
// the rows, and still locked in `*lock` (described by `*view`) on success, for the mip levels to
// be made from. `*fallBack` is set when the picture path must decide instead: the rows failed
// (the file is broken past its header) or the lock is not what the plan asked for.
HRESULT FillLevel0(const CreatedTexture& created, const CreationPlan& plan, PictureRows& rows,
                   const Level0Rows& how, std::unique_ptr<LockedSurface>* lock, SurfaceView* view,
                   bool* fallBack) {
    *fallBack = false;
    ComHolder<IDirect3DSurface8> surface;
    HRESULT hr =
        static_cast<IDirect3DTexture8*>(created.Target())->GetSurfaceLevel(0, surface.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    auto locked = std::make_unique<LockedSurface>();
    hr = locked->Lock(surface.Get(), nullptr, kLockWrite, view);
    if (FAILED(hr)) {
        return hr;
    }
    const UINT bytesPerPixel = FindFormatDescription(plan.format).bitsPerPixel / 8;
    if (view->format != plan.format || view->box.Width() != rows.width ||
        view->box.Height() != rows.height || view->rowPitch / bytesPerPixel < rows.width) {
        *fallBack = true;
        return E_FAIL;
    }
    BYTE* first = view->bits + size_t(view->box.top) * view->rowPitch +
                  size_t(view->box.left) * bytesPerPixel;
    hr = rows.ReadRows(first, view->rowPitch, how.rowFormat, how.finish);
    if (FAILED(hr)) {
        *fallBack = true;
        return hr;
    }
    *lock = std::move(locked);
    return S_OK;
}

// The levels below level 0, made from its lock, which this gives back.
HRESULT MakeMipLevels(const CreatedTexture& created, const CreationPlan& plan,
                      std::unique_ptr<LockedSurface> level0, const SurfaceView& view) {
    if (!plan.generateByFilter || plan.shape.mipLevels <= 1) {
        return level0->Unlock();
    }
    return FilterTextureFromLockedLevel0(static_cast<IDirect3DTexture8*>(created.Target()),
                                         std::move(level0), view, plan.working, plan.mipFilter);
}

} // namespace

bool Level0RowsFor(const PictureRows& rows, const CreationPlan& plan, Level0Rows* how) {
    if (plan.type != D3DRTYPE_TEXTURE || plan.shape.width != rows.width ||
        plan.shape.height != rows.height || plan.colorKey != 0 || rows.palette != nullptr ||
        !PlainPictureFormat(rows.format) || !CopyFilterValid(plan.filter) ||
        (!plan.generateByFilter && plan.shape.mipLevels > 1)) {
        return false;
    }
    const D3DFORMAT dest = plan.format;
    if (FindFormatDescription(dest).bitsPerPixel !=
        FindFormatDescription(rows.format).bitsPerPixel) {
        return false;
    }
    if (rows.Writes(dest)) {
        *how = Level0Rows{dest, nullptr};
        return true;
    }
    if (FastRow finish = FindFastRow(dest, rows.format)) {
        *how = Level0Rows{rows.format, finish};
        return true;
    }
    return false;
}

bool PlanLevel0Decode(IDirect3DDevice8* device, const BYTE* data, UINT size,
                      const CreationRequest& request, Level0Decode* decode) {
    std::unique_ptr<PictureRows>& rows = decode->rows;
    if (FAILED(OpenJpegRows(data, size, &rows)) && FAILED(OpenPngRows(data, size, &rows))) {
        return false;
    }
    SourceImage image;
    Describe(*rows, &image, &decode->info);
    return SUCCEEDED(PlanCreation(image, decode->info, request, &decode->plan)) &&
           SUCCEEDED(FitPlanToDevice(device, &decode->plan)) &&
           Level0RowsFor(*rows, decode->plan, &decode->how);
}

bool CreatedByDecodingIntoLevel0(IDirect3DDevice8* device, const BYTE* data, UINT size,
                                 const CreationRequest& request, IDirect3DBaseTexture8** texture,
                                 HRESULT* result) {
    Level0Decode decode;
    if (!PlanLevel0Decode(device, data, size, request, &decode) || FAILED(decode.rows->Start())) {
        return false;
    }
    const CreationPlan& plan = decode.plan;
    CallerOutputs outputs(request);
    outputs.Write(decode.info, plan);
    CreatedTexture created;
    HRESULT hr = CreateTextureOfPlan(device, plan, &created);
    if (FAILED(hr)) {
        // Through the decoded picture a file broken past its header fails before any texture
        // is asked for; only a failure of the device's own is its to report.
        SourceImage whole;
        if (FAILED(whole.Load(data, size, nullptr, true))) {
            outputs.Restore();
            return false;
        }
    }
    if (SUCCEEDED(hr)) {
        bool fallBack = false;
        std::unique_ptr<LockedSurface> level0;
        SurfaceView view;
        hr = FillLevel0(created, plan, *decode.rows, decode.how, &level0, &view, &fallBack);
        if (fallBack) {
            outputs.Restore();
            return false;
        }
        if (SUCCEEDED(hr)) {
            hr = MakeMipLevels(created, plan, std::move(level0), view);
        }
    }
    if (SUCCEEDED(hr)) {
        hr = CompleteTexture(device, plan, plan.shape.mipLevels, &created, texture);
    }
    *result = hr;
    return true;
}
