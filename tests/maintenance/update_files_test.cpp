// Finding each target's file on D: and E:, and installing a new interface with its start script.
#include "maintenance/update_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/drives.h"

namespace kv::update {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder under /tmp with C, D and E subfolders that stand for the drives,
// and FolderDriveMap maps the drive letters to them. TearDown removes the whole tree.
class UpdateFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place and creates the folder, so the template must be a
        // writable array.
        char tmpl[] = "/tmp/kv_update_files_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        for (const char* d : {"C", "D", "E"}) fs::create_directories(root / d);
        drives = std::make_unique<FolderDriveMap>(root / "C", root / "D", root / "E");
    }
    void TearDown() override { fs::remove_all(root); }
    void put(const fs::path& p, const std::string& content = "x") {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // Reads the file whole, byte for byte; a missing file reads as empty.
    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }

    fs::path root;
    std::unique_ptr<FolderDriveMap> drives;
};

// Each case pairs a target and a name with the verdict that acceptableName must give. The name
// must start with ZELKO in any letter case and end in the target's extension. Shell characters,
// backslashes, spaces or non-ASCII bytes reject it.
TEST(UpdateNames, PatternAndCharacters) {
    struct Case {
        UpdateTarget target;
        const char* name;
        bool ok;
    };
    for (const Case& c : {
             Case{UpdateTarget::UserInterface, "ZELKO_9.EXE", true},
             Case{UpdateTarget::UserInterface, "zelko-2.exe", true},  // letter case ignored
             Case{UpdateTarget::UserInterface, "ZELKO.EXE", true},
             Case{UpdateTarget::UserInterface, "ZELKO_9.RPD", false},
             Case{UpdateTarget::Firmware, "ZELKO_9.RPD", true},
             Case{UpdateTarget::Driver, "Zelko.Bin", true},
             Case{UpdateTarget::UserInterface, "XZELKO.EXE", false},
             Case{UpdateTarget::UserInterface, "ZELKO.EXE.bak", false},
             Case{UpdateTarget::UserInterface, "ZELKO;reboot;.EXE", false},
             Case{UpdateTarget::UserInterface, "ZELKO $(id).EXE", false},
             Case{UpdateTarget::UserInterface, "ZELKO&x.EXE", false},
             Case{UpdateTarget::UserInterface, "ZELKO\\..\\x.EXE", false},
             Case{UpdateTarget::UserInterface, "ZELKO`a`.EXE", false},
             Case{UpdateTarget::UserInterface, "ZELKO\xC3\xA9.EXE", false},
         }) {
        // Streaming the name tags a failed expectation with the case that broke it.
        EXPECT_EQ(acceptableName(c.target, c.name), c.ok) << c.name;
    }
}

// D: wins over E:; each target finds its own extension; unsafe names and folders are passed over.
TEST_F(UpdateFiles, SearchDThenE) {
    put(root / "D" / "ZELKO_A.EXE");
    put(root / "E" / "ZELKO_B.EXE");
    put(root / "E" / "zelko_fw.rpd");
    // The only BIN candidates on D are a name with a shell character and a folder, so the driver
    // must come from E.
    put(root / "D" / "ZELKO;rm.BIN");
    fs::create_directories(root / "D" / "ZELKO_DIR.BIN");
    put(root / "E" / "ZELKO_W.BIN");

    // The interface is on both drives; D is searched first, so its file wins.
    auto ui = findUpdateFile(*drives, UpdateTarget::UserInterface);
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->name, "ZELKO_A.EXE");
    EXPECT_EQ(ui->drive, 'D');
    EXPECT_EQ(ui->path, root / "D" / "ZELKO_A.EXE");

    auto fw = findUpdateFile(*drives, UpdateTarget::Firmware);
    ASSERT_TRUE(fw);
    // Firmware exists only on E and in lower case; the search still accepts it and reports the
    // name as written.
    EXPECT_EQ(fw->name, "zelko_fw.rpd");
    EXPECT_EQ(fw->drive, 'E');

    auto drv = findUpdateFile(*drives, UpdateTarget::Driver);
    ASSERT_TRUE(drv);
    EXPECT_EQ(drv->name, "ZELKO_W.BIN");
    EXPECT_EQ(drv->drive, 'E');

    fs::remove(root / "E" / "zelko_fw.rpd");
    EXPECT_FALSE(findUpdateFile(*drives, UpdateTarget::Firmware));
    // A map with only C has no D or E to search, so nothing is found.
    FolderDriveMap onlyC(root / "C");
    EXPECT_FALSE(findUpdateFile(onlyC, UpdateTarget::UserInterface));
}

