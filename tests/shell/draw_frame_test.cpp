// What the shell does with a frame the scene reports as lost: the full-screen saver and the test
// window close as on a key; a preview keeps its device for the loop's wait-and-remake.
#include "tests/shell/saver_fixture.h"
#include "tests/standin_device/standin_device.h"

namespace {

// Answers every cooperative-level query as lost; nothing is drawn.
class LostDevice : public standin::Device {
  public:
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return D3DERR_DEVICELOST; }
};

struct LostFrameCase {
    const char* name;
    SaverMode mode;
    bool closes;
};

void PrintTo(const LostFrameCase& c, std::ostream* out) {
    *out << c.name;
}

class DrawFrameTest : public SaverFixture, public testing::WithParamInterface<LostFrameCase> {
  protected:
    // A close releases the Direct3D object too; none is needed here.
    void SetUp() override {
        SaverFixture::SetUp();
        direct3D_ = g_d3d;
        g_d3d = nullptr;
    }
    void TearDown() override {
        g_device = nullptr;
        g_d3d = direct3D_;
        SaverFixture::TearDown();
    }

    IDirect3D8* direct3D_ = nullptr;
};

TEST_P(DrawFrameTest, ALostDeviceClosesTheModesThatClose) {
    const LostFrameCase& c = GetParam();
    LostDevice device;
    device.AddRef(); // a close releases the device once
    g_device = &device;
    saver.mode = c.mode;
    saver.DrawFrame();
    EXPECT_EQ(g_device == nullptr, c.closes);
    EXPECT_EQ(TakeQuit(), c.closes);
    if (c.closes) {
        ShowCursor(FALSE); // shown by the close
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawFrameTest,
                         testing::Values(LostFrameCase{"test_window", ModeTest, true},
                                         LostFrameCase{"preview", ModePreview, false}),
                         [](const testing::TestParamInfo<LostFrameCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
