// The stand-in device, its resources and the Direct3D object behind it.
#include "tests/standin_device/standin_device.h"

#include <algorithm>
#include <cstring>

namespace standin {

// Gives the bytes of one stored unit: a pixel for plain formats, or a 4 x 4 block for the DXT
// formats (8 for DXT1, 16 for the others). Any format not listed gives 0, which the create calls
// and CheckDeviceFormat treat as unsupported.
UINT StoredUnitBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_YUY2:
    case D3DFMT_UYVY:
        return 2;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_G16R16:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_W11V11U10:
    case D3DFMT_A2W10V10U10:
        return 4;
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

namespace {
// Picks the formats that PixelStore, LockRect, LockBox and CopyRects address in 4 x 4 blocks
// rather than in pixels.
bool IsDxt(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
           format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

// Halves a dimension once per level, never going below 1: a width of 10 gives 10, 5, 2, 1, and
// level 4 would give 0, which is raised to 1.
UINT LevelSize(UINT size, UINT level) {
    return std::max<UINT>(1, size >> level);
}

// Level count 0 asks for the whole chain down to 1 x 1.
UINT ChainLength(UINT levels, UINT width, UINT height, UINT depth) {
    // Counts the levels from the largest dimension down to 1 by repeated halving: for 256 x 64 x 1
    // the loop runs 8 times (256 to 2), so whole is 9. For a non-power-of-two size of 10 it runs
    // over 10, 5 and 2, so whole is 4.
    UINT whole = 1;
    for (UINT size = std::max({width, height, depth}); size > 1; size >>= 1) {
        ++whole;
    }
    // A requested count larger than the full chain is cut down to the full chain, so 12 levels of
    // a 256-wide texture become 9.
    return levels == 0 ? whole : std::min(levels, whole);
}

// The runtime's rule for a lock or copy box: inside the resource, and on block boundaries for
// DXT formats except where it reaches the resource's edge.
bool BoxAcceptable(const D3DBOX& box, UINT width, UINT height, UINT depth, bool blocks) {
    // Empty or inverted boxes fail, as do boxes that pass the edges. Since the fields are
    // unsigned, a negative coordinate from BoxOfRect becomes a huge value and fails the edge test.
    if (box.Left >= box.Right || box.Top >= box.Bottom || box.Front >= box.Back ||
        box.Right > width || box.Bottom > height || box.Back > depth) {
        return false;
    }
    if (blocks) {
        // A block box must start on a block boundary.
        if (box.Left % 4 != 0 || box.Top % 4 != 0) {
            return false;
        }
        // The far edges must fall on a block boundary unless they touch the resource's edge. For a
        // width of 10, a Right of 10 passes and a Right of 6 fails. Front and Back are not
        // checked, because depth is never stored in blocks.
        if ((box.Right % 4 != 0 && box.Right != width) ||
            (box.Bottom % 4 != 0 && box.Bottom != height)) {
            return false;
        }
    }
    return true;
}

// A null rect selects the whole surface. The depth range is always slice 0 to 1, so surfaces can
// share BoxAcceptable with volumes.
D3DBOX BoxOfRect(const RECT* rect, UINT width, UINT height) {
    if (rect == nullptr) {
        return {0, 0, width, height, 0, 1};
    }
    // Negative coordinates become huge and fail the checks.
    return {UINT(rect->left), UINT(rect->top), UINT(rect->right), UINT(rect->bottom), 0, 1};
}

// GetDevice of every resource: the device's arranged answer first, then the device with a
// reference for the caller.
HRESULT HandOutDevice(Device* device, IDirect3DDevice8** out) {
    // The arranged result is checked before anything else, so a test can make GetDevice fail. On
    // that failure the out pointer is cleared.
    const HRESULT hr = device->Arranged(Call::GetDevice);
    if (FAILED(hr)) {
        *out = nullptr;
        return hr;
    }
    device->AddRef();
    *out = device;
    return S_OK;
}

} // namespace

// Works out the padded row and slice pitches once, and allocates zeroed storage for every slice.
PixelStore::PixelStore(D3DFORMAT format, UINT width, UINT height, UINT depth)
    : format_(format), width_(width), height_(height), depth_(depth),
      unitBytes_(StoredUnitBytes(format)), blockFormat_(IsDxt(format)) {
    // For DXT formats, rows and columns count whole blocks and round a partial block up. A width
    // of 10 gives 3 blocks, and a height of 6 gives 2 block rows.
    const UINT unitsWide = blockFormat_ ? (width + 3) / 4 : width;
    const UINT unitRows = blockFormat_ ? (height + 3) / 4 : height;
    // Rows padded to 4 bytes, as the runtime's system-memory surfaces are.
    rowPitch_ = (unitsWide * unitBytes_ + 3) & ~3u;
    slicePitch_ = rowPitch_ * unitRows;
    // The product is taken in size_t, so that a large slice pitch times the depth is not cut to 32
    // bits.
    bytes_.assign(size_t(slicePitch_) * depth, 0);
}

// Returns the address of the unit that holds the pixel at (x, y, z). For block formats the pixel
// coordinates are divided into block coordinates, so (5, 9) lands in block (1, 2). The coordinates
// are not checked here, so callers pass positions already accepted by BoxAcceptable.
BYTE* PixelStore::At(UINT x, UINT y, UINT z) {
    const UINT unitX = blockFormat_ ? x / 4 : x;
    const UINT unitY = blockFormat_ ? y / 4 : y;
    return bytes_.data() + size_t(z) * slicePitch_ + size_t(unitY) * rowPitch_ +
           size_t(unitX) * unitBytes_;
}

// Reads at most the first 4 bytes of the unit into the low bytes of a DWORD. A 3-byte R8G8B8 pixel
// leaves the top byte 0, and a DXT block gives only its first 4 bytes.
DWORD PixelStore::Pixel(UINT x, UINT y, UINT z) const {
    DWORD value = 0;
    // At is non-const, so constness is cast away. The unit is only read here.
    std::memcpy(&value, const_cast<PixelStore*>(this)->At(x, y, z), std::min(unitBytes_, 4u));
    return value;
}

// Writes the low min(unit bytes, 4) bytes of value, which mirrors Pixel.
void PixelStore::SetPixel(UINT x, UINT y, DWORD value, UINT z) {
    std::memcpy(At(x, y, z), &value, std::min(unitBytes_, 4u));
}

// Sets every byte, including the row padding beyond each row's pixels.
void PixelStore::Fill(BYTE value) {
    std::fill(bytes_.begin(), bytes_.end(), value);
}

// ---- Surface

Surface::Surface(Device* device, IDirect3DBaseTexture8* container, D3DFORMAT format, UINT width,
                 UINT height, D3DPOOL pool, DWORD usage, bool lockable)
    : device_(device), container_(container), lockable_(lockable),
      store_(format, width, height, 1) {
    // Size comes from the store, so it includes the row padding: a 5-pixel-wide R8G8B8 surface
    // reports 16 bytes per row.
    desc_ = {};
    desc_.Format = format;
    desc_.Type = D3DRTYPE_SURFACE;
    desc_.Usage = usage;
    desc_.Pool = pool;
    desc_.Size = UINT(store_.Size());
    desc_.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc_.Width = width;
    desc_.Height = height;
    // Only a surface without a container counts as a device object. Level surfaces are counted
    // through their texture's single ObjectCreated call.
    if (container_ == nullptr) {
        device_->ObjectCreated();
    }
}

Surface::~Surface() {
    if (container_ == nullptr) {
        device_->ObjectDestroyed();
    }
}

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // Only IUnknown and IDirect3DSurface8 are answered. The AddRef that follows goes through the
    // container for level surfaces.
    if (riid == IID_IUnknown || riid == IID_IDirect3DSurface8) {
        *object = static_cast<IDirect3DSurface8*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Surface::AddRef() {
    // A level surface has no count of its own: it shares its texture's count, so holding a level
    // keeps the whole texture alive. A standalone surface keeps references_.
    return container_ ? container_->AddRef() : ++references_;
}

// Only a standalone surface deletes itself at zero, which runs the destructor and reports
// ObjectDestroyed. Level surfaces are deleted along with their texture.
ULONG Surface::Release() {
    if (container_) {
        return container_->Release();
    }
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
    return HandOutDevice(device_, device);
}

HRESULT Surface::GetContainer(REFIID riid, void** container) {
    if (container == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // A standalone surface reports no container and clears the out pointer.
    if (container_ == nullptr) {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    return container_->QueryInterface(riid, container);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = desc_;
    return S_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    // The arranged result comes before the argument checks. A call with bad arguments therefore
    // still uses up one arranged call index.
    const HRESULT hr = device_->Arranged(Call::LockRect);
    if (FAILED(hr)) {
        return hr;
    }
    // Only one lock at a time is allowed. The lockable flag was fixed when the surface was built.
    if (locked == nullptr || locked_ || !lockable_) {
        return D3DERR_INVALIDCALL;
    }
    const D3DBOX box = BoxOfRect(rect, desc_.Width, desc_.Height);
    if (!BoxAcceptable(box, desc_.Width, desc_.Height, 1, store_.IsBlockFormat())) {
        return D3DERR_INVALIDCALL;
    }
    // Keeps a record of every successful lock: whether the whole surface was asked for, the box
    // and the flags. UnlockRect does not remove entries, so the list grows for the surface's
    // lifetime.
    locks_.push_back({rect == nullptr, box, flags});
    // pBits points at the box's top-left unit, which is a block for DXT formats. Pitch is the full
    // row pitch, so the caller steps from row to row of the whole surface.
    locked->pBits = store_.At(box.Left, box.Top);
    locked->Pitch = INT(store_.RowPitch());
    locked_ = true;
    return S_OK;
}

HRESULT Surface::UnlockRect() {
    // Like LockRect, the arranged result is taken first, and only then is an unlock without a
    // matching lock refused.
    const HRESULT hr = device_->Arranged(Call::UnlockRect);
    if (FAILED(hr)) {
        return hr;
    }
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    return S_OK;
}

// ---- Volume

Volume::Volume(Device* device, IDirect3DVolumeTexture8* container, D3DFORMAT format, UINT width,
               UINT height, UINT depth, D3DPOOL pool, DWORD usage)
    : device_(device), container_(container), store_(format, width, height, depth) {
    // Volumes never call ObjectCreated, because every one is built by a VolumeTexture and counted
    // through it.
    desc_ = {};
    desc_.Format = format;
    desc_.Type = D3DRTYPE_VOLUME;
    desc_.Usage = usage;
    desc_.Pool = pool;
    desc_.Size = UINT(store_.Size());
    desc_.Width = width;
    desc_.Height = height;
    desc_.Depth = depth;
}

HRESULT Volume::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // Only IUnknown and IDirect3DVolume8 are answered, and the reference goes to the owning
    // texture.
    if (riid == IID_IUnknown || riid == IID_IDirect3DVolume8) {
        *object = static_cast<IDirect3DVolume8*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Volume::AddRef() {
    // A volume has no count of its own. AddRef and Release go to the container, which
    // VolumeTexture always supplies.
    return container_->AddRef();
}

ULONG Volume::Release() {
    return container_->Release();
}

HRESULT Volume::GetDevice(IDirect3DDevice8** device) {
    return HandOutDevice(device_, device);
}

HRESULT Volume::GetContainer(REFIID riid, void** container) {
    if (container == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return container_->QueryInterface(riid, container);
}

HRESULT Volume::GetDesc(D3DVOLUME_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = desc_;
    return S_OK;
}

HRESULT Volume::LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) {
    const HRESULT hr = device_->Arranged(Call::LockBox);
    if (FAILED(hr)) {
        return hr;
    }
    // The rule matches LevelLockable, but here it is applied at lock time. A change to
    // defaultPoolLockable after creation therefore affects volumes, while surfaces keep the value
    // they were built with.
    const bool lockable = desc_.Pool != D3DPOOL_DEFAULT || (desc_.Usage & D3DUSAGE_DYNAMIC) ||
                          device_->defaultPoolLockable;
    if (locked == nullptr || locked_ || !lockable) {
        return D3DERR_INVALIDCALL;
    }
    const D3DBOX whole = {0, 0, desc_.Width, desc_.Height, 0, desc_.Depth};
    // A null box selects the whole volume, with every slice.
    const D3DBOX b = box ? *box : whole;
    if (!BoxAcceptable(b, desc_.Width, desc_.Height, desc_.Depth, store_.IsBlockFormat())) {
        return D3DERR_INVALIDCALL;
    }
    locks_.push_back({box == nullptr, b, flags});
    // pBits points at the box's front top-left unit. The row and slice pitches are those of the
    // whole level, so the caller steps through the full layout.
    locked->pBits = store_.At(b.Left, b.Top, b.Front);
    locked->RowPitch = INT(store_.RowPitch());
    locked->SlicePitch = INT(store_.SlicePitch());
    locked_ = true;
    return S_OK;
}

HRESULT Volume::UnlockBox() {
    const HRESULT hr = device_->Arranged(Call::UnlockBox);
    if (FAILED(hr)) {
        return hr;
    }
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    return S_OK;
}

// ---- Textures

template <typename Interface>
TextureBase<Interface>::TextureBase(Device* device, D3DRESOURCETYPE type, UINT levels)
    : device_(device), type_(type), levels_(levels) {
    // Each texture counts as one device object, whatever its number of levels or faces.
    device_->ObjectCreated();
}

template <typename Interface> TextureBase<Interface>::~TextureBase() {
    device_->ObjectDestroyed();
}

template <typename Interface> ULONG TextureBase<Interface>::Release() {
    // At zero the texture deletes itself. Its derived destructor frees the level objects, which
    // report nothing because they have a container.
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

template <typename Interface> HRESULT TextureBase<Interface>::GetDevice(IDirect3DDevice8** device) {
    return HandOutDevice(device_, device);
}

// Explicit instantiations supply the template's out-of-line members for the three texture
// interfaces used below.
template class TextureBase<IDirect3DTexture8>;
template class TextureBase<IDirect3DCubeTexture8>;
template class TextureBase<IDirect3DVolumeTexture8>;

namespace {
// Level surfaces of textures: lockable unless the runtime would refuse (default pool, not
// dynamic).
bool LevelLockable(const Device* device, D3DPOOL pool, DWORD usage) {
    // Textures decide this once, when each level surface is built. Setting defaultPoolLockable
    // lets default-pool, non-dynamic levels lock anyway.
    return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC) || device->defaultPoolLockable;
}

// The caller has already cast self to the texture's own interface. Every interface answered here
// hands out that same pointer and adds one reference.
template <typename Self> HRESULT AnswerTexture(Self* self, REFIID riid, REFIID own, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource8 ||
        riid == IID_IDirect3DBaseTexture8 || riid == own) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// GetLevelDesc of every texture kind: the device's arranged answer first, then level `level` of
// `chain`, which holds `count` levels (a cube texture's first face).
template <typename Desc, typename Level>
HRESULT DescribeLevel(Device* device, const std::vector<std::unique_ptr<Level>>& chain, UINT count,
                      UINT level, Desc* desc) {
    // The arranged result is taken before the range check. A query for a level that does not exist
    // therefore still uses up a call index.
    const HRESULT hr = device->Arranged(Call::GetLevelDesc);
    if (FAILED(hr)) {
        return hr;
    }
    if (level >= count || desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = chain[level]->Desc();
    return S_OK;
}

// GetSurfaceLevel, GetCubeMapSurface and GetVolumeLevel: the device's arranged answer for `call`
// first, then the level `find` names, with a reference for the caller, when `inRange`.
template <typename Interface, typename Find>
HRESULT HandOutLevel(Device* device, Call call, bool inRange, Find find, Interface** out) {
    // A null out pointer is refused before the arranged call, so it does not use up a call index.
    // After that check, the out pointer is cleared, so every later failure leaves null.
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = nullptr;
    const HRESULT hr = device->Arranged(call);
    if (FAILED(hr)) {
        return hr;
    }
    // find is only called when the index is in range, so the lambda can index the level list
    // without checking.
    if (!inRange) {
        return D3DERR_INVALIDCALL;
    }
    *out = find();
    (*out)->AddRef();
    return S_OK;
}
} // namespace

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : TextureBase(device, D3DRTYPE_TEXTURE, ChainLength(levels, width, height, 1)) {
    // levels_ is already clamped by ChainLength. A 10 x 6 request with 0 levels builds 10x6, 5x3,
    // 2x1 and 1x1.
    for (UINT l = 0; l < levels_; ++l) {
        surfaces_.emplace_back(new Surface(device, this, format, LevelSize(width, l),
                                           LevelSize(height, l), pool, usage,
                                           LevelLockable(device, pool, usage)));
    }
}

Texture::~Texture() = default;

HRESULT Texture::QueryInterface(REFIID riid, void** object) {
    return AnswerTexture(static_cast<IDirect3DTexture8*>(this), riid, IID_IDirect3DTexture8,
                         object);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    return DescribeLevel(device_, surfaces_, levels_, level, desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    return HandOutLevel<IDirect3DSurface8>(
        device_, Call::GetSurfaceLevel, level < levels_, [&] { return Level(level); }, surface);
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    // An out-of-range level is refused here, without an arranged call. An in-range one takes the
    // surface's own arranged LockRect call.
    return level < levels_ ? surfaces_[level]->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT level) {
    return level < levels_ ? surfaces_[level]->UnlockRect() : D3DERR_INVALIDCALL;
}

CubeTexture::CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : TextureBase(device, D3DRTYPE_CUBETEXTURE, ChainLength(levels, edge, edge, 1)) {
    // Surfaces are stored face by face, with each face holding its full chain of levels.
    for (UINT face = 0; face < 6; ++face) {
        for (UINT l = 0; l < levels_; ++l) {
            surfaces_.emplace_back(new Surface(device, this, format, LevelSize(edge, l),
                                               LevelSize(edge, l), pool, usage,
                                               LevelLockable(device, pool, usage)));
        }
    }
}

CubeTexture::~CubeTexture() = default;

HRESULT CubeTexture::QueryInterface(REFIID riid, void** object) {
    return AnswerTexture(static_cast<IDirect3DCubeTexture8*>(this), riid, IID_IDirect3DCubeTexture8,
                         object);
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    return DescribeLevel(device_, surfaces_, levels_, level, desc);
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                                       IDirect3DSurface8** surface) {
    return HandOutLevel<IDirect3DSurface8>(
        device_, Call::GetCubeMapSurface, UINT(face) < 6 && level < levels_,
        [&] { return Level(UINT(face), level); }, surface);
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked,
                              const RECT* rect, DWORD flags) {
    // As with Texture, a bad face or level is refused before the surface's arranged LockRect call
    // is reached.
    return UINT(face) < 6 && level < levels_
               ? Level(UINT(face), level)->LockRect(locked, rect, flags)
               : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
    return UINT(face) < 6 && level < levels_ ? Level(UINT(face), level)->UnlockRect()
                                             : D3DERR_INVALIDCALL;
}

VolumeTexture::VolumeTexture(Device* device, UINT width, UINT height, UINT depth, UINT levels,
                             DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : TextureBase(device, D3DRTYPE_VOLUMETEXTURE, ChainLength(levels, width, height, depth)) {
    // Depth halves along with width and height. A 16 x 16 x 4 texture has 5 levels with depths 4,
    // 2, 1, 1 and 1.
    for (UINT l = 0; l < levels_; ++l) {
        volumes_.emplace_back(new Volume(device, this, format, LevelSize(width, l),
                                         LevelSize(height, l), LevelSize(depth, l), pool, usage));
    }
}

VolumeTexture::~VolumeTexture() = default;

HRESULT VolumeTexture::QueryInterface(REFIID riid, void** object) {
    return AnswerTexture(static_cast<IDirect3DVolumeTexture8*>(this), riid,
                         IID_IDirect3DVolumeTexture8, object);
}

HRESULT VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) {
    return DescribeLevel(device_, volumes_, levels_, level, desc);
}

HRESULT VolumeTexture::GetVolumeLevel(UINT level, IDirect3DVolume8** volume) {
    return HandOutLevel<IDirect3DVolume8>(
        device_, Call::GetVolumeLevel, level < levels_, [&] { return Level(level); }, volume);
}

HRESULT VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) {
    return level < levels_ ? volumes_[level]->LockBox(locked, box, flags) : D3DERR_INVALIDCALL;
}

HRESULT VolumeTexture::UnlockBox(UINT level) {
    return level < levels_ ? volumes_[level]->UnlockBox() : D3DERR_INVALIDCALL;
}

// ---- The Direct3D object

class Direct3D : public IDirect3D8 {
  public:
    // The device is not owned here. The device owns this object instead.
    explicit Direct3D(Device* device) : device_(device) {}
    virtual ~Direct3D() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IDirect3D8) {
            *object = static_cast<IDirect3D8*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Owned by the device; the count is kept so that unreleased references show.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // This never deletes and never goes below 0. The device's pointer frees the object, and the
    // count only shows references that were not released.
    ULONG STDMETHODCALLTYPE Release() override { return references > 0 ? --references : 0; }
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) override { return D3DERR_NOTAVAILABLE; }
    // It reports one adapter with one mode: the device's displayMode, which EnumAdapterModes gives
    // for mode 0.
    UINT STDMETHODCALLTYPE GetAdapterCount() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT) override { return 1; }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT, UINT mode, D3DDISPLAYMODE* out) override {
        if (mode != 0 || out == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *out = device_->displayMode;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* out) override {
        return device_->GetDisplayMode(out);
    }
    // Every device type check succeeds, whatever the formats and windowed flag.
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                              BOOL) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD,
                                                D3DRESOURCETYPE type, D3DFORMAT format) override {
        // If supportedFormats has no list for the resource type, any format that StoredUnitBytes
        // knows is accepted. If there is a list, only formats on it are accepted. Usage and the
        // adapter format are not looked at.
        const HRESULT hr = device_->Arranged(Call::CheckDeviceFormat);
        if (FAILED(hr)) {
            return hr;
        }
        const auto listed = device_->supportedFormats.find(type);
        if (listed == device_->supportedFormats.end()) {
            return StoredUnitBytes(format) != 0 ? S_OK : D3DERR_NOTAVAILABLE;
        }
        const auto& formats = listed->second;
        return std::find(formats.begin(), formats.end(), format) != formats.end()
                   ? S_OK
                   : D3DERR_NOTAVAILABLE;
    }
    // Multisampling and depth-stencil matching are always reported as unavailable.
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL,
                                                         D3DMULTISAMPLE_TYPE) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                                     D3DFORMAT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8* out) override {
        return device_->GetDeviceCaps(out);
    }
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT) override { return nullptr; }
    // No device can be made from this object, and the out pointer is cleared.
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                           IDirect3DDevice8** device) override {
        *device = nullptr;
        return D3DERR_NOTAVAILABLE;
    }

    // The count is public, so it can be read directly to check the references that are still
    // outstanding.
    ULONG references = 1;

  private:
    Device* device_;
};

