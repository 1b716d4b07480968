/* Code written the way a C program using the published D3DX declarations is written: the
 * structures and entry points are declared here in C, so each call links against the undecorated
 * stdcall name (_D3DXMatrixMultiply@12) and passes its arguments as the published signature says.
 * The texture loader's entry points need a device for real work; here they are called without one
 * (or without a surface), which each must refuse as an invalid call. */
#include <windows.h>

#include <d3d8.h>
#include <math.h>
#include <string.h>

#include "tests/foundation/published_calls.h"

/* Two packed floats, in the order the library reads them. */
typedef struct D3DXVECTOR2 {
    FLOAT x, y;
} D3DXVECTOR2;
/* D3DVECTOR already has the x, y, z layout of the library's three-component vector. */
typedef D3DVECTOR D3DXVECTOR3;
/* Four floats; used both as a homogeneous point and as the output of the transform calls. */
typedef struct D3DXVECTOR4 {
    FLOAT x, y, z, w;
} D3DXVECTOR4;
/* Stored x, y, z, w with the scalar part last, as AboutX builds it. */
typedef struct D3DXQUATERNION {
    FLOAT x, y, z, w;
} D3DXQUATERNION;
/* The plane a*x + b*y + c*z + d = 0, normal first and offset last. */
typedef struct D3DXPLANE {
    FLOAT a, b, c, d;
} D3DXPLANE;
/* D3DMATRIX gives both the _11 to _44 names and the m[4][4] array used by IsScaleTranslate over
   the same 16 floats. */
typedef D3DMATRIX D3DXMATRIX;

/* The reference-counted interfaces, reached through their function tables as C code does. */
typedef struct ID3DXBuffer ID3DXBuffer;
/* Calls go through slots by position, so these entries must keep the interface's order exactly;
   the first three are the ones every COM interface starts with. */
typedef struct ID3DXBufferVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(ID3DXBuffer* self, REFIID iid, void** out);
    ULONG(STDMETHODCALLTYPE* AddRef)(ID3DXBuffer* self);
    ULONG(STDMETHODCALLTYPE* Release)(ID3DXBuffer* self);
    LPVOID(STDMETHODCALLTYPE* GetBufferPointer)(ID3DXBuffer* self);
    DWORD(STDMETHODCALLTYPE* GetBufferSize)(ID3DXBuffer* self);
} ID3DXBufferVtbl;
/* The table pointer must be the object's first and only visible member, since C code reaches the
   methods through self->lpVtbl. */
struct ID3DXBuffer {
    const ID3DXBufferVtbl* lpVtbl;
};

typedef struct ID3DXMatrixStack ID3DXMatrixStack;
/* As with the buffer, slot order decides which method each call reaches; inserting or dropping one
   entry shifts every call below it. */
typedef struct ID3DXMatrixStackVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(ID3DXMatrixStack* self, REFIID iid, void** out);
    ULONG(STDMETHODCALLTYPE* AddRef)(ID3DXMatrixStack* self);
    ULONG(STDMETHODCALLTYPE* Release)(ID3DXMatrixStack* self);
    HRESULT(STDMETHODCALLTYPE* Pop)(ID3DXMatrixStack* self);
    HRESULT(STDMETHODCALLTYPE* Push)(ID3DXMatrixStack* self);
    HRESULT(STDMETHODCALLTYPE* LoadIdentity)(ID3DXMatrixStack* self);
    HRESULT(STDMETHODCALLTYPE* LoadMatrix)(ID3DXMatrixStack* self, const D3DXMATRIX* m);
    HRESULT(STDMETHODCALLTYPE* MultMatrix)(ID3DXMatrixStack* self, const D3DXMATRIX* m);
    HRESULT(STDMETHODCALLTYPE* MultMatrixLocal)(ID3DXMatrixStack* self, const D3DXMATRIX* m);
    HRESULT(STDMETHODCALLTYPE* RotateAxis)
    (ID3DXMatrixStack* self, const D3DXVECTOR3* axis, FLOAT angle);
    HRESULT(STDMETHODCALLTYPE* RotateAxisLocal)
    (ID3DXMatrixStack* self, const D3DXVECTOR3* axis, FLOAT angle);
    HRESULT(STDMETHODCALLTYPE* RotateYawPitchRoll)
    (ID3DXMatrixStack* self, FLOAT yaw, FLOAT pitch, FLOAT roll);
    HRESULT(STDMETHODCALLTYPE* RotateYawPitchRollLocal)
    (ID3DXMatrixStack* self, FLOAT yaw, FLOAT pitch, FLOAT roll);
    HRESULT(STDMETHODCALLTYPE* Scale)(ID3DXMatrixStack* self, FLOAT x, FLOAT y, FLOAT z);
    HRESULT(STDMETHODCALLTYPE* ScaleLocal)(ID3DXMatrixStack* self, FLOAT x, FLOAT y, FLOAT z);
    HRESULT(STDMETHODCALLTYPE* Translate)(ID3DXMatrixStack* self, FLOAT x, FLOAT y, FLOAT z);
    HRESULT(STDMETHODCALLTYPE* TranslateLocal)(ID3DXMatrixStack* self, FLOAT x, FLOAT y, FLOAT z);
    D3DXMATRIX*(STDMETHODCALLTYPE* GetTop)(ID3DXMatrixStack* self);
} ID3DXMatrixStackVtbl;
/* Only the table pointer is declared; the rest of the object stays the library's own. */
struct ID3DXMatrixStack {
    const ID3DXMatrixStackVtbl* lpVtbl;
};

/* Each prototype must match the library's signature exactly: with stdcall on 32-bit x86 the callee
   pops its arguments and the linked name carries their byte count, so a wrong count fails to link
   and wrong types pass wrong bytes. */
D3DXVECTOR4* WINAPI D3DXVec2Transform(D3DXVECTOR4*, const D3DXVECTOR2*, const D3DXMATRIX*);
D3DXVECTOR2* WINAPI D3DXVec2TransformCoord(D3DXVECTOR2*, const D3DXVECTOR2*, const D3DXMATRIX*);
D3DXVECTOR2* WINAPI D3DXVec2TransformNormal(D3DXVECTOR2*, const D3DXVECTOR2*, const D3DXMATRIX*);
D3DXVECTOR2* WINAPI D3DXVec2Normalize(D3DXVECTOR2*, const D3DXVECTOR2*);
D3DXVECTOR2* WINAPI D3DXVec2Hermite(D3DXVECTOR2*, const D3DXVECTOR2*, const D3DXVECTOR2*,
                                    const D3DXVECTOR2*, const D3DXVECTOR2*, FLOAT);
D3DXVECTOR2* WINAPI D3DXVec2CatmullRom(D3DXVECTOR2*, const D3DXVECTOR2*, const D3DXVECTOR2*,
                                       const D3DXVECTOR2*, const D3DXVECTOR2*, FLOAT);
D3DXVECTOR2* WINAPI D3DXVec2BaryCentric(D3DXVECTOR2*, const D3DXVECTOR2*, const D3DXVECTOR2*,
                                        const D3DXVECTOR2*, FLOAT, FLOAT);
/* The three-component versions; Transform widens to a four-component result, TransformCoord
   divides by w, TransformNormal drops the translation row. */
D3DXVECTOR4* WINAPI D3DXVec3Transform(D3DXVECTOR4*, const D3DXVECTOR3*, const D3DXMATRIX*);
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXMATRIX*);
D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXMATRIX*);
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3*, const D3DXVECTOR3*);
D3DXVECTOR3* WINAPI D3DXVec3Project(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DVIEWPORT8*,
                                    const D3DXMATRIX*, const D3DXMATRIX*, const D3DXMATRIX*);
