// How much the engine's phases cost over the system calls their outcome
// needs: a product of files, folders and registry keys removed once by the
// real phases and once by a bare loop, each on an identical layout, and the
// same again with twice the items. Prints ratios; never fails on time.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SharedStructuresInstUninst.h"
#include "Uninstaller.Data.h"
#include "Uninstaller.Run.h"
#include "Uninstaller.State.h"

namespace {

// Paths in the order the data file lists them. The root is pushed after every F and E folder, so
// removing Folders front to back empties each child before the root is tried.
struct Layout {
    std::vector<std::string> Files, Folders, Keys;  // folders deepest last
};

// GetTempPathA's result ends in a backslash, so the name can be appended directly. Every layout
// reuses this one root.
std::string Root() {
    char temp[MAX_PATH + 1];
    GetTempPathA(sizeof(temp), temp);
    return std::string(temp) + "kw_bench\\";
}

// At scale 1 this makes 100 folders of 100 four-byte files (10,000 files), 1,000 empty folders and
// 2,000 keys. Scale 2 doubles each count. Nothing here is timed.
Layout Make(int scale) {
    Layout l;
    std::string root = Root();
    CreateDirectoryA(root.c_str(), nullptr);
    for (int f = 0; f < 100 * scale; f++) {
        std::string folder = root + "F" + std::to_string(f) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        l.Folders.push_back(folder);
        for (int i = 0; i < 100; i++) {
            std::string file = folder + "file" + std::to_string(i) + ".dat";
            HANDLE h =
                CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD w;
            WriteFile(h, "data", 4, &w, nullptr);
            CloseHandle(h);
            l.Files.push_back(file);
        }
    }
    for (int e = 0; e < 1000 * scale; e++) {
        std::string folder = root + "E" + std::to_string(e) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        l.Folders.push_back(folder);
    }
    l.Folders.push_back(root);
    // Each key is a direct, childless subkey of Software\KwBench, so one RegDeleteKeyA removes it.
    for (int k = 0; k < 2000 * scale; k++) {
        std::string key = "Software\\KwBench\\K" + std::to_string(k);
        HKEY h;
        RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                        nullptr);
        RegCloseKey(h);
        l.Keys.push_back(key);
    }
    return l;
}

// Builds the text a product's data file would hold. For two keys it starts
// "[DoneTasks]\r\nItems=K0,K1" and is followed by one group per key. Files and folders are
// numbered from 0 in layout order. As in the engine tests, BaseKey=0 names the current user's
// hive.
std::string DataText(const Layout& l) {
    std::string text = "[DoneTasks]\r\nItems=";
    for (size_t k = 0; k < l.Keys.size(); k++) text += (k ? ",K" : "K") + std::to_string(k);
    text += "\r\n";
    for (size_t k = 0; k < l.Keys.size(); k++)
        text +=
            "[K" + std::to_string(k) + "]\r\nType=0\r\nBaseKey=0\r\nKeyPath=" + l.Keys[k] + "\r\n";
    text += "[CreatedFiles]\r\n";
    for (size_t i = 0; i < l.Files.size(); i++)
        text += std::to_string(i) + "=" + l.Files[i] + "\r\n";
    text += "[CreatedFolders]\r\n";
    for (size_t i = 0; i < l.Folders.size(); i++)
        text += std::to_string(i) + "=" + l.Folders[i] + "\r\n";
    return text;
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

// The engine: the data file parsed as a run would, then the phases.
double Engine(int scale) {
    Layout l = Make(scale);
    std::string text = DataText(l);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    ParseUninstallData(text.data(), text.size());
    RunUninstallPhases(nullptr);
    QueryPerformanceCounter(&b);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KwBench");
    return Seconds(a, b);
}

// The calls the outcome needs, and nothing else.
double Bare(int scale) {
    Layout l = Make(scale);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (const std::string& k : l.Keys) RegDeleteKeyA(HKEY_CURRENT_USER, k.c_str());
    for (const std::string& f : l.Files) {
        SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(f.c_str());
    }
    for (const std::string& d : l.Folders) RemoveDirectoryA(d.c_str());
    QueryPerformanceCounter(&b);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KwBench");
    return Seconds(a, b);
}

// Each of the three runs gets a fresh layout. The smallest time is kept to damp noise from other
// activity. The 1e9 start means the first run always replaces it.
double Best(double (*run)(int), int scale) {
    double best = 1e9;
    for (int i = 0; i < 3; i++) {
        double t = run(scale);
        if (t < best) best = t;
    }
    return best;
}

}  // namespace

int main() {
    // The engine runs as on Windows 7 for every measurement.
    OSCode = Win7;
    // At each scale the bare loop runs before the engine. The goals are only printed: the exit
    // code is 0 whatever the ratios.
    double bare1 = Best(Bare, 1), engine1 = Best(Engine, 1);
    double bare2 = Best(Bare, 2), engine2 = Best(Engine, 2);
    printf(
        "engine benchmark (best of 3; 10,000 files in 100 folders, 1,000 empty folders, 2,000 "
        "keys)\n");
    printf("  items x1: engine %.3f s, bare loop %.3f s, ratio %.2f (goal 1.25)\n", engine1, bare1,
           engine1 / bare1);
    printf("  items x2: engine %.3f s, bare loop %.3f s, ratio %.2f\n", engine2, bare2,
           engine2 / bare2);
    printf("  growth for twice the items: engine %.2f (goal 2.1), bare loop %.2f\n",
           engine2 / engine1, bare2 / bare1);
    return 0;
}