// ---- Device

Device::Device() : direct3d_(new Direct3D(this)) {
    // The caps demand power-of-two textures, cube maps and volumes, with 4096 texels per side and
    // 256 per volume extent. MaxTextureAspectRatio is left at 0.
    caps = {};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_CUBEMAP |
                       D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_CUBEMAP_POW2 |
                       D3DPTEXTURECAPS_VOLUMEMAP_POW2 | D3DPTEXTURECAPS_ALPHA;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxVolumeExtent = 256;
    caps.MaxTextureAspectRatio = 0;
    caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    // In field order this is width 1024, height 768, refresh 60 and format X8R8G8B8.
    displayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
}

Device::~Device() = default;

void Device::FailCall(Call call, unsigned nth, HRESULT hr) {
    // nth counts from the next call. With 3 LockRect calls already made, FailCall(LockRect, 1, hr)
    // stores index 4, so the second LockRect from now fails with hr.
    arranged_.insert({call, {CallsMade(call) + nth, false, hr}});
}

void Device::FailAlways(Call call, HRESULT hr) {
    // Every later call of this kind fails. Entries pile up in a multimap and are never removed.
    arranged_.insert({call, {0, true, hr}});
}

unsigned Device::CallsMade(Call call) const {
    const auto it = callsMade_.find(call);
    return it == callsMade_.end() ? 0 : it->second;
}

