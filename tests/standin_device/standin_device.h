// A memory-backed stand-in for the Direct3D 8 device and the resources the texture loader uses:
// textures, cube and volume textures, surfaces and volumes. Pixels live in ordinary memory; each
// test sets the caps, the pools, lockability and which calls fail. Test code only; Windows only.
//
// References follow the runtime: a level surface or volume forwards AddRef and Release to its
// texture, so the texture's count shows whether a caller released every level it took. The
// device is owned by the test and counts the references handed out by GetDevice, and the objects
// alive, so that a test can check that a call released everything it obtained.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include <map>
#include <memory>
#include <vector>

namespace standin {

// The calls whose failure a test can arrange.
enum class Call {
    LockRect,
    UnlockRect,
    LockBox,
    UnlockBox,
    CopyRects,
    CreateImageSurface,
    CreateTexture,
    CreateCubeTexture,
    CreateVolumeTexture,
    GetSurfaceLevel,
    GetCubeMapSurface,
    GetVolumeLevel,
    GetLevelDesc,
    GetDevice,
    CheckDeviceFormat,
};

// One lock as the stand-in saw it: the rectangle or box asked for (whole when none was given)
// and the flags.
struct LockRecord {
    bool whole;
    D3DBOX box;
    DWORD flags;
};

class Device;

// Memory of one surface or volume: rows of pixels, or of 4 x 4 blocks for DXT formats.
class PixelStore {
  public:
    PixelStore(D3DFORMAT format, UINT width, UINT height, UINT depth);

    D3DFORMAT Format() const { return format_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    UINT Depth() const { return depth_; }
    UINT RowPitch() const { return rowPitch_; }
    UINT SlicePitch() const { return slicePitch_; }
    // Bytes of one pixel, or of one block for DXT formats.
    UINT UnitBytes() const { return unitBytes_; }
    bool IsBlockFormat() const { return blockFormat_; }
    BYTE* Bits() { return bytes_.data(); }
    const BYTE* Bits() const { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }
    // The address of pixel (x, y, z); for DXT formats the block that holds it.
    BYTE* At(UINT x, UINT y, UINT z = 0);

    // Stored pixel (x, y, z) of a format of at most 4 bytes per pixel, little-endian.
    DWORD Pixel(UINT x, UINT y, UINT z = 0) const;
    void SetPixel(UINT x, UINT y, DWORD value, UINT z = 0);
    // Every byte set to `value`.
    void Fill(BYTE value);

  private:
    D3DFORMAT format_;
    UINT width_, height_, depth_;
    UINT unitBytes_;
    bool blockFormat_;
    UINT rowPitch_, slicePitch_;
    std::vector<BYTE> bytes_;
};

// Bytes per pixel (or per 4 x 4 block for DXT formats) of the formats the stand-in stores; 0 for
// formats it refuses.
UINT StoredUnitBytes(D3DFORMAT format);

// Private data, which the loader never uses, is refused by every stand-in resource.
template <typename Interface> class WithoutPrivateData : public Interface {
  public:
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3DERR_NOTAVAILABLE; }
};

class Surface : public WithoutPrivateData<IDirect3DSurface8> {
  public:
    // `container` (a texture or cube texture, or null) owns the surface when given.
    Surface(Device* device, IDirect3DBaseTexture8* container, D3DFORMAT format, UINT width,
            UINT height, D3DPOOL pool, DWORD usage, bool lockable);
    virtual ~Surface();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect,
                                       DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

