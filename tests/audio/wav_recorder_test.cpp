/*
 * Drives `WavRecorder` against a temporary folder that stands in for drive C, mapped through the
 * fixture's `drive()` hooks. The tests check the bytes written, the file numbering, refusals to
 * start, stops on write errors, log lines, progress text and size limits. `FailingFile` and
 * `DiscardFile` replace the real `RecordFile` through the recorder's file factory. Most tests
 * follow the same order: `findNextFile()` picks a number, `toggle()` starts recording,
 * `writeBlock()` appends 2048-byte blocks, and `toggle()` or `stop()` ends the recording. Expected
 * files are compared byte for byte with `canonicalHeader` plus the blocks written.
 */
#include "audio/wav_recorder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/wav_header.h"
#include "platform/drives.h"
#include "platform/log.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A missing file gives an empty vector.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The header a player expects for `data` bytes of 40960 Hz 16-bit stereo PCM, spelled out byte by byte.
std::vector<uint8_t> canonicalHeader(uint32_t data) {
    // Encodes a value as 4 little-endian bytes, as WAV size fields are stored.
    auto le = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    std::vector<uint8_t> h{'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after its own 8 bytes: 44 - 8 = 36 header bytes plus the
    // audio.
    auto riff = le(data + 36);
    h.insert(h.end(), riff.begin(), riff.end());
    const std::vector<uint8_t> fmt{'W',  'A', 'V', 'E', 'f', 'm',  't',  ' ', 16,  0,    0,
                                   0,    1,   0,   2,   0,   0x00, 0xA0, 0,   0,   0x00, 0x80,
                                   0x02, 0,   4,   0,   16,  0,    'd',  'a', 't', 'a'};
    h.insert(h.end(), fmt.begin(), fmt.end());
    auto d = le(data);
    h.insert(h.end(), d.begin(), d.end());
    return h;
}

// Makes a 2048-byte block whose pattern depends on `n`, so a block lost or swapped in the file
// shows up in the byte comparison.
std::array<uint8_t, 2048> block(int n) {
    std::array<uint8_t, 2048> b;
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(n * 7 + i * 13);
    return b;
}

// A disk behind the recorder that starts failing after `okAppends` appends; the failing append may still
// put part of its bytes down, as a filling disk does.
class FailingFile : public RecordFile {
  public:
    FailingFile(std::unique_ptr<RecordFile> real, int okAppends, size_t partial, bool failPatches)
        : real_(std::move(real)), left_(okAppends), partial_(partial), failPatches_(failPatches) {}
    // `left_` counts down on each append. The first `okAppends` appends go to the real file, and
    // every later one fails after optionally writing its first `partial` bytes.
    bool append(const uint8_t* d, size_t n) override {
        if (left_-- > 0) return real_->append(d, n);
        if (partial_) real_->append(d, std::min(partial_, n));
        return false;
    }
    bool writeAt(uint64_t o, const uint8_t* d, size_t n) override {
        // Patches fail only once `left_` is below 0, which happens after the first failed append.
        // Patches written before that, such as the header sizes, still succeed.
        return !(failPatches_ && left_ < 0) && real_->writeAt(o, d, n);
    }
    bool truncate(uint64_t s) override { return real_->truncate(s); }
    bool sync() override { return real_->sync(); }
    bool close() override { return real_->close(); }

  private:
    std::unique_ptr<RecordFile> real_;
    int left_;
    size_t partial_;
    bool failPatches_;
};

// Keeps nothing: for recordings too long to put on the test disk.
class DiscardFile : public RecordFile {
  public:
    // Every call reports success and nothing reaches the disk, so no file appears under the drive.
    bool append(const uint8_t*, size_t) override { return true; }
    bool writeAt(uint64_t, const uint8_t*, size_t) override { return true; }
    bool truncate(uint64_t) override { return true; }
    bool sync() override { return true; }
    bool close() override { return true; }
};

struct RecorderFixture : ::testing::Test {
    QTemporaryDir tmp;
    // This folder plays drive C. `drive()` maps "C:\..." names into it.
    fs::path c = fs::path(tmp.path().toStdString()) / "C";
    // The free space reported to the recorder; the tests change it to force or lift a refusal.
    std::optional<uint64_t> free = 2'000'000'000;
    bool driveAbsent = false;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        fs::create_directories(c);
    }
    WavRecorder::Drive drive() {
        // Only names starting with "C:\" are mapped, and only while `driveAbsent` is false. For
        // example, "C:\WAV\File0.WAV" becomes `c / "WAV/File0.WAV"`.
        return {[this](std::string_view dos) -> std::optional<fs::path> {
                    if (driveAbsent || dos.substr(0, 3) != "C:\\") return std::nullopt;
                    std::string rest(dos.substr(3));
                    for (char& ch : rest)
                        if (ch == '\\') ch = '/';
                    return c / rest;
                },
                [this] { return free; }};
    }
    fs::path wav(int n) { return c / "WAV" / ("File" + std::to_string(n) + ".WAV"); }
    // Puts a one-byte file at `wav(n)`, so that number counts as taken.
    void touch(int n) {
        fs::create_directories(c / "WAV");
        std::ofstream(wav(n)) << "x";
    }
};

