// Shared-memory blocks and mutexes, in this process and across two.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "IPCCommunication.h"
#include "LateBinding.h"
#include "OSCodes.h"
#include "Uninstaller.State.h"

namespace {

const uint32_t ChannelSize = 32768;

// A name no other test or run uses.
std::string FreshName(const char* what) {
    static int counter = 0;
    return "Local\\kw_channel_test_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(++counter) + "_" + what;
}

// The late-bound table as start-up fills it on the NT family, restored after
// each test.
class ChannelTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = LateBound;
        HMODULE advapi = LoadLibraryA("Advapi32.dll");
        LateBound.InitializeSecurityDescriptor =
            LookUpFunction<InitializeSecurityDescriptorFn>(advapi, "InitializeSecurityDescriptor");
        LateBound.SetSecurityDescriptorDacl =
            LookUpFunction<SetSecurityDescriptorDaclFn>(advapi, "SetSecurityDescriptorDacl");
        LateBound.ChannelIsNTFamily = 1;
        ASSERT_NE(LateBound.InitializeSecurityDescriptor, nullptr);
        ASSERT_NE(LateBound.SetSecurityDescriptorDacl, nullptr);
    }
    void TearDown() override { LateBound = saved_; }

private:
    LateBoundTable saved_;
};

// The block's bytes as they are, read through a view of the creator's handle.
std::string RawBytes(ChannelHandle block, size_t count) {
    void* view = MapViewOfFile(block, FILE_MAP_READ, 0, 0, 0);
    if (!view) return "(no view)";
    std::string bytes(static_cast<const char*>(view), count);
    UnmapViewOfFile(view);
    return bytes;
}

void FillRaw(ChannelHandle block, char c, size_t count) {
    void* view = MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    memset(view, c, count);
    UnmapViewOfFile(view);
}

std::string Read(const std::string& name) {
    String text = ReadSharedMemory(name.c_str());
    return std::string(text.c_str(), text.Length());
}

DWORD WINAPI TryLockElsewhere(void* mutex) { return static_cast<DWORD>(TryLockMutex(mutex)); }

// TryLockMutex from another thread, which owns nothing: its answer.
int TryLockOnAnotherThread(ChannelHandle mutex) {
    HANDLE thread = CreateThread(nullptr, 0, TryLockElsewhere, mutex, 0, nullptr);
    if (!thread) return -1;
    WaitForSingleObject(thread, INFINITE);
    DWORD result = 99;
    GetExitCodeThread(thread, &result);
    CloseHandle(thread);
    return static_cast<int>(result);
}

TEST_F(ChannelTest, WritesPutTheTextAndItsNulAtTheStartOnly) {
    std::string name = FreshName("block");
    ChannelHandle block = CreateSharedMemory(name.c_str(), ChannelSize);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Read(name), "");
    EXPECT_EQ(RawBytes(block, 8), std::string(8, '\0'));

    ASSERT_EQ(WriteSharedMemory(name.c_str(), "abcdef"), 1);
    EXPECT_EQ(Read(name), "abcdef");
    ASSERT_EQ(WriteSharedMemory(name.c_str(), "xyz"), 1);
    EXPECT_EQ(Read(name), "xyz");
    // Offsets 4 to 6 keep the old text's last two bytes and its NUL.
    EXPECT_EQ(RawBytes(block, 8), std::string("xyz\0ef\0\0", 8));

    ASSERT_EQ(WriteSharedMemory(name.c_str(), ""), 1);
    EXPECT_EQ(Read(name), "");
    EXPECT_EQ(RawBytes(block, 8), std::string("\0yz\0ef\0\0", 8));
    EXPECT_EQ(CloseSharedMemory(block), 1);
}

TEST_F(ChannelTest, NamesWithoutABlockGiveNothing) {
    std::string name = FreshName("gone");
    EXPECT_EQ(Read(name), "");
    EXPECT_EQ(WriteSharedMemory(name.c_str(), "lost"), 0);

    // Once its creator closes it, a block is gone.
    ChannelHandle block = CreateSharedMemory(name.c_str(), ChannelSize);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(WriteSharedMemory(name.c_str(), "here"), 1);
    EXPECT_EQ(CloseSharedMemory(block), 1);
    EXPECT_EQ(Read(name), "");
    EXPECT_EQ(WriteSharedMemory(name.c_str(), "lost"), 0);
    EXPECT_EQ(CloseSharedMemory(nullptr), 0);
}

