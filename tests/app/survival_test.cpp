// What the program leaves behind when it dies or its drive fills up, and how fast it stops: a recording
// killed with SIGKILL still plays with at most its last second lost; on a drive that fills up mid-recording
// the file is whole up to the last block written and the operator is told; every thread the program starts
// is gone within a second of the stop, also while the bridge does not answer, the rotator stays silent or
// an export runs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "audio/wav_reader.h"
#include "audio/wav_recorder.h"
#include "dialogs/kro_dialog.h"
#include "dialogs/recorder_dialog.h"
#include "screen/main_form.h"
#include "state/receiver_state.h"
#include "support/loopback_options.h"

namespace kv {
namespace {

constexpr uint64_t kHeaderBytes = 44;
constexpr uint64_t kBytesPerSecond = 40960 * 4;  // 16-bit stereo at 40960 samples a second

// The operator's program as a separate process, recording (see kvestra-drive).
struct DriveProcess {
    QProcess process;
    QString out;

    void start(const QString& drives, const QStringList& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(KVESTRA_DRIVE));
        process.setArguments(QStringList{"--simulate", "--windowed", "--audio", "null", "--backlight", "none",
                                         "--no-poweroff", "--drives", drives, "--record"} +
                             extra);
        process.start();
    }
    bool waitFor(const QString& text, int ms) {
        return QTest::qWaitFor(
                   [&] {
                       process.waitForReadyRead(20);
                       out += QString::fromLocal8Bit(process.readAllStandardOutput());
                       return out.contains(text) || process.state() == QProcess::NotRunning;
                   },
                   ms) &&
               out.contains(text);
    }
};

uint64_t fileSize(const QString& path) { return uint64_t(QFileInfo(path).size()); }

// The sizes the header gives, read straight from the file.
struct HeaderSizes {
    uint32_t riff = 0, data = 0;
};
HeaderSizes headerSizes(const QString& path) {
    QFile f(path);
    HeaderSizes h;
    if (!f.open(QIODevice::ReadOnly)) return h;
    const QByteArray b = f.read(kHeaderBytes);
    if (b.size() != qsizetype(kHeaderBytes)) return h;
    auto word = [&](int at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
               uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
    };
    h.riff = word(4);
    h.data = word(40);
    return h;
}

// Plays the whole file as the recorder page would; returns the audio bytes it played.
uint64_t playableBytes(const QString& path) {
    WavReader reader;
    if (reader.open(path.toStdString()) != WavError::None) return 0;
    std::vector<uint8_t> piece(65536);
    uint64_t total = 0;
    while (size_t n = reader.read(piece.data(), piece.size())) total += n;
    return total;
}

TEST(Survival, RecordingKilledWithSigkillPlaysWithAtMostOneSecondLost) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.path() + "/C/WAV/File0.WAV";
    // Two kills: one early in the recording, one after several header refreshes and at an odd moment.
    for (const uint64_t seconds : {uint64_t(1), uint64_t(4)}) {
        SCOPED_TRACE(seconds);
        QFile::remove(file);
        DriveProcess drive;
        drive.start(tmp.path());
        ASSERT_TRUE(drive.waitFor("drive: recording", 60000)) << drive.out.toStdString();
        const uint64_t target = kHeaderBytes + seconds * kBytesPerSecond + 37 * 2048;
        ASSERT_TRUE(QTest::qWaitFor([&] { return fileSize(file) >= target; }, 60000)) << fileSize(file);
        drive.process.kill();  // SIGKILL: no stop, no header completion
        ASSERT_TRUE(drive.process.waitForFinished(10000));
        ASSERT_EQ(drive.process.exitStatus(), QProcess::CrashExit);

        const uint64_t written = fileSize(file) - kHeaderBytes;  // every appended block reached the file
        const HeaderSizes h = headerSizes(file);
        EXPECT_EQ(written % 2048, 0u);
        EXPECT_EQ(h.data % 2048, 0u);
        EXPECT_EQ(h.riff, h.data + 36);
        EXPECT_LE(h.data, written);
        // A player that trusts the header loses at most the last second; the recorder page's own reader
        // takes the size from the file where the header falls short, and plays every block.
        EXPECT_LE(written - h.data, kBytesPerSecond) << "more than one second of audio lost";
        EXPECT_EQ(playableBytes(file), written);
        EXPECT_GE(h.data, seconds * kBytesPerSecond);
    }
}

