/*
 * Tests for the drive map, which turns DOS-style paths such as "C:\WAV\File3.WAV" into paths under
 * one host folder per drive letter. Lookups match existing entries whatever their letter case and
 * keep the given spelling for entries that are absent. Paths that climb above a drive's root, have
 * no drive letter, are empty or name an unmapped drive give no path. makeDriveMap builds the map
 * from a folder or from XDG_DATA_HOME, and removableMounts reads a file in the mounts table
 * format.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

struct TempDir : test::TempDir {
    TempDir() : test::TempDir("kv-drives") {}
};

TEST(DriveMap, MapsDevicePathsOntoFolders) {
    TempDir tmp;
    const fs::path c = tmp.path() / "C", d = tmp.path() / "D";
    fs::create_directories(c / "wav");
    // Only the lowercase file3.wav exists on disk, so the first case shows the lookup ignoring
    // letter case, while File4.WAV, which is absent, keeps the spelling it was given.
    std::ofstream(c / "wav" / "file3.wav") << "x";
    // The D folder is never created, yet "D:\WAV" still maps to d / "WAV", so mapping does not
    // require the target to exist.
    FolderDriveMap drives(c, d);

    struct Case {
        const char* dos;
        std::optional<fs::path> expected;
    };
    // "C:\WAV\..\..\x" climbs two levels from C:\WAV, which is one level past the drive root, so
    // it is refused just like "C:\..\etc".
    const std::vector<Case> cases = {
        {"C:\\WAV\\File3.WAV", c / "wav" / "file3.wav"},  // found whatever the letter case
        {"c:\\WAV\\File4.WAV", c / "wav" / "File4.WAV"},  // absent file keeps its name
        {"C:\\NEW\\X.TXT", c / "NEW" / "X.TXT"},
        {"D:\\WAV", d / "WAV"},
        {"E:\\WAV", std::nullopt},  // no drive E:
        {"C:\\..\\etc", std::nullopt},
        {"C:\\WAV\\..\\..\\x", std::nullopt},
        {"WAV\\File0.WAV", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.dos);
        EXPECT_EQ(drives.map(tc.dos), tc.expected);
    }
    // exists uses the same case-blind lookup: FILE3 finds file3.wav, while File4 has no file
    // behind it.
    EXPECT_TRUE(drives.exists("C:\\WAV\\FILE3.WAV"));
    EXPECT_FALSE(drives.exists("C:\\WAV\\File4.WAV"));
    EXPECT_TRUE(drives.freeBytes('C').has_value());
    EXPECT_FALSE(drives.freeBytes('E').has_value());
}

TEST(DriveMap, DrivesFolderCreatesCAndTakesOnlyExistingUsbDrives) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "E");
    // Before the call only E exists under tmp. The call creates C, and D stays unmapped because it
    // has no folder.
    const auto drives = makeDriveMap(tmp.path().string());
    EXPECT_TRUE(fs::is_directory(tmp.path() / "C"));
    EXPECT_EQ(drives->root('C'), tmp.path() / "C");
    EXPECT_EQ(drives->root('D'), std::nullopt);
    EXPECT_EQ(drives->root('E'), tmp.path() / "E");
}

TEST(DriveMap, DefaultCIsUnderXdgDataHome) {
    TempDir tmp;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    // The old value is restored before any check runs, so a failing expectation cannot leave the
    // changed variable behind for later tests.
    setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
    const auto drives = makeDriveMap("");
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // With an empty argument, C becomes a fixed folder under XDG_DATA_HOME, and the call creates
    // that folder.
    EXPECT_EQ(drives->root('C'), tmp.path() / "kvestra");
    EXPECT_TRUE(fs::is_directory(tmp.path() / "kvestra"));
}

TEST(DriveMap, RemovableMountsInMountOrder) {
    TempDir tmp;
    const fs::path mounts = tmp.path() / "mounts";
    // Only the mounts under /media and /run/media come back, in file order. The "\040" escape
    // becomes a space, and the one-field "garbage" line is skipped.
    std::ofstream(mounts) << "/dev/sda1 / ext4 rw 0 0\n"
                             "/dev/sdb1 /media/op/USB\\040STICK vfat rw 0 0\n"
                             "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                             "/dev/sdc1 /run/media/op/DATA exfat rw 0 0\n"
                             "garbage\n";
    EXPECT_EQ(removableMounts(mounts), (std::vector<fs::path>{"/media/op/USB STICK", "/run/media/op/DATA"}));
    // A missing mounts file yields an empty list rather than an error.
    EXPECT_TRUE(removableMounts(tmp.path() / "absent").empty());
}

}  // namespace
}  // namespace kv
