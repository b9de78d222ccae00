// Allocators over the program's three private heaps.
//
// Strings live in the string heap, lists and general structures in the base
// heap, separately allocated records in the block heap. Keeping them apart
// lets the heap check at the end of a run name the heap that was damaged.
// The Windows build serves these from HeapCreate heaps; the native build of
// the pure modules serves them from the C heap.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum HeapKind { StringHeap = 0, BaseHeap = 1, BlockHeap = 2 };

// The bytes of `count` elements of `size` bytes, for every size computed
// from a count (array sizes, doubled capacities). A product that does not
// fit a size_t gives SIZE_MAX, which every allocator refuses as out of
// memory: a wrapped product would make a small block that the caller then
// fills past its end.
inline size_t MemArraySize(size_t count, size_t size) {
    return size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size;
}

// Returns a zero-filled block of at least `size` bytes. Never returns null:
// when memory runs out, or the size is past what a heap can hold (SIZE_MAX
// included), the process faults and the error trap reports it.
void* MemAlloc(HeapKind heap, size_t size);

// Grows or shrinks `block` (null allocates); bytes past the old size are
// undefined.
// Never returns null, like MemAlloc.
void* MemRealloc(HeapKind heap, void* block, size_t size);

// Releases a block from MemAlloc or MemRealloc; null is ignored.
void MemFree(HeapKind heap, void* block);
