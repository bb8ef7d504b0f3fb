// The recorder page on a temporary C: and D:: the list and its trimming, playing, seeking, deleting,
// exporting and closing, as the operator does them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <fstream>
#include <iterator>
#include <set>

#include "audio/file_export.h"
#include "audio/wav_header.h"
#include "dialog_fixture.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Reads the whole file as bytes; a path that cannot be opened gives an empty vector, so comparing
// a missing export fails rather than throws.
Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Pumps the Qt event loop in 10 ms slices until the condition holds or the timeout passes, then
// checks once more so a condition met on the last pass still counts; players and export workers
// only advance while events are processed.
template <class F>
bool spinUntil(F until, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!until() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return until();
}

// Fixture around the recorder page; every path is built under the recorder's c() and d() folders.
struct RecorderPage : DialogFixture {
    TF_Recorder& page = *dialogs->F_Recorder;

    // Recordings live under C:\WAV as FileN.WAV, and exports are expected at the same name under
    // D:\WAV.
    fs::path file(int n) const { return recorder.c() / "WAV" / ("File" + std::to_string(n) + ".WAV"); }
    fs::path exported(int n) const { return recorder.d() / "WAV" / ("File" + std::to_string(n) + ".WAV"); }
    // A recording of `audioBytes` bytes as the recorder writes it.
    void record(int n, uint32_t audioBytes) {
        // Writes the header from wav::header for the given audio length, then bytes of the pattern
        // i*5 cut to a char, so copies are checked against varied content rather than zeros.
        const auto h = wav::header(audioBytes);
        std::ofstream out(file(n), std::ios::binary);
        out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
        for (uint32_t i = 0; i < audioBytes; ++i) out.put(char(i * 5));
    }
    void recordAll(std::initializer_list<int> numbers) {
        // Each file gets the same 4096 audio bytes, so only the number tells them apart.
        for (int n : numbers) record(n, 4096);
    }
    std::vector<QString> rows() const {
        std::vector<QString> r;
        for (int i = 0; i < page.LV_Files->count(); ++i) r.push_back(page.LV_Files->item(i)->text());
        return r;
    }
    int selectedRow() const { return page.LV_Files->currentRow(); }
    void doubleTapDelete() { QTest::mouseDClick(page.B_Delete, Qt::LeftButton); }
    // Every key's enabled state and the texts under the bar, to compare before and after.
    std::vector<QString> keys() const {
        std::vector<QString> k;
        for (QPushButton* b : {page.B_Play, page.B_Stop, page.B_Delete, page.B_Export, page.B_Exit})
            k.push_back(b->text() + (b->isEnabled() ? "+" : "-") + (b->isDown() ? "v" : ""));
        k.push_back(page.LV_Files->isEnabled() ? "list+" : "list-");
        return k;
    }
};

