// The end-to-end harness: lays out a product as a setup builder would, starts
// the real executable as a user would, watches and answers its message boxes
// from outside, waits for every process of the run, and reports what a user
// would have seen.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct SeenBox {
    std::string Title;
    std::string Text;
    std::vector<std::string> Buttons;  // captions in creation order, "&" removed
    long long Flags = -1;              // MessageBoxA's flags from the relay trace, -1 if unseen
    long long Owner = -1;              // its owner window (0 for none), likewise
};

struct StartedProcess {
    std::string CommandLine;       // as passed to CreateProcessA
    std::string CurrentDirectory;  // empty when none was given
};

// One traced call of a function that the prefix's RelayInclude names, as
// Wine's relay trace shows it.
struct TracedCall {
    std::string Thread;                  // the calling thread's id, as Wine prints it
    std::string Function;                // "kernel32.loadlibrarya": lower case
    std::vector<std::string> Arguments;  // as ShellCall's fields are read
};

struct ShellCall {
    std::string Verb;  // empty for none
    std::string File;
    std::string Parameters;
    std::string Directory;  // "(null)" when none was given
    long long Show = -1;
};

// A rectangle by its top-left corner and size, in pixels.
struct SeenRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const SeenRect& other) const {
        return X == other.X && Y == other.Y && Width == other.Width && Height == other.Height;
    }
};
std::ostream& operator<<(std::ostream& out, const SeenRect& rect);

struct SeenControl {
    std::string Class;  // "Static", "Button", "msctls_progress32", ...
    std::string Text;   // window text; empty for the icon and the bar
    SeenRect Client;    // in the parent's client coordinates (mirrored when it is)
    SeenRect Screen;    // in screen coordinates, never mirrored
    bool Enabled = true;
    unsigned long Style = 0;
    unsigned long ExStyle = 0;
};

// The product's own top-level window of a run (the progress window), read
// from outside while it was shown.
struct SeenWindow {
    bool Seen = false;  // a product window was shown
    // It was read while still shown; otherwise it was already going when the
    // reader came, and everything below but the bar is left empty.
    bool ReadWhileShown = false;
    std::string Title;
    std::string Class;
    int ClientWidth = 0;
    int ClientHeight = 0;
    SeenRect Screen;  // the outer window
    unsigned long Style = 0;
    unsigned long ExStyle = 0;
    std::vector<SeenControl> Controls;  // in creation order
    // Every distinct position read, in order: only answers that came while the
    // window was still shown count (a bar being destroyed answers 0).
    std::vector<int> BarPositions;
    int LastBarPosition = -1;  // -1 when no answer counted
    // The `index`-th control of that class (letter case ignored), or null.
    const SeenControl* Find(const std::string& cls, int index = 0) const;
};

struct RunOutcome {
    std::vector<SeenBox> Boxes;
    SeenWindow Progress;                   // the first product window that was not a message box
    std::vector<StartedProcess> Started;   // CreateProcessA calls of the run, in order
    std::vector<ShellCall> ShellExecuted;  // ShellExecuteA calls of the run, in order
    std::vector<TracedCall> Traced;        // every traced call of the run, in order
    // Every position the product gave its bar (PBM_SETPOS), in order, from
    // the trace: complete, where the window's readings from outside can miss
    // a quick step or find the window gone.
    std::vector<int> BarSet;
    std::vector<DWORD> ExitCodes;  // of every process of the run that was seen
    bool TimedOut = false;
    bool Wow64 = false;            // the first process ran as 32-bit under WoW64
    std::string Describe() const;  // everything above, for failure messages
};

// Picks the button to press (IDOK, IDYES, ...) for a box; by default the first.
using Answerer = std::function<int(const SeenBox&)>;

// Called once when the product's window is first seen (and only when it was
// read while still shown), and once for each box before it is answered; for
// pictures of what the user saw. `window` is the window on screen at that
// moment; the product may destroy it at any time after.
using Observer = std::function<void(HWND window, const SeenWindow* progress, const SeenBox* box)>;

// The folder of the running test program, with a trailing backslash: the
// build puts the helper programs there.
std::string HarnessFolder();

// Runs a console program to its end (at most a minute) with its standard
// output and error in `output`, lines ending in CR LF; returns its exit code,
// ~0u when it could not be started.
DWORD RunConsoleProgram(const std::string& commandLine, std::string* output);

// The uninstaller under test: KW_UNINSTALL_EXE, or uninstall.exe beside the harness.
std::string UninstallerUnderTest();

// A test build of the uninstaller (uninstall_restart.exe, ...): the 32-bit
// one that the environment variable `variable` names as a Unix path, or the
// x86_64 one `name` beside the harness.
std::string UninstallerTestBuild(const char* variable, const char* name);

// The machine field of the uninstaller under test's PE header: 0x14C for
// i386, 0x8664 for x86_64; 0 when it cannot be read.
unsigned UninstallerMachine();

// The user's temporary folder in long form, with a trailing backslash.
std::string TemporaryFolder();

// Deletes every _Uninstall_* file and folder in the temporary folder.
void CleanTemporaryCopies();

// Names of the _Uninstall_* entries of the temporary folder, sorted.
std::vector<std::string> TemporaryCopies();

// TemporaryCopies once they are gone, or after 10 s: the hidden batch file
// deletes the copy some seconds after its run ended.
std::vector<std::string> TemporaryCopiesLeftBySelfDeletion();

// Creates `folder` with its parents; removes it first when it exists.
void MakeFreshFolder(const std::string& folder);

// Deletes a folder tree; a link in it is removed as a link, never followed.
void RemoveTree(const std::string& folder);

// A copy that tests/wine/sign.sh stamped and signed as a vendor does
// ("stamped1.exe", ...): in KW_SIGNED_FOLDER, or in signed\ beside the
// harness.
std::string SignedCopy(const std::string& name);

// Copies the uninstaller to `exePath` and appends the 4-byte run-mode trailer.
void PlaceUninstaller(const std::string& exePath, unsigned trailer = 0);

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);  // empty when unreadable
bool FileExists(const std::string& path);            // a file, not a folder

// Starts `commandLine` (program name included) as a user would, watches
// boxes until every process of the run has ended, answers them with
// `answer`, and collects the relay trace of the run. `applicationName` is
// passed to CreateProcessA when not empty.
// While a product window is shown, its bar is sampled every few
// milliseconds. `observe`, when given, sees each window and box first.
RunOutcome RunAndWatch(const std::string& commandLine, Answerer answer = nullptr,
                       DWORD timeoutMs = 30000, const std::string& applicationName = "",
                       Observer observe = nullptr);

// Reads a top-level window of another process and its children, as
// RunAndWatch records the progress window; the bar is not sampled.
// ReadWhileShown is false, and the texts and controls are left out, when
// the window was no longer shown at the end of the read.
SeenWindow ReadProductWindow(HWND window);

// Makes Wine report `version` (nt351, win95, ...) to programs named
// `exeName` while the guard lives.
class WineVersionGuard {
public:
    WineVersionGuard(const std::string& exeName, const std::string& version);
    ~WineVersionGuard();
    WineVersionGuard(const WineVersionGuard&) = delete;
    WineVersionGuard& operator=(const WineVersionGuard&) = delete;

private:
    std::string exeName_;
};

// Texts 1 to 17 of a product as the data file's localization group.
std::string LocalizationGroup(const char* const (&texts)[17]);

// The localization group of the product "Tool", its texts distinct so that
// every message shows which text it used.
std::string ToolLocalization();

}  // namespace e2e
