// Dialog resource 101 as the program carries it: the extended template read field by field
// against the dialog's table, and the dialog it makes: its title, its controls in template order,
// the version 6 common controls of the manifest, and its place in the middle of the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "resources/version.h"
#include "settings/config_dialog.h"

namespace {

// The title names the product's version, major and minor, as the version resource numbers it.
std::string VersionTitle() {
    // std::to_string writes no leading zeros, so major 2 and minor 5 end the title in "v2.5", not
    // "v2.05".
    return "Quenbrel v" + std::to_string(QUENBREL_VERSION_MAJOR) + "." +
           std::to_string(QUENBREL_VERSION_MINOR);
}

// Reads the template's little-endian words; a read past the end gives 0 and sets `failed`.
class TemplateReader {
  public:
    // The reader keeps only a pointer to the bytes, so they must outlive it; ProgramTemplate keeps
    // its vector alive for the whole parse.
    TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

    unsigned Word() {
        // Once `failed` is set, every later read returns 0 without moving, so a truncated parse
        // runs to its end harmlessly and the caller checks `failed` once.
        if (failed || size_ - offset_ < 2) {
            failed = true;
            return 0;
        }
        // Little-endian: the bytes 0x34, 0x12 give 0x1234; `<<` binds tighter than `|`, so the
        // high byte is shifted before the OR.
        const unsigned value = data_[offset_] | data_[offset_ + 1] << 8;
        offset_ += 2;
        return value;
    }
    unsigned Byte() {
        if (failed || size_ - offset_ < 1) {
            failed = true;
            return 0;
        }
        return data_[offset_++];
    }
    DWORD Dword() {
        // The low word is read in its own statement so the two reads happen in order; the bytes 01
        // 00 02 00 give 0x00020001.
        const DWORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }
    // A terminated UTF-16 text, as 8-bit text (the template's texts are ASCII).
    std::string Text() {
        std::string text;
        // The terminating 0 is consumed with the text, and a failed read also ends the loop, so a
        // cut-off text returns what came before the cut.
        for (unsigned c = Word(); c != 0 && !failed; c = Word()) {
            text += static_cast<char>(c);
        }
        return text;
    }
    // A name or an ordinal: 0xFFFF and a number, 0 for nothing, or a text.
    std::string NameOrOrdinal() {
        // Peeks at the next two bytes without consuming them, to choose between the ordinal form
        // and a text; a 0 word falls to Text and yields "".
        if (failed || size_ - offset_ < 2) {
            failed = true;
            return "";
        }
        if (data_[offset_] == 0xFF && data_[offset_ + 1] == 0xFF) {
            // Skips the 0xFFFF marker; the following word is the ordinal, so FF FF 80 00 gives
            // "#128".
            Word();
            return "#" + std::to_string(Word());
        }
        return Text();
    }
    // Each item starts on a 4-byte boundary counted from the template's start: offset 13 becomes
    // 16, while 16 stays 16.
    void AlignToDword() { offset_ = (offset_ + 3) & ~size_t{3}; }

    // Public so that ReadDialogTemplate can stop its item loop and report a truncated template.
    bool failed = false;

