// The clean room's rules: which access lists count as administrators' alone,
// and the names and commands of the room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SecurityFunctions.h"
#include "Uninstaller.CleanRoom.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low 16 bits least significant byte first, the byte order every descriptor field here
// uses. Put32 builds on it in two halves.
void Put16(Bytes* b, uint32_t v) {
    b->push_back(v & 0xFF);
    b->push_back((v >> 8) & 0xFF);
}
void Put32(Bytes* b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A SID of the NT authority (S-1-5-...) or, with `authority`, of another.
Bytes Sid(std::vector<uint32_t> parts, unsigned char authority = 5) {
    // Revision 1, the count of parts, the six-byte authority with its value in the last byte, then
    // each part as 32 bits. Sid({32, 544}) is 8 + 2 * 4 = 16 bytes.
    Bytes b = {1, static_cast<unsigned char>(parts.size()), 0, 0, 0, 0, 0, authority};
    for (uint32_t p : parts) Put32(&b, p);
    return b;
}
const Bytes System = Sid({18});
const Bytes Administrators = Sid({32, 544});
const Bytes TrustedInstaller =
    Sid({80, 956008885, 3418522649u, 1831038044, 1853292631, 2271478464u});
const Bytes Users = Sid({32, 545});
const Bytes AuthenticatedUsers = Sid({11});
const Bytes Everyone = Sid({0}, 1);
const Bytes OneUser = Sid({21, 1, 2, 3, 1001});

// One access entry as it is laid out in the list: the type and flags bytes, a 16-bit size of 8
// plus the holder's SID, the mask, then the SID.
struct Ace {
    unsigned char Type;
    unsigned char Flags;
    uint32_t Mask;
    Bytes Holder;
};

const uint32_t FullControl = 0x1F01FF, ReadAndExecute = 0x1200A9, AddSubfolder = 0x4,
               DeleteChild = 0x40;
// Inherit sets the two inheritance flags. Adding InheritOnly makes an entry apply only to what is
// made below, and the cases expect such an entry never to count as a grant.
const unsigned char Allowed = 0, Denied = 1, AllowedCallback = 9, InheritOnly = 0x08,
                    Inherit = 0x03;

// A self-relative descriptor as GetFileSecurityA returns it: header, owner,
// then the access list, unless `dacl` is false (a null list).
Bytes Descriptor(const Bytes& owner, const std::vector<Ace>& aces, bool dacl = true) {
    Bytes b;
    b.push_back(1);
    b.push_back(0);
    // 0x8000 marks the descriptor self-relative and 0x4 a present access list. Without that bit
    // the list offset is 0 too: a null list, which the cases expect to grant everyone.
    Put16(&b, 0x8000 | (dacl ? 0x4 : 0));
    Put32(&b, 20);  // owner
    Put32(&b, 0);   // group
    Put32(&b, 0);   // audit list
    // The list follows the owner directly. With the 16-byte Administrators owner it starts at 36.
    Put32(&b, dacl ? static_cast<uint32_t>(20 + owner.size()) : 0);
    b.insert(b.end(), owner.begin(), owner.end());
    if (!dacl) return b;
    Bytes list;
    for (const Ace& ace : aces) {
        list.push_back(ace.Type);
        list.push_back(ace.Flags);
        Put16(&list, static_cast<uint32_t>(8 + ace.Holder.size()));
        Put32(&list, ace.Mask);
        list.insert(list.end(), ace.Holder.begin(), ace.Holder.end());
    }
    // The list header: revision 2, a pad byte, the total size (8 header bytes plus the entries),
    // the entry count and a 16-bit pad.
    b.push_back(2);
    b.push_back(0);
    Put16(&b, static_cast<uint32_t>(8 + list.size()));
    Put16(&b, static_cast<uint32_t>(aces.size()));
    Put16(&b, 0);
    b.insert(b.end(), list.begin(), list.end());
    return b;
}

// By default this asks about the rights that change a folder's contents.
int AdminOnly(const Bytes& sd, uint32_t rights = RightsToChangeContents) {
    return SecurityDescriptorIsAdminOnly(sd.data(), sd.size(), rights);
}

// What a vendor's installer leaves in Program Files, and what it must not.
TEST(SecurityDescriptorIsAdminOnly, GrantsToAnyoneButAdministratorsMakeAFolderWritable) {
    // The entries each case starts from. A case adds its own entries after these, so only its
    // owner and added entries decide its expectation.
    const std::vector<Ace> programFiles = {
        {Allowed, Inherit, FullControl, TrustedInstaller},
        {Allowed, Inherit, FullControl, System},
        {Allowed, Inherit, FullControl, Administrators},
        {Allowed, Inherit, ReadAndExecute, Users},
        {Allowed, InheritOnly | Inherit, FullControl, Sid({0}, 3)},  // CREATOR OWNER
    };
    const struct {
        const char* Name;
        Bytes Owner;
        std::vector<Ace> Extra;
        int Expected;
    } cases[] = {
        {"as installed", Administrators, {}, 1},
        {"owned by TrustedInstaller", TrustedInstaller, {}, 1},
        {"owned by SYSTEM", System, {}, 1},
        {"owned by one account", OneUser, {}, 0},
        {"users may add files", Administrators, {{Allowed, 0, 0x2, Users}}, 0},
        {"users may add subfolders", Administrators, {{Allowed, 0, AddSubfolder, Users}}, 0},
        {"everyone has full control", Administrators, {{Allowed, 0, FullControl, Everyone}}, 0},
        {"one account may change the list", Administrators, {{Allowed, 0, 0x40000, OneUser}}, 0},
        {"generic write for signed-in users",
         Administrators,
         {{Allowed, 0, 0x40000000, AuthenticatedUsers}},
         0},
        {"a grant only for what is made later",
         Administrators,
         {{Allowed, InheritOnly | Inherit, FullControl, Users}},
         1},
        {"a denial is never a grant", Administrators, {{Denied, 0, FullControl, Users}}, 1},
        {"a denial does not cancel a grant",
         Administrators,
         {{Denied, 0, FullControl, Users}, {Allowed, 0, FullControl, Users}},
         0},
        {"a kind of entry not read, granting",
         Administrators,
         {{AllowedCallback, 0, FullControl, Administrators}},
         0},
        {"a kind of entry not read, granting nothing that matters",
         Administrators,
         {{AllowedCallback, 0, ReadAndExecute, Users}},
         1},
    };
    for (const auto& c : cases) {
        std::vector<Ace> aces = programFiles;
        aces.insert(aces.end(), c.Extra.begin(), c.Extra.end());
        EXPECT_EQ(AdminOnly(Descriptor(c.Owner, aces)), c.Expected) << c.Name;
    }
    EXPECT_EQ(AdminOnly(Descriptor(Administrators, {}, false)), 0) << "a null list grants all";
    EXPECT_EQ(AdminOnly(Descriptor(Administrators, {})), 1) << "an empty list grants none";
}

// A folder above the product may let users add entries (the drive's root
// does), but never rename or delete the ones there.
TEST(SecurityDescriptorIsAdminOnly, FoldersAboveAreReadForMovingEntriesOnly) {
    // Granting AddSubfolder alone to signed-in users passes for the rights that move entries but
    // fails those that change contents. DeleteChild for users fails even the narrower set.
    Bytes root = Descriptor(Administrators, {{Allowed, 0, AddSubfolder, AuthenticatedUsers}});
    EXPECT_EQ(AdminOnly(root, RightsToMoveEntries), 1);
    EXPECT_EQ(AdminOnly(root, RightsToChangeContents), 0);
    Bytes open = Descriptor(Administrators, {{Allowed, 0, DeleteChild, Users}});
    EXPECT_EQ(AdminOnly(open, RightsToMoveEntries), 0);
}

// Every cut or damaged descriptor is refused, never read past its end.
TEST(SecurityDescriptorIsAdminOnly, MalformedDescriptorsAreRefused) {
    Bytes good = Descriptor(
        Administrators, {{Allowed, 0, FullControl, System}, {Allowed, 0, ReadAndExecute, Users}});
    // Asserted first, so that each refusal below comes from the damage and not from a descriptor
    // that was bad to begin with.
    ASSERT_EQ(AdminOnly(good), 1);
    // The header, the owner (Administrators), the list's header.
    const size_t FirstEntry = 20 + 16 + 8;
    // The good descriptor is 20 + 16 + 8 + 20 + 24 = 88 bytes: the SYSTEM entry holds a 12-byte
    // SID and the users entry a 16-byte one. So each cut from 0 to 87 bytes is tried.
    for (size_t size = 0; size < good.size(); size++) {
        Bytes cut(good.begin(), good.begin() + size);
        EXPECT_EQ(AdminOnly(cut), 0) << "cut to " << size << " bytes";
    }
    // The offsets follow the layout. 3 is the control word's high byte, so writing 0 drops the
    // self-relative bit. 7 and 19 are the high bytes of the owner and list offsets, FirstEntry - 4
    // is the entry count, FirstEntry + 2 the first entry's size, and FirstEntry + 8 and + 9 the
    // revision and part count of its holder.
    const struct {
        const char* Name;
        size_t Offset;
        unsigned char Value;
    } damages[] = {
        {"revision", 0, 2},
        {"not self-relative", 3, 0x00},
        {"owner past the end", 7, 0x40},
        {"list past the end", 19, 0x40},
        {"an entry longer than the list", FirstEntry + 2, 0xF0},
        {"an entry shorter than its header", FirstEntry + 2, 4},
        {"more entries than the list holds", FirstEntry - 4, 9},
        {"a holder of another revision", FirstEntry + 8, 2},
        {"a holder with more parts than bytes", FirstEntry + 9, 40},
    };
    for (const auto& d : damages) {
        Bytes bad = good;
        ASSERT_LT(d.Offset, bad.size()) << d.Name;
        bad[d.Offset] = d.Value;
        EXPECT_EQ(AdminOnly(bad), 0) << d.Name;
    }
    EXPECT_EQ(SecurityDescriptorIsAdminOnly(nullptr, 0, RightsToChangeContents), 0);
}

// In these cases IsCleanRoomPath accepts the executable only when it lies directly in the kwu-0A1B
// folder, in either case, directly under the given temp folder. A nested subfolder, another
// parent, a user's temp folder, a Temp2 prefix match or an empty temp folder each fail.
TEST(CleanRoomRules, PathsNamesAndCommands) {
    const struct {
        const char* Executable;
        bool Expected;
    } paths[] = {
        {"C:\\Windows\\Temp\\kwu-0A1B\\_Uninstall_0.exe", true},
        {"c:\\windows\\temp\\KWU-0A1B\\_Uninstall_0.exe", true},
        {"C:\\Windows\\Temp\\kwu-0A1B\\sub\\_Uninstall_0.exe", false},
        {"C:\\Windows\\Temp\\_Uninstall_0.exe", false},
        {"C:\\Windows\\Temp\\other\\_Uninstall_0.exe", false},
        {"C:\\Users\\u\\AppData\\Local\\Temp\\kwu-0A1B\\_Uninstall_0.exe", false},
        {"C:\\Windows\\Temp2\\kwu-0A1B\\_Uninstall_0.exe", false},
    };
    for (const auto& p : paths)
        EXPECT_EQ(IsCleanRoomPath("C:\\Windows\\Temp", p.Executable), p.Expected) << p.Executable;
    EXPECT_FALSE(IsCleanRoomPath("", "kwu-0A1B\\_Uninstall_0.exe"));

    // The command changes to the root first, so the folder it removes is not its current
    // directory. It then pings the loopback address five times as a wait, deletes the quoted
    // executable and removes its folder.
    EXPECT_STREQ(CleanRoomRemovalParameters("C:\\Windows\\Temp\\kwu-1\\_Uninstall_0.exe").c_str(),
                 "/C cd \\ & ping -n 5 -w 1000 127.0.0.1 >NUL & del "
                 "\"C:\\Windows\\Temp\\kwu-1\\_Uninstall_0.exe\" & rd /s /q "
                 "\"C:\\Windows\\Temp\\kwu-1\"");

    // /ORIGIN= is found in any letter case. A quoted value runs to its closing quote, even past an
    // equals sign, and an unquoted one is taken as it stands. /ORIGINAL= is another argument and
    // yields empty text.
    const struct {
        const char* CommandLine;
        const char* Origin;
    } origins[] = {
        {"\"C:\\T\\_Uninstall_0.exe\" /StartUninstall /ORIGIN=\"C:\\Program Files\\P\\u.exe\"",
         "C:\\Program Files\\P\\u.exe"},
        {"x /StartUninstall /SILENT /origin=\"C:\\P=Q\\u.exe\" /LOG=\"l\"", "C:\\P=Q\\u.exe"},
        {"x /StartUninstall \"\" /Origin=C:\\P\\u.exe", "C:\\P\\u.exe"},
        {"x /StartUninstall", ""},
        {"x /StartUninstall /ORIGINAL=y", ""},
    };
    for (const auto& o : origins)
        EXPECT_STREQ(OriginArgument(o.CommandLine).c_str(), o.Origin) << o.CommandLine;
}

}  // namespace