TEST(RecorderDialog, ListIsRebuiltOnEveryShowingTrimmedAndTheLastRecordingSelected) {
    struct Case {
        const char* name;
        std::set<int> files;
        std::vector<QString> rows;
        int selected;
        int maxTopIndex;
    };
    // Rows run from 0 to the highest file, gaps read "empty", and the top index sits at its
    // maximum, the row count minus ten: six rows give -4, one gives -9, 200 give 190.
    const Case cases[] = {
        {"files 0, 1 and 5", {0, 1, 5}, {"File0", "File1", "empty", "empty", "empty", "File5"}, 5, -4},
        {"empty folder", {}, {"empty"}, -1, -9},
        {"only File0: nothing selected", {0}, {"File0"}, -1, -9},
        {"a gap at 0", {2}, {"empty", "empty", "File2"}, 2, -7},
        {"every number", {}, {}, 199, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderPage f;
        std::set<int> files = c.files;
        std::vector<QString> rows = c.rows;
        // The 199 marker stands for the every-number case, which builds files and rows 0 to 199
        // here instead of listing 200 of each.
        if (c.selected == 199) {
            for (int i = 0; i < 200; ++i) files.insert(i), rows.push_back(QStringLiteral("File%1").arg(i));
        }
        for (int n : files) f.record(n, 0);
        f.page.show();
        EXPECT_EQ(f.rows(), rows);
        EXPECT_EQ(f.selectedRow(), c.selected);
        EXPECT_EQ(f.page.topIndex(), c.maxTopIndex);
        EXPECT_EQ(f.page.maxTopIndex(), c.maxTopIndex);
        EXPECT_EQ(f.page.TB_Play->value(), 2);
        f.page.close();
    }

    // The next showing reads the folder again.
    RecorderPage f;
    // Show and close once with only File0, then add File3, so the second showing must reread the
    // folder rather than reuse the first list.
    f.recordAll({0});
    f.page.show();
    f.page.close();
    f.recordAll({3});
    f.page.show();
    EXPECT_EQ(f.rows(), (std::vector<QString>{"File0", "empty", "empty", "File3"}));
    EXPECT_EQ(f.selectedRow(), 3);
}

TEST(RecorderDialog, EmptyFolderPlayDeleteAndExportDoNothing) {
    RecorderPage f;
    f.page.show();
    // Snapshot of the keys so the test can show that play, delete and export leave them exactly as
    // they were.
    const auto before = f.keys();
    f.page.B_Play->click();
    f.doubleTapDelete();
    f.page.B_Export->click();
    EXPECT_FALSE(f.page.playing());
    EXPECT_FALSE(f.page.exporting());
    EXPECT_EQ(f.keys(), before);
    EXPECT_EQ(f.recorder.pauses, 0);
    EXPECT_TRUE(f.messages.empty());
    EXPECT_TRUE(f.recorder.questions.empty());
}

TEST(RecorderDialog, DeleteOnADoubleTapDropsTheEmptyRowsAtTheEnd) {
    RecorderPage f;
    f.recordAll({0, 1, 5});
    f.page.show();
    f.page.B_Delete->click();  // a single tap deletes nothing
    EXPECT_TRUE(fs::exists(f.file(5)));
    // The double tap deletes the selected File5; the empty rows 2 to 4 that only led up to it go
    // too, the selection falls back to row 1 and the maximum top index becomes 2 minus ten.
    f.doubleTapDelete();
    EXPECT_FALSE(fs::exists(f.file(5)));
    EXPECT_EQ(f.rows(), (std::vector<QString>{"File0", "File1"}));
    EXPECT_EQ(f.selectedRow(), 1);
    EXPECT_EQ(f.page.maxTopIndex(), -8);

    // A row in the middle only reads "empty"; the list keeps its length.
    f.recordAll({2, 3});
    f.page.close();
    f.page.show();
    // Deleting a middle row leaves an "empty" placeholder so later numbers keep their rows.
    f.page.LV_Files->setCurrentRow(2);
    f.doubleTapDelete();
    EXPECT_EQ(f.rows(), (std::vector<QString>{"File0", "File1", "empty", "File3"}));
    f.doubleTapDelete();  // an "empty" row: nothing
    EXPECT_EQ(f.rows().size(), 4u);
    EXPECT_TRUE(fs::exists(f.file(3)));
}

TEST(RecorderDialog, PlaysARecordingPausingTheLiveAudioAndStopsAtItsEnd) {
    RecorderPage f;
    f.record(0, 0);
    // At 163840 bytes per second, 65536 audio bytes last 0.4 s, which the player reports as
    // 4,000,000 in the 100 ns units the label divides by 1e7.
    f.record(1, 4 * 16384);  // 0.4 s
    f.page.show();
    f.page.B_Play->click();
    ASSERT_TRUE(f.page.playing());
    EXPECT_EQ(f.recorder.pauses, 1);
    EXPECT_EQ(f.page.L_Bytes->text(), "Time:");
    EXPECT_EQ(f.page.L_Progress->text(), "0.0 s");
    EXPECT_EQ(f.keys(), (std::vector<QString>{"Play-v", "Stop+", "Delete-", "Export-", "Close-", "list-"}));
    EXPECT_EQ(f.page.player().duration(), 4'000'000);

    // Waits for the player to reach the end by itself; the page must then fill the bar, show the
    // full time and resume the live audio once.
    ASSERT_TRUE(spinUntil([&] { return !f.page.playing(); }, 5000));
    EXPECT_EQ(f.page.TB_Play->value(), 100);
    EXPECT_EQ(f.page.L_Progress->text(), "0.4 s");
    EXPECT_EQ(f.recorder.resumes, 1);
    EXPECT_EQ(f.keys(), (std::vector<QString>{"Play+", "Stop-", "Delete+", "Export+", "Close+", "list+"}));
}

TEST(RecorderDialog, SeekOnTheBarAndStopByKey) {
    RecorderPage f;
    // 655360 audio bytes at 163840 per second is 4 s, so the end of the bar is 40,000,000 ticks.
    f.record(0, 163840 * 4);  // 4 s
    f.page.show();
    f.page.LV_Files->setCurrentRow(0);
    f.page.B_Play->click();
    ASSERT_TRUE(f.page.playing());
    // A finger (or the held mouse button) on the bar's right end, then dragged to the middle.
    const QPoint end(f.page.TB_Play->width() - 1, f.page.TB_Play->height() / 2);
    // A press at the right edge seeks at once, before any release.
    QTest::mousePress(f.page.TB_Play, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_EQ(f.page.TB_Play->value(), 100);
    EXPECT_EQ(f.page.player().currentTime(), 40'000'000);
    // The move event has no button of its own but LeftButton in its held set, which the bar treats
    // as a drag: half the width gives about 50 and about 2 s, with tolerance for the slider's
    // pixel rounding.
    QMouseEvent move(QEvent::MouseMove, QPointF(f.page.TB_Play->width() / 2, 5), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.page.TB_Play, &move);
    EXPECT_NEAR(f.page.TB_Play->value(), 50, 3);
    EXPECT_NEAR(double(f.page.player().currentTime()), 20'000'000.0, 1'300'000.0);
    // Moving without a button held does not seek.
    const int64_t at = f.page.player().currentTime();
    QMouseEvent hover(QEvent::MouseMove, QPointF(2, 5), QPointF(), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(f.page.TB_Play, &hover);
    EXPECT_EQ(f.page.player().currentTime(), at);

    // Calling the timer slot directly refreshes the label without waiting for the timer; it shows
    // ticks over 1e7 with one decimal.
    f.page.Timer1Timer();
    EXPECT_EQ(f.page.L_Progress->text(), QStringLiteral("%1 s").arg(double(at) / 1e7, 0, 'f', 1));
    // Stopping by key resumes the live audio exactly once and disables Stop again.
    f.page.B_Stop->click();
    EXPECT_FALSE(f.page.playing());
    EXPECT_EQ(f.recorder.resumes, 1);
    EXPECT_FALSE(f.page.B_Stop->isEnabled());
}

TEST(RecorderDialog, PageClosedByTheDeviceWhilePlayingGivesTheLiveAudioBack) {
    RecorderPage f;
    f.record(0, 163840);
    f.record(1, 163840);
    f.page.show();
    f.page.B_Play->click();
    ASSERT_TRUE(f.page.playing());
    // Page 13 in the fixture's page table is the recorder page; closing it there must stop
    // playback just as the Stop key does.
    f.pages.at(13)->close();  // the device's close-page report
    EXPECT_FALSE(f.page.playing());
    EXPECT_EQ(f.recorder.resumes, 1);
    // Shown again: the page is usable at once.
    f.page.show();
    EXPECT_EQ(f.keys(), (std::vector<QString>{"Play+", "Stop-", "Delete+", "Export+", "Close+", "list+"}));
}

TEST(RecorderDialog, AFileThatCannotBePlayedChangesNothing) {
    RecorderPage f;
    f.recordAll({0});
    // Text in place of a WAV header: the page must refuse it without touching the keys.
    std::ofstream(f.file(1)) << "not a recording at all";
    f.page.show();  // File1 selected
    const auto before = f.keys();
    f.page.B_Play->click();
    EXPECT_FALSE(f.page.playing());
    EXPECT_EQ(f.keys(), before);
    EXPECT_EQ(f.recorder.pauses, f.recorder.resumes);  // the live audio plays on

    // PCM WAV, but not the output's format (mono, 44100 Hz).
    {
        // Rewrites the standard PCM header fields at offsets 22, 24, 28 and 32: one channel, 44100
        // Hz, the matching byte rate and block align.
        auto h = wav::header(4096);
        wav::putLe16(&h[22], 1);
        wav::putLe32(&h[24], 44100);
        wav::putLe32(&h[28], 88200);
        wav::putLe16(&h[32], 2);
        std::ofstream out(f.file(1), std::ios::binary);
        out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
        out << std::string(4096, 'a');
    }
    f.page.B_Play->click();
    EXPECT_FALSE(f.page.playing());
    EXPECT_EQ(f.recorder.pauses, f.recorder.resumes);

    // Even File0, a proper recording, must not play when no output is available, and the live
    // audio must not stay paused.
    f.recorder.outputAvailable = false;  // no sound output for the player
    f.page.LV_Files->setCurrentRow(0);
    f.page.B_Play->click();
    EXPECT_FALSE(f.page.playing());
    EXPECT_EQ(f.recorder.pauses, f.recorder.resumes);
}

TEST(RecorderDialog, ExportCopiesToTheUsbDriveWithByteProgress) {
    struct Case {
        const char* name;
        uint32_t audio;
        QString progress;  // the byte count under the bar at the end
    };
    // The byte count includes the 44 header bytes ahead of 600000 audio bytes; the zero-byte file
    // has no header at all.
    const Case cases[] = {
        {"a recording", 600000, "600,044"},
        {"a zero-byte file", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderPage f;
        f.record(0, 0);
        if (c.audio) {
            f.record(7, c.audio);
        } else {
            // Opening and closing an ofstream makes a truly empty file, not even a header.
            std::ofstream(f.file(7)).close();
        }
        f.page.show();
        f.page.B_Export->click();
        // During an export the Stop key becomes Abort and is the only key left enabled.
        EXPECT_EQ(f.page.B_Stop->text(), "Abort");
        EXPECT_EQ(f.keys(),
                  (std::vector<QString>{"Play-", "Abort+", "Delete-", "Export-", "Close-", "list-"}));
        ASSERT_TRUE(spinUntil([&] { return !f.page.exporting(); }));
        EXPECT_EQ(readAll(f.exported(7)), readAll(f.file(7)));
        EXPECT_EQ(f.page.TB_Play->value(), 100);
        EXPECT_EQ(f.page.L_Bytes->text(), "Bytes:");
        EXPECT_EQ(f.page.L_Progress->text(), c.progress);
        EXPECT_EQ(f.keys(),
                  (std::vector<QString>{"Play+", "Stop-", "Delete+", "Export+", "Close+", "list+"}));
        EXPECT_TRUE(f.messages.empty());
        // The export goes through a temporary name; none may be left once it succeeds.
        EXPECT_FALSE(fs::exists(FileExport::temporaryName(f.exported(7))));
    }
}

TEST(RecorderDialog, ExportOverAnExistingFileAsksFirst) {
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "OK" : "Cancel");
        RecorderPage f;
        f.recordAll({0, 1});
        fs::create_directories(f.exported(1).parent_path());
        std::ofstream(f.exported(1)) << "older export";
        f.page.show();
        const auto before = f.keys();
        // recorder.confirmAnswer decides the reply to the overwrite question: false for Cancel,
        // true for OK.
        f.recorder.confirmAnswer = overwrite;
        f.page.B_Export->click();
        EXPECT_EQ(f.recorder.questions, (std::vector<QString>{"File already exists! Overwrite?"}));
        if (!overwrite) {
            EXPECT_FALSE(f.page.exporting());
            EXPECT_EQ(f.keys(), before);
            EXPECT_EQ(readAll(f.exported(1)),
                      (Bytes{'o', 'l', 'd', 'e', 'r', ' ', 'e', 'x', 'p', 'o', 'r', 't'}));
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return !f.page.exporting(); }));
        EXPECT_EQ(readAll(f.exported(1)), readAll(f.file(1)));
    }
}