D3DXVECTOR3* WINAPI D3DXVec3Unproject(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DVIEWPORT8*,
                                      const D3DXMATRIX*, const D3DXMATRIX*, const D3DXMATRIX*);
D3DXVECTOR3* WINAPI D3DXVec3Hermite(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*,
                                    const D3DXVECTOR3*, const D3DXVECTOR3*, FLOAT);
D3DXVECTOR3* WINAPI D3DXVec3CatmullRom(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*,
                                       const D3DXVECTOR3*, const D3DXVECTOR3*, FLOAT);
D3DXVECTOR3* WINAPI D3DXVec3BaryCentric(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*,
                                        const D3DXVECTOR3*, FLOAT, FLOAT);
/* Four-component vectors take all four rows of the matrix, so a w other than 1 scales the
   translation row. */
D3DXVECTOR4* WINAPI D3DXVec4Transform(D3DXVECTOR4*, const D3DXVECTOR4*, const D3DXMATRIX*);
D3DXVECTOR4* WINAPI D3DXVec4Normalize(D3DXVECTOR4*, const D3DXVECTOR4*);
D3DXVECTOR4* WINAPI D3DXVec4Cross(D3DXVECTOR4*, const D3DXVECTOR4*, const D3DXVECTOR4*,
                                  const D3DXVECTOR4*);
D3DXVECTOR4* WINAPI D3DXVec4Hermite(D3DXVECTOR4*, const D3DXVECTOR4*, const D3DXVECTOR4*,
                                    const D3DXVECTOR4*, const D3DXVECTOR4*, FLOAT);
D3DXVECTOR4* WINAPI D3DXVec4CatmullRom(D3DXVECTOR4*, const D3DXVECTOR4*, const D3DXVECTOR4*,
                                       const D3DXVECTOR4*, const D3DXVECTOR4*, FLOAT);
D3DXVECTOR4* WINAPI D3DXVec4BaryCentric(D3DXVECTOR4*, const D3DXVECTOR4*, const D3DXVECTOR4*,
                                        const D3DXVECTOR4*, FLOAT, FLOAT);
/* Every matrix entry point writes into its first argument and returns that same pointer, which
   each test checks. */
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX*, const D3DXMATRIX*, const D3DXMATRIX*);
D3DXMATRIX* WINAPI D3DXMatrixMultiplyTranspose(D3DXMATRIX*, const D3DXMATRIX*, const D3DXMATRIX*);
D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX*, const D3DXMATRIX*);
FLOAT WINAPI D3DXMatrixDeterminant(const D3DXMATRIX*);
/* The middle argument receives the determinant; the test passes a real variable and checks it. */
D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX*, FLOAT*, const D3DXMATRIX*);
D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX*, FLOAT, FLOAT, FLOAT);
D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX*, FLOAT, FLOAT, FLOAT);
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX*, FLOAT);
D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX*, FLOAT);
D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX*, FLOAT);
D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX*, const D3DXVECTOR3*, FLOAT);
D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX*, const D3DXQUATERNION*);
D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX*, FLOAT, FLOAT, FLOAT);
D3DXMATRIX* WINAPI D3DXMatrixTransformation(D3DXMATRIX*, const D3DXVECTOR3*, const D3DXQUATERNION*,
                                            const D3DXVECTOR3*, const D3DXVECTOR3*,
                                            const D3DXQUATERNION*, const D3DXVECTOR3*);
D3DXMATRIX* WINAPI D3DXMatrixAffineTransformation(D3DXMATRIX*, FLOAT, const D3DXVECTOR3*,
                                                  const D3DXQUATERNION*, const D3DXVECTOR3*);
D3DXMATRIX* WINAPI D3DXMatrixShadow(D3DXMATRIX*, const D3DXVECTOR4*, const D3DXPLANE*);
D3DXMATRIX* WINAPI D3DXMatrixReflect(D3DXMATRIX*, const D3DXPLANE*);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX*, FLOAT, FLOAT, FLOAT, FLOAT);
D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX*, const D3DXVECTOR3*, const D3DXVECTOR3*,
                                      const D3DXVECTOR3*);
/* Two entry points here return nothing and write only through their pointer arguments. */
void WINAPI D3DXQuaternionToAxisAngle(const D3DXQUATERNION*, D3DXVECTOR3*, FLOAT*);
D3DXQUATERNION* WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION*, const D3DXMATRIX*);
D3DXQUATERNION* WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION*, const D3DXVECTOR3*, FLOAT);
D3DXQUATERNION* WINAPI D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION*, FLOAT, FLOAT, FLOAT);
D3DXQUATERNION* WINAPI D3DXQuaternionMultiply(D3DXQUATERNION*, const D3DXQUATERNION*,
                                              const D3DXQUATERNION*);
D3DXQUATERNION* WINAPI D3DXQuaternionNormalize(D3DXQUATERNION*, const D3DXQUATERNION*);
D3DXQUATERNION* WINAPI D3DXQuaternionInverse(D3DXQUATERNION*, const D3DXQUATERNION*);
D3DXQUATERNION* WINAPI D3DXQuaternionLn(D3DXQUATERNION*, const D3DXQUATERNION*);
D3DXQUATERNION* WINAPI D3DXQuaternionExp(D3DXQUATERNION*, const D3DXQUATERNION*);
D3DXQUATERNION* WINAPI D3DXQuaternionSlerp(D3DXQUATERNION*, const D3DXQUATERNION*,
                                           const D3DXQUATERNION*, FLOAT);
D3DXQUATERNION* WINAPI D3DXQuaternionSquad(D3DXQUATERNION*, const D3DXQUATERNION*,
                                           const D3DXQUATERNION*, const D3DXQUATERNION*,
                                           const D3DXQUATERNION*, FLOAT);
void WINAPI D3DXQuaternionSquadSetup(D3DXQUATERNION*, D3DXQUATERNION*, D3DXQUATERNION*,
                                     const D3DXQUATERNION*, const D3DXQUATERNION*,
                                     const D3DXQUATERNION*, const D3DXQUATERNION*);
D3DXQUATERNION* WINAPI D3DXQuaternionBaryCentric(D3DXQUATERNION*, const D3DXQUATERNION*,
                                                 const D3DXQUATERNION*, const D3DXQUATERNION*,
                                                 FLOAT, FLOAT);
/* Plane entry points; D3DXPlaneIntersectLine takes the two ends of a segment after the plane. */
D3DXPLANE* WINAPI D3DXPlaneNormalize(D3DXPLANE*, const D3DXPLANE*);
D3DXVECTOR3* WINAPI D3DXPlaneIntersectLine(D3DXVECTOR3*, const D3DXPLANE*, const D3DXVECTOR3*,
                                           const D3DXVECTOR3*);
D3DXPLANE* WINAPI D3DXPlaneFromPointNormal(D3DXPLANE*, const D3DXVECTOR3*, const D3DXVECTOR3*);
D3DXPLANE* WINAPI D3DXPlaneFromPoints(D3DXPLANE*, const D3DXVECTOR3*, const D3DXVECTOR3*,
                                      const D3DXVECTOR3*);
D3DXPLANE* WINAPI D3DXPlaneTransform(D3DXPLANE*, const D3DXPLANE*, const D3DXMATRIX*);
/* The stack comes back through the second argument with one reference, which CreateMatrixStack
   gives up. */
HRESULT WINAPI D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);

/* Each assembler entry point may fill three buffers; AssembledMove releases whichever it receives. */
HRESULT WINAPI D3DXAssembleShader(LPCVOID data, UINT length, DWORD flags, ID3DXBuffer** constants,
                                  ID3DXBuffer** shader, ID3DXBuffer** errors);
