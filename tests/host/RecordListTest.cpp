/*
 * Checks RecordList. AddNew appends a default record and returns a reference that is filled in
 * place. Count and indexing read the records back. StableSortDeepestFirst orders by Depth from
 * largest to smallest and keeps the insertion order of equal depths. Clear empties a list whose
 * records own separately allocated details.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "SharedStructuresInstUninst.h"

namespace {

// Grouped by depth, the input is b, d at 3, then c, f at 2, then a, e at 1, each group in the
// order it was added.
TEST(RecordList, SortsDeepestFirstAndKeepsFileOrderOfEquals) {
    RecordList<CreatedFolder> folders;
    const struct {
        const char* Path;
        int Depth;
    } input[] = {{"a", 1}, {"b", 3}, {"c", 2}, {"d", 3}, {"e", 1}, {"f", 2}};
    for (const auto& i : input) {
        CreatedFolder& f = folders.AddNew();
        f.Path = i.Path;
        f.Depth = i.Depth;
    }
    folders.StableSortDeepestFirst();
    std::string order;
    for (size_t i = 0; i < folders.Count(); i++) order += folders[i].Path.c_str();
    EXPECT_EQ(order, "bdcfae");
}

// Builds a list from path-and-depth pairs, sorts it and concatenates the paths in their new order.
std::string SortedOrder(const std::vector<std::pair<std::string, int32_t>>& input) {
    RecordList<CreatedFolder> folders;
    for (const auto& i : input) {
        CreatedFolder& f = folders.AddNew();
        f.Path = i.first.c_str();
        f.Depth = i.second;
    }
    folders.StableSortDeepestFirst();
    std::string order;
    for (size_t i = 0; i < folders.Count(); i++) order += folders[i].Path.c_str();
    return order;
}

// One row has depths differing across the sign and byte boundaries: 256, 255, 1, −255 and −256
// give b, a, c, e, d. The 0x100 row shows that depths equal in the low byte are still ordered by
// their higher bytes.
TEST(RecordList, SortsAnyDepthsStably) {
    const struct {
        std::vector<std::pair<std::string, int32_t>> Input;
        const char* Order;
    } cases[] = {
        {{}, ""},
        {{{"a", 5}}, "a"},
        {{{"a", 2}, {"b", 2}, {"c", 2}}, "abc"},
        {{{"a", -1}, {"b", 0}, {"c", -1}, {"d", 1}}, "dbac"},
        {{{"a", INT32_MIN}, {"b", INT32_MAX}, {"c", 0}, {"d", INT32_MAX}, {"e", INT32_MIN}},
         "bdcae"},
        // Equal in the low byte, apart in the higher ones.
        {{{"a", 0x100}, {"b", 0x10000}, {"c", 0}, {"d", 0x1000000}, {"e", 0x100}}, "dbaec"},
        {{{"a", 255}, {"b", 256}, {"c", 1}, {"d", -256}, {"e", -255}}, "baced"},
    };
    for (const auto& c : cases) EXPECT_EQ(SortedOrder(c.Input), c.Order);
}

// A depth that counts how often it is read, for the work of the sort.
size_t DepthReads = 0;
// Each implicit conversion to int32_t bumps DepthReads, so every read of Depth the sort makes is
// counted.
struct CountedDepth {
    int32_t Value = 0;
    operator int32_t() const {
        DepthReads++;
        return Value;
    }
};
// Position keeps the insertion index, which shows whether equal depths kept their order.
struct CountedRecord {
    size_t Position = 0;
    CountedDepth Depth;
};

TEST(RecordList, SortsAlternatingDepthsInLinearWork) {
    // Alternating depths were the worst case of the insertion sort: 200,000
    // folders took 12 s.
    const size_t n = 200000;
    RecordList<CountedRecord> records;
    for (size_t i = 0; i < n; i++) {
        CountedRecord& r = records.AddNew();
        r.Position = i;
        r.Depth.Value = i % 2 ? 40 : 2;
    }
    // The counter is cleared after filling, so only the sort's reads count against the bound of 16
    // × 200,000 = 3.2 million.
    DepthReads = 0;
    records.StableSortDeepestFirst();
    EXPECT_LT(DepthReads, 16 * n);
    // Odd indices held depth 40, so the first half must hold positions 1, 3, 5, … and the second
    // half positions 0, 2, 4, …, each in the order it was added.
    for (size_t i = 0; i < n; i++) {
        const CountedRecord& r = records[i];
        ASSERT_EQ(r.Depth.Value, i < n / 2 ? 40 : 2) << i;
        ASSERT_EQ(r.Position, i < n / 2 ? 2 * i + 1 : 2 * (i - n / 2)) << i;
    }
}

// One task owns a RunProgramDetails made by NewRecord and the other has none, so Clear must handle
// both kinds of element.
TEST(RecordList, ElementsFreeTheirDetails) {
    // Run under the sanitizers, a leak or double free here fails the build.
    RecordList<TaskItem> tasks;
    TaskItem& task = tasks.AddNew();
    auto* details = NewRecord<RunProgramDetails>();
    details->ProgramPath = "C:\\a.exe";
    task.Details = details;
    task.Kind = RunProgramDetailsKind;
    tasks.AddNew();  // no details
    EXPECT_EQ(tasks.Count(), 2u);
    tasks.Clear();
    EXPECT_EQ(tasks.Count(), 0u);
}

}  // namespace