TEST_F(ChannelTest, RefusesATextThatDoesNotFitWithItsNul) {
    std::string name = FreshName("full");
    ChannelHandle block = CreateSharedMemory(name.c_str(), ChannelSize);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(WriteSharedMemory(name.c_str(), "keep"), 1);
    std::string before = RawBytes(block, ChannelSize);

    std::string tooLong(ChannelSize, 'a');
    EXPECT_EQ(WriteSharedMemory(name.c_str(), tooLong.c_str()), 0);
    EXPECT_EQ(RawBytes(block, ChannelSize), before) << "a refused text changed the block";
    EXPECT_EQ(Read(name), "keep");

    // Under the mutex likewise: the caller learns that nothing was sent.
    ChannelHandle mutex = CreateSharedMutex((name + "_M").c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WriteChannelUnderMutex(name.c_str(), mutex, tooLong.c_str(), nullptr), 0);
    EXPECT_EQ(Read(name), "keep");
    EXPECT_EQ(TryLockOnAnotherThread(mutex), 1) << "the mutex was given back";
    EXPECT_EQ(TryLockMutex(mutex), 0);  // that thread abandoned it
    EXPECT_EQ(CloseSharedMutex(mutex), 1);

    std::string longest(ChannelSize - 1, 'b');
    EXPECT_EQ(WriteSharedMemory(name.c_str(), longest.c_str()), 1);
    EXPECT_EQ(Read(name), longest);

    // A block with no NUL at all reads to its end and not beyond.
    FillRaw(block, 'c', ChannelSize);
    EXPECT_EQ(Read(name), std::string(ChannelSize, 'c'));
    EXPECT_EQ(CloseSharedMemory(block), 1);
}

TEST_F(ChannelTest, ABlockOfPartOfAPageHoldsTheWholePage) {
    // The limit is the view's, whole pages: a creator's size that is not a
    // page multiple is rounded up, and nothing faults either side of it.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    size_t page = system.dwPageSize;
    std::string name = FreshName("small");
    ChannelHandle block = CreateSharedMemory(name.c_str(), 100);
    ASSERT_NE(block, nullptr);
    std::string fits(page - 1, 'd');
    EXPECT_EQ(WriteSharedMemory(name.c_str(), fits.c_str()), 1);
    EXPECT_EQ(Read(name), fits);
    EXPECT_EQ(WriteSharedMemory(name.c_str(), std::string(page, 'e').c_str()), 0);
    EXPECT_EQ(Read(name), fits);
    FillRaw(block, 'f', page);
    EXPECT_EQ(Read(name), std::string(page, 'f'));
    EXPECT_EQ(CloseSharedMemory(block), 1);
}

