// Named shared-memory blocks and mutexes: the channels between an IPC server
// and its elevated client, and the mutex probes of the driver and the
// close-items check. Knows nothing of the messages carried. Handles are
// system handles; 0 means none. No operation shows a message.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../Text.h"
#include "Uninstaller.Idle.h"

typedef void* ChannelHandle;

// A paging-file mapping of `size` bytes under `name`; an existing one is
// opened. Its access list: SYSTEM, the Administrators and this process's
// account, with a medium label from Vista on (Windows 2000 and later); a
// null DACL on NT 4.0; none on 9x. 0 on failure, also when the list cannot
// be made.
// The size of each channel's block: a message and its NUL must fit in it.
const uint32_t ChannelBlockSize = 32768;

ChannelHandle CreateSharedMemory(const char* name, uint32_t size);

// 1 when the handle was closed, else 0.
int CloseSharedMemory(ChannelHandle block);

// Writes `text` (null reads as empty) and its NUL at offset 0 of the named
// block; bytes behind the NUL are left as they are. 0 when the block cannot
// be opened or mapped, or when the text and its NUL do not fit in it
// (nothing is written then). The block's size is that of its view, whole
// pages: 32768 bytes for the channels.
int WriteSharedMemory(const char* name, const char* text);

// The text at offset 0 of the named block, up to its first NUL (or the end
// of the block); the empty text on any failure.
String ReadSharedMemory(const char* name);

// 1 when a block of that name is still held open by some process, else 0.
int SharedMemoryExists(const char* name);

// One access to a named block: opened and mapped whole by Open, unmapped and
// closed when it goes out of scope. A caller that opens the view before it
// tries the channel's mutex holds the mutex only while bytes are copied, and
// learns from a failed Open that the block's creator has gone. Not copyable.
class SharedMemoryView {
public:
    SharedMemoryView() = default;
    SharedMemoryView(const SharedMemoryView&) = delete;
    SharedMemoryView& operator=(const SharedMemoryView&) = delete;
    ~SharedMemoryView();

    // False when no process holds a block of that name open any more, or it
    // cannot be mapped; the view is then closed.
    bool Open(const char* name);
    // As ReadSharedMemory and WriteSharedMemory on the open block; the empty
    // text and 0 when it is not open.
    String Read() const;
    int Write(const char* text);

private:
    void Close();
    void* mapping_ = nullptr;
    void* bytes_ = nullptr;
    size_t size_ = 0;
};

// Writes `text` into the named block under `mutex`: the mutex is tried until
// it is free, `idle` called after every try. Only the side that created the
// block holds it open, so a block that no longer opens means that side has
// gone: then nothing is written, and 0. A text longer than the block is not
// written either: 0. 1 when written.
int WriteChannelUnderMutex(const char* name, ChannelHandle mutex, const char* text,
                           IdleCallback idle);

// A mutex that the caller does not own (security as for blocks); an existing
// one is opened. 0 on failure.
ChannelHandle CreateSharedMutex(const char* name);

// Opens an existing mutex with SYNCHRONIZE access only, not inheritable. 0
// when none opens.
ChannelHandle OpenSharedMutex(const char* name);

// 1 when a mutex of that name exists: it opens, or it exists but refuses
// SYNCHRONIZE access (another account's or an elevated program's). The
// handle, if any, is closed again at once.
int MutexExists(const char* name);

// 1 when the mutex was acquired without waiting; 0 otherwise and for 0. A
// mutex abandoned by its owner is released again (0): the block it guarded
// may be half written, and the next try can take it.
int TryLockMutex(ChannelHandle mutex);

// 1 when the mutex was released; 0 otherwise and for 0.
int UnlockMutex(ChannelHandle mutex);

// 1 when the handle was closed, else 0.
int CloseSharedMutex(ChannelHandle mutex);

// A block of `size` bytes aligned to `alignment` (at least 4 bytes after the
// raw start; the 4 bytes before the block hold the 32-bit offset back to
// it). 0, with nothing allocated, when memory runs out, for an alignment of 0
// and for a size that cannot be served. FreeAligned releases it; null is
// ignored.
void* AllocateAligned(size_t size, size_t alignment);
void FreeAligned(void* block);
