/*
 * Checks the main screen's layout table without building a window. Each entry must have a unique
 * name, a positive size and a rectangle inside the form, and findPlace must return that very entry
 * by name and null for an unknown one. No two touchable entries may intersect. The value fields
 * must carry the listed Tags and maximum lengths, and no field may be left off the list.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <set>
#include <string>

#include "screen/main_layout.h"

namespace kv::layout {
namespace {

TEST(MainLayout, NamesAreUniqueAndEveryControlIsOnTheScreen) {
    std::set<std::string> names;
    for (const Place& p : mainLayout()) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(names.insert(p.name).second) << "duplicate name";
        EXPECT_GT(p.w, 0);
        EXPECT_GT(p.h, 0);
        EXPECT_TRUE(QRect(0, 0, kFormWidth, kFormHeight).contains(QRect(p.x, p.y, p.w, p.h)));
        // Compared by address: findPlace has to return a pointer into the table mainLayout
        // returns.
        EXPECT_EQ(findPlace(p.name), &p);
    }
    EXPECT_EQ(findPlace("NoSuchControl"), nullptr);
}

// Two touch targets on top of each other would steal each other's touches.
TEST(MainLayout, TouchTargetsDoNotOverlap) {
    // Fields, keys, scroll bars and track bars take touches unless flagged kNoHit; entries of any
    // other kind are not checked for overlap.
    auto touchable = [](const Place& p) {
        return !(p.flags & kNoHit) && (p.kind == Kind::Field || p.kind == Kind::Key ||
                                       p.kind == Kind::ScrollBar || p.kind == Kind::TrackBar);
    };
    const auto& t = mainLayout();
    for (size_t i = 0; i < t.size(); ++i) {
        // Starting at i + 1 tests each pair once and never tests an entry against itself.
        for (size_t j = i + 1; j < t.size(); ++j) {
            if (!touchable(t[i]) || !touchable(t[j])) continue;
            const QRect a(t[i].x, t[i].y, t[i].w, t[i].h), b(t[j].x, t[j].y, t[j].w, t[j].h);
            EXPECT_FALSE(a.intersects(b)) << t[i].name << " overlaps " << t[j].name;
        }
    }
}

// The value fields' Tags are the indexes the device knows them by, and their maximum lengths travel in
// the selection record.
TEST(MainLayout, ValueFieldTagsAndMaximumLengths) {
    const std::vector<std::tuple<const char*, int, int>> fields = {
        {"EFreq1", 0, 13},  {"EDemod", 1, 0},   {"EBW", 2, 7},       {"EShift", 3, 7}, {"ENotchW", 4, 3},
        {"ENotchP", 5, 7},  {"EAGCL", 6, 0},    {"EThresh", 7, 0},   {"EDNR", 8, 2},   {"EReso", 9, 0},
        {"ELTop", 10, 4},   {"ESpan", 11, 0},   {"ERefresh", 12, 0}, {"ETime", 13, 0}, {"ESigB", 14, 0},
        {"ESpecB", 15, 0},  {"EGridB", 16, 0},  {"ENBP", 17, 2},     {"ENBD", 18, 3},  {"EHold", 22, 3},
        {"EAttack", 23, 4}, {"EFreq2", 24, 13}, {"EResoD", 30, 0},   {"ELBot", 31, 4}, {"EStepsRX", 32, 9},
        {"E_File", 38, 0}};
    int count = 0;
    // Counting every Field entry makes sure none in the layout is missing from the list above.
    for (const Place& p : mainLayout()) count += p.kind == Kind::Field;
    EXPECT_EQ(count, int(fields.size()));
    for (const auto& [name, tag, maxLength] : fields) {
        const Place* p = findPlace(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->kind, Kind::Field) << name;
        EXPECT_EQ(p->tag, tag) << name;
        EXPECT_EQ(p->maxLength, maxLength) << name;
    }
}

}  // namespace
}  // namespace kv::layout