TEST_F(ChannelTest, CreatingAnExistingNameOpensTheSameObject) {
    std::string name = FreshName("twice");
    ChannelHandle first = CreateSharedMemory(name.c_str(), ChannelSize);
    ASSERT_NE(first, nullptr);
    ChannelHandle second = CreateSharedMemory(name.c_str(), ChannelSize);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_EQ(WriteSharedMemory(name.c_str(), "one block"), 1);
    EXPECT_EQ(RawBytes(second, 10), std::string("one block\0", 10));
    // The block outlives the first handle while the second is open.
    EXPECT_EQ(CloseSharedMemory(first), 1);
    EXPECT_EQ(Read(name), "one block");
    EXPECT_EQ(CloseSharedMemory(second), 1);

    std::string mutexName = name + "_M";
    ChannelHandle mutex = CreateSharedMutex(mutexName.c_str());
    ASSERT_NE(mutex, nullptr);
    ChannelHandle again = CreateSharedMutex(mutexName.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Held through one handle, it cannot be taken through the other.
    ASSERT_EQ(TryLockMutex(mutex), 1);
    EXPECT_EQ(TryLockOnAnotherThread(again), 0);
    EXPECT_EQ(UnlockMutex(mutex), 1);
    EXPECT_EQ(TryLockOnAnotherThread(again), 1);  // and left abandoned by that thread
    EXPECT_EQ(CloseSharedMutex(mutex), 1);
    EXPECT_EQ(CloseSharedMutex(again), 1);
}

TEST_F(ChannelTest, LockingTakesAndGivesOnlyWhatIsThere) {
    EXPECT_EQ(TryLockMutex(nullptr), 0);
    EXPECT_EQ(UnlockMutex(nullptr), 0);
    EXPECT_EQ(CloseSharedMutex(nullptr), 0);

    std::string name = FreshName("lock");
    ChannelHandle mutex = CreateSharedMutex(name.c_str());
    ASSERT_NE(mutex, nullptr);
    // Created without an owner.
    EXPECT_EQ(TryLockOnAnotherThread(mutex), 1);
    // That thread ended holding it: abandoned counts as not acquired, and the
    // try gives back what the wait made it own, so that the other side's next
    // try succeeds too (it would fail for good if this side kept it).
    EXPECT_EQ(TryLockMutex(mutex), 0);
    EXPECT_EQ(UnlockMutex(mutex), 0);
    EXPECT_EQ(TryLockOnAnotherThread(mutex), 1);  // abandoned once more
    EXPECT_EQ(TryLockMutex(mutex), 0);
    EXPECT_EQ(TryLockMutex(mutex), 1);
    EXPECT_EQ(UnlockMutex(mutex), 1);
    EXPECT_EQ(UnlockMutex(mutex), 0);  // not held any more
    EXPECT_EQ(CloseSharedMutex(mutex), 1);
}

// The peer program beside this one, started on a block and its mutex.
struct Peer {
    PROCESS_INFORMATION Process = {};
    bool Start(const std::string& block, const std::string& mutex) {
        char self[MAX_PATH + 1];
        GetModuleFileNameA(nullptr, self, sizeof(self));
        std::string program = self;
        program = program.substr(0, program.find_last_of('\\') + 1) + "channel_peer.exe";
        std::string command = "\"" + program + "\" " + block + " " + mutex;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &Process))
            return false;
        CloseHandle(Process.hThread);
        return true;
    }
    // Its exit code, or -1 when it does not end in time.
    long Finish(DWORD timeoutMs) {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(Process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            TerminateProcess(Process.hProcess, 99);
            code = static_cast<DWORD>(-1);
        } else {
            GetExitCodeProcess(Process.hProcess, &code);
        }
        CloseHandle(Process.hProcess);
        Process.hProcess = nullptr;
        return static_cast<long>(code);
    }
    ~Peer() {
        if (Process.hProcess) Finish(0);
    }
};

// Polls about once a millisecond, as both sides of the channel do, for as
// long as the peer lives: a busy machine only makes the wait longer.
bool WaitForText(const std::string& block, const std::string& text, HANDLE peer) {
    for (;;) {
        if (Read(block) == text) return true;
        if (WaitForSingleObject(peer, 1) != WAIT_TIMEOUT) return Read(block) == text;
    }
}

TEST_F(ChannelTest, AnotherProcessHoldsTheMutexAndWritesTheBlock) {
    std::string block = FreshName("peer");
    std::string mutexName = block + "_M";
    ChannelHandle memory = CreateSharedMemory(block.c_str(), ChannelSize);
    ChannelHandle mutex = CreateSharedMutex(mutexName.c_str());
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(mutex, nullptr);
    Peer peer;
    ASSERT_TRUE(peer.Start(block, mutexName));

    // It opened the mutex with SYNCHRONIZE only, as the elevated client does,
    // and, the DACL being null, could open it with full access too.
    ASSERT_TRUE(WaitForText(block, "held, full access", peer.Process.hProcess))
        << "the block reads: " << Read(block);
    DWORD start = GetTickCount();
    EXPECT_EQ(TryLockMutex(mutex), 0);
    EXPECT_LT(GetTickCount() - start, 1000u) << "the try waited";

    ASSERT_EQ(WriteSharedMemory(block.c_str(), "release"), 1);
    EXPECT_TRUE(WaitForText(block, "released", peer.Process.hProcess))
        << "the block reads: " << Read(block);
    EXPECT_EQ(peer.Finish(20000), 0) << "the peer's failing stage";
    EXPECT_EQ(TryLockMutex(mutex), 1);
    EXPECT_EQ(UnlockMutex(mutex), 1);
    EXPECT_EQ(CloseSharedMutex(mutex), 1);
    EXPECT_EQ(CloseSharedMemory(memory), 1);
}

