// The Direct3D 8 interface identifiers, defined from the runtime's own header. The toolchain's
// GUID library is not linked: it also defines the extension library's identifiers, which this
// project defines itself.
#include <initguid.h>

#include <d3d8.h>