HRESULT WINAPI D3DXAssembleShaderFromFileA(LPCSTR file, DWORD flags, ID3DXBuffer** constants,
                                           ID3DXBuffer** shader, ID3DXBuffer** errors);
HRESULT WINAPI D3DXAssembleShaderFromFileW(LPCWSTR file, DWORD flags, ID3DXBuffer** constants,
                                           ID3DXBuffer** shader, ID3DXBuffer** errors);
HRESULT WINAPI D3DXAssembleShaderFromResourceA(HMODULE module, LPCSTR resource, DWORD flags,
                                               ID3DXBuffer** constants, ID3DXBuffer** shader,
                                               ID3DXBuffer** errors);

/* The texture loader, with the image description as a C structure. */
typedef struct D3DXIMAGE_INFO {
    /* The field order fixes the layout the loader would write into; every call in this file passes
       NULL for info, so it is never written here. */
    UINT Width, Height, Depth, MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    int ImageFileFormat;
} D3DXIMAGE_INFO;
/* All bits set, passed below for sizes, mip levels and filters. */
#define D3DX_DEFAULT ((UINT)-1)

/* The A and W forms differ only in the type of the file name. */
HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, LPCSTR file, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture8** texture);
HRESULT WINAPI D3DXCreateTextureFromFileExW(IDirect3DDevice8* device, LPCWSTR file, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture8** texture);
HRESULT WINAPI D3DXCreateTextureFromResourceExA(IDirect3DDevice8* device, HMODULE module,
                                                LPCSTR resource, UINT width, UINT height,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                                PALETTEENTRY* palette, IDirect3DTexture8** texture);
HRESULT WINAPI D3DXCreateCubeTextureFromResourceExA(
    IDirect3DDevice8* device, HMODULE module, LPCSTR resource, UINT size, UINT mipLevels,
    DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* info, PALETTEENTRY* palette, IDirect3DCubeTexture8** texture);
HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(
    IDirect3DDevice8* device, LPCVOID data, UINT size, UINT width, UINT height, UINT mipLevels,
    DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* info, PALETTEENTRY* palette, IDirect3DTexture8** texture);
HRESULT WINAPI D3DXCreateCubeTextureFromFileInMemoryEx(
    IDirect3DDevice8* device, LPCVOID data, UINT dataSize, UINT size, UINT mipLevels, DWORD usage,
    D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* info, PALETTEENTRY* palette, IDirect3DCubeTexture8** texture);
/* The surface and volume loaders take a destination object first; passing NULL there is what the
   tests below rely on. */
HRESULT WINAPI D3DXLoadSurfaceFromMemory(IDirect3DSurface8* destination,
                                         const PALETTEENTRY* destinationPalette,
                                         const RECT* destinationRect, LPCVOID source,
                                         D3DFORMAT sourceFormat, UINT sourcePitch,
                                         const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                         DWORD filter, D3DCOLOR colorKey);
HRESULT WINAPI D3DXLoadSurfaceFromSurface(IDirect3DSurface8* destination,
                                          const PALETTEENTRY* destinationPalette,
                                          const RECT* destinationRect, IDirect3DSurface8* source,
                                          const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                          DWORD filter, D3DCOLOR colorKey);
HRESULT WINAPI D3DXLoadVolumeFromMemory(IDirect3DVolume8* destination,
                                        const PALETTEENTRY* destinationPalette,
                                        const D3DBOX* destinationBox, LPCVOID source,
                                        D3DFORMAT sourceFormat, UINT sourceRowPitch,
                                        UINT sourceSlicePitch, const PALETTEENTRY* sourcePalette,
                                        const D3DBOX* sourceBox, DWORD filter, D3DCOLOR colorKey);
HRESULT WINAPI D3DXLoadVolumeFromVolume(IDirect3DVolume8* destination,
                                        const PALETTEENTRY* destinationPalette,
                                        const D3DBOX* destinationBox, IDirect3DVolume8* source,
                                        const PALETTEENTRY* sourcePalette, const D3DBOX* sourceBox,
                                        DWORD filter, D3DCOLOR colorKey);
HRESULT WINAPI D3DXFilterTexture(IDirect3DBaseTexture8* texture, const PALETTEENTRY* palette,
                                 UINT sourceLevel, DWORD filter);

#define SKIP_VALIDATION 2 /* D3DXASM_SKIPVALIDATION: the runtime is not part of this test */
/* A resource of this executable that must hold shader text assembling to the same words as
   kMoveText, since its test expects those words. */
#define SHADER_RESOURCE 300

/* Tolerance grows with the expected value b: 1e-5 when b is 0, 2.5e-4 when b is 24, so results far
   from 0 are not failed for rounding alone. */
static int Near(float a, float b) {
    return fabsf(a - b) <= 1e-5f * (1.0f + fabsf(b));
}
/* Each Near helper returns 1 only if every component is near, 0 otherwise, as C truth values. */
static int Near2(const D3DXVECTOR2* v, float x, float y) {
    return Near(v->x, x) && Near(v->y, y);
}
static int Near3(const D3DXVECTOR3* v, float x, float y, float z) {
    return Near(v->x, x) && Near(v->y, y) && Near(v->z, z);
}
static int Near4(const D3DXVECTOR4* v, float x, float y, float z, float w) {
    return Near(v->x, x) && Near(v->y, y) && Near(v->z, z) && Near(v->w, w);
}
static int NearQ(const D3DXQUATERNION* q, float x, float y, float z, float w) {
    return Near(q->x, x) && Near(q->y, y) && Near(q->z, z) && Near(q->w, w);
}
static int NearP(const D3DXPLANE* p, float a, float b, float c, float d) {
    return Near(p->a, a) && Near(p->b, b) && Near(p->c, c) && Near(p->d, d);
}
/* The diagonal and the fourth row; the other entries must be 0. */
static int IsScaleTranslate(const D3DXMATRIX* m, float sx, float sy, float sz, float tx, float ty,
                            float tz) {
    /* Rows as the library stores them: the three scales on the diagonal and the translation in the
       fourth row, for points taken as row vectors. */
    const float want[4][4] = {{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, sz, 0}, {tx, ty, tz, 1}};
    int i, j;
    /* All 16 entries are compared, so any stray nonzero entry fails the match. */
    for (i = 0; i < 4; ++i) {
        for (j = 0; j < 4; ++j) {
            if (!Near(m->m[i][j], want[i][j])) {
                return 0;
            }
        }
    }
    return 1;
}

/* Built by hand, not by the library: scaling (2, 3, 4) then translation (1, 2, 3), so a point
 * (x, y, z, 1) becomes (2x + 1, 3y + 2, 4z + 3, 1). */
static D3DXMATRIX ScaleThenMove(void) {
    D3DXMATRIX m;
    /* Zeroing first leaves every unset entry at 0. */
    memset(&m, 0, sizeof(m));
    m._11 = 2;
    m._22 = 3;
    m._33 = 4;
    m._41 = 1;
    m._42 = 2;
    m._43 = 3;
    /* The determinant of this matrix is 2 * 3 * 4 = 24, which MatrixDeterminant and MatrixInverse
       expect. */
    m._44 = 1;
    return m;
}
static D3DXMATRIX Identity(void) {
    D3DXMATRIX m;
    memset(&m, 0, sizeof(m));
    /* Chained assignment sets the whole diagonal to 1. */
    m._11 = m._22 = m._33 = m._44 = 1;
    return m;
}
/* A rotation by angle about the x axis, as a quaternion. */
static D3DXQUATERNION AboutX(float angle) {
    /* A unit quaternion, so the tests that compare against it need no normalization. */
    D3DXQUATERNION q = {sinf(angle / 2), 0, 0, cosf(angle / 2)};
    return q;
}
static int IsRotationX(const D3DXMATRIX* m, float angle) {
    /* Only the entries that tell a rotation about x apart are checked; for 0.5 these are c about
       0.8776 and s about 0.4794, with the y row (0, c, s). */
    const float c = cosf(angle), s = sinf(angle);
    return Near(m->_11, 1) && Near(m->_22, c) && Near(m->_23, s) && Near(m->_32, -s) &&
           Near(m->_33, c) && Near(m->_12, 0) && Near(m->_44, 1);
}

