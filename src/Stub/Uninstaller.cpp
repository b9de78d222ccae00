// Entry and start-up sequence, the command-line dispatch and shut-down.
#include "Uninstaller.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "../DPI.h"
#include "../Localization.h"
#include "CSVParser.h"
#include "OSVersionEx.h"
#include "OnErrorUninstaller.h"
#include "SecurityFunctions.h"
#include "SharedStructuresInstUninst.h"
#include "Uninstaller.Driver.h"
#include "Uninstaller.Exit.h"
#include "Uninstaller.Relaunch.h"
#include "Uninstaller.Rules.h"
#include "Uninstaller.State.h"
#include "Uninstaller.Unattended.h"

namespace {

// Takes the executable's and the current folder out of the search for
// libraries loaded by name, where the system allows it: the temporary copy
// runs from a folder that anyone who can write there could plant a DLL in.
void RestrictDllSearchPath() {
    MARK_SOURCE();
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    typedef BOOL(WINAPI * SetDefaultFn)(DWORD);
    typedef BOOL(WINAPI * SetDirectoryFn)(LPCSTR);
    const DWORD SearchSystem32 = 0x800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    SetDefaultFn setDefault = LookUpFunction<SetDefaultFn>(kernel, "SetDefaultDllDirectories");
    if (setDefault && setDefault(SearchSystem32)) return;
    SetDirectoryFn setDirectory = LookUpFunction<SetDirectoryFn>(kernel, "SetDllDirectoryA");
    if (setDirectory) setDirectory("");
}

void InitRuntimeMachinery() {
    MARK_SOURCE();
    RestrictDllSearchPath();
    LowerCaseBytes = LowerWithSystem;
    // A seed that a data file cannot predict, before any table is made: old
    // systems place programs at fixed addresses, so the clock and the process
    // id supply what the module's own address does not.
    SYSTEMTIME now;
    GetLocalTime(&now);
    SetHashSeed((static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount() ^
                (static_cast<uint64_t>(now.wMilliseconds) << 22) ^
                static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&now)));
    // InitCommonControls exists on every system; the Ex form and its
    // progress-bar class registration only from comctl32 4.70 on.
    InitCommonControls();
    HMODULE comctl = GetModuleHandleA("comctl32.dll");
    typedef BOOL(WINAPI * InitExFn)(const INITCOMMONCONTROLSEX*);
    InitExFn initEx = LookUpFunction<InitExFn>(comctl, "InitCommonControlsEx");
    if (initEx) {
        INITCOMMONCONTROLSEX controls = {};
        controls.dwSize = sizeof(controls);
        controls.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
        initEx(&controls);
    }
    // CoInitializeEx is missing from Windows 95 without DCOM; CoInitialize
    // gives the same apartment there.
    MARK_SOURCE();
    HMODULE ole = LoadSystemLibrary("Ole32.dll");
    typedef HRESULT(WINAPI * CoInitExFn)(void*, DWORD);
    typedef HRESULT(WINAPI * CoInitFn)(void*);
    CoInitExFn coInitEx = LookUpFunction<CoInitExFn>(ole, "CoInitializeEx");
    if (coInitEx) {
        coInitEx(nullptr, COINIT_APARTMENTTHREADED);
    } else if (CoInitFn coInit = LookUpFunction<CoInitFn>(ole, "CoInitialize")) {
        coInit(nullptr);
    }
}

void CreateDefaultFont() {
    MARK_SOURCE();
    int pixelsPerInch = 96;
    HDC screen = GetDC(nullptr);
    if (screen) {
        pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    DefaultFont = CreateFontA(-MulDiv(8, pixelsPerInch, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                              FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

}  // namespace

void LowerWithSystem(char* bytes, size_t length) {
    // CharLowerBuffA takes a 32-bit length; no text of the program is longer.
    while (length) {
        DWORD part = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        CharLowerBuffA(bytes, part);
        bytes += part;
        length -= part;
    }
}

void RunUninstallerProcess() {
    MARK_SOURCE();
    InitRuntimeMachinery();
    ResetUninstallData();
    InstallErrorTrap();
    // No box of the system's for a missing disk or a file it cannot open:
    // nobody may be at the screen, and the engine reports no failed item.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    ReadUnattendedSwitches();
    ResetCsvFields();
    HMODULE advapi = LoadSystemLibrary("Advapi32.dll");
    LateBound.InitializeSecurityDescriptor =
        LookUpFunction<InitializeSecurityDescriptorFn>(advapi, "InitializeSecurityDescriptor");
    LateBound.SetSecurityDescriptorDacl =
        LookUpFunction<SetSecurityDescriptorDaclFn>(advapi, "SetSecurityDescriptorDacl");
    LateBound.ConvertStringSecurityDescriptorToSecurityDescriptorA =
        LookUpFunction<ConvertStringSecurityDescriptorFn>(
            advapi, "ConvertStringSecurityDescriptorToSecurityDescriptorA");
    LateBound.ConvertSidToStringSidA =
        LookUpFunction<ConvertSidToStringSidFn>(advapi, "ConvertSidToStringSidA");
    LateBound.ChannelIsNTFamily = IsNTFamily();
    MARK_SOURCE();
    HMODULE ole = LoadSystemLibrary("Ole32.dll");
    LateBound.CoCreateGuid = LookUpFunction<CoCreateGuidFn>(ole, "CoCreateGuid");
    LateBound.StringFromGUID2 = LookUpFunction<StringFromGUID2Fn>(ole, "StringFromGUID2");
    ResetLocalizedTexts();
    MARK_SOURCE();
    LateBound.Kernel32 = LoadSystemLibrary("kernel32.dll");
    LateBound.Ntdll = LoadSystemLibrary("Ntdll.dll");
    DpiScaleX = DpiScaleY = 1.0f;

    OSCode = GetOSVersionCode();
    if (OSCode <= 9) {
        UnattendedMessageBox(
            "We are sorry, this installer was designed for newer operating systems. "
            "Please upgrade your operating system!",
            "Compatibility problem", MB_OK | MB_ICONINFORMATION, IDOK);
        ShutDownProcess();
    }
    MARK_SOURCE();
    UserIsAdmin = IsNTFamily() ? HasAdministratorRights() : 1;
    InitDpiScaling();
    // The font is sized for the screen's pixels per inch as this process
    // sees them, which changes once it has declared itself DPI-aware; nothing
    // uses it before the progress window.
    CreateDefaultFont();
    DispatchCommandLine();
    ShutDownProcess();
}

String GetArgument(int index) { return CommandLineArgument(GetCommandLineA(), index); }

void DispatchCommandLine() {
    MARK_SOURCE();
    switch (ChooseDispatch(GetCommandLineA())) {
        case DispatchRelaunch:
            RunRelaunch();
            break;
        case DispatchDriver:
            RunUninstallDriver();
            break;
        default:
            break;  // nothing to do; start-up ends the process
    }
}