TEST_F(RecorderFixture, RecordingHoldsHeaderAndBlocksByteForByte) {
    WavRecorder rec(drive());
    rec.findNextFile();
    EXPECT_EQ(rec.fileText(), "Next File: File0");
    ASSERT_EQ(rec.toggle(), WavRecorder::Result{});
    EXPECT_TRUE(rec.recording());
    EXPECT_EQ(readAll(wav(0)), canonicalHeader(0));  // placeholder sizes while recording

    // After 10 blocks of 2048 bytes, the expected header sizes are data 20480 and RIFF 20516.
    std::vector<uint8_t> expected = canonicalHeader(10 * 2048);
    for (int i = 0; i < 10; ++i) {
        auto b = block(i);
        rec.writeBlock(b.data(), 1 + i);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    EXPECT_EQ(rec.recordedBytes(), 20480);
    auto r = rec.toggle();
    EXPECT_FALSE(rec.recording());
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_TRUE(r.fileTextChanged);
    EXPECT_EQ(rec.fileText(), "Next File: File1");
    auto file = readAll(wav(0));
    EXPECT_EQ(file.size(), 44u + 20480u);
    EXPECT_EQ(file, expected);  // RIFF size 20516, data size 20480
}

TEST_F(RecorderFixture, HeaderSizesFollowEverySecondOfAudio) {
    WavRecorder rec(drive());
    rec.findNextFile();
    rec.toggle();
    auto b = block(1);
    // The stream has 4-byte frames at 40960 Hz, which is 163840 bytes a second, or exactly 80
    // blocks. After 79 blocks the header still holds its placeholder sizes.
    for (int i = 0; i < 79; ++i) rec.writeBlock(b.data(), 1);
    auto early = readAll(wav(0));
    EXPECT_EQ(std::vector<uint8_t>(early.begin(), early.begin() + 44), canonicalHeader(0));
    // Block 80 triggers the header update to 80 × 2048. Block 81 is written but is not yet counted
    // in the header.
    for (int i = 0; i < 2; ++i) rec.writeBlock(b.data(), 1);
    auto file = readAll(wav(0));
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 44), canonicalHeader(80 * 2048));
    EXPECT_EQ(file.size(), 44u + 81 * 2048);
}

TEST_F(RecorderFixture, NextFileSkipsExistingFilesBeforeAndAfterARecording) {
    // Number 6 is the first gap. Number 7 is taken, so after File6 the next free number is 8.
    for (int n : {0, 1, 2, 3, 4, 5, 7}) touch(n);
    WavRecorder rec(drive());
    rec.findNextFile();
    EXPECT_EQ(rec.recordFileIndex(), 6);
    rec.toggle();
    EXPECT_EQ(rec.recordFileName(), "C:\\WAV\\File6.WAV");
    EXPECT_TRUE(fs::exists(wav(6)));
    rec.toggle();
    EXPECT_EQ(rec.recordFileIndex(), 8);
    EXPECT_EQ(rec.fileText(), "Next File: File8");
}

TEST_F(RecorderFixture, StartNeverOverwritesAFileThatAppearedMeanwhile) {
    WavRecorder rec(drive());
    rec.findNextFile();
    EXPECT_EQ(rec.recordFileIndex(), 0);
    touch(0);  // copied in after the number was found
    touch(1);
    rec.toggle();
    // Numbers 0 and 1 were taken after the search, so the start looks again and uses 2 instead of
    // overwriting.
    EXPECT_EQ(rec.recordFileName(), "C:\\WAV\\File2.WAV");
    EXPECT_EQ(readAll(wav(0)), std::vector<uint8_t>{'x'});
    rec.toggle();
    EXPECT_EQ(readAll(wav(2)).size(), 44u);
}