/* The 2D point is taken as (1, 1, 0, 1): x = 2 + 1 = 3, y = 3 + 2 = 5, and z is only the
   translation, 0 * 4 + 3 = 3, with w = 1. */
static int Vec2Transform(void) {
    D3DXMATRIX m = ScaleThenMove();
    D3DXVECTOR2 v = {1, 1};
    D3DXVECTOR4 out;
    return D3DXVec2Transform(&out, &v, &m) == &out && Near4(&out, 3, 5, 3, 1);
}
/* With w = 1 the division leaves (3, 5). */
static int Vec2TransformCoord(void) {
    D3DXMATRIX m = ScaleThenMove();
    D3DXVECTOR2 v = {1, 1}, out;
    return D3DXVec2TransformCoord(&out, &v, &m) == &out && Near2(&out, 3, 5);
}
/* A normal skips the translation row, leaving only the scales: (2, 3). */
static int Vec2TransformNormal(void) {
    D3DXMATRIX m = ScaleThenMove();
    D3DXVECTOR2 v = {1, 1}, out;
    return D3DXVec2TransformNormal(&out, &v, &m) == &out && Near2(&out, 2, 3);
}
/* The length of (3, 4) is 5, giving (0.6, 0.8). */
static int Vec2Normalize(void) {
    D3DXVECTOR2 v = {3, 4}, out;
    return D3DXVec2Normalize(&out, &v) == &out && Near2(&out, 0.6f, 0.8f);
}
/* With zero tangents, the middle of a Hermite curve is the middle of its ends. */
static int Vec2Hermite(void) {
    /* Argument order is first point, its tangent, second point, its tangent, then the parameter;
       at 0.5 the two point weights are each 0.5, giving (1, 2). */
    D3DXVECTOR2 a = {0, 0}, b = {2, 4}, t = {0, 0}, out;
    return D3DXVec2Hermite(&out, &a, &t, &b, &t, 0.5f) == &out && Near2(&out, 1, 2);
}
/* A Catmull-Rom curve through evenly spaced points on a line stays on that line. */
static int Vec2CatmullRom(void) {
    D3DXVECTOR2 p0 = {0, 0}, p1 = {1, 2}, p2 = {2, 4}, p3 = {3, 6}, out;
    /* At 0.5 the curve sits midway between the middle two points, (1, 2) and (2, 4), at (1.5, 3). */
    return D3DXVec2CatmullRom(&out, &p0, &p1, &p2, &p3, 0.5f) == &out && Near2(&out, 1.5f, 3);
}
static int Vec2BaryCentric(void) {
    D3DXVECTOR2 a = {0, 0}, b = {1, 0}, c = {0, 1}, out;
    /* The result is a + f(b - a) + g(c - a): (0, 0) + 0.25 * (1, 0) + 0.5 * (0, 1) = (0.25, 0.5). */
    return D3DXVec2BaryCentric(&out, &a, &b, &c, 0.25f, 0.5f) == &out && Near2(&out, 0.25f, 0.5f);
}
/* (1, 1, 1, 1) gives (2 + 1, 3 + 2, 4 + 3, 1) = (3, 5, 7, 1). */
static int Vec3Transform(void) {
    D3DXMATRIX m = ScaleThenMove();
    D3DXVECTOR3 v = {1, 1, 1};
    D3DXVECTOR4 out;
    return D3DXVec3Transform(&out, &v, &m) == &out && Near4(&out, 3, 5, 7, 1);
}
static int Vec3TransformCoord(void) {
    D3DXMATRIX m = ScaleThenMove();
    D3DXVECTOR3 v = {1, 1, 1}, out;
    return D3DXVec3TransformCoord(&out, &v, &m) == &out && Near3(&out, 3, 5, 7);
}
/* Only the scales act: (2, 3, 4). */
static int Vec3TransformNormal(void) {
    D3DXMATRIX m = ScaleThenMove();
    D3DXVECTOR3 v = {1, 1, 1}, out;
    return D3DXVec3TransformNormal(&out, &v, &m) == &out && Near3(&out, 2, 3, 4);
}
/* The length of (0, 3, 4) is 5. */
static int Vec3Normalize(void) {
    D3DXVECTOR3 v = {0, 3, 4}, out;
    return D3DXVec3Normalize(&out, &v) == &out && Near3(&out, 0, 0.6f, 0.8f);
}
/* Identity transforms: x and y map onto the viewport, z onto its depth range. */
static int Vec3Project(void) {
    /* The viewport is X 10, Y 20, width 100, height 50, depth 0 to 1; x maps to 10 + (1 + 1) * 50
       = 110, y to 20 + (1 - 1) * 25 = 20, z stays 0.5. */
    D3DVIEWPORT8 viewport = {10, 20, 100, 50, 0.0f, 1.0f};
    D3DXMATRIX identity = Identity();
    D3DXVECTOR3 v = {1, 1, 0.5f}, out;
    return D3DXVec3Project(&out, &v, &viewport, &identity, &identity, &identity) == &out &&
           Near3(&out, 110, 20, 0.5f);
}
/* The inverse of Vec3Project's case: (110, 20, 0.5) must come back as (1, 1, 0.5). */
static int Vec3Unproject(void) {
    D3DVIEWPORT8 viewport = {10, 20, 100, 50, 0.0f, 1.0f};
    D3DXMATRIX identity = Identity();
    D3DXVECTOR3 v = {110, 20, 0.5f}, out;
    return D3DXVec3Unproject(&out, &v, &viewport, &identity, &identity, &identity) == &out &&
           Near3(&out, 1, 1, 0.5f);
}
/* As in two dimensions: the midpoint of (0, 0, 0) and (2, 4, 6). */
static int Vec3Hermite(void) {
    D3DXVECTOR3 a = {0, 0, 0}, b = {2, 4, 6}, t = {0, 0, 0}, out;
    return D3DXVec3Hermite(&out, &a, &t, &b, &t, 0.5f) == &out && Near3(&out, 1, 2, 3);
}
/* Midway between (1, 2, 3) and (2, 4, 6). */
static int Vec3CatmullRom(void) {
    D3DXVECTOR3 p0 = {0, 0, 0}, p1 = {1, 2, 3}, p2 = {2, 4, 6}, p3 = {3, 6, 9}, out;
    return D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.5f) == &out && Near3(&out, 1.5f, 3, 4.5f);
}
/* All three points have z = 1, so z stays 1 whatever the weights, while x and y follow the 2D
   case. */
static int Vec3BaryCentric(void) {
    D3DXVECTOR3 a = {0, 0, 1}, b = {1, 0, 1}, c = {0, 1, 1}, out;
    return D3DXVec3BaryCentric(&out, &a, &b, &c, 0.25f, 0.5f) == &out &&
           Near3(&out, 0.25f, 0.5f, 1);
}
/* With w = 2 the translation row counts twice: x = 2 + 2 * 1 = 4, y = 3 + 2 * 2 = 7, z = 4 + 2 * 3
   = 10, w = 2. */
