#include "E2EHarness.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace e2e {

namespace {

// The relay log that the test runner sends Wine's trace to (a Unix path).
std::string RelayLogPath() {
    const char* unixPath = getenv("KW_RELAY_LOG");
    if (!unixPath || !*unixPath) return "";
    std::string path = "Z:";
    for (const char* p = unixPath; *p; p++) path += (*p == '/') ? '\\' : *p;
    return path;
}

long long RelayLogSize() {
    std::string path = RelayLogPath();
    if (path.empty()) return 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string RelayLogFrom(long long offset) {
    std::string all = ReadFileBytes(RelayLogPath());
    if (offset > static_cast<long long>(all.size())) return "";
    return all.substr(static_cast<size_t>(offset));
}

// Splits the argument list of one relay "Call" line. Each argument is a hex
// value, optionally followed by a blank and a quoted string (escaped as
// Wine's debug strings are); returns the strings, or the values when no
// string follows.
std::vector<std::string> RelayArguments(const std::string& line, size_t open) {
    std::vector<std::string> args;
    std::string current;
    bool hasString = false;
    std::string text;
    for (size_t i = open + 1; i < line.size(); i++) {
        char c = line[i];
        if (c == '"') {
            hasString = true;
            for (i++; i < line.size() && line[i] != '"'; i++) {
                if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x' &&
                    isxdigit(static_cast<unsigned char>(line[i + 2])) &&
                    isxdigit(static_cast<unsigned char>(line[i + 3]))) {
                    // A byte outside ASCII, as Wine writes it: \xNN.
                    text += static_cast<char>(strtol(line.substr(i + 2, 2).c_str(), nullptr, 16));
                    i += 3;
                } else if (line[i] == '\\' && i + 1 < line.size()) {
                    char e = line[++i];
                    text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                } else {
                    text += line[i];
                }
            }
        } else if (c == ',' || c == ')') {
            args.push_back(hasString ? text : current);
            current.clear();
            text.clear();
            hasString = false;
            if (c == ')') break;
        } else if (c != ' ' && !hasString) {
            current += c;
        }
    }
    return args;
}

// The calls of `function` ("dll.Name") in the trace; Wine writes some DLL
// names in capitals (KERNEL32), so the name is matched in any letter case.
std::vector<std::vector<std::string>> RelayCalls(const std::string& log, const char* function) {
    std::vector<std::vector<std::string>> calls;
    std::string needle = std::string("call ") + function + "(";
    std::transform(needle.begin(), needle.end(), needle.begin(), ::tolower);
    std::string lowered = log;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
    size_t pos = 0;
    while ((pos = lowered.find(needle, pos)) != std::string::npos) {
        size_t end = log.find('\n', pos);
        std::string line =
            log.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        calls.push_back(RelayArguments(line, needle.size() - 1));
        pos += needle.size();
    }
    return calls;
}

// Every "Call dll.Function(" line of the trace, with its thread; Wine's own
// notes ("Call PE DLL", "Call window proc") have no dot before the bracket.
std::vector<TracedCall> AllRelayCalls(const std::string& log) {
    std::vector<TracedCall> calls;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        start = end + 1;
        size_t call = line.find(":Call ");
        if (call == std::string::npos) continue;
        size_t name = call + 6;
        size_t open = line.find('(', name);
        size_t blank = line.find(' ', name);
        if (open == std::string::npos || (blank != std::string::npos && blank < open)) continue;
        std::string function = line.substr(name, open - name);
        if (function.find('.') == std::string::npos) continue;
        std::transform(function.begin(), function.end(), function.begin(), ::tolower);
        calls.push_back({line.substr(0, call), function, RelayArguments(line, open)});
    }
    return calls;
}

std::string WindowText(HWND window) {
    char text[4096] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

SeenBox ReadBox(HWND box) {
    SeenBox seen;
    seen.Title = WindowText(box);
    char text[8192] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    seen.Text = text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[64] = "";
        GetClassNameA(child, cls, sizeof(cls));
        if (_stricmp(cls, "Button") != 0 || !IsWindowVisible(child)) continue;
        std::string caption = WindowText(child);
        caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
        seen.Buttons.push_back(caption);
    }
    return seen;
}