    PixelStore& Store() { return store_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    bool IsLocked() const { return locked_; }
    // Every lock taken, in order.
    const std::vector<LockRecord>& Locks() const { return locks_; }
    // What the runtime answers for LockRect when false: D3DERR_INVALIDCALL.
    void SetLockable(bool lockable) { lockable_ = lockable; }
    // The stand-in's own count; for a level surface, the references its texture forwards are
    // counted on the texture instead.
    ULONG References() const { return references_; }

  private:
    Device* device_;
    IDirect3DBaseTexture8* container_;
    D3DSURFACE_DESC desc_;
    bool lockable_;
    bool locked_ = false;
    PixelStore store_;
    std::vector<LockRecord> locks_;
    ULONG references_ = 1;
};

class Volume : public WithoutPrivateData<IDirect3DVolume8> {
  public:
    Volume(Device* device, IDirect3DVolumeTexture8* container, D3DFORMAT format, UINT width,
           UINT height, UINT depth, D3DPOOL pool, DWORD usage);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVOLUME_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box,
                                      DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockBox() override;

    PixelStore& Store() { return store_; }
    const D3DVOLUME_DESC& Desc() const { return desc_; }
    bool IsLocked() const { return locked_; }
    const std::vector<LockRecord>& Locks() const { return locks_; }

  private:
    Device* device_;
    IDirect3DVolumeTexture8* container_;
    D3DVOLUME_DESC desc_;
    bool locked_ = false;
    PixelStore store_;
    std::vector<LockRecord> locks_;
};

// What the three texture kinds share: the resource and base-texture operations.
template <typename Interface> class TextureBase : public WithoutPrivateData<Interface> {
  public:
    TextureBase(Device* device, D3DRESOURCETYPE type, UINT levels);
    virtual ~TextureBase();

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return type_; }
    DWORD STDMETHODCALLTYPE SetLOD(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetLOD() override { return 0; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return levels_; }

    ULONG References() const { return references_; }
    // The type GetType reports; tests of bad calls set others.
    void SetType(D3DRESOURCETYPE type) { type_ = type; }

  protected:
    Device* device_;
    D3DRESOURCETYPE type_;
    UINT levels_;
    ULONG references_ = 1;
};

class Texture : public TextureBase<IDirect3DTexture8> {
  public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool);
    ~Texture() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                       DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT*) override { return S_OK; }

    // Level `level` without taking a reference.
    Surface* Level(UINT level) { return surfaces_[level].get(); }

  private:
    std::vector<std::unique_ptr<Surface>> surfaces_;
};

class CubeTexture : public TextureBase<IDirect3DCubeTexture8> {
  public:
    CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                D3DPOOL pool);
    ~CubeTexture() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                                                IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked,
                                       const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return S_OK; }

    Surface* Level(UINT face, UINT level) { return surfaces_[face * levels_ + level].get(); }

  private:
    std::vector<std::unique_ptr<Surface>> surfaces_;
};

class VolumeTexture : public TextureBase<IDirect3DVolumeTexture8> {
  public:
    VolumeTexture(Device* device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                  D3DFORMAT format, D3DPOOL pool);
    ~VolumeTexture() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE GetVolumeLevel(UINT level, IDirect3DVolume8** volume) override;
    HRESULT STDMETHODCALLTYPE LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box,
                                      DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockBox(UINT level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyBox(const D3DBOX*) override { return S_OK; }

    Volume* Level(UINT level) { return volumes_[level].get(); }

  private:
    std::vector<std::unique_ptr<Volume>> volumes_;
};

// The Direct3D object behind the device: answers CheckDeviceFormat from a set of formats the
// test allows (all by default) and GetDeviceCaps and the display mode from the device.
class Direct3D;

class Device : public IDirect3DDevice8 {
  public:
    Device();
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The call with index `nth` (0 = the next) of this kind fails with `hr`; later calls of the
    // kind succeed again unless arranged too.
    void FailCall(Call call, unsigned nth, HRESULT hr);
    // Every call of this kind from now on fails with `hr`.
    void FailAlways(Call call, HRESULT hr);
    // The result arranged for a call of this kind now, S_OK for none; counts the call.
    HRESULT Arranged(Call call);
    // Calls of this kind made so far.
    unsigned CallsMade(Call call) const;