static int Vec4Transform(void) {
    D3DXMATRIX m = ScaleThenMove();
    D3DXVECTOR4 v = {1, 1, 1, 2}, out;
    return D3DXVec4Transform(&out, &v, &m) == &out && Near4(&out, 4, 7, 10, 2);
}
/* The length of (0, 0, 3, 4) is 5. */
static int Vec4Normalize(void) {
    D3DXVECTOR4 v = {0, 0, 3, 4}, out;
    return D3DXVec4Normalize(&out, &v) == &out && Near4(&out, 0, 0, 0.6f, 0.8f);
}
/* The cross product of the first three axes lies on the fourth. */
static int Vec4Cross(void) {
    D3DXVECTOR4 a = {1, 0, 0, 0}, b = {0, 1, 0, 0}, c = {0, 0, 1, 0}, out;
    /* Only the size of w is checked, so either sign of the result is accepted. */
    return D3DXVec4Cross(&out, &a, &b, &c) == &out && Near(out.x, 0) && Near(out.y, 0) &&
           Near(out.z, 0) && Near(fabsf(out.w), 1);
}
static int Vec4Hermite(void) {
    D3DXVECTOR4 a = {0, 0, 0, 0}, b = {2, 4, 6, 8}, t = {0, 0, 0, 0}, out;
    /* The midpoint in all four components, w included. */
    return D3DXVec4Hermite(&out, &a, &t, &b, &t, 0.5f) == &out && Near4(&out, 1, 2, 3, 4);
}
static int Vec4CatmullRom(void) {
    /* Midway between the second and third points, w included. */
    D3DXVECTOR4 p0 = {0, 0, 0, 0}, p1 = {1, 2, 3, 4}, p2 = {2, 4, 6, 8}, p3 = {3, 6, 9, 12}, out;
    return D3DXVec4CatmullRom(&out, &p0, &p1, &p2, &p3, 0.5f) == &out &&
           Near4(&out, 1.5f, 3, 4.5f, 6);
}
static int Vec4BaryCentric(void) {
    /* z and w are 1 in every point, so both stay 1. */
    D3DXVECTOR4 a = {0, 0, 1, 1}, b = {1, 0, 1, 1}, c = {0, 1, 1, 1}, out;
    return D3DXVec4BaryCentric(&out, &a, &b, &c, 0.25f, 0.5f) == &out &&
           Near4(&out, 0.25f, 0.5f, 1, 1);
}

static int MatrixMultiply(void) {
    /* Moving by (1, 2, 3) first and scaling by (2, 3, 4) after puts (2, 6, 12) in the fourth row. */
    D3DXMATRIX move = Identity(), scale = Identity(), out;
    move._41 = 1;
    move._42 = 2;
    move._43 = 3;
    scale._11 = 2;
    scale._22 = 3;
    scale._33 = 4;
    /* Moving first and scaling after scales the move too. */
    return D3DXMatrixMultiply(&out, &move, &scale) == &out &&
           IsScaleTranslate(&out, 2, 3, 4, 2, 6, 12);
}
/* The product has 2 at _11 and 1 * 2 = 2 at _41; transposing moves that 2 to _14 and leaves 0 at
   _41. */
static int MatrixMultiplyTranspose(void) {
    D3DXMATRIX move = Identity(), scale = Identity(), out;
    move._41 = 1;
    scale._11 = 2;
    return D3DXMatrixMultiplyTranspose(&out, &move, &scale) == &out && Near(out._14, 2) &&
           Near(out._41, 0) && Near(out._11, 2);
}
static int MatrixTranspose(void) {
    /* The translation (1, 2, 3) moves from the fourth row to the fourth column, while the diagonal
       stays. */
    D3DXMATRIX m = ScaleThenMove(), out;
    return D3DXMatrixTranspose(&out, &m) == &out && Near(out._14, 1) && Near(out._24, 2) &&
           Near(out._34, 3) && Near(out._41, 0) && Near(out._22, 3);
}
static int MatrixDeterminant(void) {
    D3DXMATRIX m = ScaleThenMove();
    return Near(D3DXMatrixDeterminant(&m), 24);
}
/* Each scale becomes its reciprocal and each offset -t / s: -1/2, -2/3, -3/4. */
static int MatrixInverse(void) {
    D3DXMATRIX m = ScaleThenMove(), out;
    FLOAT determinant = 0;
    return D3DXMatrixInverse(&out, &determinant, &m) == &out && Near(determinant, 24) &&
           IsScaleTranslate(&out, 0.5f, 1.0f / 3, 0.25f, -0.5f, -2.0f / 3, -0.75f);
}
static int MatrixTranslation(void) {
    D3DXMATRIX out;
    return D3DXMatrixTranslation(&out, 1, 2, 3) == &out && IsScaleTranslate(&out, 1, 1, 1, 1, 2, 3);
}
static int MatrixScaling(void) {
    D3DXMATRIX out;
    return D3DXMatrixScaling(&out, 2, 3, 4) == &out && IsScaleTranslate(&out, 2, 3, 4, 0, 0, 0);
}
static int MatrixRotationX(void) {
    D3DXMATRIX out;
    return D3DXMatrixRotationX(&out, 0.5f) == &out && IsRotationX(&out, 0.5f);
}
static int MatrixRotationY(void) {
    D3DXMATRIX out;
    return D3DXMatrixRotationY(&out, 0.5f) == &out && Near(out._11, cosf(0.5f)) &&
           Near(out._13, -sinf(0.5f)) && Near(out._31, sinf(0.5f)) && Near(out._22, 1);
}
static int MatrixRotationZ(void) {
    D3DXMATRIX out;
    return D3DXMatrixRotationZ(&out, 0.5f) == &out && Near(out._11, cosf(0.5f)) &&
           Near(out._12, sinf(0.5f)) && Near(out._21, -sinf(0.5f)) && Near(out._33, 1);
}
/* The axis has length 2, and the expected matrix is that of the unit x axis, so the call must
   normalize its axis. */
static int MatrixRotationAxis(void) {
    D3DXVECTOR3 axis = {2, 0, 0};
    D3DXMATRIX out;
    return D3DXMatrixRotationAxis(&out, &axis, 0.5f) == &out && IsRotationX(&out, 0.5f);
}
static int MatrixRotationQuaternion(void) {
    D3DXQUATERNION q = AboutX(0.5f);
    D3DXMATRIX out;
    return D3DXMatrixRotationQuaternion(&out, &q) == &out && IsRotationX(&out, 0.5f);
}
/* Yaw turns about y, pitch about x, roll about z: pitch alone is a rotation about x. */
static int MatrixRotationYawPitchRoll(void) {
    D3DXMATRIX out;
    return D3DXMatrixRotationYawPitchRoll(&out, 0, 0.5f, 0) == &out && IsRotationX(&out, 0.5f);
}
/* Null centres and rotations: a scaling followed by a translation. */
static int MatrixTransformation(void) {
    D3DXVECTOR3 scaling = {2, 3, 4}, translation = {1, 2, 3};
    D3DXMATRIX out;
    return D3DXMatrixTransformation(&out, NULL, NULL, &scaling, NULL, NULL, &translation) == &out &&
           IsScaleTranslate(&out, 2, 3, 4, 1, 2, 3);
}
/* A single scale factor of 2 on all three axes, with no rotation centre or rotation. */
static int MatrixAffineTransformation(void) {
    D3DXVECTOR3 translation = {1, 2, 3};
    D3DXMATRIX out;
    return D3DXMatrixAffineTransformation(&out, 2, NULL, NULL, &translation) == &out &&
           IsScaleTranslate(&out, 2, 2, 2, 1, 2, 3);
}
/* Light straight down the y axis onto the plane y = 0: the y row vanishes. */
static int MatrixShadow(void) {
    /* The light's w is 0, and the plane and light dot to 1; the y diagonal becomes 1 - 1 = 0 and
       every other entry stays as in the identity. */
    D3DXVECTOR4 light = {0, 1, 0, 0};
    D3DXPLANE ground = {0, 1, 0, 0};
    D3DXMATRIX out;
    return D3DXMatrixShadow(&out, &light, &ground) == &out &&
           IsScaleTranslate(&out, 1, 0, 1, 0, 0, 0);
}
static int MatrixReflect(void) {
    /* The plane's normal has length 2; the expected plain flip of y holds only if the plane is
       normalized first. */
    D3DXPLANE ground = {0, 2, 0, 0};
    D3DXMATRIX out;
    return D3DXMatrixReflect(&out, &ground) == &out && IsScaleTranslate(&out, 1, -1, 1, 0, 0, 0);
}
static int MatrixPerspectiveFovLH(void) {
    D3DXMATRIX out;
    /* A quarter turn of view, square, depth 1 to 2: z' = 2z - 2, w' = z. */
    return D3DXMatrixPerspectiveFovLH(&out, 1.5707964f, 1, 1, 2) == &out && Near(out._11, 1) &&
           Near(out._22, 1) && Near(out._33, 2) && Near(out._34, 1) && Near(out._43, -2) &&
           Near(out._44, 0);
}
static int MatrixLookAtLH(void) {
    /* The eye looks along +z with y up, so the axes stay as they are and only the eye's distance 5
       appears, as the z translation. */
    D3DXVECTOR3 eye = {0, 0, -5}, at = {0, 0, 0}, up = {0, 1, 0};
    D3DXMATRIX out;
    return D3DXMatrixLookAtLH(&out, &eye, &at, &up) == &out &&
           IsScaleTranslate(&out, 1, 1, 1, 0, 0, 5);
}

