// Owners of system handles: each guard closes its handle when it goes out of
// scope, and none can be copied (a copy would close the handle twice).
#pragma once

#include <windows.h>

#include <tlhelp32.h>
#include <winsvc.h>

template <class Traits>
class HandleOwner {
public:
    typedef typename Traits::Handle Handle;
    HandleOwner() : handle_(Traits::Invalid()) {}
    explicit HandleOwner(Handle handle) : handle_(handle) {}
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;
    ~HandleOwner() { Close(); }

    Handle Get() const { return handle_; }
    bool IsValid() const { return handle_ != Traits::Invalid(); }
    // Takes a new handle, closing the one held.
    void Reset(Handle handle) {
        Close();
        handle_ = handle;
    }
    // Gives the handle up without closing it.
    Handle Release() {
        Handle handle = handle_;
        handle_ = Traits::Invalid();
        return handle;
    }
    // Closes the handle now; false when there was none or the system refused.
    bool Close() {
        if (!IsValid()) return false;
        bool closed = Traits::Close(handle_);
        handle_ = Traits::Invalid();
        return closed;
    }

private:
    Handle handle_;
};

struct FileHandleTraits {  // files and tool-help snapshots
    typedef HANDLE Handle;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Close(Handle h) { return CloseHandle(h) != 0; }
};
struct KernelHandleTraits {  // mappings, mutexes, processes, threads, tokens
    typedef HANDLE Handle;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return CloseHandle(h) != 0; }
};
struct ViewTraits {
    typedef void* Handle;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return UnmapViewOfFile(h) != 0; }
};
struct KeyTraits {
    typedef HKEY Handle;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};
struct FindTraits {
    typedef HANDLE Handle;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Close(Handle h) { return FindClose(h) != 0; }
};
struct ServiceTraits {
    typedef SC_HANDLE Handle;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return CloseServiceHandle(h) != 0; }
};

typedef HandleOwner<FileHandleTraits> FileGuard;
typedef HandleOwner<FileHandleTraits> SnapshotGuard;
typedef HandleOwner<KernelHandleTraits> MappingGuard;
typedef HandleOwner<KernelHandleTraits> MutexGuard;
typedef HandleOwner<KernelHandleTraits> ProcessGuard;
typedef HandleOwner<KernelHandleTraits> TokenGuard;
typedef HandleOwner<ViewTraits> ViewGuard;
typedef HandleOwner<KeyTraits> KeyGuard;
typedef HandleOwner<FindTraits> FindGuard;
typedef HandleOwner<ServiceTraits> ServiceGuard;
