#include "wzcommon/controls/wzSelectedRowKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace tabulix;

namespace {

// The keys a std::map of key to record number orders: by number, then key.
std::vector<int> orderedLikeTheModel(const std::map<int, int> &model)
{
    std::vector<std::pair<int, int>> rows;
    for (const auto &[key, recNo] : model)
        rows.emplace_back(recNo, key);
    std::sort(rows.begin(), rows.end());
    std::vector<int> keys;
    for (const auto &row : rows)
        keys.push_back(row.second);
    return keys;
}

} // namespace

// Random selections, toggles and clears against a plain map, with the table
// filled up to its growth again and again, so that removals close the gaps
// in long runs of taken slots: keys that follow each other, keys far apart,
// and record numbers that repeat.
TEST(SelectedRowKeys, AgreesWithAMapThroughInsertsRemovesAndClears)
{
    struct Case {
        const char *name;
        int stride;
        int keys;
        int recNoRange;
    };
    const Case cases[] = {
        {"keys that follow each other", 1, 3000, 1 << 30},
        {"keys 4096 apart", 4096, 700, 1 << 30},
        {"record numbers that repeat", 1, 500, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(12345);
        TSelectedRowKeys set;
        std::map<int, int> model;
        for (int step = 0; step < 40000; ++step) {
            const int key = int(random() % unsigned(c.keys)) * c.stride;
            const int recNo = int(random() % unsigned(c.recNoRange));
            const unsigned op = random() % 100;
            if (op < 55) {
                EXPECT_EQ(set.Insert(key, recNo), model.count(key) == 0);
                model[key] = recNo;
            } else if (op < 99) {
                EXPECT_EQ(set.Remove(key), model.erase(key) == 1);
            } else if (step % 7 == 0) {
                set.Clear();
                model.clear();
            }
            ASSERT_EQ(set.Size(), int(model.size())) << "step " << step;
            if (step % 97 == 0) {
                for (int probe = 0; probe < c.keys; ++probe)
                    ASSERT_EQ(set.Contains(probe * c.stride), model.count(probe * c.stride) == 1) << probe;
                ASSERT_EQ(set.OrderedKeys(), orderedLikeTheModel(model));
            }
        }
    }
}

TEST(SelectedRowKeys, ARangeOfRecordNumbersOrdersByPlaceAndARowSelectedAgainMoves)
{
    TSelectedRowKeys set;
    set.Reserve(5);
    // Selected in a sorted view: keys out of order, numbers 1 to 5.
    const int keys[] = {40, 7, 23, 0, 12};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(set.Insert(keys[i], 5 - i));
    EXPECT_FALSE(set.Insert(-1, 1)) << "no record";
    EXPECT_EQ(set.OrderedKeys(), (std::vector<int>{12, 0, 23, 7, 40}));
    EXPECT_FALSE(set.Insert(7, 6)) << "already selected";
    EXPECT_EQ(set.OrderedKeys(), (std::vector<int>{12, 0, 23, 40, 7}));
    EXPECT_FALSE(set.Insert(7, 4));
    // Two rows that had the same number: by key.
    set.Remove(23);
    set.Insert(3, 2);
    EXPECT_EQ(set.OrderedKeys(), (std::vector<int>{12, 0, 3, 7, 40}));
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_FALSE(set.Contains(12));
    EXPECT_TRUE(set.OrderedKeys().empty());
}
