// The desktop capture: screen to DIB section to BMP file, with GDI and the file functions.
#include "scene/desktop_capture.h"

#include <cstring>

#include "scene/capture_bitmap.h"
#include "settings/setting_ranges.h"

wchar_t g_captureFile[kCapturePathChars] = {};
bool g_captureFlat = false;

namespace {

constexpr wchar_t kFallbackPath[] = L"C:\\quenbrel_back.bmp";

// The information header of the section, followed by room for a full colour table.
struct SectionFormat {
    BITMAPINFOHEADER header;
    RGBQUAD colours[kMaxColourTable];
};

// Owns the memory context and the section for one capture.
class CaptureObjects {
  public:
    ~CaptureObjects() {
        if (memory != nullptr && previous != nullptr) {
            SelectObject(memory, previous);
        }
        if (section != nullptr) {
            DeleteObject(section);
        }
        if (memory != nullptr) {
            DeleteDC(memory);
        }
    }
    HDC memory = nullptr;
    HBITMAP section = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;
};

// The display context of the whole screen, released on every way out.
class DisplayContext {
  public:
    DisplayContext() : dc(CreateDCA("DISPLAY", nullptr, nullptr, nullptr)) {}
    ~DisplayContext() {
        if (dc != nullptr) {
            DeleteDC(dc);
        }
    }
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;
    const HDC dc;
};

// The colours an indexed display shows: its system palette, or, on a display without palette
// support, the system's default colours.
uint32_t DisplayPalette(HDC display, PALETTEENTRY (&entries)[kMaxColourTable]) {
    UINT count = GetSystemPaletteEntries(display, 0, kMaxColourTable, entries);
    if (count == 0) {
        count = GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0,
                                  kMaxColourTable, entries);
    }
    return count;
}

// The temporary folder's unique name (the system creates the empty file), or the fixed path.
void ChooseCapturePath(wchar_t (&path)[kCapturePathChars]) {
    wchar_t folder[kCapturePathChars] = {};
    const DWORD length = GetTempPathW(kCapturePathChars, folder);
    if (length == 0 || length >= kCapturePathChars || GetTempFileNameW(folder, L"", 0, path) == 0) {
        lstrcpynW(path, kFallbackPath, kCapturePathChars);
    }
}

bool WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

} // namespace

bool CaptureDesktop(wchar_t (&path)[kCapturePathChars]) {
    g_captureFlat = false;
    DisplayContext display;
    if (display.dc == nullptr) {
        return false;
    }
    const int width = GetDeviceCaps(display.dc, HORZRES);
    const int height = GetDeviceCaps(display.dc, VERTRES);
    const int bits = GetDeviceCaps(display.dc, BITSPIXEL);
    PALETTEENTRY palette[kMaxColourTable] = {};
    const uint32_t paletteSize = bits <= 8 ? DisplayPalette(display.dc, palette) : 0;
    return CaptureDeviceContext(display.dc, width, height, bits, palette, paletteSize, path);
}

bool CaptureDeviceContext(HDC source, int width, int height, int bits, const PALETTEENTRY* palette,
                          uint32_t paletteSize, wchar_t (&path)[kCapturePathChars]) {
    g_captureFlat = false;
    const uint32_t tableSize = bits <= 8 ? kMaxColourTable : 0;
    CaptureLayout layout;
    if (!DescribeCapture(width, height, bits, tableSize, &layout)) {
        return false;
    }
    CaptureObjects objects;
    objects.memory = CreateCompatibleDC(source);
    if (objects.memory == nullptr) {
        return false;
    }
    SectionFormat format = {};
    format.header.biSize = sizeof format.header;
    format.header.biWidth = width;
    format.header.biHeight = height; // bottom-up
    format.header.biPlanes = 1;
    format.header.biBitCount = static_cast<WORD>(bits);
    format.header.biCompression = BI_RGB;
    format.header.biClrUsed = tableSize;
    format.header.biClrImportant = tableSize;
    if (tableSize > 0) {
        // A zeroed table would make the copy map every colour to black.
        uint8_t table[4 * kMaxColourTable];
        ColourTableFromPalette(reinterpret_cast<const uint8_t*>(palette), paletteSize, table);
        static_assert(sizeof table == sizeof format.colours, "one RGBQUAD per table entry");
        std::memcpy(format.colours, table, sizeof table);
    }
    objects.section = CreateDIBSection(source, reinterpret_cast<BITMAPINFO*>(&format),
                                       DIB_RGB_COLORS, &objects.bits, nullptr, 0);
    if (objects.section == nullptr || objects.bits == nullptr) {
        return false;
    }
    objects.previous = SelectObject(objects.memory, objects.section);
    if (objects.previous == nullptr || objects.previous == HGDI_ERROR) {
        objects.previous = nullptr;
        return false;
    }
    BitBlt(objects.memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();

    RGBQUAD table[kMaxColourTable] = {};
    uint32_t colours = 0;
    if (tableSize > 0) {
        colours = GetDIBColorTable(objects.memory, 0, kMaxColourTable, table);
        // The file's entries are blue, green, red and a zero byte.
        for (uint32_t i = 0; i < colours; ++i) {
            table[i].rgbReserved = 0;
        }
    }
    DescribeCapture(width, height, bits, colours, &layout);
    const auto* pixels = static_cast<const uint8_t*>(objects.bits);
    if (IsFlatPicture(layout, pixels, reinterpret_cast<const uint8_t*>(table))) {
        g_captureFlat = true;
        return false;
    }

    ChooseCapturePath(path);
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The system may already have created the empty file under this name.
        DeleteFileW(path);
        path[0] = L'\0';
        return false;
    }
    uint8_t headers[kBmpHeadersSize];
    WriteCaptureHeaders(layout, headers);
    bool written = WriteAll(file, headers, sizeof headers);
    if (colours > 0) {
        written = WriteAll(file, table, colours * sizeof(RGBQUAD)) && written;
    }
    written = WriteAll(file, pixels, layout.imageSize) && written;
    CloseHandle(file);
    return written;
}

bool DesktopPictureWanted(bool drawsScene) {
    return drawsScene && ReadFlagSetting("UseDesktop") && !ReadFlagSetting("UseDefault");
}

void DiscardDesktopCapture() {
    if (g_captureFile[0] != L'\0') {
        DeleteFileW(g_captureFile);
        g_captureFile[0] = L'\0';
    }
}
