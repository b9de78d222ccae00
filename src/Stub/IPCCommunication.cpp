#include "IPCCommunication.h"

#include <windows.h>

#include <sddl.h>

#include "../Guards.h"
#include "../LateBinding.h"
#include "../OSCodes.h"
#include "IPCCommunication.Block.h"
#include "OnErrorUninstaller.h"
#include "SecurityFunctions.h"

#ifdef KW_CHECK_32BIT_LAYOUT
static_assert(sizeof(SECURITY_DESCRIPTOR) == 20, "the descriptor block is 20 bytes");
static_assert(sizeof(SECURITY_ATTRIBUTES) == 12, "security attributes are 12 bytes");
#endif

namespace {

// 20 bytes and 4-byte alignment in the 32-bit product. The x86_64 build of
// the tests has a 40-byte descriptor holding pointers, which
// InitializeSecurityDescriptor fills whole, so the block grows to fit it.
const size_t DescriptorBytes = sizeof(SECURITY_DESCRIPTOR) > 20 ? sizeof(SECURITY_DESCRIPTOR) : 20;
const size_t DescriptorAlignment = alignof(SECURITY_DESCRIPTOR) > 4 ? alignof(SECURITY_DESCRIPTOR)
                                                                    : 4;

// The SID of this process's account as text ("S-1-5-21-..."); empty when
// it cannot be read.
String AccountSidText() {
    MARK_SOURCE();
    union {
        TOKEN_USER User;
        char Bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } account;
    char* text = nullptr;
    if (!ReadOwnToken(TokenUser, &account, sizeof(account)) ||
        !LateBound.ConvertSidToStringSidA(account.User.User.Sid, &text))
        return String();
    String sid(text);
    LocalFree(text);
    return sid;
}

// The security attributes of a created block or mutex. From Windows 2000 on:
// an access list for the creator's account, the Administrators (the elevated
// client of a split run may be another administrator's account) and SYSTEM,
// and from Vista on a medium label, so that no other user's and no
// lower-integrity process can read or write a command. Windows NT 4.0 has no
// SDDL: a null DACL, as 9x's objects have no security at all. The
// descriptor lives as long as this, that is during the create call.
class ChannelSecurity {
public:
    ChannelSecurity() = default;
    ChannelSecurity(const ChannelSecurity&) = delete;
    ChannelSecurity& operator=(const ChannelSecurity&) = delete;
    ~ChannelSecurity() {
        FreeAligned(descriptor_);
        if (listed_) LocalFree(listed_);
    }

    // False when the NT family's descriptor cannot be made: then no object
    // is made either, rather than one open to everyone.
    bool Prepare() {
        MARK_SOURCE();
        if (LateBound.ChannelIsNTFamily != 1) return true;
        attributes_.nLength = sizeof(attributes_);
        attributes_.bInheritHandle = FALSE;
        if (LateBound.ConvertStringSecurityDescriptorToSecurityDescriptorA &&
            LateBound.ConvertSidToStringSidA) {
            MARK_SOURCE();
            String text = ChannelAccessText(AccountSidText().c_str(), OSCode >= WinVista);
            if (text.IsEmpty() || !LateBound.ConvertStringSecurityDescriptorToSecurityDescriptorA(
                                      text.c_str(), SDDL_REVISION_1, &listed_, nullptr))
                return false;
            attributes_.lpSecurityDescriptor = listed_;
            return true;
        }
        if (!LateBound.InitializeSecurityDescriptor || !LateBound.SetSecurityDescriptorDacl) {
            return false;
        }
        descriptor_ = AllocateAligned(DescriptorBytes, DescriptorAlignment);
        if (!descriptor_) return false;
        MARK_SOURCE();
        if (!LateBound.InitializeSecurityDescriptor(descriptor_, SECURITY_DESCRIPTOR_REVISION)) {
            return false;
        }
        MARK_SOURCE();
        if (!LateBound.SetSecurityDescriptorDacl(descriptor_, TRUE, nullptr, FALSE)) return false;
        attributes_.lpSecurityDescriptor = descriptor_;
        return true;
    }
    // Null on 9x.
    SECURITY_ATTRIBUTES* Attributes() {
        return attributes_.lpSecurityDescriptor ? &attributes_ : nullptr;
    }

private:
    void* descriptor_ = nullptr;
    PSECURITY_DESCRIPTOR listed_ = nullptr;
    SECURITY_ATTRIBUTES attributes_ = {};
};

}  // namespace

ChannelHandle CreateSharedMemory(const char* name, uint32_t size) {
    MARK_SOURCE();
    ChannelSecurity security;
    if (!security.Prepare()) return nullptr;
    MARK_SOURCE();
    return CreateFileMappingA(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE, 0, size,
                              name);
}

int CloseSharedMemory(ChannelHandle block) {
    MARK_SOURCE();
    return CloseHandle(block) ? 1 : 0;
}

int WriteSharedMemory(const char* name, const char* text) {
    MARK_SOURCE();
    SharedMemoryView block;
    if (!block.Open(name)) return 0;
    return block.Write(text);
}

String ReadSharedMemory(const char* name) {
    MARK_SOURCE();
    SharedMemoryView block;
    if (!block.Open(name)) return String();
    return block.Read();
}

SharedMemoryView::~SharedMemoryView() { Close(); }

