// The one place where the program touches the registry: each operation is
// addressed by a root, a key path and (where needed) a value name, opens what
// it needs, does its one thing and closes it again. Nothing is shown and no
// error code is kept.
//
// Roots travel as signed 64-bit numbers of which only the low 32 bits count,
// so 2147483649 and -2147483647 both select HKEY_CURRENT_USER. Key paths are
// relative, separated by "\", and lose one trailing "\"; an empty path makes
// every operation fail before any registry call, so none can act on a root.
#pragma once

#include <stdint.h>

#include "Text.h"

// 1 when the key opens with KEY_READ, else 0.
int KeyExists(int64_t root, const char* keyPath);

// 1 when the key opens with KEY_READ and the value (the default value for an
// empty name) can be queried, else 0.
int ValueExists(int64_t root, const char* keyPath, const char* valueName);

// The number of the key's direct subkeys and of its values (the default
// value counted when it is set); 1 when the key opens with KEY_READ and the
// system answers, else 0 with both counts unchanged.
int CountKeyContents(int64_t root, const char* keyPath, uint32_t* subkeys, uint32_t* values);

// The value as text: REG_SZ as stored, REG_EXPAND_SZ expanded, REG_DWORD as
// signed decimal ("0" when unreadable), REG_BINARY taken as UTF-16 and
// converted; the empty text on any failure, for other types and for data
// over 4096 bytes.
String ReadValue(int64_t root, const char* keyPath, const char* valueName);

// 1 when the value was deleted (key opened with KEY_ALL_ACCESS), else 0.
int DeleteValue(int64_t root, const char* keyPath, const char* valueName);

// Deletes the last component of the path under its parent (opened with
// DELETE); 1 on success, 0 for a path of one component, a missing key, a
// key with subkeys on the NT family, or a shared key (IsSharedRegistryKey,
// refused before any registry call).
int DeleteKey(int64_t root, const char* keyPath);

// Deletes the key and everything below it, depth first; 1 when all of it
// went, 0 at the first failure (what was deleted before it stays deleted).
// A shared key (IsSharedRegistryKey) gives 0 before any registry call; the
// subkeys below a key that may go are deleted whatever their names.
int DeleteKeyWithSubkeys(int64_t root, const char* keyPath);

// Tells the shell once that file associations changed.
void NotifyAssociationsChanged();

// The text with environment references expanded; the text itself when the
// expansion fails or would exceed 520 bytes.
String ExpandEnvironmentText(const char* text);

// The rules below take no system calls (src/Registry.Path.cpp).

// The path as every operation uses it: one trailing "\" removed; null reads
// as empty.
String NormalizeKeyPath(const char* keyPath);

// DeleteKey's split of the normalised path at its last "\" into the parent
// path and the child name. Both are set either way; true only when neither
// is empty, so a single component (no parent) gives false.
bool SplitKeyPath(const char* keyPath, String* parent, String* child);

// The key handle value a root selects: its low 32 bits, sign-extended to the
// pointer width, which is how 64-bit Windows spells its predefined keys
// (HKEY_CURRENT_USER is 0xFFFFFFFF80000001 there).
uintptr_t RootKeyValue(int64_t root);

// REG_DWORD data as ReadValue gives it: signed decimal.
String DwordValueText(uint32_t data);

// The number of UTF-16 code units of `size` bytes of REG_BINARY data before
// the first NUL unit; an odd last byte counts as a unit of its own.
size_t Utf16TextUnits(const unsigned char* data, size_t size);
