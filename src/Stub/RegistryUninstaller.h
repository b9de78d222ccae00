// The two registry removals of more than one call: the product's entry in
// the list of installed programs, and a file association.
#pragma once

// Deletes "Software\Microsoft\Windows\CurrentVersion\Uninstall\" + entry
// name (the display name when the entry name is empty) under HKCU (scope 0)
// or HKLM (scope 1), only when its DisplayName and DisplayVersion match the
// arguments (letter case and surrounding blanks ignored). 1 when deleted; 0
// otherwise (no such entry, another name or version, subkeys, no rights).
int RemoveUninstallEntry(const char* entryName, const char* displayName, const char* displayVersion,
                         int scope);

// Removes the program key's class key and the extension's (under HKLM on
// Windows 95 to NT 4.0; under the scope's root from Windows 2000 on, and then
// the per-user FileExts key of the extension along with the extension's
// key). The extension's key goes only while it is the product's alone
// (PlanExtensionRemoval); otherwise only the product's traces in it go and
// the result is AssociationSharedKept, whatever the system. Else 1 after the
// removals of Windows 2000 and later, 0 before; blank arguments remove
// nothing.
int RemoveFileAssociation(const char* extension, const char* programKey, int scope);

// RemoveFileAssociation's result when the extension's key held another's
// entries and stayed.
const int AssociationSharedKept = 2;