// 1 when the object's DACL is present and null (full access for everyone), 0
// when it is not, -1 when it cannot be read.
int HasNullDacl(HANDLE object) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return -1;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL read = nullptr;
    int result = -1;
    if (GetSecurityDescriptorDacl(descriptor, &present, &read, &defaulted)) {
        result = present && !read ? 1 : 0;
    }
    LocalFree(descriptor);
    return result;
}

TEST_F(ChannelTest, NTFamilyObjectsGetANullDaclAnd9xOnesNone) {
    std::string name = FreshName("nt");
    ChannelHandle block = CreateSharedMemory(name.c_str(), ChannelSize);
    ChannelHandle mutex = CreateSharedMutex((name + "_M").c_str());
    ASSERT_NE(block, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(HasNullDacl(block), 1);
    EXPECT_EQ(HasNullDacl(mutex), 1);

    // Without the NT flag no security attributes are passed: the system's
    // default applies, and the security functions are not needed.
    LateBound.ChannelIsNTFamily = 0;
    LateBound.InitializeSecurityDescriptor = nullptr;
    LateBound.SetSecurityDescriptorDacl = nullptr;
    std::string plain = FreshName("9x");
    ChannelHandle plainBlock = CreateSharedMemory(plain.c_str(), ChannelSize);
    ChannelHandle plainMutex = CreateSharedMutex((plain + "_M").c_str());
    ASSERT_NE(plainBlock, nullptr);
    ASSERT_NE(plainMutex, nullptr);
    EXPECT_EQ(HasNullDacl(plainBlock), 0);
    EXPECT_EQ(HasNullDacl(plainMutex), 0);
    EXPECT_EQ(WriteSharedMemory(plain.c_str(), "works"), 1);
    EXPECT_EQ(Read(plain), "works");
    for (ChannelHandle h : {block, plainBlock}) EXPECT_EQ(CloseSharedMemory(h), 1);
    for (ChannelHandle h : {mutex, plainMutex}) EXPECT_EQ(CloseSharedMutex(h), 1);
}

// What an object's descriptor says: the SIDs its DACL allows, in order,
// "null" for a null DACL; and its mandatory label's SID and policy, if any.
struct ObjectSecurity {
    std::vector<std::string> Allowed;
    std::string Label;
    DWORD LabelPolicy = 0;
};

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) return "(unreadable)";
    std::string s = text;
    LocalFree(text);
    return s;
}

ObjectSecurity ReadSecurity(HANDLE object) {
    ObjectSecurity result;
    PACL dacl = nullptr, sacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT,
                        DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION, nullptr, nullptr,
                        &dacl, &sacl, &descriptor) != ERROR_SUCCESS) {
        result.Allowed.push_back("(no descriptor)");
        return result;
    }
    if (!dacl) result.Allowed.push_back("null");
    for (DWORD i = 0; dacl && i < dacl->AceCount; i++) {
        ACE_HEADER* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
        if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            result.Allowed.push_back("(type " + std::to_string(ace->AceType) + ")");
            continue;
        }
        result.Allowed.push_back(SidText(&reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart));
    }
    for (DWORD i = 0; sacl && i < sacl->AceCount; i++) {
        ACE_HEADER* ace = nullptr;
        if (GetAce(sacl, i, reinterpret_cast<void**>(&ace)) &&
            ace->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE) {
            auto* label = reinterpret_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace);
            result.Label = SidText(&label->SidStart);
            result.LabelPolicy = label->Mask;
        }
    }
    LocalFree(descriptor);
    return result;
}

BOOL WINAPI NoSidText(PSID, char**) { return FALSE; }