// The first dialog box of another process, if any.
HWND FindForeignBox(const std::set<HWND>& answered) {
    for (HWND w = FindWindowA("#32770", nullptr); w;
         w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != GetCurrentProcessId() && IsWindowVisible(w) && !answered.count(w)) return w;
    }
    return nullptr;
}

// Reads windows of a DPI-aware product in its own pixels: Wine, like
// Windows, scales what an unaware reader sees of an aware window.
void BecomeDpiAware() {
    static bool done = false;
    if (done) return;
    done = true;
    using SetAwareFn = BOOL(WINAPI*)();
    HMODULE user32 = GetModuleHandleA("user32.dll");
    auto setAware = user32 ? reinterpret_cast<SetAwareFn>(reinterpret_cast<void*>(
                                 GetProcAddress(user32, "SetProcessDPIAware")))
                           : nullptr;
    if (setAware) setAware();
}

SeenRect FromRect(const RECT& r) {
    SeenRect seen;
    seen.X = r.left;
    seen.Y = r.top;
    seen.Width = r.right - r.left;
    seen.Height = r.bottom - r.top;
    return seen;
}

std::string ClassOf(HWND window) {
    char cls[128] = "";
    GetClassNameA(window, cls, sizeof(cls));
    return cls;
}

struct WindowSearch {
    const std::set<DWORD>* Processes;
    HWND Found;
};

BOOL CALLBACK FindProductWindowProc(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!search->Processes->count(pid) || !IsWindowVisible(window)) return TRUE;
    if (ClassOf(window) == "#32770") return TRUE;  // a message box, read by ReadBox
    search->Found = window;
    return FALSE;
}

// A visible top-level window of one of `processes` that is not a box.
HWND FindProductWindow(const std::set<DWORD>& processes) {
    WindowSearch search = {&processes, nullptr};
    EnumWindows(FindProductWindowProc, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND FindChildOfClass(HWND parent, const char* cls) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_stricmp(ClassOf(child).c_str(), cls) == 0) return child;
    }
    return nullptr;
}

// One cross-process read of the bar; the product serves its window only
// between items, so a busy one is given up on rather than waited for.
// The product destroys its window right after the last item, and a thread
// that waits on another thread inside DestroyWindow serves the messages
// sent to it meanwhile: a bar that has had its WM_DESTROY answers
// PBM_GETPOS through DefWindowProc, with 0. DestroyWindow hides the window
// before it destroys anything, and the product never hides it otherwise, so
// an answer counts only when the window was still shown after it came.
void SampleBar(HWND window, HWND bar, SeenWindow& seen) {
    if (!bar || !IsWindowVisible(window) || !IsChild(window, bar)) return;
    DWORD_PTR position = 0;
    if (!SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 100, &position)) return;
    if (!IsWindowVisible(window)) return;
    int value = static_cast<int>(position);
    if (seen.BarPositions.empty() || seen.BarPositions.back() != value)
        seen.BarPositions.push_back(value);
    seen.LastBarPosition = value;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const SeenRect& rect) {
    return out << "(" << rect.X << "," << rect.Y << " " << rect.Width << "x" << rect.Height << ")";
}

const SeenControl* SeenWindow::Find(const std::string& cls, int index) const {
    for (const SeenControl& c : Controls) {
        if (_stricmp(c.Class.c_str(), cls.c_str()) == 0 && index-- == 0) return &c;
    }
    return nullptr;
}