// The install must create C/ZELKO, copy the executable unchanged with mode 0755, and write
// Start.bat with CRLF lines that name the executable by its C: path.
TEST_F(UpdateFiles, InstallCreatesTheFolderCopiesExecutableAndWritesTheScript) {
    const std::string program(300000, 'p');
    put(root / "D" / "ZELKO_9.EXE", program);
    std::string error;
    ASSERT_TRUE(installInterface(*drives, root / "D" / "ZELKO_9.EXE", "ZELKO_9.EXE", &error)) << error;
    const fs::path installed = root / "C" / "ZELKO" / "ZELKO_9.EXE";
    EXPECT_EQ(read(installed), program);
    struct stat st {};
    ASSERT_EQ(::stat(installed.c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits, so the comparison covers only the permissions,
    // including setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(read(root / "C" / "ZELKO" / "Start.bat"), "start C:\\ZELKO\\ZELKO_9.EXE\r\nexit\r\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "C" / "ZELKO"), fs::directory_iterator()), 2);
}

// The existing install sits in a lower-case zelko folder with a lower-case start.bat. Both failed
// installs must leave those files and the entry count as they were.
TEST_F(UpdateFiles, AFailedInstallLeavesThePreviousFilesWhole) {
    put(root / "C" / "zelko" / "ZELKO_1.EXE", "old program");
    put(root / "C" / "zelko" / "start.bat", "start C:\\ZELKO\\ZELKO_1.EXE\r\nexit\r\n");
    std::string error;
    // The source vanished (the drive was pulled).
    EXPECT_FALSE(installInterface(*drives, root / "D" / "ZELKO_1.EXE", "ZELKO_1.EXE", &error));
    // A name a shell would act on is refused before anything is written.
    put(root / "D" / "ZELKO;x.EXE", "new");
    // The file is put in place first, so this failure comes from the name and not from a missing
    // source.
    EXPECT_FALSE(installInterface(*drives, root / "D" / "ZELKO;x.EXE", "ZELKO;x.EXE", &error));
    EXPECT_EQ(read(root / "C" / "zelko" / "ZELKO_1.EXE"), "old program");
    EXPECT_EQ(read(root / "C" / "zelko" / "start.bat"), "start C:\\ZELKO\\ZELKO_1.EXE\r\nexit\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "C" / "zelko"), fs::directory_iterator()), 2);

    // A good install replaces the existing files where they are, whatever their letter case.
    put(root / "D" / "ZELKO_2.EXE", "new program");
    ASSERT_TRUE(installInterface(*drives, root / "D" / "ZELKO_2.EXE", "ZELKO_2.EXE", &error)) << error;
    EXPECT_EQ(read(root / "C" / "zelko" / "start.bat"), "start C:\\ZELKO\\ZELKO_2.EXE\r\nexit\r\n");
    EXPECT_EQ(read(root / "C" / "zelko" / "ZELKO_2.EXE"), "new program");
    // No second, upper-case ZELKO folder appears next to the existing zelko one.
    EXPECT_FALSE(fs::exists(root / "C" / "ZELKO"));
}

// The launcher of the installed package reads the start script: it starts the interface just installed,
// handing on its options.
TEST_F(UpdateFiles, TheLauncherStartsTheInstalledInterface) {
    // The installed program is a shell script that writes the word updated plus its arguments to
    // the file named by KV_OUT.
    put(root / "D" / "ZELKO_7.EXE", "#!/bin/sh\necho \"updated $*\" > \"$KV_OUT\"\nsleep 2\n");
    std::string error;
    ASSERT_TRUE(installInterface(*drives, root / "D" / "ZELKO_7.EXE", "ZELKO_7.EXE", &error)) << error;
    // KV_LAUNCHER is a string literal joined to its neighbours at compile time, and the paths are
    // single-quoted for the shell. The test passes only if the launcher exits with 0 and the
    // script receives exactly --drives and the root.
    const std::string command = "KVESTRA_PROGRAM=/bin/false KVESTRA_QUICK_EXIT=1 KV_OUT='" +
                                (root / "out").string() + "' bash '" KV_LAUNCHER "' --drives '" +
                                root.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read(root / "out"), "updated --drives " + root.string() + "\n");
}

}  // namespace
}  // namespace kv::update
