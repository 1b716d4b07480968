// The desktop capture: screen to DIB section to BMP file, with GDI and the file functions.
#include "scene/desktop_capture.h"

#include <vector>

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

// Owns the display context, the memory context and the section for one capture.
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
        if (display != nullptr) {
            DeleteDC(display);
        }
    }
    HDC display = nullptr;
    HDC memory = nullptr;
    HBITMAP section = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;
};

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
    CaptureObjects objects;
    objects.display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (objects.display == nullptr) {
        return false;
    }
    const int width = GetDeviceCaps(objects.display, HORZRES);
    const int height = GetDeviceCaps(objects.display, VERTRES);
    const int bits = GetDeviceCaps(objects.display, BITSPIXEL);
    const uint32_t tableSize = bits <= 8 ? kMaxColourTable : 0;
    CaptureLayout layout;
    if (!DescribeCapture(width, height, bits, tableSize, &layout)) {
        return false;
    }
    objects.memory = CreateCompatibleDC(objects.display);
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
    objects.section = CreateDIBSection(objects.display, reinterpret_cast<BITMAPINFO*>(&format),
                                       DIB_RGB_COLORS, &objects.bits, nullptr, 0);
    if (objects.section == nullptr || objects.bits == nullptr) {
        return false;
    }
    objects.previous = SelectObject(objects.memory, objects.section);
    if (objects.previous == nullptr || objects.previous == HGDI_ERROR) {
        objects.previous = nullptr;
        return false;
    }
    BitBlt(objects.memory, 0, 0, width, height, objects.display, 0, 0, SRCCOPY);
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