  private:
    const BYTE* data_;
    size_t size_;
    size_t offset_ = 0;
};

// One control in dialog units. `id` is an int so that a stored 0xFFFFFFFF reads as -1, matching
// the table's unnamed controls.
struct Item {
    int id;
    std::string className;
    std::string text;
    DWORD style;
    int x, y, width, height;
    bool operator==(const Item& o) const {
        return id == o.id && className == o.className && text == o.text && style == o.style &&
               x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// gtest prints Items with this when an EXPECT_EQ fails; std::dec restores decimal output for the
// coordinates after the hex style.
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << item.id << " " << item.className << " \"" << item.text << "\" style 0x"
               << std::hex << item.style << std::dec << " " << item.x << "," << item.y << ","
               << item.width << "," << item.height;
}

// The predefined classes that a template names by number.
std::string ClassName(const std::string& nameOrOrdinal) {
    // The ordinals 0x80, 0x81, 0x82 and 0x85 are the system's predefined control classes; here
    // they are mapped to names so the table can use text.
    if (nameOrOrdinal == "#128") {
        return "button";
    }
    if (nameOrOrdinal == "#129") {
        return "edit";
    }
    if (nameOrOrdinal == "#130") {
        return "static";
    }
    if (nameOrOrdinal == "#133") {
        return "combobox";
    }
    // Any other name is lowercased, because window class names are compared without case and
    // GetClassNameA may return "Button" where the table has "button".
    std::string lower = nameOrOrdinal;
    for (char& c : lower) {
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// The extended template's header fields in reading order, followed by the parsed items.
struct DialogTemplate {
    unsigned version, signature;
    DWORD helpId, exStyle, style;
    unsigned itemCount;
    int x, y, width, height;
    std::string menu, windowClass, title;
    unsigned pointSize, weight, italic, charset;
    std::string typeface;
    std::vector<Item> items;
    bool failed;
};

DialogTemplate ReadDialogTemplate(const BYTE* data, size_t size) {
    TemplateReader in(data, size);
    // Zeroing leaves the font fields at 0 when DS_SETFONT is clear, and starts `failed` false.
    DialogTemplate t = {};
    t.version = in.Word();
    t.signature = in.Word();
    t.helpId = in.Dword();
    t.exStyle = in.Dword();
    t.style = in.Dword();
    t.itemCount = in.Word();
    // Coordinates are signed 16-bit values, so going through short makes 0xFFF6 read as -10 rather
    // than 65526.
    t.x = static_cast<short>(in.Word());
    t.y = static_cast<short>(in.Word());
    t.width = static_cast<short>(in.Word());
    t.height = static_cast<short>(in.Word());
    t.menu = in.NameOrOrdinal();
    t.windowClass = in.NameOrOrdinal();
    t.title = in.Text();
    // The font block exists only when the style carries DS_SETFONT; reading it otherwise would
    // take the first item's bytes as a font.
    if (t.style & DS_SETFONT) {
        t.pointSize = in.Word();
        t.weight = in.Word();
        t.italic = in.Byte();
        t.charset = in.Byte();
        t.typeface = in.Text();
    }
    // A failed read ends the loop early, so `items` can hold fewer than `itemCount`; the test then
    // sees `failed`.
    for (unsigned i = 0; i < t.itemCount && !in.failed; ++i) {
        in.AlignToDword();
        Item item = {};
        in.Dword(); // help id
        // The item's extended style is checked here, with its index, because Item has no field to
        // carry it to the table comparison.
        EXPECT_EQ(in.Dword(), 0u) << "extended style of item " << i;
        item.style = in.Dword();
        item.x = static_cast<short>(in.Word());
        item.y = static_cast<short>(in.Word());
        item.width = static_cast<short>(in.Word());
        item.height = static_cast<short>(in.Word());
        // In the extended item the id is a full DWORD, read after the four coordinates.
        item.id = static_cast<int>(in.Dword());
        item.className = ClassName(in.NameOrOrdinal());
        item.text = in.NameOrOrdinal();
        // The creation data's length in bytes; these bytes are skipped so that the next item's
        // alignment counts from after them.
        const unsigned extra = in.Word();
        for (unsigned b = 0; b < extra; ++b) {
            in.Byte();
        }
        t.items.push_back(item);
    }
    t.failed = in.failed;
    return t;
}

// Item::operator== compares whole styles, so each combination must equal the resource's bits
// exactly.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kSlider = kChild | TBS_HORZ | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP;
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;

// The 33 items in template order.
const std::vector<Item> kItems = {
    {1007, "button", "Ok", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 142, 17, 50, 14},
    {1009, "button", "Cancel", kPush, 142, 34, 50, 14},
    {1000, "button", "Home page", kPush, 142, 51, 50, 14},
    {1004, "combobox", "", kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 14, 31, 110, 53},
    {1005, "button", "Use desktop settings", kCheck, 14, 51, 82, 10},
    {1015, "button", "Exit on mouse move", kCheck, 14, 65, 79, 10},
    {1001, "msctls_trackbar32", "Slider1", kSlider, 71, 100, 97, 12},
    {1002, "msctls_trackbar32", "Slider1", kSlider, 71, 115, 97, 12},
    {1003, "msctls_trackbar32", "Slider2", kSlider, 71, 130, 97, 12},
    {1006, "msctls_trackbar32", "Slider2", kSlider, 71, 145, 97, 12},
    {1012, "button", "Random size", kCheck, 14, 163, 57, 10},
    {1013, "button", "Random speed", kCheck, 14, 177, 64, 10},
    {1014, "button", "Random amplitude", kCheck, 14, 191, 75, 10},
    {1008, "button", "Use desktop", kCheck, 14, 228, 56, 10},
    {1010, "edit", "", kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 14, 245, 133, 14},
    {1011, "button", "Browse", kPush, 153, 245, 38, 14},
    {-1, "button", "Settings", kGroup, 5, 5, 195, 77},
    {-1, "button", "Bubble settings", kGroup, 5, 87, 195, 122},
    {-1, "static", "Resolution:", kLabel, 14, 17, 36, 8},
    {-1, "static", "Size:", kLabel, 14, 101, 16, 8},
    {-1, "static", "min", kLabel, 53, 101, 12, 8},
    {-1, "static", "max", kLabel, 173, 101, 14, 8},
    {-1, "static", "Count:", kLabel, 14, 115, 22, 8},
    {-1, "static", "more", kLabel, 173, 115, 16, 8},
    {-1, "static", "less", kLabel, 53, 115, 13, 8},
    {-1, "static", "Speed:", kLabel, 14, 131, 24, 8},
    {-1, "static", "fast", kLabel, 173, 131, 12, 8},
    {-1, "static", "slow", kLabel, 53, 131, 15, 8},
    {-1, "static", "Amplitude:", kLabel, 14, 146, 34, 8},
    {-1, "static", "less", kLabel, 53, 146, 13, 8},
    {-1, "static", "more", kLabel, 173, 146, 16, 8},
    {-1, "button", "Background", kGroup, 5, 214, 195, 55},
    {1016, "button", "Use default", kCheck, 98, 228, 52, 10},
};

// The bytes of the program's dialog resource.
std::vector<BYTE> ProgramTemplateBytes() {
    // A null module means the running executable, so the dialog resource must be linked into the
    // test binary itself.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_CONFIG), RT_DIALOG);
    EXPECT_NE(found, nullptr);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    // An empty vector makes ReadDialogTemplate fail on its first read, which the first test
    // reports through `failed`.
    if (data == nullptr) {
        return {};
    }
    // Copied so that callers can alter the bytes, as the centring test does with the style.
    return std::vector<BYTE>(data, data + SizeofResource(nullptr, found));
}

DialogTemplate ProgramTemplate() {
    const std::vector<BYTE> bytes = ProgramTemplateBytes();
    return ReadDialogTemplate(bytes.data(), bytes.size());
}

TEST(DialogTemplate, IsTheExtendedTemplateOfTheDialogTable) {
    const DialogTemplate t = ProgramTemplate();
    // Stops before the item comparison, whose indices would mean nothing after a truncated parse.
    ASSERT_FALSE(t.failed) << "the template ends before its last item";
    // Version 1 with signature 0xFFFF marks the extended template that ReadDialogTemplate's layout
    // assumes.
    EXPECT_EQ(t.version, 1u);
    EXPECT_EQ(t.signature, 0xFFFFu);
    EXPECT_EQ(t.exStyle, 0u);
    // Cast so that both sides are DWORD; the combined style macros alone would not be.
    EXPECT_EQ(t.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                          DS_CENTER | DS_SETFONT));
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.width, 206);
    EXPECT_EQ(t.height, 274);
    EXPECT_EQ(t.menu, "");
    EXPECT_EQ(t.windowClass, "");
    EXPECT_EQ(t.title, VersionTitle());
    EXPECT_EQ(t.pointSize, 8u);
    EXPECT_EQ(t.typeface, "MS Sans Serif");
    // The header's count and the parsed list are checked separately: the first catches a wrong
    // count, the second a short parse.
    EXPECT_EQ(t.itemCount, kItems.size());
    ASSERT_EQ(t.items.size(), kItems.size());
    for (size_t i = 0; i < kItems.size(); ++i) {
        // Printed 1-based, so the message counts items the way a person would.
        EXPECT_EQ(t.items[i], kItems[i]) << "item " << i + 1;
    }
}

// The dialog that the program makes from its resource.
class ConfigDialogWindow : public testing::Test {
  protected:
    void SetUp() override {
        // Runs before any dialog is made from the resource, as the centring test also does.
        InitConfigDialogControls();
        // A modeless dialog returns at once, so the test can inspect its windows and destroy it in
        // TearDown.
        dialog =
            CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CONFIG), nullptr, ConfigDialogProc, 0);
    }
    void TearDown() override {
        // Creation can fail and leave `dialog` null; the tests then stop at their ASSERT_NE.
        if (dialog != nullptr) {
            DestroyWindow(dialog);
        }
    }
    HWND dialog = nullptr;
};