TEST(Survival, DriveFullMidRecordingKeepsTheWholeBlocksAndTellsTheOperator) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.path() + "/C/WAV/File0.WAV";
    // The drive holds this much of a file: the header, 150 whole blocks and part of the next one.
    constexpr rlim_t kRoom = kHeaderBytes + 150 * 2048 + 1000;
    DriveProcess drive;
    drive.process.setChildProcessModifier([] {
        // A write past the limit fails (EFBIG) instead of ending the process, like a write to a full drive.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kRoom, kRoom};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    drive.start(tmp.path());
    ASSERT_TRUE(drive.waitFor("drive: recording", 60000)) << drive.out.toStdString();
    ASSERT_TRUE(drive.waitFor("text=" + WavRecorder::kWriteError, 60000)) << drive.out.toStdString();
    drive.process.terminate();
    ASSERT_TRUE(drive.process.waitForFinished(20000));
    EXPECT_EQ(drive.process.exitStatus(), QProcess::NormalExit);

    const HeaderSizes h = headerSizes(file);
    EXPECT_EQ(fileSize(file), kHeaderBytes + 150 * 2048) << "the half-written block is cut away";
    EXPECT_EQ(h.data, 150u * 2048);
    EXPECT_EQ(h.riff, h.data + 36);
    EXPECT_EQ(playableBytes(file), h.data);
}

// Threads of this process that the program started: std::thread takes the name of the thread that made
// it, so they carry the main thread's name (Qt's own threads name themselves).
int programThreads() {
    auto nameOf = [](const std::string& path) {
        std::ifstream in(path);
        std::string name;
        std::getline(in, name);
        return name;
    };
    const std::string main = nameOf("/proc/self/comm");
    int n = 0;
    for (const auto& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task.toInt() == ::getpid()) continue;
        if (nameOf("/proc/self/task/" + task.toStdString() + "/comm") == main) ++n;
    }
    return n;
}

// A loopback bridge that never answers a connect: a listener whose queue is full and that never accepts.
struct DeafBridge {
    int listener = -1;
    std::vector<int> fillers;
    uint16_t port = 0;
    DeafBridge() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(s);
        }
    }
    ~DeafBridge() {
        for (int s : fillers) ::close(s);
        if (listener >= 0) ::close(listener);
    }
};

// A loopback rotator that takes datagrams and never answers.
struct SilentRotator {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    uint16_t port = 0;
    SilentRotator() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentRotator() { ::close(fd); }
};

TFMain* mainForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFMain*>(w)) return f;
    return nullptr;
}

// Stops and destroys the program; returns the milliseconds that took.
template <class Program>
qint64 shutDown(std::unique_ptr<Program>& program) {
    const auto begin = std::chrono::steady_clock::now();
    program->stop();
    program.reset();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
        .count();
}

TEST(Survival, EveryThreadStopsWithinOneSecondWhileTheBridgeAndRotatorAreSilent) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    DeafBridge bridge;
    SilentRotator rotator;
    ASSERT_NE(bridge.port, 0);
    ASSERT_NE(rotator.port, 0);
    const int before = programThreads();
    Options o = test::loopbackOptions(tmp.path(), bridge.port, rotator.port);
    o.kroGiven = true;
    auto program = std::make_unique<Program>(o);
    ASSERT_TRUE(program->start());
    TFMain* form = mainForm();
    ASSERT_NE(form, nullptr);
    // The loop-antenna dialog asks the rotator for its status; no answer comes.
    QTest::mouseClick(form->B_KRO, Qt::LeftButton);
    auto* kro = form->findChild<TF_KRO*>();
    ASSERT_TRUE(kro && kro->isVisible());
    QTest::qWait(700);  // the receive thread now sits in a connect that is not answered
    EXPECT_GT(programThreads(), before);
    EXPECT_LT(shutDown(program), 1000);
    EXPECT_EQ(programThreads(), before);
}

TEST(Survival, EveryThreadStopsWithinOneSecondWhileAnExportRuns) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkpath("C/WAV"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("D"));
    {
        // A large recording (sparse: quick to make, slow enough to copy).
        QFile big(tmp.path() + "/C/WAV/File0.WAV");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(3) << 30));
    }
    const int before = programThreads();
    Options o = test::loopbackOptions(tmp.path());
    o.simulate = true;
    auto program = std::make_unique<Program>(o);
    ASSERT_TRUE(program->start());
    TFMain* form = mainForm();
    ASSERT_NE(form, nullptr);
    auto* recorder = form->findChild<TF_Recorder*>();
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return program->state().Frequency != 0 && form->B_Recorder->isEnabled(); }, 20000));
    QTest::mouseClick(form->B_Recorder, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->isVisible(); }, 10000));
    recorder->LV_Files->setCurrentRow(0);
    QTest::mouseClick(recorder->B_Export, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->exporting(); }, 5000));
    QTest::qWait(300);
    ASSERT_TRUE(recorder->exporting()) << "the copy should still be running";
    EXPECT_LT(shutDown(program), 1000);
    EXPECT_EQ(programThreads(), before);
    EXPECT_FALSE(QFile::exists(tmp.path() + "/D/WAV/File0.WAV")) << "an aborted copy leaves no file";
}

}  // namespace
}  // namespace kv
