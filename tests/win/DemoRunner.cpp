// The demo: lays out a sample product, starts its uninstaller as a user
// would, answers every box with its first button, and shows what went.
//   demo_runner DATAFILE [--screenshots FOLDER]
// With --screenshots, the screen around the first box, the progress window
// and the last box is saved as confirmation.bmp, progress.bmp and final.bmp.
#include <cstdio>
#include <cstring>
#include <string>

#include "E2EHarness.h"

using namespace e2e;

namespace {

// Saves the screen under `window`, with a small margin, as a 24-bit BMP.
void SaveScreenshot(HWND window, const std::string& path) {
    RECT r;
    if (!GetWindowRect(window, &r)) return;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int left = r.left - 8 < 0 ? 0 : r.left - 8, top = r.top - 8 < 0 ? 0 : r.top - 8;
    int right = r.right + 8 > screenWidth ? screenWidth : r.right + 8;
    int bottom = r.bottom + 8 > screenHeight ? screenHeight : r.bottom + 8;
    int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
        SelectObject(memory, old);
        GdiFlush();
        DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
        DWORD imageSize = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
        file.bfSize = file.bfOffBits + imageSize;
        std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
        bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
        bytes.append(static_cast<const char*>(bits), imageSize);
        WriteFileBytes(path, bytes);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

}  // namespace

int main(int argc, char** argv) {
    std::string shots;
    if (argc > 3 && strcmp(argv[2], "--screenshots") == 0) {
        shots = argv[3];
        if (!shots.empty() && shots.back() != '\\') shots += '\\';
    }
    int boxesSeen = 0;
    Observer observe = nullptr;
    if (!shots.empty()) {
        observe = [&](HWND window, const SeenWindow* progress, const SeenBox*) {
            Sleep(300);  // let the window paint itself
            // The last box overwrites final.bmp: the final message or the
            // restart question, whichever ended the run.
            const char* name = progress      ? "progress.bmp"
                               : boxesSeen++ ? "final.bmp"
                                             : "confirmation.bmp";
            SaveScreenshot(window, shots + name);
            // The product goes on while the window paints, and may have
            // destroyed it: a picture of the screen after that is not of
            // the window, so it is dropped and the run says so.
            if (progress && !IsWindowVisible(window)) {
                DeleteFileA((shots + name).c_str());
                printf("(the progress window went before its picture was taken)\n\n");
            }
        };
    }
    const std::string product = "C:\\Program Files\\Kestrelwyn Sample";
    const char* dataSource = argc > 1 ? argv[1] : "";
    std::string data = ReadFileBytes(dataSource);
    if (data.empty()) {
        printf("cannot read the sample data file %s\n", dataSource);
        return 1;
    }
    CleanTemporaryCopies();
    MakeFreshFolder(product);
    PlaceUninstaller(product + "\\uninstall.exe", 0);
    WriteFileBytes(product + "\\uninstall.dat", data);
    WriteFileBytes(product + "\\readme.txt", "Kestrelwyn Sample\r\n");
    WriteFileBytes(product + "\\sample.exe", "MZ");

    printf("Product folder %s:\n", product.c_str());
    printf("  uninstall.exe, uninstall.dat, readme.txt, sample.exe\n\n");
    printf("Starting \"%s\\uninstall.exe\" as a user would...\n\n", product.c_str());
    // Each box is shown as the user meets it, with the temporary folder as
    // it is at that moment: the copy runs from there.
    RunOutcome run = RunAndWatch(
        "\"" + product + "\\uninstall.exe\"",
        [](const SeenBox& box) {
            printf("Message box [%s]\n  %s\n", box.Title.c_str(), box.Text.c_str());
            std::string buttons;
            for (const std::string& b : box.Buttons) buttons += " [" + b + "]";
            printf("  buttons:%s; the demo answers %s\n", buttons.c_str(),
                   box.Buttons.empty() ? "OK" : box.Buttons[0].c_str());
            printf("  temporary folder meanwhile:");
            for (const std::string& name : TemporaryCopies()) printf(" %s", name.c_str());
            printf("\n\n");
            return 0;
        },
        30000, "", observe);

    printf("What the user saw and what ran:\n%s\n", run.Describe().c_str());
    printf(
        "Temporary folder %s after the run (the hidden batch file deleted the copy\n"
        "and itself once the copy had ended):\n",
        TemporaryFolder().c_str());
    std::vector<std::string> left = TemporaryCopies();
    for (const std::string& name : left) printf("  %s\n", name.c_str());
    if (left.empty()) printf("  no _Uninstall_ file\n");
    printf("\nProduct folder after the run:\n");
    for (const char* name : {"uninstall.exe", "uninstall.dat", "readme.txt", "sample.exe"}) {
        printf("  %-14s %s\n", name, FileExists(product + "\\" + name) ? "present" : "removed");
    }
    bool folder = GetFileAttributesA(product.c_str()) != INVALID_FILE_ATTRIBUTES;
    printf("  (the folder)   %s\n", folder ? "present" : "removed");
    return run.TimedOut ? 1 : 0;
}