std::string OwnSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    char bytes[256];
    DWORD size = 0;
    std::string sid = "(none)";
    if (GetTokenInformation(token, TokenUser, bytes, sizeof(bytes), &size))
        sid = SidText(reinterpret_cast<TOKEN_USER*>(bytes)->User.Sid);
    CloseHandle(token);
    return sid;
}

// From Windows 2000 on the channels are the user's, the Administrators' and
// SYSTEM's alone; from Vista on a medium label keeps lower-integrity
// processes from reading or planting a command. The other side still opens
// them with the access it needs.
TEST_F(ChannelTest, ObjectsCarryTheAccessListOfTheUserAdministratorsAndSystem) {
    HMODULE advapi = LoadLibraryA("Advapi32.dll");
    LateBound.ConvertStringSecurityDescriptorToSecurityDescriptorA =
        LookUpFunction<ConvertStringSecurityDescriptorFn>(
            advapi, "ConvertStringSecurityDescriptorToSecurityDescriptorA");
    LateBound.ConvertSidToStringSidA =
        LookUpFunction<ConvertSidToStringSidFn>(advapi, "ConvertSidToStringSidA");
    const std::vector<std::string> expected = {"S-1-5-18", "S-1-5-32-544", OwnSid()};
    int savedCode = OSCode;
    const struct {
        int Code;
        const char* Label;
    } cases[] = {{Win7, "S-1-16-8192"}, {WinVista, "S-1-16-8192"}, {WinXP, ""}, {Win2000, ""}};
    for (const auto& c : cases) {
        OSCode = c.Code;
        std::string name = FreshName("listed");
        ChannelHandle block = CreateSharedMemory(name.c_str(), ChannelSize);
        ChannelHandle mutex = CreateSharedMutex((name + "_M").c_str());
        ASSERT_NE(block, nullptr) << c.Code;
        ASSERT_NE(mutex, nullptr) << c.Code;
        for (HANDLE object : {block, mutex}) {
            ObjectSecurity security = ReadSecurity(object);
            EXPECT_EQ(security.Allowed, expected) << c.Code;
            EXPECT_EQ(security.Label, c.Label) << c.Code;
            if (*c.Label) {
                EXPECT_EQ(security.LabelPolicy,
                          static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP |
                                             SYSTEM_MANDATORY_LABEL_NO_READ_UP))
                    << c.Code;
            }
        }
        EXPECT_EQ(WriteSharedMemory(name.c_str(), "works"), 1) << c.Code;
        EXPECT_EQ(Read(name), "works") << c.Code;
        ChannelHandle opened = OpenSharedMutex((name + "_M").c_str());
        EXPECT_EQ(TryLockMutex(opened), 1) << c.Code;
        EXPECT_EQ(UnlockMutex(opened), 1) << c.Code;
        CloseSharedMutex(opened);
        CloseSharedMemory(block);
        CloseSharedMutex(mutex);
    }
    // Without the account's SID there is no list to give: no object either.
    LateBound.ConvertSidToStringSidA = NoSidText;
    EXPECT_EQ(CreateSharedMemory(FreshName("nosid").c_str(), ChannelSize), nullptr);
    EXPECT_EQ(CreateSharedMutex(FreshName("nosid").c_str()), nullptr);
    OSCode = savedCode;
}

