// The windows each mode creates: full-screen windows placed from display tables of scripted
// machines, the preview inside a host window and its static picture, and the test window.
#include "resources/resource_ids.h"
#include "tests/shell/saver_fixture.h"
#include "tests/shell/scripted_displays.h"

namespace {

struct Placement {
    LONG left, top, width, height;
};

struct PlacementCase {
    const char* name;
    std::vector<ScriptedAdapter> machine;
    int changeResolution;
    int resolution;
    std::vector<Placement> windows; // main first, then in table order; screen size is -1 x -1
};

// Failure messages name the case rather than dump its bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class FullScreenPlacementTest : public SaverFixture,
                                public testing::WithParamInterface<PlacementCase> {};

TEST_P(FullScreenPlacementTest, CoversEveryDisplayOfTheTable) {
    const PlacementCase& c = GetParam();
    SetSetting("ChangeResolution", c.changeResolution);
    SetSetting("Resolution", c.resolution);
    UseScriptedMachine(c.machine);
    const unsigned recorded = EnumerateDisplayOutputs(ScriptedDisplayApi(), saver.displays);
    saver.displayCount = recorded;
    saver.mode = ModeSaver;

    ASSERT_TRUE(saver.CreateSaverWindows());
    ShowCursor(TRUE);
    EXPECT_EQ(saver.displayCount, recorded);
    std::vector<HWND> windows;
    for (unsigned i = 0; i < saver.displayCount; ++i) {
        if (saver.displays[i].window != nullptr) {
            windows.push_back(saver.displays[i].window);
        }
    }
    ASSERT_EQ(windows.size(), c.windows.size());
    EXPECT_EQ(saver.mainWindow, windows[0]);
    for (size_t i = 0; i < windows.size(); ++i) {
        Placement expected = c.windows[i];
        if (expected.width < 0) {
            expected.width = GetSystemMetrics(SM_CXSCREEN);
            expected.height = GetSystemMetrics(SM_CYSCREEN);
        }
        RECT rect = {};
        GetWindowRect(windows[i], &rect);
        EXPECT_EQ(rect.left, expected.left) << "window " << i;
        EXPECT_EQ(rect.top, expected.top) << "window " << i;
        EXPECT_EQ(rect.right - rect.left, expected.width) << "window " << i;
        EXPECT_EQ(rect.bottom - rect.top, expected.height) << "window " << i;
        EXPECT_TRUE(GetWindowLongA(windows[i], GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_EQ(GetWindowLongA(windows[i], GWL_STYLE) & (WS_POPUP | WS_CAPTION), WS_POPUP);
        char title[32] = {};
        GetWindowTextA(windows[i], title, sizeof title);
        EXPECT_STREQ(title, "Quenbrel");
        // Every other window is owned by the first, so none ever hides the saver.
        EXPECT_EQ(GetWindow(windows[i], GW_OWNER), i == 0 ? nullptr : windows[0]) << "window " << i;
    }
}

const RECT kPrimary1024 = {0, 0, 1024, 768};

// Without "ChangeResolution" every display keeps its own place on the desktop, wherever it lies.
// With it, the primary takes the chosen size and the displays right of it move left by as much
// as it narrows; the others stay where they are.
INSTANTIATE_TEST_SUITE_P(
    Displays, FullScreenPlacementTest,
    testing::Values(
        PlacementCase{
            "one display", {{"A", "M", kPrimary, true, kPrimary1024}}, 0, 0, {{0, 0, -1, -1}}},
        PlacementCase{"three displays",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"B", "M", kAttached, true, {1024, 100, 2304, 1124}},
                       {"C", "M", kAttached, true, {2304, 0, 3904, 1200}}},
                      0,
                      0,
                      {{0, 0, -1, -1}, {1024, 100, 1280, 1024}, {2304, 0, 1600, 1200}}},
        PlacementCase{"second display left of the first",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"B", "M", kAttached, true, {-1280, -50, 0, 974}}},
                      0,
                      0,
                      {{0, 0, -1, -1}, {-1280, -50, 1280, 1024}}},
        PlacementCase{"second display above the first",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"B", "M", kAttached, true, {-128, -1024, 1152, 0}}},
                      0,
                      0,
                      {{0, 0, -1, -1}, {-128, -1024, 1280, 1024}}},
        PlacementCase{"displays of mixed sizes all around",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"4K", "M", kAttached, true, {1024, -696, 4864, 1464}},
                       {"HD", "M", kAttached, true, {-1920, -312, 0, 768}},
                       {"Small", "M", kAttached, true, {0, 768, 800, 1368}}},
                      0,
                      0,
                      {{0, 0, -1, -1},
                       {1024, -696, 3840, 2160},
                       {-1920, -312, 1920, 1080},
                       {0, 768, 800, 600}}},
        PlacementCase{"mirroring entry skipped",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"Mirror", "M", kMirroring, true, kPrimary1024},
                       {"B", "M", kAttached, true, {1024, 0, 1824, 600}}},
                      0,
                      0,
                      {{0, 0, -1, -1}, {1024, 0, 800, 600}}},
        // The table holds nine displays; the tenth is not recorded and so gets no window.
        PlacementCase{"ten adapters",
                      {{"A0", "M", kPrimary, true, kPrimary1024},
                       {"A1", "M", kAttached, true, {1024, 0, 1824, 600}},
                       {"A2", "M", kAttached, true, {1824, 0, 2624, 600}},
                       {"A3", "M", kAttached, true, {2624, 0, 3424, 600}},
                       {"A4", "M", kAttached, true, {3424, 0, 4224, 600}},
                       {"A5", "M", kAttached, true, {4224, 0, 5024, 600}},
                       {"A6", "M", kAttached, true, {5024, 0, 5824, 600}},
                       {"A7", "M", kAttached, true, {5824, 0, 6624, 600}},
                       {"A8", "M", kAttached, true, {6624, 0, 7424, 600}},
                       {"A9", "M", kAttached, true, {7424, 0, 8224, 600}}},
                      0,
                      0,
                      {{0, 0, -1, -1},
                       {1024, 0, 800, 600},
                       {1824, 0, 800, 600},
                       {2624, 0, 800, 600},
                       {3424, 0, 800, 600},
                       {4224, 0, 800, 600},
                       {5024, 0, 800, 600},
                       {5824, 0, 800, 600},
                       {6624, 0, 800, 600}}},
        // The primary listed second, with a display left of and above it: the main window goes
        // to the primary, the other display gets its own.
        PlacementCase{"primary listed second",
                      {{"B", "M", kAttached, true, {-1280, -300, 0, 724}},
                       {"A", "M", kPrimary, true, kPrimary1024}},
                      0,
                      0,
                      {{0, 0, -1, -1}, {-1280, -300, 1280, 1024}}},
        PlacementCase{"primary listed second with change resolution",
                      {{"C", "M", kAttached, true, {1024, 0, 1824, 600}},
                       {"A", "M", kPrimary, true, kPrimary1024},
                       {"B", "M", kAttached, true, {-1280, -300, 0, 724}}},
                      1,
                      1,
                      {{0, 0, 800, 600}, {800, 0, 800, 600}, {-1280, -300, 1280, 1024}}},
        // Entries off the desktop do not count toward the nine: a display listed tenth still
        // gets its window.
        PlacementCase{"display listed after eight entries off the desktop",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"S1", "M", 0, true, kPrimary1024},
                       {"S2", "M", 0, true, kPrimary1024},
                       {"S3", "M", 0, true, kPrimary1024},
                       {"S4", "M", 0, true, kPrimary1024},
                       {"S5", "M", 0, true, kPrimary1024},
                       {"S6", "M", 0, true, kPrimary1024},
                       {"S7", "M", 0, true, kPrimary1024},
                       {"S8", "M", 0, true, kPrimary1024},
                       {"B", "M", kAttached, true, {1024, 0, 1824, 600}}},
                      0,
                      0,
                      {{0, 0, -1, -1}, {1024, 0, 800, 600}}},
        // The chosen resolution only counts when "ChangeResolution" is set.
        PlacementCase{"change resolution to 1024x768",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"B", "M", kAttached, true, {1024, 0, 1824, 600}}},
                      1,
                      2,
                      {{0, 0, 1024, 768}, {1024, 0, 800, 600}}},
        PlacementCase{"change resolution to 800x600",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"B", "M", kAttached, true, {1024, 0, 1824, 600}}},
                      1,
                      1,
                      {{0, 0, 800, 600}, {800, 0, 800, 600}}},
        PlacementCase{"change resolution with two displays to the right",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"B", "M", kAttached, true, {1024, 100, 2304, 1124}},
                       {"C", "M", kAttached, true, {2304, 0, 3904, 1200}}},
                      1,
                      1,
                      {{0, 0, 800, 600}, {800, 100, 1280, 1024}, {2080, 0, 1600, 1200}}},
        PlacementCase{"change resolution with displays left and above",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"B", "M", kAttached, true, {-1280, -50, 0, 974}},
                       {"C", "M", kAttached, true, {0, -600, 800, 0}}},
                      1,
                      1,
                      {{0, 0, 800, 600}, {-1280, -50, 1280, 1024}, {0, -600, 800, 600}}},
        PlacementCase{"resolution ignored without change",
                      {{"A", "M", kPrimary, true, kPrimary1024}},
                      0,
                      1,
                      {{0, 0, -1, -1}}},
        // An adapter off the desktop first: the one real display still gets the main window at
        // the origin rather than beside an absent first display.
        PlacementCase{
            "first entry off the desktop",
            {{"Spare", "M", 0, true, kPrimary1024}, {"A", "M", kPrimary, true, kPrimary1024}},
            0,
            0,
            {{0, 0, -1, -1}}},
        PlacementCase{"an entry off the desktop between two displays",
                      {{"A", "M", kPrimary, true, kPrimary1024},
                       {"Spare", "M", 0, true, kPrimary1024},
                       {"B", "M", kAttached, true, {1024, 0, 1824, 600}}},
                      0,
                      0,
                      {{0, 0, -1, -1}, {1024, 0, 800, 600}}}),
    [](const testing::TestParamInfo<PlacementCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

using SaverWindowsTest = SaverFixture;

TEST_F(SaverWindowsTest, AMachineWithoutDisplaysGetsNoFullScreenWindow) {
    saver.mode = ModeSaver;
    saver.displayCount = 0;
    EXPECT_FALSE(saver.CreateSaverWindows());
    ShowCursor(TRUE);
    EXPECT_EQ(saver.mainWindow, nullptr);
}

TEST_F(SaverWindowsTest, TheTestWindowHasACaptionAndA600By400ClientArea) {
    saver.mode = ModeTest;
    ASSERT_TRUE(saver.CreateSaverWindows());
    RECT client = {};
    GetClientRect(saver.mainWindow, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 400);
    POINT origin = {0, 0};
    ClientToScreen(saver.mainWindow, &origin);
    EXPECT_EQ(origin.x, 50);
    EXPECT_EQ(origin.y, 50);
    EXPECT_TRUE(GetWindowLongA(saver.mainWindow, GWL_STYLE) & WS_CAPTION);
    EXPECT_FALSE(GetWindowLongA(saver.mainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(FindWindowA("CSaverClass", "Quenbrel"), saver.mainWindow);
}

// The preview picture as the module carries it: 152 x 112, 24-bit rows of 456 bytes, bottom-up.
class PreviewPicture {
  public:
    PreviewPicture() {
        HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDB_PREVIEW), RT_BITMAP);
        if (found != nullptr && SizeofResource(nullptr, found) >= 40 + 51072) {
            bytes_ = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
        }
    }
    bool Loaded() const { return bytes_ != nullptr; }
    int Width() const { return *reinterpret_cast<const LONG*>(bytes_ + 4); }
    int Height() const { return *reinterpret_cast<const LONG*>(bytes_ + 8); }
    int BitCount() const { return *reinterpret_cast<const WORD*>(bytes_ + 14); }
    // The colour of picture pixel (x, y), y counted from the top.
    COLORREF At(int x, int y) const {
        const BYTE* p = bytes_ + 40 + (111 - y) * 456 + x * 3;
        return RGB(p[2], p[1], p[0]);
    }

  private:
    const BYTE* bytes_ = nullptr;
};

class PreviewTest : public SaverFixture {
  protected:
    void TearDown() override {
        SaverFixture::TearDown();
        if (host_ != nullptr) {
            DestroyWindow(host_);
        }
    }
    // A host window like the display settings' preview, with a client area of the given size.
    HWND MakeHost(int width, int height) {
        host_ = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "host", WS_POPUP | WS_VISIBLE, 100, 100,
                                width, height, nullptr, nullptr, nullptr, nullptr);
        return host_;
    }
    // Reads one pixel of the preview back from the screen once it shows `expected`, giving the
    // display up to a second to catch up with the paint.
    COLORREF ScreenPixel(int x, int y, COLORREF expected) {
        COLORREF colour = CLR_INVALID;
        for (int attempt = 0; attempt < 20 && colour != expected; ++attempt) {
            if (attempt > 0) {
                Sleep(50);
            }
            RedrawWindow(saver.mainWindow, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            POINT at = {x, y};
            ClientToScreen(saver.mainWindow, &at);
            HDC screen = GetDC(nullptr);
            colour = GetPixel(screen, at.x, at.y);
            ReleaseDC(nullptr, screen);
        }
        return colour;
    }

    HWND host_ = nullptr;
};

TEST_F(PreviewTest, TheProgramCarriesA152By112TwentyFourBitPicture) {
    const PreviewPicture picture;
    ASSERT_TRUE(picture.Loaded());
    EXPECT_EQ(picture.Width(), 152);
    EXPECT_EQ(picture.Height(), 112);
    EXPECT_EQ(picture.BitCount(), 24);
}

TEST_F(PreviewTest, ANarrowHostShowsThePictureOverTheWholeClientArea) {
    const PreviewPicture picture;
    ASSERT_TRUE(picture.Loaded());
    saver.mode = ModePreview;
    saver.hostWindow = MakeHost(152, 112);
    ASSERT_TRUE(saver.CreateSaverWindows());
    EXPECT_FALSE(saver.rendering);
    EXPECT_EQ(GetParent(saver.mainWindow), host_);
    RECT client = {};
    GetClientRect(saver.mainWindow, &client);
    EXPECT_EQ(client.right, 152);
    EXPECT_EQ(client.bottom, 112);
    char title[32] = {};
    GetWindowTextA(saver.mainWindow, title, sizeof title);
    EXPECT_STREQ(title, "Quenbrel preview");
    // Corners, centre and a few points inside the bubbles: one to one with the picture.
    const POINT samples[] = {{0, 0},   {151, 0}, {0, 111}, {151, 111}, {76, 56},
                             {38, 70}, {98, 44}, {84, 30}, {128, 92}};
    for (const POINT& p : samples) {
        EXPECT_EQ(ScreenPixel(p.x, p.y, picture.At(p.x, p.y)), picture.At(p.x, p.y))
            << p.x << "," << p.y;
    }
}

TEST_F(PreviewTest, ThePictureIsStretchedToTheHostsShape) {
    const PreviewPicture picture;
    ASSERT_TRUE(picture.Loaded());
    saver.mode = ModePreview;
    saver.hostWindow = MakeHost(290, 140); // below 300: still the picture, wider than it is
    ASSERT_TRUE(saver.CreateSaverWindows());
    ASSERT_FALSE(saver.rendering);
    // Points at the centres of picture pixels, scaled to the client area; enlarging repeats
    // pixels, so each must show its own picture pixel.
    const POINT samples[] = {{10, 10}, {76, 56}, {38, 70}, {98, 44}, {140, 100}, {150, 110}};
    for (const POINT& p : samples) {
        const int x = (2 * p.x + 1) * 290 / (2 * 152);
        const int y = (2 * p.y + 1) * 140 / (2 * 112);
        EXPECT_EQ(ScreenPixel(x, y, picture.At(p.x, p.y)), picture.At(p.x, p.y))
            << p.x << "," << p.y;
    }
}

TEST_F(PreviewTest, AWideHostRendersInsteadOfShowingThePicture) {
    saver.mode = ModePreview;
    saver.hostWindow = MakeHost(400, 300);
    ASSERT_TRUE(saver.CreateSaverWindows());
    ShowCursor(TRUE);
    EXPECT_TRUE(saver.rendering);
    // Nothing but the class's black brush until frames are drawn.
    EXPECT_EQ(ScreenPixel(200, 150, RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(98 * 400 / 152, 44 * 300 / 112, RGB(0, 0, 0)), RGB(0, 0, 0));
}

TEST_F(PreviewTest, APreviewWithoutAHostCannotBeCreated) {
    saver.mode = ModePreview;
    saver.hostWindow = nullptr;
    EXPECT_FALSE(saver.CreateSaverWindows());
}

} // namespace