TEST(RecorderDialog, AbortedExportSaysSoAndLeavesNoPartialFile) {
    RecorderPage f;
    f.record(0, 16 << 20);  // 16 MiB: far more than the worker copies before the abort is seen
    f.page.show();
    f.page.LV_Files->setCurrentRow(0);
    f.page.B_Export->click();
    ASSERT_TRUE(f.page.exporting());
    // The click disables the key at once, while the worker only ends on a later pass of the event
    // loop.
    f.page.B_Stop->click();  // "Abort"
    EXPECT_FALSE(f.page.B_Stop->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !f.page.exporting(); }));
    EXPECT_EQ(f.messages, (std::vector<QString>{"Can't copy file!"}));
    EXPECT_EQ(f.page.B_Stop->text(), "Stop");
    EXPECT_EQ(f.keys(), (std::vector<QString>{"Play+", "Stop-", "Delete+", "Export+", "Close+", "list+"}));
    // Neither the export nor its temporary file may survive an abort.
    EXPECT_FALSE(fs::exists(f.exported(0)));
    EXPECT_FALSE(fs::exists(FileExport::temporaryName(f.exported(0))));
    EXPECT_TRUE(fs::exists(f.file(0)));  // the recording itself is never touched
}

TEST(RecorderDialog, ExportWithoutAUsbDriveOrWithAFullOne) {
    struct Case {
        const char* name;
        bool usbDrive;
        bool wavIsAFile;     // D:\WAV cannot be made a folder
        bool targetBlocked;  // the copy cannot be written (a full or write-protected drive)
        QString message;
    };
    const Case cases[] = {
        {"no D:", false, false, false, "Can't copy file, please check USB drive!"},
        {"D:\\WAV not creatable", true, true, false, "Can't copy file, please check USB drive!"},
        {"copy cannot be written", true, false, true, "Can't copy file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderPage f;
        f.recordAll({0, 1});
        f.recorder.usbDrive = c.usbDrive;
        // A plain file named WAV on D: keeps the export folder from being made.
        if (c.wavIsAFile) std::ofstream(f.recorder.d() / "WAV") << "x";
        // A folder at the temporary name means the copy itself cannot be written although D:\WAV
        // exists.
        if (c.targetBlocked) fs::create_directories(FileExport::temporaryName(f.exported(1)));
        f.page.show();
        f.page.B_Export->click();
        spinUntil([&] { return !f.page.exporting(); });
        EXPECT_EQ(f.messages, (std::vector<QString>{c.message}));
        EXPECT_EQ(f.keys(),
                  (std::vector<QString>{"Play+", "Stop-", "Delete+", "Export+", "Close+", "list+"}));
        EXPECT_FALSE(fs::is_regular_file(f.exported(1)));
    }
}

TEST(RecorderDialog, CloseFindsTheNextFileUnlessTheMainScreenRecords) {
    struct Case {
        const char* name;
        bool recording;
        bool queueFull;
        int searches;
        size_t sent;
        std::vector<QString> messages;
    };
    // Idle: one search for the next file and one message; while recording the search is skipped
    // but the message still goes; a full queue sends nothing and reports "No WiFi Connection!".
    const Case cases[] = {
        {"idle", false, false, 1, 1, {}},
        {"recording: the file field stays", true, false, 0, 1, {}},
        {"queue full", false, true, 0, 0, {"No WiFi Connection!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderPage f;
        f.recorder.mainRecording = c.recording;
        f.queueFull = c.queueFull;
        f.page.show();
        f.page.B_Exit->click();
        EXPECT_EQ(f.recorder.nextFileSearches, c.searches);
        ASSERT_EQ(f.sent.size(), c.sent);
        if (c.sent) {
            EXPECT_EQ(f.sent[0].bytes, (std::vector<uint8_t>{0x01, 0x0A, 0x00}));
        }
        EXPECT_EQ(f.messages, c.messages);
    }
}

TEST(RecorderDialog, PageReportsScrollTheRebuiltList) {
    RecorderPage f;
    for (int n = 0; n < 15; ++n) f.record(n, 0);
    f.page.show();
    EXPECT_EQ(f.page.topIndex(), 5);  // row 14 at the bottom of ten
    // Report 7 with value 1 scrolls the list up by one row.
    f.pages.showReport(13, 7, Words{1}.view());
    EXPECT_EQ(f.page.topIndex(), 4);
    // Report 0 scrolls back down, and a second one stays at 5, the largest top index for 15 rows.
    f.pages.showReport(13, 0, Words{0}.view());
    f.pages.showReport(13, 0, Words{0}.view());  // at the end already
    EXPECT_EQ(f.page.topIndex(), 5);
}

}  // namespace
}  // namespace kv::test