void SharedMemoryView::Close() {
    // The guards adopt the handles: the view is unmapped first, then the
    // mapping closed.
    MappingGuard mapping(mapping_);
    ViewGuard view(bytes_);
    mapping_ = bytes_ = nullptr;
    size_ = 0;
}

bool SharedMemoryView::Open(const char* name) {
    MARK_SOURCE();
    Close();
    // Read and write, the least a side needs: the access list may grant no
    // more to another account.
    MappingGuard mapping(OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name));
    if (!mapping.IsValid()) return false;
    MARK_SOURCE();
    ViewGuard view(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
    if (!view.IsValid()) return false;
    // The mapping's own size cannot be asked for on every system; the view's
    // region can. It is the size rounded up to whole pages, all of which are
    // mapped and writable, so nothing past the view is ever touched.
    MARK_SOURCE();
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(view.Get(), &region, sizeof(region)) != sizeof(region)) return false;
    if (region.State != MEM_COMMIT) return false;
    size_ = region.RegionSize;
    mapping_ = mapping.Release();
    bytes_ = view.Release();
    return true;
}

String SharedMemoryView::Read() const {
    MARK_SOURCE();
    if (!bytes_) return String();
    const char* bytes = static_cast<const char*>(bytes_);
    return String(bytes, BlockTextLength(bytes, size_));
}

int SharedMemoryView::Write(const char* text) {
    MARK_SOURCE();
    if (!bytes_) return 0;
    if (!text) text = "";
    size_t length = strlen(text);
    // A text longer than the block is refused whole: a cut message would be
    // read as a different one.
    if (!TextFitsInBlock(length, size_)) return 0;
    memcpy(bytes_, text, length + 1);
    return 1;
}

int WriteChannelUnderMutex(const char* name, ChannelHandle mutex, const char* text,
                           IdleCallback idle) {
    for (;;) {
        MARK_SOURCE();
        int written = -1;  // not tried yet: the other side holds the mutex
        {
            // The block is opened before the mutex is tried, so that the
            // mutex is held only while the bytes are copied and the other
            // side's try seldom finds it taken.
            SharedMemoryView block;
            if (!block.Open(name)) return 0;
            if (TryLockMutex(mutex)) {
                // A text the block cannot hold is refused: the caller must
                // not wait for a reply to a message that was never sent.
                written = block.Write(text);
                UnlockMutex(mutex);
            }
        }
        if (idle) idle();
        if (written >= 0) return written;
    }
}

int SharedMemoryExists(const char* name) {
    MARK_SOURCE();
    MappingGuard mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, name));
    return mapping.IsValid() ? 1 : 0;
}

ChannelHandle CreateSharedMutex(const char* name) {
    MARK_SOURCE();
    ChannelSecurity security;
    if (!security.Prepare()) return nullptr;
    MARK_SOURCE();
    return CreateMutexA(security.Attributes(), FALSE, name);
}

ChannelHandle OpenSharedMutex(const char* name) {
    MARK_SOURCE();
    return OpenMutexA(SYNCHRONIZE, FALSE, name);
}

int MutexExists(const char* name) {
    MARK_SOURCE();
    MutexGuard mutex(OpenSharedMutex(name));
    // Read at once: nothing between the open and here sets the last error.
    DWORD error = mutex.IsValid() ? ERROR_SUCCESS : GetLastError();
    return MutexProbeFindsMutex(mutex.IsValid(), error);
}

int TryLockMutex(ChannelHandle mutex) {
    MARK_SOURCE();
    if (!mutex) return 0;
    // An abandoned mutex is owned now, yet counts as not acquired: the block
    // it guarded may be half written. It is released at once, or it would
    // stay owned for good and every later try of both sides would fail.
    DWORD state = WaitForSingleObject(mutex, 0);
    if (state == WAIT_ABANDONED) ReleaseMutex(mutex);
    return state == WAIT_OBJECT_0 ? 1 : 0;
}

int UnlockMutex(ChannelHandle mutex) {
    MARK_SOURCE();
    if (!mutex) return 0;
    return ReleaseMutex(mutex) ? 1 : 0;
}

int CloseSharedMutex(ChannelHandle mutex) {
    MARK_SOURCE();
    return CloseHandle(mutex) ? 1 : 0;
}

void* AllocateAligned(size_t size, size_t alignment) {
    MARK_SOURCE();
    size_t rawSize = AlignedRawSize(size, alignment);
    if (!rawSize) return nullptr;
    // The process heap, not the private ones: those report a lack of memory
    // by a fault, and this allocation must be able to fail quietly.
    MARK_SOURCE();
    char* raw = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, rawSize));
    if (!raw) return nullptr;
    uint32_t offset = AlignedOffset(reinterpret_cast<uintptr_t>(raw), alignment);
    char* block = raw + offset;
    // The slot before the block holds the offset back to the raw start, not
    // the raw address: a 64-bit address does not fit its 32 bits.
    memcpy(block - 4, &offset, 4);
    return block;
}

void FreeAligned(void* block) {
    MARK_SOURCE();
    if (!block) return;
    uint32_t offset;
    memcpy(&offset, static_cast<char*>(block) - 4, 4);
    HeapFree(GetProcessHeap(), 0, static_cast<char*>(block) - offset);
}