SeenWindow ReadProductWindow(HWND window) {
    BecomeDpiAware();
    SeenWindow seen;
    seen.Seen = true;
    seen.Title = WindowText(window);
    seen.Class = ClassOf(window);
    RECT client = {};
    GetClientRect(window, &client);
    seen.ClientWidth = client.right - client.left;
    seen.ClientHeight = client.bottom - client.top;
    RECT outer = {};
    GetWindowRect(window, &outer);
    seen.Screen = FromRect(outer);
    seen.Style = static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE));
    seen.ExStyle = static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE));
    // New children join the bottom of the z-order, so this is creation order.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SeenControl control;
        control.Class = ClassOf(child);
        control.Text = WindowText(child);
        RECT r = {};
        GetWindowRect(child, &r);
        control.Screen = FromRect(r);
        // Two points, so that a mirrored parent swaps left and right and the
        // rectangle stays well formed.
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
        control.Client = FromRect(r);
        control.Enabled = IsWindowEnabled(child) != FALSE;
        control.Style = static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE));
        control.ExStyle = static_cast<unsigned long>(GetWindowLongA(child, GWL_EXSTYLE));
        seen.Controls.push_back(control);
    }
    // A window that was hidden meanwhile was being destroyed (see SampleBar):
    // its children may have gone half-way through the list, so nothing of
    // the read is kept rather than a part of it.
    if (!IsWindowVisible(window)) {
        SeenWindow late;
        late.Seen = true;
        return late;
    }
    seen.ReadWhileShown = true;
    return seen;
}

std::string HarnessFolder() {
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string s(path, n);
    return s.substr(0, s.find_last_of('\\') + 1);
}

std::string RunOutcome::Describe() const {
    std::string s;
    for (const SeenBox& b : Boxes) {
        char flags[32];
        snprintf(flags, sizeof(flags), "0x%llX", b.Flags);
        s += "  box [" + b.Title + "] flags " + flags + " text [" + b.Text + "] buttons:";
        for (const std::string& c : b.Buttons) s += " [" + c + "]";
        s += "\n";
    }
    for (const StartedProcess& p : Started) {
        s += "  started [" + p.CommandLine + "] in [" + p.CurrentDirectory + "]\n";
    }
    for (const ShellCall& c : ShellExecuted) {
        s += "  shell [" + c.Verb + "] [" + c.File + "] [" + c.Parameters + "] in [" + c.Directory +
             "] show " + std::to_string(c.Show) + "\n";
    }
    if (Progress.Seen && !Progress.ReadWhileShown) {
        s += "  product window shown, but already going when it was read\n";
    } else if (Progress.Seen) {
        char styles[64];
        snprintf(styles, sizeof(styles), "style 0x%lX ex 0x%lX", Progress.Style, Progress.ExStyle);
        s += "  window [" + Progress.Title + "] class [" + Progress.Class + "] client " +
             std::to_string(Progress.ClientWidth) + "x" + std::to_string(Progress.ClientHeight) +
             " " + styles + "\n";
        for (const SeenControl& c : Progress.Controls) {
            const SeenRect& r = c.Client;
            snprintf(styles, sizeof(styles), "style 0x%lX ex 0x%lX", c.Style, c.ExStyle);
            s += "    " + c.Class + " [" + c.Text + "] at " + std::to_string(r.X) + "," +
                 std::to_string(r.Y) + " " + std::to_string(r.Width) + "x" +
                 std::to_string(r.Height) + (c.Enabled ? "" : " disabled") + " " + styles + "\n";
        }
        if (Progress.BarPositions.empty()) {
            s += "    bar positions: none, the window went before its bar answered\n";
        } else {
            s += "    bar positions:";
            for (int p : Progress.BarPositions) s += " " + std::to_string(p);
            s += "; last " + std::to_string(Progress.LastBarPosition) + "\n";
        }
    } else {
        s += "  no product window seen\n";
    }
    if (!BarSet.empty()) {
        s += "  bar set by the run:";
        for (int p : BarSet) s += " " + std::to_string(p);
        s += "\n";
    }
    s += "  exit codes:";
    for (DWORD c : ExitCodes) s += " " + std::to_string(c);
    if (TimedOut) s += "\n  TIMED OUT";
    return s + "\n";
}