    // Caps reported by GetDeviceCaps; the defaults describe a device with power-of-two, cube
    // and volume textures, mip maps and DXT.
    D3DCAPS8 caps;
    // Formats CheckDeviceFormat accepts, by resource type; empty: every format the stand-in
    // stores.
    std::map<D3DRESOURCETYPE, std::vector<D3DFORMAT>> supportedFormats;
    D3DDISPLAYMODE displayMode;
    // Surfaces created in D3DPOOL_DEFAULT refuse LockRect unless they are dynamic (as the
    // runtime does for textures) when this is false.
    bool defaultPoolLockable = false;

    // References handed out by GetDevice and not yet released.
    LONG OutstandingDeviceReferences() const { return references_ - 1; }
    // Textures, volume textures, cube textures and standalone surfaces alive.
    int LiveObjects() const { return liveObjects_; }
    void ObjectCreated() { ++liveObjects_; }
    void ObjectDestroyed() { --liveObjects_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return references_ > 0 ? --references_ : 0; }
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** direct3d) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* out) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels,
                                                  DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DVolumeTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT edge, UINT levels, DWORD usage,
                                                D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DCubeTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                                 IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* source, const RECT* sourceRects,
                                        UINT count, IDirect3DSurface8* destination,
                                        const POINT* destinationPoints) override;

    // Everything else the loader never calls.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return D3DERR_NOTAVAILABLE; }
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override { return 0; }
    HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT, UINT, IDirect3DSurface8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    void STDMETHODCALLTYPE SetCursorPosition(UINT, UINT, DWORD) override {}
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL) override { return 0; }
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*,
                                                        IDirect3DSwapChain8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT, D3DBACKBUFFER_TYPE,
                                            IDirect3DSurface8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS*) override {
        return D3DERR_NOTAVAILABLE;
    }
    void STDMETHODCALLTYPE SetGammaRamp(DWORD, const D3DGAMMARAMP*) override {}
    void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP*) override {}
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL,
                                                 IDirect3DVertexBuffer8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL,
                                                IDirect3DIndexBuffer8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                                 WINBOOL, IDirect3DSurface8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                                        IDirect3DSurface8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8*,
                                            IDirect3DBaseTexture8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8*, IDirect3DSurface8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE BeginScene() override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE EndScene() override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE SetLight(DWORD, const D3DLIGHT8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetLight(DWORD, D3DLIGHT8*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD, WINBOOL) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD, WINBOOL*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD, const float*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD, float*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE, DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE, DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE, DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD, IDirect3DBaseTexture8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD, IDirect3DBaseTexture8*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE,
                                                   DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE,
                                                   DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD, void*, DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT, const PALETTEENTRY*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT, PALETTEENTRY*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT,
                                                   UINT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT,
                                                     const void*, D3DFORMAT, const void*,
                                                     UINT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*,
                                              DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD*, const DWORD*, DWORD*,
                                                 DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD, const void*, DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD, void*, DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD, void*, DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD, void*, DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8*, UINT) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8**, UINT*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD*, DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD) override { return D3DERR_NOTAVAILABLE; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD, const void*, DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD, void*, DWORD) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD, void*, DWORD*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) override {
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT) override { return D3DERR_NOTAVAILABLE; }

  private:
    struct Arrangement {
        unsigned nth;
        bool always;
        HRESULT hr;
    };
    std::multimap<Call, Arrangement> arranged_;
    std::map<Call, unsigned> callsMade_;
    std::unique_ptr<Direct3D> direct3d_;
    LONG references_ = 1;
    int liveObjects_ = 0;
};

// A vertex buffer that lives in the test's own memory, unowned and unknown to any device: the
// kinds derived from it say what Lock hands out and what Unlock does.
class MemoryVertexBufferBase : public IDirect3DVertexBuffer8 {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override {
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return E_FAIL; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC*) override { return E_FAIL; }
};

} // namespace standin