static int QuaternionToAxisAngle(void) {
    D3DXQUATERNION q = AboutX(0.5f);
    D3DXVECTOR3 axis;
    FLOAT angle = 0;
    D3DXQuaternionToAxisAngle(&q, &axis, &angle);
    /* Only the direction of the axis is checked, not its length. */
    return Near(angle, 0.5f) && axis.x > 0 && Near(axis.y, 0) && Near(axis.z, 0);
}
static int QuaternionRotationMatrix(void) {
    const D3DXQUATERNION want = AboutX(0.5f);
    D3DXMATRIX m = Identity();
    D3DXQUATERNION out;
    /* The same entries IsRotationX checks, filled by hand so the input does not come from the
       library. */
    m._22 = m._33 = cosf(0.5f);
    m._23 = sinf(0.5f);
    m._32 = -sinf(0.5f);
    return D3DXQuaternionRotationMatrix(&out, &m) == &out &&
           NearQ(&out, want.x, want.y, want.z, want.w);
}
static int QuaternionRotationAxis(void) {
    const D3DXQUATERNION want = AboutX(0.5f);
    /* An axis of length 3 must give the same quaternion as the unit x axis. */
    D3DXVECTOR3 axis = {3, 0, 0};
    D3DXQUATERNION out;
    return D3DXQuaternionRotationAxis(&out, &axis, 0.5f) == &out &&
           NearQ(&out, want.x, want.y, want.z, want.w);
}
static int QuaternionRotationYawPitchRoll(void) {
    const D3DXQUATERNION want = AboutX(0.5f);
    D3DXQUATERNION out;
    return D3DXQuaternionRotationYawPitchRoll(&out, 0, 0.5f, 0) == &out &&
           NearQ(&out, want.x, want.y, want.z, want.w);
}
static int QuaternionMultiply(void) {
    /* Rotations about one axis add, 0.25 + 0.5 = 0.75, and commute, so the order of multiplication
       is not tested here. */
    const D3DXQUATERNION a = AboutX(0.25f), b = AboutX(0.5f), want = AboutX(0.75f);
    D3DXQUATERNION out;
    return D3DXQuaternionMultiply(&out, &a, &b) == &out &&
           NearQ(&out, want.x, want.y, want.z, want.w);
}
static int QuaternionNormalize(void) {
    D3DXQUATERNION q = {0, 0, 3, 4}, out;
    return D3DXQuaternionNormalize(&out, &q) == &out && NearQ(&out, 0, 0, 0.6f, 0.8f);
}
/* The inverse is the conjugate divided by the squared length, 1 + 4 + 9 + 16 = 30. */
static int QuaternionInverse(void) {
    D3DXQUATERNION q = {1, 2, 3, 4}, out;
    return D3DXQuaternionInverse(&out, &q) == &out &&
           NearQ(&out, -1.0f / 30, -2.0f / 30, -3.0f / 30, 4.0f / 30);
}
static int QuaternionLn(void) {
    /* For a unit quaternion at half-angle 0.25 about x, the logarithm is 0.25 times the axis with
       a zero scalar part. */
    D3DXQUATERNION q = {sinf(0.25f), 0, 0, cosf(0.25f)}, out;
    return D3DXQuaternionLn(&out, &q) == &out && NearQ(&out, 0.25f, 0, 0, 0);
}
static int QuaternionExp(void) {
    /* The reverse of QuaternionLn's case: the pure quaternion (0.25, 0, 0, 0) returns to
       half-angle 0.25 about x. */
    D3DXQUATERNION q = {0.25f, 0, 0, 0}, out;
    return D3DXQuaternionExp(&out, &q) == &out && NearQ(&out, sinf(0.25f), 0, 0, cosf(0.25f));
}
static int QuaternionSlerp(void) {
    /* Halfway from no rotation to a rotation by 1 about x is a rotation by 0.5. */
    const D3DXQUATERNION from = {0, 0, 0, 1}, to = AboutX(1.0f), want = AboutX(0.5f);
    D3DXQUATERNION out;
    return D3DXQuaternionSlerp(&out, &from, &to, 0.5f) == &out &&
           NearQ(&out, want.x, want.y, want.z, want.w);
}
static int QuaternionSquad(void) {
    /* With all four controls equal the result is that quaternion for any parameter, so 0.3 is
       arbitrary. */
    const D3DXQUATERNION q = AboutX(0.5f);
    D3DXQUATERNION out;
    return D3DXQuaternionSquad(&out, &q, &q, &q, &q, 0.3f) == &out &&
           NearQ(&out, q.x, q.y, q.z, q.w);
}
static int QuaternionSquadSetup(void) {
    /* With four identity inputs, all three outputs must be the identity. */
    const D3DXQUATERNION one = {0, 0, 0, 1};
    D3DXQUATERNION a, b, c;
    D3DXQuaternionSquadSetup(&a, &b, &c, &one, &one, &one, &one);
    return NearQ(&a, 0, 0, 0, 1) && NearQ(&b, 0, 0, 0, 1) && NearQ(&c, 0, 0, 0, 1);
}
static int QuaternionBaryCentric(void) {
    const D3DXQUATERNION a = AboutX(0.5f), b = AboutX(1.0f), c = AboutX(1.5f);
    D3DXQUATERNION out;
    /* Both weights 0 give the first quaternion back. */
    return D3DXQuaternionBaryCentric(&out, &a, &b, &c, 0, 0) == &out &&
           NearQ(&out, a.x, a.y, a.z, a.w);
}

