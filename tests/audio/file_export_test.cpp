/*
 * Drives FileExport through whole copies, a full drive, a failing flush, an abort and missing
 * paths, and checks what stays on disk afterwards. Each test starts a copy and then pumps the Qt
 * event loop with spinUntil until the outcome callback has fired, so progress and outcome are seen
 * only as events delivered to this thread. A file factory handed to FileExport swaps the real
 * RecordFile for TestFile, which cuts appends at a byte budget and can fail its flush. The checks
 * cover the target's bytes, the temporary name and the order of progress reports.
 */
#include "audio/file_export.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, so comparisons with it still run.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, size_t bytes, uint8_t seed) {
    Bytes b(bytes);
    // Byte i is seed + 31·i mod 256: seed 1 gives 1, 32, 63, 94 and seed 9 gives 9, 40, 71, so two
    // seeds differ at every offset.
    for (size_t i = 0; i < bytes; ++i) b[i] = uint8_t(seed + i * 31);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A drive that fills up after `room` bytes, or whose flush fails; it notes whether the target was already
// in place when the data was flushed.
class TestFile : public RecordFile {
  public:
    TestFile(std::unique_ptr<RecordFile> real, size_t room, bool syncFails, fs::path target,
             bool* targetAtSync)
        : real_(std::move(real)),
          room_(room),
          syncFails_(syncFails),
          target_(std::move(target)),
          targetAtSync_(targetAtSync) {}
    bool append(const uint8_t* d, size_t n) override {
        // An append that passes the budget writes only the bytes that fit, then reports failure,
        // leaving a partly written file as a full drive would; room 10 with n 2048 writes 10 bytes
        // and returns false.
        if (n > room_) {
            real_->append(d, room_);
            room_ = 0;
            return false;
        }
        room_ -= n;
        return real_->append(d, n);
    }
    bool writeAt(uint64_t o, const uint8_t* d, size_t n) override { return real_->writeAt(o, d, n); }
    bool truncate(uint64_t s) override { return real_->truncate(s); }
    bool sync() override {
        *targetAtSync_ = fs::exists(target_);
        // With syncFails the real flush is skipped and failure is returned.
        return !syncFails_ && real_->sync();
    }
    bool close() override { return real_->close(); }

  private:
    std::unique_ptr<RecordFile> real_;
    size_t room_;
    bool syncFails_;
    fs::path target_;
    bool* targetAtSync_;
};

struct CopyRun {
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    std::optional<FileExport::Outcome> outcome;
};

// Pumps events in 10 ms slices for up to 20 s, then checks once more, so a condition met on the
// last pass still counts.
template <class F>
bool spinUntil(F until, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!until() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return until();
}