TEST_F(ChannelTest, NTFamilyWithoutTheSecurityFunctionsCreatesNothing) {
    InitializeSecurityDescriptorFn initialize = LateBound.InitializeSecurityDescriptor;
    SetSecurityDescriptorDaclFn setDacl = LateBound.SetSecurityDescriptorDacl;
    struct Case {
        const char* Missing;
        InitializeSecurityDescriptorFn Initialize;
        SetSecurityDescriptorDaclFn SetDacl;
    } const cases[] = {
        {"InitializeSecurityDescriptor", nullptr, setDacl},
        {"SetSecurityDescriptorDacl", initialize, nullptr},
        {"both", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        LateBound.InitializeSecurityDescriptor = c.Initialize;
        LateBound.SetSecurityDescriptorDacl = c.SetDacl;
        std::string name = FreshName("missing");
        EXPECT_EQ(CreateSharedMemory(name.c_str(), ChannelSize), nullptr) << c.Missing;
        EXPECT_EQ(CreateSharedMutex((name + "_M").c_str()), nullptr) << c.Missing;
        EXPECT_EQ(WriteSharedMemory(name.c_str(), "x"), 0) << c.Missing << ": a block was made";
        EXPECT_EQ(MutexExists((name + "_M").c_str()), 0) << c.Missing << ": a mutex was made";
    }
}

// A mutex whose DACL refuses everyone: it exists, and nobody may open it.
HANDLE CreateMutexNobodyMayOpen(const char* name) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        return nullptr;
    }
    SECURITY_DESCRIPTOR descriptor;
    alignas(8) char aclBytes[256];
    ACL* acl = reinterpret_cast<ACL*>(aclBytes);
    HANDLE mutex = nullptr;
    if (InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        InitializeAcl(acl, sizeof(aclBytes), ACL_REVISION) &&
        AddAccessDeniedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, everyone) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
        SECURITY_ATTRIBUTES security = {sizeof(security), &descriptor, FALSE};
        mutex = CreateMutexA(&security, FALSE, name);
    }
    FreeSid(everyone);
    return mutex;
}

TEST_F(ChannelTest, MutexExistsAlsoWhenItMayNotBeOpened) {
    std::string name = FreshName("probe");
    EXPECT_EQ(MutexExists(name.c_str()), 0);
    ChannelHandle mutex = CreateSharedMutex(name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(MutexExists(name.c_str()), 1);
    ChannelHandle opened = OpenSharedMutex(name.c_str());
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(CloseSharedMutex(opened), 1);
    EXPECT_EQ(CloseSharedMutex(mutex), 1);
    EXPECT_EQ(MutexExists(name.c_str()), 0) << "the probe kept the mutex alive";

    // Another kind of object under the name is no mutex.
    std::string blockName = FreshName("notamutex");
    ChannelHandle block = CreateSharedMemory(blockName.c_str(), ChannelSize);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MutexExists(blockName.c_str()), 0);
    EXPECT_EQ(CloseSharedMemory(block), 1);

    // On Windows the open is refused with ERROR_ACCESS_DENIED. Wine 8 does
    // not check a named object's DACL when it is opened, so there the refusal
    // cannot happen; the decision itself is tested natively
    // (MutexProbe.CountsARefusedOpenAsPresent).
    std::string lockedName = FreshName("denied");
    HANDLE locked = CreateMutexNobodyMayOpen(lockedName.c_str());
    ASSERT_NE(locked, nullptr);
    HANDLE probe = OpenMutexA(SYNCHRONIZE, FALSE, lockedName.c_str());
    DWORD error = GetLastError();
    if (probe) {
        CloseHandle(probe);
        printf("note: this system opens a mutex whose DACL refuses everyone\n");
    } else {
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(OpenSharedMutex(lockedName.c_str()), nullptr);
    }
    EXPECT_EQ(MutexExists(lockedName.c_str()), 1);
    CloseHandle(locked);
}

TEST(AllocateAligned, GivesAlignedWritableBlocksAndRefusesWhatCannotBeHad) {
    for (size_t alignment : {1u, 2u, 4u, 8u, 16u, 64u, 4096u}) {
        for (size_t size : {0u, 1u, 20u, 4097u}) {
            void* blocks[8];
            for (void*& block : blocks) {
                block = AllocateAligned(size, alignment);
                ASSERT_NE(block, nullptr) << "size " << size << " alignment " << alignment;
                EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u)
                    << "size " << size << " alignment " << alignment;
                memset(block, 0xA5, size);
            }
            for (void* block : blocks) FreeAligned(block);
        }
    }
    FreeAligned(nullptr);
    // The heaps would be damaged by a wrong raw start given back.
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));

    EXPECT_EQ(AllocateAligned(20, 0), nullptr);
    EXPECT_EQ(AllocateAligned(SIZE_MAX - 4, 4), nullptr);  // the raw size would wrap
    EXPECT_EQ(AllocateAligned(SIZE_MAX / 2, 4), nullptr);  // more than any address space
}

}  // namespace
