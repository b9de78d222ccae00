// Names chosen to share a slot under the fixed seed the tables once used: a
// data file of such names made every lookup a scan of all of them. The work
// is counted in probe steps, so the test does not depend on the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Text.h"
#include "Uninstaller.Data.h"

namespace {

const uint64_t OldFixedSeed = 14695981039346656037ull;
const size_t Count = 4000;
// Tables of 4000 entries have 8192 slots; names whose slots under the old
// seed all lie in the first 16 form one cluster there (and in every smaller
// table a set passes through while it grows).
const uint64_t SlotMask = 8191;

std::vector<std::string> CollidingNames(const std::string& prefix, uint64_t seed) {
    std::vector<std::string> names;
    for (uint64_t i = 0; names.size() < Count; i++) {
        std::string name = prefix + std::to_string(i);
        if ((HashBytes(name.data(), name.size(), seed) & SlotMask) < 16) names.push_back(name);
    }
    return names;
}

// Linear probing at most half full averages about two steps per insertion
// and lookup together; a cluster of all names takes Count / 2 per operation.
const size_t StepBudget = 8 * Count;

TEST(CollidingNames, GroupNamesStayConstantTimePerLookup) {
    std::vector<std::string> names = CollidingNames("g", OldFixedSeed);
    std::string file;
    for (const std::string& n : names) file += "[" + n + "]\nType=1\n";
    IniDocument doc;
    doc.Parse(file.data(), file.size());
    // Backwards, so that the look-ahead to the next groups does not help.
    for (size_t i = Count; i-- > 0;) ASSERT_EQ(doc.FindGroup(names[i].c_str()), long(i + 1));
    EXPECT_LT(doc.ProbeSteps(), StepBudget);
}

TEST(CollidingNames, KeyNamesOfALargeGroupStayConstantTimePerLookup) {
    // The key table of group 1 hashed from the old seed's hash of its number.
    uint64_t group = 1;
    std::vector<std::string> names =
        CollidingNames("k", HashBytes(&group, sizeof(group), OldFixedSeed));
    std::string file = "[Big]\n";
    for (size_t i = 0; i < Count; i++) file += names[i] + "=" + std::to_string(i) + "\n";
    IniDocument doc;
    doc.Parse(file.data(), file.size());
    for (size_t i = Count; i-- > 0;)
        ASSERT_EQ(doc.ReadInteger(1, names[i].c_str()), int64_t(i)) << names[i];
    EXPECT_LT(doc.ProbeSteps(), StepBudget);
}

TEST(CollidingNames, LeaveListKeysStayConstantTimePerLookup) {
    std::vector<std::string> names = CollidingNames("c:\\f", OldFixedSeed);
    StringSet set;
    for (const std::string& n : names) ASSERT_TRUE(set.Insert(String(n.c_str())));
    for (const std::string& n : names) ASSERT_TRUE(set.Contains(n.data(), n.size()));
    // Rehashing while the set grows adds about one pass over the entries.
    EXPECT_LT(set.ProbeSteps(), StepBudget);
}

}  // namespace