TEST_F(ConfigDialogWindow, CarriesTheTitleAndTheControlsInTemplateOrder) {
    ASSERT_NE(dialog, nullptr);
    char title[64] = {};
    GetWindowTextA(dialog, title, sizeof title);
    EXPECT_EQ(title, VersionTitle());
    size_t index = 0;
    // The child windows are walked in Z order, which for a dialog follows the template's item
    // order.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT), ++index) {
        ASSERT_LT(index, kItems.size());
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        EXPECT_EQ(ClassName(className), kItems[index].className) << "item " << index + 1;
        // Casting through short makes an id that comes back as 65535 equal to the table's -1.
        EXPECT_EQ(static_cast<short>(GetDlgCtrlID(child)), kItems[index].id)
            << "item " << index + 1;
    }
    // Reaching exactly the table's size shows that no control is missing; the ASSERT above catches
    // extra ones.
    EXPECT_EQ(index, kItems.size());
}

// Where the dialog manager would leave it, at the template's position 0, 0 once the template's
// own centring style is taken out, the dialog still moves itself to the middle of the screen.
TEST(ConfigDialogPlace, IsTheMiddleOfTheScreenAtTheTemplateSize) {
    InitConfigDialogControls();
    std::vector<BYTE> bytes = ProgramTemplateBytes();
    // The style lies at bytes 12 to 15, after the 2-byte version and signature words and the
    // 4-byte help id and extended style.
    ASSERT_GE(bytes.size(), 16u);
    constexpr size_t kStyleOffset = 12; // after version, signature, help id and extended style
    DWORD style = 0;
    // memcpy reads the little-endian DWORD without an unaligned or type-punned pointer.
    memcpy(&style, &bytes[kStyleOffset], sizeof style);
    ASSERT_TRUE(style & DS_CENTER);
    // With DS_CENTER cleared, any centring seen below must come from ConfigDialogProc and not from
    // the dialog manager.
    style &= ~static_cast<DWORD>(DS_CENTER);
    memcpy(&bytes[kStyleOffset], &style, sizeof style);
    // The extended layout is recognised by its signature word, although the pointer is typed as
    // the plain DLGTEMPLATE.
    HWND dialog = CreateDialogIndirectParamA(
        nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, ConfigDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    RECT rect = {};
    GetWindowRect(dialog, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // With integer division, a 1024-pixel screen and a 400-pixel window give a left edge of 312.
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    RECT client = {};
    GetClientRect(dialog, &client);
    // The template's size in dialog units; MapDialogRect converts it using the dialog's own font,
    // so the client area must match it exactly.
    RECT units = {0, 0, 206, 274};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
    DestroyWindow(dialog);
}

// The manifest among the resources brings the version 6 common controls, whose buttons (unlike
// the older ones built into the system) can tell the size that fits their text.
TEST_F(ConfigDialogWindow, UsesTheVersionSixCommonControls) {
    ASSERT_NE(dialog, nullptr);
    SIZE ideal = {};
    // BCM_GETIDEALSIZE is answered only by the version 6 buttons; it returns TRUE and fills
    // `ideal`.
    EXPECT_TRUE(SendDlgItemMessageA(dialog, IDC_CONFIG_OK, BCM_GETIDEALSIZE, 0,
                                    reinterpret_cast<LPARAM>(&ideal)));
    EXPECT_GT(ideal.cx, 0);
}

} // namespace