TEST_F(RecorderFixture, LastFreeNumberUsedLeavesNoSpace) {
    // Numbers 0 to 198 are taken. Once 199 is used, index 200 means no number is left, and a
    // further start is refused without recording.
    for (int n = 0; n < 199; ++n) touch(n);
    WavRecorder rec(drive());
    rec.findNextFile();
    EXPECT_EQ(rec.fileText(), "Next File: File199");
    rec.toggle();
    rec.toggle();
    EXPECT_EQ(rec.recordFileIndex(), 200);
    EXPECT_EQ(rec.fileText(), "No space for new File!");
    EXPECT_EQ(rec.toggle(), (WavRecorder::Result{"No Space for new File!", false}));
    EXPECT_FALSE(rec.recording());
}

TEST_F(RecorderFixture, StartRefusedWithoutFolderOrSpace) {
    struct Case {
        const char* name;
        std::optional<uint64_t> free;
        bool folderBlocked;
        const char* message;
    } cases[] = {
        {"free space just enough", 1'200'000'001, false, ""},
        {"free space at the limit", 1'200'000'000, false, "No Space for new File!"},
        {"free space unknown", std::nullopt, false, "No Space for new File!"},
        {"folder not creatable", 2'000'000'000, true, "Can't create directory!"},
    };
    // Each case rebuilds drive C from scratch. A plain file at the drive's folder makes creating
    // `C:\WAV` fail.
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        fs::remove_all(c);
        if (cs.folderBlocked)
            std::ofstream(c) << "a file where the drive's folder should be";
        else
            fs::create_directories(c);  // C: exists, C:\WAV not yet: created on start
        free = cs.free;
        WavRecorder rec(drive());
        rec.findNextFile();
        auto r = rec.toggle();
        EXPECT_EQ(r.message, cs.message);
        // A start counts as successful only when the message is empty, and only then does File0
        // exist.
        EXPECT_EQ(rec.recording(), *cs.message == 0);
        EXPECT_EQ(fs::exists(wav(0)), *cs.message == 0);
        fs::remove_all(c);
    }
}

TEST_F(RecorderFixture, CreateFailureBlocksLaterStarts) {
    // This factory returns no file, which simulates failing to create one.
    WavRecorder rec(drive(), QLocale::c(), [](const fs::path&) { return std::unique_ptr<RecordFile>(); });
    rec.findNextFile();
    EXPECT_EQ(rec.toggle(), (WavRecorder::Result{"Error on creating File!", false}));
    EXPECT_FALSE(rec.recording());
    // After a create failure, index 256 blocks every later start until `findNextFile()` runs
    // again, while the text still shows File0.
    EXPECT_EQ(rec.recordFileIndex(), 256);
    EXPECT_EQ(rec.fileText(), "Next File: File0");
    EXPECT_EQ(rec.toggle().message, "No Space for new File!");
    rec.findNextFile();  // the recorder dialog finds the number again
    EXPECT_EQ(rec.recordFileIndex(), 0);
}

TEST_F(RecorderFixture, HeaderWriteFailureAtStartIsACreateError) {
    // "/dev/full" opens but every write fails with no space, so the header write at start fails.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    WavRecorder rec(drive(), QLocale::c(), [](const fs::path&) { return createRecordFile("/dev/full"); });
    rec.findNextFile();
    EXPECT_EQ(rec.toggle().message, "Error on creating File!");
    EXPECT_FALSE(rec.recording());
}

TEST_F(RecorderFixture, FailingAppendStopsAndCompletesWhatWasWritten) {
    struct Case {
        const char* name;
        size_t partial;
        bool failPatches;
    } cases[] = {{"disk full on a block boundary", 0, false},
                 {"disk full inside a block", 1000, false},
                 {"drive gone", 0, true}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        fs::remove_all(c / "WAV");
        // The header and 5 blocks go down, the sixth block fails.
        WavRecorder rec(drive(), QLocale::c(), [&](const fs::path& p) {
            // Six appends succeed: the header and five blocks. The sixth block's append fails.
            return std::make_unique<FailingFile>(createRecordFile(p), 6, cs.partial, cs.failPatches);
        });
        rec.findNextFile();
        rec.toggle();
        std::vector<uint8_t> expected = canonicalHeader(5 * 2048);
        WavRecorder::Result r;
        for (int i = 0; i < 8 && rec.recording(); ++i) {
            auto b = block(i);
            r = rec.writeBlock(b.data(), 1);
            // Only the first five blocks are expected in the file. In the partial case the 1000
            // bytes of the failed block must not remain, since the expected file ends after block
            // 4.
            if (i < 5) expected.insert(expected.end(), b.begin(), b.end());
        }
        EXPECT_FALSE(rec.recording());
        EXPECT_EQ(r.message, "Error on writing File!");
        EXPECT_TRUE(r.fileTextChanged);
        EXPECT_EQ(rec.fileText(), "Next File: File1");
        if (!cs.failPatches) {
            EXPECT_EQ(readAll(wav(0)), expected);
        }
        // Once stopped, `writeBlock` writes nothing and returns an empty `Result`.
        EXPECT_EQ(rec.writeBlock(block(9).data(), 32), WavRecorder::Result{});  // nothing more is written
    }
}

// The program's log: each start with its file, each refusal with its message, each stop with its cause.
TEST_F(RecorderFixture, LogTellsStartsRefusalsAndStopsWithTheirCause) {
    LogCapture log;
    // Zero free space makes the first start a logged refusal. The value is raised before the next
    // start.
    free = 0;
    WavRecorder rec(drive(), QLocale::c(), [&](const fs::path& p) {
        // The second file fails on its third block.
        if (p.filename() == "File1.WAV")
            return std::unique_ptr<RecordFile>(
                std::make_unique<FailingFile>(createRecordFile(p), 3, 0, false));
        return createRecordFile(p);
    });
    rec.findNextFile();
    rec.toggle();
    free = 2'000'000'000;
    rec.toggle();
    // Three blocks of 2048 bytes give the 6144 bytes logged for File0.
    for (int i = 0; i < 3; ++i) rec.writeBlock(block(i).data(), 1);
    rec.toggle();
    rec.toggle();
    // File1's third append, its second block, fails, so the log shows 4096 bytes and a write
    // error.
    for (int i = 0; i < 4 && rec.recording(); ++i) rec.writeBlock(block(i).data(), 1);
    rec.toggle();
    // `stop()` ends the recording that the previous toggle started, and the log names the
    // program's end as the cause.
    rec.stop();
    const std::string wavFolder = (c / "WAV").string();
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "recording: not started: No Space for new File!",
                  "recording: started C:\\WAV\\File0.WAV (" + wavFolder + "/File0.WAV)",
                  "recording: stopped C:\\WAV\\File0.WAV by the record key after 6144 bytes of audio",
                  "recording: started C:\\WAV\\File1.WAV (" + wavFolder + "/File1.WAV)",
                  "recording: stopped C:\\WAV\\File1.WAV on a write error after 4096 bytes of audio",
                  "recording: started C:\\WAV\\File2.WAV (" + wavFolder + "/File2.WAV)",
                  "recording: stopped C:\\WAV\\File2.WAV as the program ends after 0 bytes of audio",
              }));
}