TEST(FileExport, ReplacesTheTargetOnlyWithTheWholeFlushedCopy) {
    struct Case {
        const char* name;
        size_t source;  // bytes of the source
        size_t room;    // bytes the drive takes
        bool syncFails;
        FileExport::Outcome outcome;
    };
    // SIZE_MAX room means the drive never fills; in the third case one whole piece plus 10 bytes
    // fit, so the copy fails during the second of three pieces.
    const Case cases[] = {
        {"copied", 3 * FileExport::kPieceBytes + 100, SIZE_MAX, false, FileExport::Outcome::Copied},
        {"empty source", 0, SIZE_MAX, false, FileExport::Outcome::Copied},
        {"drive full in the second piece", 3 * FileExport::kPieceBytes, FileExport::kPieceBytes + 10, false,
         FileExport::Outcome::Failed},
        {"flush to the drive fails", 1000, SIZE_MAX, true, FileExport::Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path source = dir.path() / "File4.WAV", target = dir.path() / "D" / "File4.WAV";
        fs::create_directories(target.parent_path());
        writeFile(source, c.source, 1);
        writeFile(target, 500, 9);  // an older export of the same number
        const Bytes old = readAll(target);
        bool targetAtSync = false;
        CopyRun run;
        FileExport copy(
            [&](uint64_t done, uint64_t total) {
                run.progress.push_back({done, total});
            },
            [&](FileExport::Outcome o) { run.outcome = o; },
            [&](const fs::path& p) {
                // Each file the export creates is wrapped in TestFile with this case's budget and
                // flush result; the final target is passed for the check at sync.
                return std::make_unique<TestFile>(createRecordFile(p), c.room, c.syncFails, target,
                                                  &targetAtSync);
            });
        ASSERT_TRUE(copy.start(source, target));
        EXPECT_FALSE(copy.start(source, target));  // one at a time
        ASSERT_TRUE(spinUntil([&] { return run.outcome.has_value(); }));
        EXPECT_FALSE(copy.running());
        EXPECT_EQ(*run.outcome, c.outcome);
        EXPECT_FALSE(fs::exists(FileExport::temporaryName(target)));  // never a partial copy left
        if (c.outcome == FileExport::Outcome::Copied) {
            EXPECT_EQ(readAll(target), readAll(source));
            EXPECT_TRUE(targetAtSync);  // the old file stood until the new one was on the drive
            ASSERT_FALSE(run.progress.empty());
            // The last report has done equal to total, both the source size; the empty source must
            // still report once, as (0, 0).
            EXPECT_EQ(run.progress.back(), (std::pair<uint64_t, uint64_t>{c.source, c.source}));
        } else {
            EXPECT_EQ(readAll(target), old);  // the older export is untouched
        }
        // Progress may repeat a value but must never move backwards.
        for (size_t i = 1; i < run.progress.size(); ++i)
            EXPECT_LE(run.progress[i - 1].first, run.progress[i].first);
    }
}

TEST(FileExport, AbortEndsTheCopyAtOnceAndLeavesNothing) {
    test::TempDir dir;
    const fs::path source = dir.path() / "File0.WAV", target = dir.path() / "File0-copy.WAV";
    // 64 pieces keep the copy running long enough to be stopped after its first progress report.
    writeFile(source, 64 * FileExport::kPieceBytes, 3);
    CopyRun run;
    FileExport copy(
        [&](uint64_t done, uint64_t total) {
            run.progress.push_back({done, total});
        },
        [&](FileExport::Outcome o) { run.outcome = o; });
    ASSERT_TRUE(copy.start(source, target));
    ASSERT_TRUE(spinUntil([&] { return !run.progress.empty(); }));
    QElapsedTimer t;
    t.start();
    copy.abort();
    ASSERT_TRUE(spinUntil([&] { return run.outcome.has_value(); }));
    // Timed from abort to the outcome, so the copy must not work through its remaining pieces
    // first.
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(*run.outcome, FileExport::Outcome::Aborted);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(FileExport::temporaryName(target)));
}

TEST(FileExport, MissingSourceOrFolderFails) {
    test::TempDir dir;
    writeFile(dir.path() / "File1.WAV", 10, 0);
    const std::pair<fs::path, fs::path> cases[] = {
        {dir.path() / "File9.WAV", dir.path() / "out.WAV"},
        {dir.path() / "File1.WAV", dir.path() / "no-such-folder" / "out.WAV"},
    };
    for (const auto& [source, target] : cases) {
        CopyRun run;
        // No progress callback is given; the export must run without one.
        FileExport copy(nullptr, [&](FileExport::Outcome o) { run.outcome = o; });
        // start accepts the request even with a missing path; the failure arrives later through
        // the outcome callback.
        ASSERT_TRUE(copy.start(source, target));
        ASSERT_TRUE(spinUntil([&] { return run.outcome.has_value(); }));
        EXPECT_EQ(*run.outcome, FileExport::Outcome::Failed) << source << " -> " << target;
        EXPECT_FALSE(fs::exists(target));
    }
}

}  // namespace
}  // namespace kv
