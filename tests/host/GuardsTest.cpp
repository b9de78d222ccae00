/*
 * Checks the guards an uninstaller consults before it touches environment variables, registry keys
 * and folders. Each test feeds a table of spellings through one guard, compares the verdict with
 * the expected one and prints the input on failure. The registry-key and folder-path normalisers
 * are tested first on their own, because the shared-key and protected-folder checks compare
 * normalised forms. Folder checks need a ProtectedFolders set filled before use; the tests fill it
 * through Add, AddTree, AddProfile, AddProfilesFolder or AddStandardFolders and then query it with
 * IsProtectedFolder. Null input is checked apart from each table.
 */
#include <gtest/gtest.h>

#include "Registry.SharedKeys.h"
#include "SpecialFolders.Protected.h"
#include "UninstallerTasks.Protected.h"

namespace {

// One row of a guard table: the input text and whether the guard under test must call it
// protected. The environment, registry and folder tables all reuse it.
struct GuardCase {
    const char* Text;
    bool Protected;
};

// Names are matched whole and without regard to case once surrounding spaces and tabs are dropped.
// So " Path " and "\tPATHEXT" are caught, while near misses such as "PATH2" or "MYPATH" pass. The
// bare "PROCESSOR_" counts, but "PROCESSOR" does not. Empty or blank names are not protected.
TEST(IsProtectedEnvironmentVariable, WindowsOwnVariablesInAnySpelling) {
    const GuardCase cases[] = {
        {"Path", true},
        {"PATH", true},
        {"path", true},
        {" Path ", true},
        {"\tPATHEXT", true},
        {"ComSpec", true},
        {"windir", true},
        {"WINDIR", true},
        {"SystemRoot", true},
        {"TEMP", true},
        {"tmp", true},
        {"OS", true},
        {"PROCESSOR_ARCHITECTURE", true},
        {"processor_identifier", true},
        {"PROCESSOR_", true},
        {"NUMBER_OF_PROCESSORS", true},
        {"PSModulePath", true},
        {"DriverData", true},
        {"USERNAME", true},
        {"ProgramFiles(x86)", true},
        {"ALLUSERSPROFILE", true},
        // The product's own, and near misses of protected names.
        {"TOOLHOME", false},
        {"PATH2", false},
        {"MYPATH", false},
        {"OSTYPE", false},
        {"PROCESSOR", false},
        {"TEMPDIR", false},
        {"CLASSPATH", false},
        {"", false},
        {"   ", false},
    };
    for (const GuardCase& c : cases) {
        // Quoting the input in the failure message makes leading or trailing whitespace visible.
        EXPECT_EQ(IsProtectedEnvironmentVariable(c.Text), c.Protected) << "\"" << c.Text << "\"";
    }
    // A null name is reported as not protected, unlike a null registry key or folder below, which
    // are both refused.
    EXPECT_FALSE(IsProtectedEnvironmentVariable(nullptr));
}

TEST(NormalisedRegistryKeyPath, SeparatorsAndCase) {
    const struct {
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"Software\\Classes\\", "software\\classes"},
        {"\\Software\\\\Classes\\\\", "software\\classes"},
        {"  SOFTWARE\\Vendor  ", "software\\vendor"},
        {"\\\\", ""},
        {"", ""},
        // A slash is a letter of a key name, not a separator.
        {"Software/Classes", "software/classes"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(NormalisedRegistryKeyPath(c.Path).c_str(), c.Expected) << c.Path;
    }
}

// A key is shared when, after normalising, it equals a listed key or lies above one, since
// deleting it would take the listed key along; the root, empty or a lone backslash, counts. Some
// system keys products never own are also refused. Every numbered control set is treated like the
// current one: "ControlSet" needs at least one digit and takes any count of them, so ControlSet4
// and ControlSet017 count but ControlSetX does not. Components match whole, so "CLSIDX" and
// "SoftwareX" pass, and "Software/Classes" is one unlisted name.
TEST(IsSharedRegistryKey, SharedKeysInEverySpelling) {
    const GuardCase cases[] = {
        {"", true},
        {"\\", true},
        {"Software", true},
        {"software\\", true},
        {"Software\\Classes", true},
        {"Software\\Classes\\", true},
        {"\\Software\\\\Classes\\\\", true},
        {"SOFTWARE\\CLASSES", true},
        {"Software\\Microsoft", true},
        {"Software\\Microsoft\\Windows", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Run", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts", true},
        {"Software\\Policies", true},
        {"Software\\Wow6432Node", true},
        {"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
        {"Software\\Wow6432Node\\Classes\\CLSID", true},
        {"Software\\Classes\\Wow6432Node\\CLSID", true},
        {"Software\\Classes\\CLSID", true},
        {"Software\\Classes\\Interface", true},
        {"Software\\Classes\\TypeLib", true},
        {"Software\\Classes\\AppID", true},
        {"Software\\Classes\\*", true},
        {"Software\\Classes\\*\\shellex\\ContextMenuHandlers", true},
        {"Software\\Classes\\Directory", true},
        {"Software\\Classes\\Folder", true},
        {"Software\\Classes\\Drive", true},
        {"Software\\Classes\\.exe", true},
        {"Software\\Classes\\exefile", true},
        {"CLSID", true},
        {"clsid\\", true},
        {"Interface", true},
        {"TypeLib", true},
        {"AppID", true},
        {"*", true},
        {"Directory", true},
        {"Folder", true},
        {"Drive", true},
        {"System", true},
        {"System\\CurrentControlSet", true},
        {"System\\CurrentControlSet\\Control", true},
        {"System\\CurrentControlSet\\Services", true},
        {"System\\CurrentControlSet\\Control\\Session Manager", true},
        {"System\\CurrentControlSet\\Control\\Session Manager\\Environment\\", true},
        {"System\\ControlSet001\\Services", true},
        {"Environment", true},
        {"Control Panel\\Desktop", true},
        // Keys stored after a sibling with a deeper path: the shared parent
        // is taken from the entry before.
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions", true},
        {"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", true},
        {"Software\\Microsoft\\Active Setup\\Installed Components", true},
        {"Software\\Policies\\Microsoft\\Windows", true},
        {"Software\\Clients", true},
        {"Software\\Classes\\Directory\\Background\\shellex\\ContextMenuHandlers", true},
        {"Software\\Classes\\Drive\\shell", true},
        {"AppEvents\\Schemes", true},
        {"System\\ControlSet002\\Services\\Tcpip\\Parameters", true},
        {"System\\MountedDevices", true},
        {"Software\\Microsoft\\Windows NT\\Fonts", false},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run", false},
        {"Software\\Microsoft\\Windows\\Explorer", false},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\NameSpace", false},
        // The product's own keys, deeper than every shared one.
        {"Software\\Vendor", false},
        {"Software\\Vendor\\Product", false},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Product", false},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Product", false},
        {"Software\\Wow6432Node\\Vendor", false},
        {"Software\\Classes\\.kwdoc", false},
        {"Software\\Classes\\Vendor.Document", false},
        {"Software\\Classes\\CLSID\\{0D8E7C44-5A52-4F0B-8D8B-1A2B3C4D5E6F}", false},
        {"Software\\Classes\\*\\shellex\\ContextMenuHandlers\\VendorMenu", false},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.kwdoc", false},
        // Keys above a listed key, which their deletion would take along.
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop", true},
        {"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions", true},
        {"Software\\Classes\\Directory\\Background\\shellex", true},
        {"System\\CurrentControlSet\\Control\\Print", true},
        // Keys of the system that products never own, in any control set.
        {"Software\\Classes\\Installer", true},
        {"Installer", true},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Installer", true},
        {"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", true},
        {"Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options", true},
        {"Software\\Wow6432Node\\Microsoft\\.NETFramework", true},
        {"System\\CurrentControlSet\\Control\\Lsa", true},
        {"System\\ControlSet001\\Control\\SafeBoot", true},
        {"System\\ControlSet004\\Services", true},
        {"System\\ControlSet017\\Control\\Session Manager\\Environment", true},
        {"System\\ControlSet4\\Control", true},
        // Each service, the product's own included: services go through the
        // service manager, never by deleting their keys.
        {"System\\CurrentControlSet\\Services\\VendorDriver", true},
        {"System\\ControlSet002\\Services\\Tcpip", true},
        {"System\\CurrentControlSet\\Services\\VendorDriver\\Parameters", false},
        {"System\\ControlSetX\\Services", false},
        {"System\\ControlSet", false},
        {"Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\"
         "vendor.exe",
         false},
        {"Software\\Classes\\CLSIDX", false},
        {"SoftwareX", false},
        {"Software/Classes", false},
    };
    // Under Services exactly one level is refused: Services\VendorDriver is shared, but its
    // Parameters subkey is not. Likewise, Image File Execution Options itself is shared, while a
    // program's entry under it is not.
    for (const GuardCase& c : cases) {
        EXPECT_EQ(IsSharedRegistryKey(c.Text), c.Protected) << "\"" << c.Text << "\"";
    }
    // A null key counts as shared, so a record without a key name is refused.
    EXPECT_TRUE(IsSharedRegistryKey(nullptr));
}

// The keys that hold environment variables, whichever root and control set
// a record names; a protected variable is refused there and nowhere else.
TEST(IsProtectedEnvironmentValue, ProtectedVariablesInEveryEnvironmentKey) {
    // A value is protected when two things hold. Its normalised key must be an environment key:
    // Environment directly under a root such as a user's SID or .DEFAULT, or Session
    // Manager\Environment in the current or any numbered control set. Its name must also be a
    // protected variable, and "__PSLockdownPolicy" counts here. Environment under another key, or
    // a subkey of Environment, does not qualify.
    const struct {
        const char* Key;
        const char* Value;
        bool Protected;
    } cases[] = {
        {"System\\CurrentControlSet\\Control\\Session Manager\\Environment", "PATH", true},
        {"\\SYSTEM\\currentcontrolset\\Control\\Session Manager\\Environment\\", "Path", true},
        {"System\\ControlSet001\\Control\\Session Manager\\Environment", "Path", true},
        {"System\\ControlSet003\\Control\\Session Manager\\Environment", "windir", true},
        {"System\\ControlSet012\\Control\\Session Manager\\Environment", "ComSpec", true},
        {"System\\CurrentControlSet\\Control\\Session Manager\\Environment", "__PSLockdownPolicy",
         true},
        {"Environment", "TEMP", true},
        {"environment\\", " Path ", true},
        {"S-1-5-21-1004336348-1177238915-682003330-1001\\Environment", "TMP", true},
        {".DEFAULT\\Environment", "Path", true},
        // The product's own variable, and keys that hold no variables.
        {"System\\CurrentControlSet\\Control\\Session Manager\\Environment", "KWTOOL_HOME", false},
        {"Environment", "KWTOOL_HOME", false},
        {"Software\\Vendor", "Path", false},
        {"Software\\Vendor\\Environment", "Path", false},
        {"System\\CurrentControlSet\\Control\\Session Manager", "Path", false},
        {"System\\ControlSetX\\Control\\Session Manager\\Environment", "Path", false},
        {"Environment\\Vendor", "Path", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsProtectedEnvironmentValue(c.Key, c.Value), c.Protected)
            << "\"" << c.Key << "\", \"" << c.Value << "\"";
    }
    // A missing key or value name gives not protected.
    EXPECT_FALSE(IsProtectedEnvironmentValue(nullptr, "Path"));
    EXPECT_FALSE(IsProtectedEnvironmentValue("Environment", nullptr));
}

TEST(NormalisedFolderPath, Spellings) {
    const struct {
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"C:\\Windows\\", "c:\\windows"},
        {"c:\\WINDOWS\\.", "c:\\windows"},
        {"C:\\Program Files\\..\\Windows", "c:\\windows"},
        {"C:\\\\Windows\\\\System32", "c:\\windows\\system32"},
        {"C:/Windows/System32/", "c:\\windows\\system32"},
        {"C:\\Windows.", "c:\\windows"},
        {"C:\\Windows . \\", "c:\\windows"},
        {" C:\\App ", "c:\\app"},
        {"C:\\..\\..\\Windows", "c:\\windows"},
        {"C:\\", "c:\\"},
        {"C:", "c:\\"},
        {"c:\\.", "c:\\"},
        {"C:\\Windows\\..", "c:\\"},
        {"\\\\Server\\Share", "\\\\server\\share\\"},
        {"\\\\Server\\Share\\Apps\\..\\..", "\\\\server\\share\\"},
        {"\\\\?\\C:\\Program Files\\App", "c:\\program files\\app"},
        {"\\\\?\\UNC\\srv\\share\\App", "\\\\srv\\share\\app"},
        // Not absolute folder paths: refused, so protected.
        {"Windows", ""},
        {"\\Windows", ""},
        {"C:Windows", ""},
        {".\\App", ""},
        {"%windir%", ""},
        {"\\\\Server", ""},
        {"\\\\Server\\", ""},
        {"\\\\.\\C:\\", ""},
        {"C:\\Windows::$INDEX_ALLOCATION", ""},
        {"C:\\App\\*", ""},
        {"C:\\App\\...", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // A refused path must yield exactly the empty string, not a partial form of the input.
        EXPECT_STREQ(NormalisedFolderPath(c.Path).c_str(), c.Expected) << c.Path;
    }
}

// A Windows 7 machine's folders, as the shell reports them.
class SystemFolders : public ::testing::Test {
protected:
    // Registers the shell's folders one by one, including one spelled with a trailing backslash
    // and an empty string standing for a failed lookup. It then adds the profiles folder, so that
    // any direct child of it, any user's profile, is refused.
    void SetUp() override {
        for (const char* folder : {
                 "C:\\Windows",
                 "C:\\Windows\\system32",
                 "C:\\Program Files",
                 "C:\\Program Files (x86)",
                 "C:\\ProgramData",
                 "C:\\Users\\Bob",
                 "C:\\Users\\Bob\\Desktop",
                 "C:\\Users\\Bob\\Documents",
                 "C:\\Users\\Bob\\AppData",
                 "C:\\Users\\Bob\\AppData\\Local",
                 "C:\\Users\\Bob\\AppData\\Roaming",
                 "C:\\Users\\Bob\\AppData\\Local\\Temp\\",
                 "D:\\Data\\Shared",
                 "\\\\fileserver\\home\\bob",
                 "",
             }) {
            // Each folder is normalised on entry, so the trailing-backslash spelling matches the
            // plain one later.
            known.Add(folder);
        }
        known.AddProfilesFolder("C:\\Users");
    }
    // Filled by SetUp before each test and only read by the test bodies.
    ProtectedFolders known;
};

// Refused here are roots, the known folders and anything above them (D:\Data sits above
// D:\Data\Shared), any path that does not normalise, and the shares. A folder below a known one
// stays deletable, unless it is a profile directly under the profiles folder. "C:\Windows\..\App"
// resolves to c:\app before comparison, and "C:\Windowsx" is not below c:\windows because names
// match whole.
TEST_F(SystemFolders, RootsKnownFoldersAndTheirAncestorsAreRefused) {
    const GuardCase cases[] = {
        {"C:\\", true},
        {"C:", true},
        {"c:/", true},
        {"D:\\", true},
        {"\\\\server\\share", true},
        {"\\\\server\\share\\", true},
        {"C:\\Windows", true},
        {"C:\\Windows\\", true},
        {"c:\\WINDOWS\\.", true},
        {"C:\\Program Files\\..\\Windows", true},
        {"C:\\Windows\\System32", true},
        {"C:\\Program Files", true},
        {"C:\\PROGRAM FILES (X86)\\", true},
        {"C:\\ProgramData", true},
        {"C:\\Users", true},
        {"C:\\Users\\Bob", true},
        {"C:\\Users\\Alice", true},  // another profile, below the users' folder
        {"C:\\Users\\Public", true},
        {"C:\\Users\\Bob\\Desktop", true},
        {"C:\\Users\\Bob\\Documents\\", true},
        {"C:\\Users\\Bob\\AppData", true},
        {"C:\\Users\\Bob\\AppData\\Local", true},
        {"C:\\Users\\Bob\\AppData\\Roaming", true},
        {"C:\\Users\\Bob\\AppData\\Local\\Temp", true},
        {"C:\\Program Files\\Vendor\\..\\..", true},
        {"D:\\Data", true},  // above a known folder
        {"\\\\fileserver\\home\\bob", true},
        {"Vendor\\App", true},
        {"..\\App", true},
        {"", true},
        // Product folders deeper than the known ones.
        {"C:\\Program Files\\Vendor\\App", false},
        {"C:\\Program Files\\Vendor", false},
        {"C:\\Program Files (x86)\\Vendor\\App\\", false},
        {"C:\\ProgramData\\Vendor", false},
        {"C:\\Users\\Bob\\AppData\\Roaming\\Vendor", false},
        {"C:\\Users\\Bob\\Desktop\\Vendor Files", false},
        {"C:\\Users\\Alice\\Vendor", false},
        {"C:\\Windows\\..\\App", false},
        {"C:\\Windowsx", false},
        {"C:\\Program", false},
        {"D:\\Data\\Shared\\Vendor", false},
        {"D:\\Games", false},
        // No product installs to a share: refused whatever lies there.
        {"\\\\fileserver\\home\\bob\\vendor", true},
        {"\\\\fileserver\\home\\alice", true},
    };
    for (const GuardCase& c : cases) {
        EXPECT_EQ(IsProtectedFolder(c.Text, known), c.Protected) << "\"" << c.Text << "\"";
    }
    // A null folder is refused.
    EXPECT_TRUE(IsProtectedFolder(nullptr, known));
}

// Spellings a careless or hostile record may use for a folder that is not the
// product's, each against the folders of a standard installation only.
TEST(ProtectedFolders, HostileSpellingsOfSystemAndUserFoldersAreRefused) {
    ProtectedFolders known;
    AddStandardFolders(&known);
    // A path with a Sysnative component is refused at any depth on any drive, but a name that
    // merely contains it, such as Sysnative.old, is not. Everything inside the Windows folder is
    // refused, while a sibling like C:\WindowsApps is not. Any user's profile and its standard
    // folders, such as Desktop, Downloads, AppData and LocalLow, are refused, in the old Documents
    // and Settings layout too. Folders nested inside them, or near names like Desktops, pass.
    const GuardCase cases[] = {
        // WoW64's alias of the 64-bit system folder, at any place.
        {"C:\\Windows\\Sysnative", true},
        {"C:\\Windows\\SYSNATIVE\\drivers", true},
        {"D:\\Sysnative\\Vendor", true},
        // Shares and device forms: no product's folder.
        {"\\\\localhost\\C$\\Windows", true},
        {"\\\\localhost\\C$\\Program Files\\Vendor\\App", true},
        {"\\\\?\\UNC\\localhost\\C$\\Program Files\\Vendor", true},
        {"//localhost/C$/Vendor", true},
        {"\\\\.\\C:\\Vendor", true},
        {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Vendor", true},
        {"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\Vendor", true},
        // Every folder inside the Windows folder.
        {"C:\\Windows\\System32\\drivers", true},
        {"C:\\Windows\\SysWOW64\\Vendor", true},
        {"C:\\Windows\\Vendor", true},
        {"\\\\?\\C:\\Windows\\System32\\drivers\\etc", true},
        // Any user's profile and standard folders, not only the running one's.
        {"C:\\Users\\Alice", true},
        {"C:\\Users\\Alice\\Desktop", true},
        {"C:\\Users\\Alice\\Downloads\\", true},
        {"C:\\Users\\alice\\Saved Games", true},
        {"C:\\Users\\Alice\\OneDrive", true},
        {"C:\\Users\\Alice\\AppData", true},
        {"C:\\Users\\Alice\\AppData\\LocalLow", true},
        {"C:\\Users\\Alice\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu", true},
        {"C:\\Users\\Public\\Documents", true},
        {"C:\\Documents and Settings\\Alice\\My Documents", true},
        {"C:\\Documents and Settings\\Alice\\Local Settings\\Application Data", true},
        {"C:\\Documents and Settings\\All Users\\Start Menu\\Programs", true},
        {"\\\\?\\C:\\Users\\Alice\\Documents", true},
        {"C:\\Users\\Alice\\Desktop.", true},
        // A product's own folders stay deletable, in the same places.
        {"C:\\Users\\Alice\\AppData\\Roaming\\Vendor", false},
        {"C:\\Users\\Alice\\AppData\\Local\\Programs\\Vendor", false},
        {"C:\\Users\\Alice\\Documents\\Vendor Projects", false},
        {"C:\\Users\\Alice\\Desktops", false},
        {"C:\\Documents and Settings\\Alice\\Application Data\\Vendor", false},
        {"C:\\Program Files\\Vendor\\App", false},
        {"\\\\?\\C:\\Program Files\\Vendor\\App", false},
        {"C:\\ProgramData\\Vendor", false},
        {"C:\\WindowsApps\\Vendor", false},
        {"C:\\Vendor\\Sysnative.old", false},
    };
    for (const GuardCase& c : cases) {
        EXPECT_EQ(IsProtectedFolder(c.Text, known), c.Protected) << "\"" << c.Text << "\"";
    }
}

// The profiles the machine lists, wherever they lie, as the engine adds them.
TEST(ProtectedFolders, ListedProfilesOutsideTheProfilesFolderKeepTheirStandardFolders) {
    ProtectedFolders known;
    // A profile outside any profiles folder is protected together with its ancestors and its
    // standard folders. Its parent is not made a profiles folder, so a sibling like
    // D:\Profiles\Dave stays deletable.
    known.AddProfile("D:\\Profiles\\Carol");
    known.AddProfile("C:\\");  // a profile at a root adds nothing wrong
    // With the root as a profile, C:\Desktop becomes a standard folder and is refused, while
    // C:\Vendor stays deletable.
    const GuardCase cases[] = {
        {"D:\\Profiles", true},
        {"D:\\Profiles\\Carol", true},
        {"D:\\Profiles\\Carol\\Desktop", true},
        {"D:\\Profiles\\Carol\\AppData\\Local", true},
        {"C:\\Desktop", true},
        {"D:\\Profiles\\Carol\\AppData\\Local\\Vendor", false},
        {"D:\\Profiles\\Dave", false},
        {"C:\\Vendor", false},
    };
    for (const GuardCase& c : cases) {
        EXPECT_EQ(IsProtectedFolder(c.Text, known), c.Protected) << "\"" << c.Text << "\"";
    }
}

// Each call below receives what a failed lookup could produce: an empty string, a relative path or
// an unexpanded variable. All of them are dropped, leaving Count at zero. Roots and relative paths
// stay refused anyway, so those rules do not depend on the set's contents.
TEST(ProtectedFolders, FailedLookupsAreIgnoredAndRootsStayProtectedWithoutAny) {
    ProtectedFolders none;
    none.Add("");
    none.Add("relative");
    none.AddTree("");
    none.AddProfile("%USERPROFILE%");
    none.AddProfilesFolder("Users");
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_TRUE(IsProtectedFolder("C:\\", none));
    EXPECT_TRUE(IsProtectedFolder("relative", none));
    // With no folders known, an absolute folder below a root is deletable.
    EXPECT_FALSE(IsProtectedFolder("C:\\App", none));
}

}  // namespace
