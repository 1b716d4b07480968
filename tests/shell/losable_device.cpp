// The interface-table copies behind the losable devices.
#include "tests/shell/losable_device.h"

#include <cstring>
#include <vector>

namespace {

// IDirect3DDevice8's methods, IUnknown's three included, in table order.
constexpr size_t kDeviceMethods = 97;
// In the IDirect3DDevice8 table, QueryInterface, AddRef and Release come first, and
// TestCooperativeLevel follows them, so Release sits at slot 2 and TestCooperativeLevel at slot 3.
constexpr size_t kReleaseSlot = 2;
constexpr size_t kTestCooperativeLevelSlot = 3;

typedef ULONG(STDMETHODCALLTYPE* ReleaseFunction)(IDirect3DDevice8*);

// Holds one record per device made losable: the runtime's table, the copy the device now points
// at, the runtime's Release to forward to, the scripted level, how often the level was asked for,
// and whether the last reference went.
struct Losable {
    IDirect3DDevice8* device;
    void** original;
    void* table[kDeviceMethods];
    ReleaseFunction release;
    HRESULT level;
    int queries;
    bool released;
};

std::vector<Losable*> g_devices;

// Released records stay in the list, so a later device at the same address finds its own record
// rather than the dead one.
Losable* Find(IDirect3DDevice8* device) {
    for (Losable* losable : g_devices) {
        if (losable->device == device && !losable->released) {
            return losable;
        }
    }
    return nullptr;
}

HRESULT STDMETHODCALLTYPE ScriptedLevel(IDirect3DDevice8* device) {
    Losable* losable = Find(device);
    ++losable->queries;
    return losable->level;
}

ULONG STDMETHODCALLTYPE NotedRelease(IDirect3DDevice8* device) {
    Losable* losable = Find(device);
    // Forwards to the runtime's Release, which slot 2 of the copy no longer reaches. A count of 0
    // marks the record, which stays readable by index.
    const ULONG left = losable->release(device);
    if (left == 0) {
        losable->released = true;
    }
    return left;
}

} // namespace

size_t MakeLosable(IDirect3DDevice8* device) {
    // A COM object's first pointer-sized word points to its interface table.
    void** original = *reinterpret_cast<void***>(device);
    Losable* losable = new Losable{device, original, {}, nullptr, D3D_OK, 0, false};
    // Copies all 97 entries, so every method other than the two replaced below still reaches the
    // runtime.
    memcpy(losable->table, original, sizeof losable->table);
    losable->release = reinterpret_cast<ReleaseFunction>(original[kReleaseSlot]);
    losable->table[kReleaseSlot] = reinterpret_cast<void*>(NotedRelease);
    losable->table[kTestCooperativeLevelSlot] = reinterpret_cast<void*>(ScriptedLevel);
    *reinterpret_cast<void***>(device) = losable->table;
    g_devices.push_back(losable);
    // Indexes count devices in the order they were made, starting at 0, and stay valid until
    // ForgetLosableDevices clears the list.
    return g_devices.size() - 1;
}

void SetCooperativeLevel(size_t index, HRESULT level) {
    g_devices[index]->level = level;
}

int LevelQueries(size_t index) {
    return g_devices[index]->queries;
}

bool DeviceReleased(size_t index) {
    return g_devices[index]->released;
}

// A device still alive gets its own table back, so that it outlives its record safely.
void ForgetLosableDevices() {
    for (Losable* losable : g_devices) {
        if (!losable->released) {
            *reinterpret_cast<void***>(losable->device) = losable->original;
        }
        delete losable;
    }
    g_devices.clear();
}
