// The runtime's debug output is muted while the closest-format search queries the device, and
// unmuted afterwards. Its own executable: the mute entries are looked up once per process, so
// the stand-in debug runtime must be loaded before the first search.
#include "texture/creation/device_format_search.h"

#include "tests/shaderasm/runtime_switch.h"
#include "tests/texture/creation/creation_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records whether the runtime was muted each time the search read the caps.
class MuteWatchingDevice : public fixtures::CreationDevice {
  public:
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* out) override {
        const StandInCall* calls = StandInCalls();
        mutedAtCaps.push_back(calls != nullptr && calls->lastMute);
        return CreationDevice::GetDeviceCaps(out);
    }
    std::vector<bool> mutedAtCaps;
};

TEST(FormatSearchMute, SearchRunsMutedAndUnmutesAfter) {
    HMODULE standIn = LoadStandInRuntime();
    if (standIn == nullptr) {
        GTEST_SKIP() << "the stand-in debug runtime is not beside the test";
    }
    const StandInCall* calls = StandInCalls();
    ASSERT_NE(calls, nullptr);
    const int mutesBefore = calls->mutes;

    MuteWatchingDevice device;
    EXPECT_EQ(FindClosestFormat(&device, 0, D3DRTYPE_TEXTURE, FindFormatDescription(D3DFMT_R8G8B8)),
              D3DFMT_R8G8B8);
    EXPECT_EQ(device.mutedAtCaps, std::vector<bool>{true});
    EXPECT_EQ(calls->mutes, mutesBefore + 2);
    EXPECT_FALSE(calls->lastMute);

    // A search that finds nothing unmutes too.
    device.FailAlways(standin::Call::CheckDeviceFormat, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(
        FindClosestFormat(&device, 0, D3DRTYPE_TEXTURE, FindFormatDescription(D3DFMT_A8R8G8B8)),
        D3DFMT_UNKNOWN);
    EXPECT_EQ(calls->mutes, mutesBefore + 4);
    EXPECT_FALSE(calls->lastMute);

    // Without a device nothing is queried and nothing muted.
    EXPECT_EQ(FindClosestFormat(nullptr, 0, D3DRTYPE_TEXTURE, FindFormatDescription(D3DFMT_R8G8B8)),
              D3DFMT_R8G8B8);
    EXPECT_EQ(calls->mutes, mutesBefore + 4);
    FreeLibrary(standIn);
}

} // namespace