HRESULT Device::Arranged(Call call) {
    // The index is the number of earlier calls of this kind. The counter rises even when this call
    // is made to fail, so each call uses exactly one index.
    const unsigned index = callsMade_[call]++;
    const auto range = arranged_.equal_range(call);
    // Entries with equal keys are checked in the order they were inserted. The first one that is
    // either always or matches the index decides the result.
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.always || it->second.nth == index) {
            return it->second.hr;
        }
    }
    return S_OK;
}

HRESULT Device::QueryInterface(REFIID riid, void** object) {
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice8) {
        *object = static_cast<IDirect3DDevice8*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT Device::GetDirect3D(IDirect3D8** direct3d) {
    if (direct3d == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Each call adds a reference on the one shared object. Release on it only lowers the count
    // again.
    direct3d_->AddRef();
    *direct3d = direct3d_.get();
    return S_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = caps;
    return S_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *mode = displayMode;
    return S_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture8** texture) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // Every create call follows the same order: check for a null out pointer, clear it, take the
    // arranged result, then check the arguments. An arranged failure is therefore returned even
    // when the arguments are bad.
    const HRESULT hr = Arranged(Call::CreateTexture);
    if (FAILED(hr)) {
        return hr;
    }
    // Sizes of zero, and formats that StoredUnitBytes does not know, are refused. Sizes that are
    // not powers of two, or that are larger than the caps, are accepted.
    if (width == 0 || height == 0 || StoredUnitBytes(format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    *texture = new Texture(this, width, height, levels, usage, format, pool);
    return S_OK;
}

HRESULT Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                    D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DVolumeTexture8** texture) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    const HRESULT hr = Arranged(Call::CreateVolumeTexture);
    if (FAILED(hr)) {
        return hr;
    }
    // Every dimension must be at least 1. The level count 0 is allowed and means the full chain.
    if (width == 0 || height == 0 || depth == 0 || StoredUnitBytes(format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    *texture = new VolumeTexture(this, width, height, depth, levels, usage, format, pool);
    return S_OK;
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DCubeTexture8** texture) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    const HRESULT hr = Arranged(Call::CreateCubeTexture);
    if (FAILED(hr)) {
        return hr;
    }
    // Cube textures have one edge length, used for both width and height of all six faces.
    if (edge == 0 || StoredUnitBytes(format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    *texture = new CubeTexture(this, edge, levels, usage, format, pool);
    return S_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                   IDirect3DSurface8** surface) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    const HRESULT hr = Arranged(Call::CreateImageSurface);
    if (FAILED(hr)) {
        return hr;
    }
    if (width == 0 || height == 0 || StoredUnitBytes(format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    *surface = new Surface(this, nullptr, format, width, height, D3DPOOL_SYSTEMMEM, 0, true);
    return S_OK;
}

HRESULT Device::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                          IDirect3DSurface8* destination, const POINT* destinationPoints) {
    const HRESULT hr = Arranged(Call::CopyRects);
    if (FAILED(hr)) {
        return hr;
    }
    // Only the stand-in's own surfaces can be copied.
    Surface* from = dynamic_cast<Surface*>(source);
    Surface* to = dynamic_cast<Surface*>(destination);
    if (from == nullptr || to == nullptr || from == to || from->IsLocked() || to->IsLocked() ||
        from->Desc().Format != to->Desc().Format) {
        return D3DERR_INVALIDCALL;
    }
    const D3DSURFACE_DESC& fromDesc = from->Desc();
    const D3DSURFACE_DESC& toDesc = to->Desc();
    const bool blocks = from->Store().IsBlockFormat();
    // A null rect array means one whole-surface rect, and count is then ignored.
    const UINT rects = sourceRects == nullptr ? 1 : count;
    for (UINT i = 0; i < rects; ++i) {
        const D3DBOX box =
            BoxOfRect(sourceRects ? &sourceRects[i] : nullptr, fromDesc.Width, fromDesc.Height);
        // Without destination points, each rect is copied to the same position it has in the
        // source.
        const UINT x = destinationPoints ? UINT(destinationPoints[i].x) : box.Left;
        const UINT y = destinationPoints ? UINT(destinationPoints[i].y) : box.Top;
        const D3DBOX target = {x, y, x + (box.Right - box.Left), y + (box.Bottom - box.Top), 0, 1};
        // A block copy that ends at the edge of one surface may end inside a block of the other
        // (a small surface copied to or from a larger one): its blocks are whole anyway.
        D3DBOX sourceBlocks = box;
        D3DBOX targetBlocks = target;
        // A DXT copy of a 6 x 6 source to (0, 0) of an 8 x 8 destination gives a target Right of
        // 6, which is neither on a block boundary nor the destination's edge. Rounding up to 8,
        // capped by each width, gives a source Right of 6 and a target Right of 8. Both then pass
        // the block rule.
        if (blocks && (box.Right == fromDesc.Width || target.Right == toDesc.Width)) {
            sourceBlocks.Right = std::min((box.Right + 3) & ~3u, fromDesc.Width);
            targetBlocks.Right = std::min((target.Right + 3) & ~3u, toDesc.Width);
        }
        if (blocks && (box.Bottom == fromDesc.Height || target.Bottom == toDesc.Height)) {
            sourceBlocks.Bottom = std::min((box.Bottom + 3) & ~3u, fromDesc.Height);
            targetBlocks.Bottom = std::min((target.Bottom + 3) & ~3u, toDesc.Height);
        }
        // Plain bounds are checked on the real boxes, with the block rule off. Block alignment is
        // checked on the widened boxes.
        if (!BoxAcceptable(box, fromDesc.Width, fromDesc.Height, 1, false) ||
            !BoxAcceptable(target, toDesc.Width, toDesc.Height, 1, false) ||
            !BoxAcceptable(sourceBlocks, fromDesc.Width, fromDesc.Height, 1, blocks) ||
            !BoxAcceptable(targetBlocks, toDesc.Width, toDesc.Height, 1, blocks)) {
            return D3DERR_INVALIDCALL;
        }
        // Block formats copy one row of blocks per step. unitsWide rounds a partial block up, so a
        // 6-pixel-wide box copies 2 blocks.
        const UINT step = blocks ? 4 : 1;
        const UINT unitsWide = (box.Right - box.Left + step - 1) / step;
        // For block formats, box.Top is a multiple of 4, so each row visited starts a block row.
        // At divides the pixel rows by 4 to find it.
        for (UINT row = box.Top; row < box.Bottom; row += step) {
            std::memcpy(to->Store().At(x, y + (row - box.Top)), from->Store().At(box.Left, row),
                        size_t(unitsWide) * from->Store().UnitBytes());
        }
    }
    return S_OK;
}

} // namespace standin