static int PlaneNormalize(void) {
    /* The length of the normal (0, 3, 4) is 5, and d is divided too: 10 / 5 = 2. */
    D3DXPLANE p = {0, 3, 4, 10}, out;
    return D3DXPlaneNormalize(&out, &p) == &out && NearP(&out, 0, 0.6f, 0.8f, 2);
}
static int PlaneIntersectLine(void) {
    D3DXPLANE ground = {0, 1, 0, 0};
    /* The segment from y = 1 to y = -1 crosses y = 0 halfway, at (1, 0, 1). */
    D3DXVECTOR3 above = {1, 1, 1}, below = {1, -1, 1}, out;
    return D3DXPlaneIntersectLine(&out, &ground, &above, &below) == &out && Near3(&out, 1, 0, 1);
}
static int PlaneFromPointNormal(void) {
    D3DXVECTOR3 point = {0, 2, 0}, normal = {0, 1, 0};
    D3DXPLANE out;
    /* d = -(normal . point) = -2, the plane y = 2. */
    return D3DXPlaneFromPointNormal(&out, &point, &normal) == &out && NearP(&out, 0, 1, 0, -2);
}
static int PlaneFromPoints(void) {
    D3DXVECTOR3 a = {0, 2, 0}, b = {0, 2, 1}, c = {1, 2, 0};
    D3DXPLANE out;
    /* The normal is (b - a) x (c - a) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0); swapping b and c would
       flip its sign. */
    return D3DXPlaneFromPoints(&out, &a, &b, &c) == &out && NearP(&out, 0, 1, 0, -2);
}
static int PlaneTransform(void) {
    D3DXPLANE p = {0, 1, 0, -2}, out;
    D3DXMATRIX m = ScaleThenMove();
    /* The plane as a row vector times the matrix: the y row minus twice the fourth row. */
    return D3DXPlaneTransform(&out, &p, &m) == &out && NearP(&out, -2, -1, -6, -2);
}

static int CreateMatrixStack(void) {
    ID3DXMatrixStack* stack = NULL;
    const D3DXMATRIX* top;
    int ok;
    if (FAILED(D3DXCreateMatrixStack(0, &stack)) || stack == NULL) {
        return 0;
    }
    /* A new stack's top is taken as the identity here, so scaling leaves the scales alone on top;
       return codes of the stack methods are not checked. */
    stack->lpVtbl->Scale(stack, 2, 3, 4);
    stack->lpVtbl->Push(stack);
    /* After Push the copy is translated; the expected top keeps the offsets unscaled, (1, 2, 3),
       so Translate applies after the existing scale. */
    stack->lpVtbl->Translate(stack, 1, 2, 3);
    top = stack->lpVtbl->GetTop(stack);
    ok = IsScaleTranslate(top, 2, 3, 4, 1, 2, 3);
    stack->lpVtbl->Pop(stack);
    /* Pop must restore the scaled matrix with no translation. */
    ok = ok && IsScaleTranslate(stack->lpVtbl->GetTop(stack), 2, 3, 4, 0, 0, 0);
    /* Release runs before ok is tested, so the stack is freed on every path, and 0 means this was
       its only reference. */
    return stack->lpVtbl->Release(stack) == 0 && ok;
}

/* The last words of "vs.1.1 / mov oPos, v0": mov, destination oPos, source v0, end. The version
 * word comes first; the assembler's comment block may sit between them. */
static const DWORD kVersionWord = 0xFFFE0101;
static const DWORD kMoveWords[] = {0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
/* Passed as sizeof - 1, so the terminating zero never reaches the assembler. */
static const char kMoveText[] = "vs.1.1\nmov oPos, v0\n";

/* The result of one assembly: S_OK, the expected words, no errors; releases what it got. */
static int AssembledMove(HRESULT hr, ID3DXBuffer* constants, ID3DXBuffer* shader,
                         ID3DXBuffer* errors) {
    /* Success also requires that no error buffer was returned. */
    int ok = hr == S_OK && shader != NULL && errors == NULL;
    if (ok) {
        const DWORD size = shader->lpVtbl->GetBufferSize(shader);
        const DWORD* words = (const DWORD*)shader->lpVtbl->GetBufferPointer(shader);
        /* The size must hold the version word and the four words and be whole words; a shader with
           no comment block is 5 words, so the tail starts at words + 5 - 4 = words + 1. */
        ok = size >= sizeof(DWORD) + sizeof(kMoveWords) && size % sizeof(DWORD) == 0 &&
             words[0] == kVersionWord &&
             memcmp(words + size / sizeof(DWORD) - 4, kMoveWords, sizeof(kMoveWords)) == 0;
    }
    if (shader) {
        /* Release is called before ok is tested, so the shader is freed even when the words are
           wrong, and it must drop to 0. */
        ok = shader->lpVtbl->Release(shader) == 0 && ok;
    }
    if (constants) {
        /* The constant buffer is released without being examined. */
        constants->lpVtbl->Release(constants);
    }
    if (errors) {
        errors->lpVtbl->Release(errors);
    }
    return ok;
}

static int AssembleShader(void) {
    ID3DXBuffer *constants = NULL, *shader = NULL, *errors = NULL;
    const HRESULT hr = D3DXAssembleShader(kMoveText, sizeof(kMoveText) - 1, SKIP_VALIDATION,
                                          &constants, &shader, &errors);
    return AssembledMove(hr, constants, shader, errors);
}

/* Writes the move text into a new temporary file; its name goes into path. */
static int WriteMoveFile(char path[MAX_PATH]) {
    char folder[MAX_PATH];
    HANDLE file;
    DWORD written = 0;
    /* With 0 as the unique number, GetTempFileNameA creates the file under a new name, which
       CREATE_ALWAYS then overwrites. */
    if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "qbl", 0, path) == 0) {
        return 0;
    }
    file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    WriteFile(file, kMoveText, sizeof(kMoveText) - 1, &written, NULL);
    CloseHandle(file);
    /* Success means the whole text was written. */
    return written == sizeof(kMoveText) - 1;
}

static int AssembleShaderFromFileA(void) {
    char path[MAX_PATH];
    ID3DXBuffer *constants = NULL, *shader = NULL, *errors = NULL;
    HRESULT hr;
    if (!WriteMoveFile(path)) {
        return 0;
    }
    hr = D3DXAssembleShaderFromFileA(path, SKIP_VALIDATION, &constants, &shader, &errors);
    /* The file is deleted before the result is judged, so it is removed whether assembly worked or
       not. */
    DeleteFileA(path);
    return AssembledMove(hr, constants, shader, errors);
}

static int AssembleShaderFromFileW(void) {
    char path[MAX_PATH];
    WCHAR widePath[MAX_PATH];
    ID3DXBuffer *constants = NULL, *shader = NULL, *errors = NULL;
    HRESULT hr;
    if (!WriteMoveFile(path)) {
        return 0;
    }
    /* -1 converts the terminator too, so widePath ends properly. */
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) == 0) {
        DeleteFileA(path);
        return 0;
    }
    hr = D3DXAssembleShaderFromFileW(widePath, SKIP_VALIDATION, &constants, &shader, &errors);
    DeleteFileA(path);
    return AssembledMove(hr, constants, shader, errors);
}

static int AssembleShaderFromResourceA(void) {
    ID3DXBuffer *constants = NULL, *shader = NULL, *errors = NULL;
    /* The null handle is this executable, which carries resource 300. */
    const HRESULT hr =
        D3DXAssembleShaderFromResourceA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(SHADER_RESOURCE),
                                        SKIP_VALIDATION, &constants, &shader, &errors);
    return AssembledMove(hr, constants, shader, errors);
}

/* Without a device, surface or volume every texture entry point refuses the call. The data
 * handed over is real (this executable's shader text, a file name), so that the refusal comes
 * from the missing device, not from the picture. */
static const BYTE kSomeBytes[] = {'B', 'M', 0, 0, 0, 0};
/* A one-pixel source area. */
static const RECT kOnePixel = {0, 0, 1, 1};
/* Left, top, right, bottom, front, back: one voxel. */
static const D3DBOX kOneVoxel = {0, 0, 1, 1, 0, 1};