TEST_F(RecorderFixture, ProgressTextEvery32ndFrameInTheLocale) {
    WavRecorder rec(drive(), QLocale(QLocale::German, QLocale::Germany),
                    [](const fs::path&) { return std::make_unique<DiscardFile>(); });
    rec.findNextFile();
    rec.toggle();
    auto b = block(0);
    // The progress text changes only when the second argument is a multiple of 32: 31 leaves it
    // unchanged and 64 updates it.
    EXPECT_FALSE(rec.writeBlock(b.data(), 31).fileTextChanged);
    EXPECT_TRUE(rec.writeBlock(b.data(), 64).fileTextChanged);
    EXPECT_EQ(rec.fileText(), "File0: 0,0 MByte");
    // There are 2 + 523997 + 1 = 524000 blocks in all, and `DiscardFile` keeps them off the disk.
    for (int i = 0; i < 523997; ++i) rec.writeBlock(b.data(), 1);
    rec.writeBlock(b.data(), 96);
    EXPECT_EQ(rec.recordedBytes(), 1'073'152'000);  // 524,000 blocks
    // 1073152000 bytes in megabytes of 10^6 is 1073.152. It shows with one decimal and German
    // separators as "1.073,2".
    EXPECT_EQ(rec.fileText(), "File0: 1.073,2 MByte");
}

TEST_F(RecorderFixture, StopsByItselfJustPastOneGibibyte) {
    WavRecorder rec(drive(), QLocale::c(), [](const fs::path&) { return std::make_unique<DiscardFile>(); });
    rec.findNextFile();
    rec.toggle();
    auto b = block(0);
    // 524288 × 2048 bytes is exactly 2^30, and the recording continues at that size.
    for (int i = 0; i < 524288; ++i) ASSERT_TRUE(rec.writeBlock(b.data(), 1).message.isEmpty());
    EXPECT_TRUE(rec.recording());  // exactly 2^30 bytes: still recording
    auto r = rec.writeBlock(b.data(), 1);
    EXPECT_FALSE(rec.recording());
    // The block that went past the limit still counts: 2^30 + 2048 = 1073743872.
    EXPECT_EQ(rec.recordedBytes(), 1073743872);
    EXPECT_TRUE(r.fileTextChanged);
    // The discarded File0 never existed on disk, so the number search finds 0 free again.
    EXPECT_EQ(rec.fileText(), "Next File: File0");  // discarded file never appeared on disk
}

TEST_F(RecorderFixture, FileFullAsFarAsItsHeaderCountsGoesOnInTheNextFreeFile) {
    // A file limit of 3 blocks stands for the 32-bit sizes of the header; File1 exists already.
    touch(1);
    // Limits are given in the order total, then per file. A per-file limit of 3 blocks makes the
    // fourth block open a new file.
    WavRecorder rec(drive(), QLocale::c(), createRecordFile, WavRecorder::Limits{1 << 30, 3 * 2048});
    rec.findNextFile();
    rec.toggle();
    std::vector<uint8_t> first = canonicalHeader(3 * 2048), second = canonicalHeader(2 * 2048);
    for (int i = 0; i < 5; ++i) {
        auto b = block(i);
        const auto r = rec.writeBlock(b.data(), 1);
        EXPECT_TRUE(r.message.isEmpty()) << i;
        // Blocks 0 to 2 fill File0. File1 already exists, so blocks 3 and 4 go to File2 with its
        // own header counting 2 blocks.
        auto& file = i < 3 ? first : second;
        file.insert(file.end(), b.begin(), b.end());
        if (i == 3) {
            EXPECT_TRUE(r.fileTextChanged);
            EXPECT_EQ(rec.fileText(), "File2: 0.0 MByte");
        }
    }
    EXPECT_TRUE(rec.recording());
    EXPECT_EQ(rec.recordFileIndex(), 2);
    rec.toggle();
    EXPECT_EQ(readAll(wav(0)), first);   // closed whole, with its sizes
    EXPECT_EQ(readAll(wav(2)), second);  // every later block, none lost
    EXPECT_EQ(rec.fileText(), "Next File: File3");
    // The real limit: the largest whole number of blocks whose RIFF size (audio + 36) fits 32 bits.
    EXPECT_EQ(WavRecorder::kWavLimitBytes, 4294965248u);
    // 4294965248 is 2^32 - 2048, the largest multiple of 2048 for which adding 36 still fits in 32
    // bits.
    EXPECT_LE(WavRecorder::kWavLimitBytes + 36, 0xFFFFFFFFull);
    EXPECT_GT(WavRecorder::kWavLimitBytes + 2048 + 36, 0xFFFFFFFFull);
}

TEST_F(RecorderFixture, StopAlwaysStopsAndExitCompletesTheFile) {
    {
        WavRecorder rec(drive());
        rec.findNextFile();
        rec.toggle();
        auto b = block(3);
        rec.writeBlock(b.data(), 1);
        driveAbsent = true;  // the drive vanished while recording: the key still stops
        auto r = rec.toggle();
        EXPECT_FALSE(rec.recording());
        EXPECT_TRUE(r.message.isEmpty());
        driveAbsent = false;
    }
    {
        WavRecorder rec(drive());
        rec.findNextFile();
        // The first recorder's File0 is still on disk, so this one takes number 1.
        EXPECT_EQ(rec.recordFileIndex(), 1);
        rec.toggle();
        auto b = block(4);
        rec.writeBlock(b.data(), 1);
    }  // program exit while recording
    auto file = readAll(wav(1));
    ASSERT_EQ(file.size(), 44u + 2048u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 44), canonicalHeader(2048));
}

TEST_F(RecorderFixture, RecordsOntoTheProgramsDriveC) {
    FolderDriveMap drives(c);
    auto free = drives.freeBytes('C');
    // The real drive map is used here, so the test is skipped when the disk under the temporary
    // folder does not have more than the recorder's minimum free space.
    if (!free || *free <= uint64_t(WavRecorder::kMinFreeBytes)) GTEST_SKIP() << "test disk too full";
    WavRecorder rec(WavRecorder::driveOf(drives));
    rec.findNextFile();
    ASSERT_EQ(rec.toggle(), WavRecorder::Result{});
    auto b = block(5);
    rec.writeBlock(b.data(), 1);
    rec.toggle();
    EXPECT_EQ(fs::file_size(wav(0)), 44u + 2048u);
    EXPECT_EQ(rec.fileText(), "Next File: File1");
}

}  // namespace
}  // namespace kv