std::string UninstallerUnderTest() {
    const char* configured = getenv("KW_UNINSTALL_EXE");
    if (configured && *configured) {
        if (configured[0] != '/') return configured;
        std::string path = "Z:";
        for (const char* p = configured; *p; p++) path += (*p == '/') ? '\\' : *p;
        return path;
    }
    return HarnessFolder() + "uninstall.exe";
}

std::string UninstallerTestBuild(const char* variable, const char* name) {
    const char* configured = getenv(variable);
    if (configured && *configured) {
        std::string path = "Z:";
        for (const char* p = configured; *p; p++) path += (*p == '/') ? '\\' : *p;
        return path;
    }
    return HarnessFolder() + name;
}

unsigned UninstallerMachine() {
    std::string bytes = ReadFileBytes(UninstallerUnderTest());
    if (bytes.size() < 0x40) return 0;
    unsigned peOffset = 0;
    memcpy(&peOffset, bytes.data() + 0x3C, sizeof(peOffset));
    if (peOffset + 6 > bytes.size() || bytes.compare(peOffset, 4, std::string("PE\0\0", 4)) != 0)
        return 0;
    unsigned short machine = 0;
    memcpy(&machine, bytes.data() + peOffset + 4, sizeof(machine));
    return machine;
}

std::string TemporaryFolder() {
    char shortPath[MAX_PATH + 1];
    GetTempPathA(sizeof(shortPath), shortPath);
    char longPath[MAX_PATH * 4];
    DWORD n = GetLongPathNameA(shortPath, longPath, sizeof(longPath));
    std::string folder = n ? std::string(longPath, n) : std::string(shortPath);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

std::vector<std::string> TemporaryCopies() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((TemporaryFolder() + "_Uninstall_*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TemporaryCopiesLeftBySelfDeletion() {
    std::vector<std::string> left;
    for (int i = 0; i < 100; i++) {
        left = TemporaryCopies();
        if (left.empty()) break;
        Sleep(100);
    }
    return left;
}

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // A link goes as a link: what it points to is not the test's.
                RemoveDirectoryA(path.c_str());
                DeleteFileA(path.c_str());
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

void CleanTemporaryCopies() {
    std::string folder = TemporaryFolder();
    for (const std::string& name : TemporaryCopies()) {
        std::string path = folder + name;
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            RemoveTree(path);
        } else {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
}

void MakeFreshFolder(const std::string& folder) {
    RemoveTree(folder);
    for (size_t i = 3; i <= folder.size(); i++) {
        if (i == folder.size() || folder[i] == '\\')
            CreateDirectoryA(folder.substr(0, i).c_str(), nullptr);
    }
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadFileBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD RunConsoleProgram(const std::string& commandLine, std::string* output) {
    output->clear();
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof(temp), temp);
    std::string outPath = std::string(temp) + "kw_console_output.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return ~0u;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process = {};
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    DWORD code = ~0u;
    if (CreateProcessA(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    // CR LF whatever mode the program's runtime gave the handle.
    for (char c : ReadFileBytes(outPath)) {
        if (c == '\r') continue;
        if (c == '\n') *output += '\r';
        *output += c;
    }
    DeleteFileA(outPath.c_str());
    return code;
}

std::string SignedCopy(const std::string& name) {
    char folder[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA("KW_SIGNED_FOLDER", folder, sizeof(folder));
    if (n == 0 || n >= sizeof(folder)) return HarnessFolder() + "signed\\" + name;
    return std::string(folder) + "\\" + name;
}

void PlaceUninstaller(const std::string& exePath, unsigned trailer) {
    std::string bytes = ReadFileBytes(UninstallerUnderTest());
    for (int i = 0; i < 4; i++) bytes += static_cast<char>((trailer >> (8 * i)) & 0xFF);
    WriteFileBytes(exePath, bytes);
}

RunOutcome RunAndWatch(const std::string& commandLine, Answerer answer, DWORD timeoutMs,
                       const std::string& applicationName, Observer observe) {
    BecomeDpiAware();
    RunOutcome outcome;
    long long logStart = RelayLogSize();
    HANDLE job = CreateJobObjectA(nullptr, nullptr);

    // Only the processes of the run are traced, and only the calls that the
    // prefix's RelayInclude names.
    char saved[256] = "";
    DWORD savedLength = GetEnvironmentVariableA("WINEDEBUG", saved, sizeof(saved));
    SetEnvironmentVariableA("WINEDEBUG", "+relay");
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into the command line.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    BOOL started = CreateProcessA(applicationName.empty() ? nullptr : applicationName.c_str(),
                                  line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                  nullptr, &startup, &process);
    SetEnvironmentVariableA("WINEDEBUG", savedLength ? saved : nullptr);
    if (!started) {
        outcome.TimedOut = true;
        CloseHandle(job);
        return outcome;
    }
    AssignProcessToJobObject(job, process.hProcess);
    BOOL wow64 = FALSE;
    if (IsWow64Process(process.hProcess, &wow64)) outcome.Wow64 = wow64 != FALSE;
    std::vector<HANDLE> processes = {process.hProcess};
    std::set<DWORD> known = {process.dwProcessId};
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);

    std::set<HWND> answered;
    HWND productWindow = nullptr;
    HWND bar = nullptr;
    // Looks for the product window, reads it once, and samples its bar.
    auto watchWindow = [&]() {
        if (!outcome.Progress.ReadWhileShown) {
            // The product shows its window only once it is complete. A read
            // that found the window hidden at its end is kept only until a
            // read of a shown window succeeds: a window that was not the
            // product's, or that was hidden for a moment, is looked for again.
            HWND found = FindProductWindow(known);
            if (found) {
                SeenWindow read = ReadProductWindow(found);
                if (read.ReadWhileShown) {
                    productWindow = found;
                    outcome.Progress = read;
                    bar = FindChildOfClass(productWindow, PROGRESS_CLASSA);
                    if (observe) observe(productWindow, &outcome.Progress, nullptr);
                } else {
                    outcome.Progress = read;
                }
            }
        }
        if (bar) SampleBar(productWindow, bar, outcome.Progress);
    };
    DWORD begin = GetTickCount();
    for (;;) {
        // Keep a handle to every process of the job, for its exit code.
        struct {
            JOBOBJECT_BASIC_PROCESS_ID_LIST list;
            ULONG_PTR more[64];
        } ids = {};
        ids.list.NumberOfAssignedProcesses = 65;
        if (QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof(ids),
                                      nullptr)) {
            for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList && i < 65; i++) {
                DWORD pid = static_cast<DWORD>(ids.list.ProcessIdList[i]);
                if (known.insert(pid).second) {
                    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, pid);
                    if (h) processes.push_back(h);
                }
            }
        }
        watchWindow();
        HWND box = FindForeignBox(answered);
        if (box) {
            Sleep(50);  // let the box finish laying out its controls
            SeenBox seen = ReadBox(box);
            outcome.Boxes.push_back(seen);
            if (observe) observe(box, nullptr, &seen);
            int button = answer ? answer(seen) : 0;
            if (button == 0) {
                // The first button: OK, Yes, Abort or Retry, by the box's kind.
                const std::string first = seen.Buttons.empty() ? "OK" : seen.Buttons[0];
                button = first == "Yes"      ? IDYES
                         : first == "No"     ? IDNO
                         : first == "Cancel" ? IDCANCEL
                                             : IDOK;
            }
            answered.insert(box);
            PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
            // The product goes on the moment the box is answered: its window
            // is looked for while the box closes, or a quick run would show
            // and destroy it unseen.
            DWORD answeredAt = GetTickCount();
            while (IsWindow(box) && GetTickCount() - answeredAt < 5000) {
                watchWindow();
                Sleep(1);
            }
        }
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
        if (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                      sizeof(accounting), nullptr) &&
            accounting.ActiveProcesses == 0) {
            break;
        }
        if (GetTickCount() - begin > timeoutMs) {
            outcome.TimedOut = true;
            TerminateJobObject(job, 999);
            break;
        }
        // While the product window is up its bar moves with every item.
        Sleep(productWindow && IsWindow(productWindow) ? 1 : 5);
    }
    for (HANDLE h : processes) {
        WaitForSingleObject(h, 5000);
        DWORD code = 259;
        GetExitCodeProcess(h, &code);
        outcome.ExitCodes.push_back(code);
        CloseHandle(h);
    }
    CloseHandle(job);

    // Wine writes its trace as it goes; the processes have ended, so it is complete.
    std::string log = RelayLogFrom(logStart);
    outcome.Traced = AllRelayCalls(log);
    auto boxCalls = RelayCalls(log, "user32.MessageBoxA");
    for (size_t i = 0; i < boxCalls.size() && i < outcome.Boxes.size(); i++) {
        if (boxCalls[i].size() < 4) continue;
        outcome.Boxes[i].Owner = strtoll(boxCalls[i][0].c_str(), nullptr, 16);
        outcome.Boxes[i].Flags = strtoll(boxCalls[i][3].c_str(), nullptr, 16);
    }
    for (const auto& args : RelayCalls(log, "shell32.ShellExecuteA")) {
        if (args.size() < 6) continue;
        ShellCall call;
        call.Verb = args[1] == "00000000" ? "" : args[1];
        call.File = args[2];
        call.Parameters = args[3] == "00000000" ? "" : args[3];
        call.Directory = args[4] == "00000000" ? "(null)" : args[4];
        // The trace shows the whole register; the show state is its low 32 bits.
        call.Show = strtoll(args[5].c_str(), nullptr, 16) & 0xFFFFFFFF;
        outcome.ShellExecuted.push_back(call);
    }
    for (const auto& args : RelayCalls(log, "user32.SendMessageA")) {
        // The trace shows whole registers; message and position are their low 32 bits.
        if (args.size() < 3 || (strtoull(args[1].c_str(), nullptr, 16) & 0xFFFFFFFF) != PBM_SETPOS)
            continue;
        outcome.BarSet.push_back(static_cast<int>(strtoull(args[2].c_str(), nullptr, 16)));
    }
    for (const auto& args : RelayCalls(log, "kernel32.CreateProcessA")) {
        if (args.size() < 8) continue;
        StartedProcess p;
        p.CommandLine = args[1];
        p.CurrentDirectory = args[7] == "00000000" ? "" : args[7];
        outcome.Started.push_back(p);
    }
    return outcome;
}

WineVersionGuard::WineVersionGuard(const std::string& exeName, const std::string& version)
    : exeName_(exeName) {
    HKEY key;
    std::string path = "Software\\Wine\\AppDefaults\\" + exeName;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                       static_cast<DWORD>(version.size() + 1));
        RegCloseKey(key);
    }
}

WineVersionGuard::~WineVersionGuard() {
    std::string path = "Software\\Wine\\AppDefaults\\" + exeName_;
    RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
}

std::string LocalizationGroup(const char* const (&texts)[17]) {
    std::string group = "[LocalizationUninstall]\r\n";
    for (int i = 0; i < 17; i++) group += "T" + std::to_string(i + 1) + "=" + texts[i] + "\r\n";
    return group;
}

std::string ToolLocalization() {
    const char* const texts[17] = {"Tool removed",
                                   "Tool was removed.",
                                   "[mutex $P]",
                                   "[window $P]",
                                   "Tool is running",
                                   "Close these first: $P",
                                   "Remove Tool",
                                   "Remove Tool and all of its parts?",
                                   "Removing Tool",
                                   "Cannot remove",
                                   "The window could not be made.",
                                   "Please wait",
                                   "Cancel",
                                   "Restart",
                                   "Restart now?",
                                   "[process $P]",
                                   "$P installed Tool; $Q may not remove it."};
    return LocalizationGroup(texts);
}

}  // namespace e2e