static int CreateTextureFromFileExA(void) {
    /* The output starts null, so the check also fails if the call writes any texture despite
       refusing. */
    IDirect3DTexture8* texture = NULL;
    return D3DXCreateTextureFromFileExA(NULL, NULL, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                        0, NULL, NULL, &texture) == D3DERR_INVALIDCALL &&
           texture == NULL;
}

static int CreateTextureFromFileExW(void) {
    IDirect3DTexture8* texture = NULL;
    return D3DXCreateTextureFromFileExW(NULL, NULL, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                        0, NULL, NULL, &texture) == D3DERR_INVALIDCALL &&
           texture == NULL;
}

static int CreateTextureFromResourceExA(void) {
    IDirect3DTexture8* texture = NULL;
    /* The resource is real text, so the refusal is put down to the null device. */
    return D3DXCreateTextureFromResourceExA(
               NULL, GetModuleHandleA(NULL), MAKEINTRESOURCEA(SHADER_RESOURCE), D3DX_DEFAULT,
               D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
               D3DX_DEFAULT, 0, NULL, NULL, &texture) == D3DERR_INVALIDCALL &&
           texture == NULL;
}

static int CreateCubeTextureFromResourceExA(void) {
    IDirect3DCubeTexture8* texture = NULL;
    return D3DXCreateCubeTextureFromResourceExA(
               NULL, GetModuleHandleA(NULL), MAKEINTRESOURCEA(SHADER_RESOURCE), D3DX_DEFAULT,
               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
               NULL, NULL, &texture) == D3DERR_INVALIDCALL &&
           texture == NULL;
}

static int CreateTextureFromFileInMemoryEx(void) {
    IDirect3DTexture8* texture = NULL;
    /* Six bytes of data with a null device. */
    return D3DXCreateTextureFromFileInMemoryEx(NULL, kSomeBytes, sizeof(kSomeBytes), D3DX_DEFAULT,
                                               D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                               D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, NULL,
                                               NULL, &texture) == D3DERR_INVALIDCALL &&
           texture == NULL;
}

static int CreateCubeTextureFromFileInMemoryEx(void) {
    IDirect3DCubeTexture8* texture = NULL;
    return D3DXCreateCubeTextureFromFileInMemoryEx(NULL, kSomeBytes, sizeof(kSomeBytes),
                                                   D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                   D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                   NULL, NULL, &texture) == D3DERR_INVALIDCALL &&
           texture == NULL;
}

static int LoadSurfaceFromMemory(void) {
    /* A pitch of 4 is one A8R8G8B8 pixel, so the one-pixel source fits inside the six bytes. */
    return D3DXLoadSurfaceFromMemory(NULL, NULL, NULL, kSomeBytes, D3DFMT_A8R8G8B8, 4, NULL,
                                     &kOnePixel, D3DX_DEFAULT, 0) == D3DERR_INVALIDCALL;
}

static int LoadSurfaceFromSurface(void) {
    /* Every surface and rectangle is null. */
    return D3DXLoadSurfaceFromSurface(NULL, NULL, NULL, NULL, NULL, NULL, D3DX_DEFAULT, 0) ==
           D3DERR_INVALIDCALL;
}

static int LoadVolumeFromMemory(void) {
    /* Row and slice pitch are both one pixel, so the one voxel fits inside the data. */
    return D3DXLoadVolumeFromMemory(NULL, NULL, NULL, kSomeBytes, D3DFMT_A8R8G8B8, 4, 4, NULL,
                                    &kOneVoxel, D3DX_DEFAULT, 0) == D3DERR_INVALIDCALL;
}

static int LoadVolumeFromVolume(void) {
    /* Every volume and box is null. */
    return D3DXLoadVolumeFromVolume(NULL, NULL, NULL, NULL, NULL, NULL, D3DX_DEFAULT, 0) ==
           D3DERR_INVALIDCALL;
}

static int FilterTexture(void) {
    /* A null texture with the default filter. */
    return D3DXFilterTexture(NULL, NULL, 0, D3DX_DEFAULT) == D3DERR_INVALIDCALL;
}

/* #name turns each function's own name into its entry's label, so label and function cannot
   disagree. */
#define CALL(name)                                                                                 \
    { #name, name }
/* Not static, and in C a file-scope const keeps external linkage, so other translation units can
   read the table. */
const struct PublishedCall kPublishedCalls[] = {
    CALL(Vec2Transform),
    CALL(Vec2TransformCoord),
    CALL(Vec2TransformNormal),
    CALL(Vec2Normalize),
    CALL(Vec2Hermite),
    CALL(Vec2CatmullRom),
    CALL(Vec2BaryCentric),
    CALL(Vec3Transform),
    CALL(Vec3TransformCoord),
    CALL(Vec3TransformNormal),
    CALL(Vec3Normalize),
    CALL(Vec3Project),
    CALL(Vec3Unproject),
    CALL(Vec3Hermite),
    CALL(Vec3CatmullRom),
    CALL(Vec3BaryCentric),
    CALL(Vec4Transform),
    CALL(Vec4Normalize),
    CALL(Vec4Cross),
    CALL(Vec4Hermite),
    CALL(Vec4CatmullRom),
    CALL(Vec4BaryCentric),
    CALL(MatrixMultiply),
    CALL(MatrixMultiplyTranspose),
    CALL(MatrixTranspose),
    CALL(MatrixDeterminant),
    CALL(MatrixInverse),
    CALL(MatrixTranslation),
    CALL(MatrixScaling),
    CALL(MatrixRotationX),
    CALL(MatrixRotationY),
    CALL(MatrixRotationZ),
    CALL(MatrixRotationAxis),
    CALL(MatrixRotationQuaternion),
    CALL(MatrixRotationYawPitchRoll),
    CALL(MatrixTransformation),
    CALL(MatrixAffineTransformation),
    CALL(MatrixShadow),
    CALL(MatrixReflect),
    CALL(MatrixPerspectiveFovLH),
    CALL(MatrixLookAtLH),
    CALL(QuaternionToAxisAngle),
    CALL(QuaternionRotationMatrix),
    CALL(QuaternionRotationAxis),
    CALL(QuaternionRotationYawPitchRoll),
    CALL(QuaternionMultiply),
    CALL(QuaternionNormalize),
    CALL(QuaternionInverse),
    CALL(QuaternionLn),
    CALL(QuaternionExp),
    CALL(QuaternionSlerp),
    CALL(QuaternionSquad),
    CALL(QuaternionSquadSetup),
    CALL(QuaternionBaryCentric),
    CALL(PlaneNormalize),
    CALL(PlaneIntersectLine),
    CALL(PlaneFromPointNormal),
    CALL(PlaneFromPoints),
    CALL(PlaneTransform),
    CALL(CreateMatrixStack),
    CALL(AssembleShader),
    CALL(AssembleShaderFromFileA),
    CALL(AssembleShaderFromFileW),
    CALL(AssembleShaderFromResourceA),
    CALL(CreateTextureFromFileExA),
    CALL(CreateTextureFromFileExW),
    CALL(CreateTextureFromResourceExA),
    CALL(CreateCubeTextureFromResourceExA),
    CALL(CreateTextureFromFileInMemoryEx),
    CALL(CreateCubeTextureFromFileInMemoryEx),
    CALL(LoadSurfaceFromMemory),
    CALL(LoadSurfaceFromSurface),
    CALL(LoadVolumeFromMemory),
    CALL(LoadVolumeFromVolume),
    CALL(FilterTexture),
};
/* Counted from the array itself, so adding an entry needs no other change. */
const unsigned kPublishedCallCount = sizeof(kPublishedCalls) / sizeof(kPublishedCalls[0]);
