/*
 * Checks that findNextRecordFile, given a drive map rooted at a temporary folder, picks the lowest
 * free FileN.WAV number in C's WAV folder, gives it as display text and a DOS path, and reports no
 * space once File0 to File199 all exist.
 */
#include "app/next_record_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "platform/drives.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(NextRecordFile, StopsAtTheFirstGap) {
    struct Case {
        std::vector<int> present;
        int index;
        const char* text;
    };
    std::vector<int> all;
    for (int i = 0; i < 200; ++i) all.push_back(i);
    // With File1 and File2 only, File0 is still free; with File0 and File2, the gap at 1 wins over
    // 3.
    const std::vector<Case> cases = {
        {{}, 0, "Next File: File0"},
        {{1, 2}, 0, "Next File: File0"},
        {{0, 2}, 1, "Next File: File1"},
        {all, 200, "No space for new File!"},
    };
    for (const auto& c : cases) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const fs::path wav = fs::path(tmp.path().toStdString()) / "C" / "WAV";
        fs::create_directories(wav);
        for (int n : c.present) std::ofstream(wav / ("File" + std::to_string(n) + ".WAV")) << "x";
        FolderDriveMap drives(fs::path(tmp.path().toStdString()) / "C");
        const auto next = findNextRecordFile(drives);
        EXPECT_EQ(next.index, c.index);
        EXPECT_EQ(next.displayText.toStdString(), c.text);
        // With all 200 present, the index is 200 but the DOS name stays at File199.
        const int named = c.index == 200 ? 199 : c.index;
        EXPECT_EQ(next.dosName.toStdString(), "C:\\WAV\\File" + std::to_string(named) + ".WAV");
    }
}

TEST(NextRecordFile, MissingWavFolderMeansFileZero) {
    QTemporaryDir tmp;
    // The root has no WAV folder, which counts as empty.
    FolderDriveMap drives(fs::path(tmp.path().toStdString()) / "nothing-here");
    EXPECT_EQ(findNextRecordFile(drives).index, 0);
}

}  // namespace
}  // namespace kv
