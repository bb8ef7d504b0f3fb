// The frame path into a recording: frame bodies through the frame handler into the WAV recorder, the file
// compared byte for byte with the audio blocks the frames carried.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "audio/wav_header.h"
#include "audio/wav_recorder.h"
#include "link/protocol.h"
#include "state/frame_dispatcher.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> frameBody(std::mt19937& rng, std::vector<uint8_t>& audioSent) {
    std::vector<uint8_t> body(proto::kBodySize, 0);
    // No report in this frame: a header word with no words is dropped without acknowledgement.
    for (size_t i = 0; i < proto::kAudioSize; ++i) body[proto::kAudioOffset + i] = uint8_t(rng());
    audioSent.insert(audioSent.end(), body.begin() + proto::kAudioOffset,
                     body.begin() + proto::kAudioOffset + proto::kAudioSize);
    return body;
}

TEST(RecordingPath, FramesReachTheFileByteForByte) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path c = fs::path(tmp.path().toStdString()) / "C";
    fs::create_directories(c);
    WavRecorder::Drive drive{[&](std::string_view dos) -> std::optional<fs::path> {
                                 std::string rest(dos.substr(3));
                                 for (char& ch : rest)
                                     if (ch == '\\') ch = '/';
                                 return c / rest;
                             },
                             [] { return std::optional<uint64_t>(4'000'000'000ull); }};
    WavRecorder recorder(drive, QLocale::c());
    recorder.findNextFile();

    TReceiverState state;
    MainScreenModel model;
    FrameHooks hooks;
    QString progress;
    hooks.record = [&](const uint8_t* audio, size_t bytes, bool refresh) {
        ASSERT_EQ(bytes, proto::kAudioSize);
        auto r = recorder.writeBlock(audio, refresh ? 0 : 1);
        if (r.fileTextChanged) progress = recorder.fileText();
    };
    FrameDispatcher dispatcher(state, model, hooks, ReportHooks{}, QLocale::c());

    std::mt19937 rng(7);
    std::vector<uint8_t> sent, ignored;
    uint16_t seq = 0;
    // Frames before the record key is pressed are not recorded.
    for (int i = 0; i < 5; ++i)
        dispatcher.handleFrame(frameBody(rng, ignored).data(), seq++, proto::kBodySize);
    ASSERT_TRUE(recorder.toggle().message.isEmpty());
    for (int i = 0; i < 100; ++i)
        dispatcher.handleFrame(frameBody(rng, sent).data(), seq++, proto::kBodySize);
    // The last progress came with frame 80, which closed the first quality window (count 0): 76 blocks,
    // 155,648 bytes.
    EXPECT_EQ(progress, "File0: 0.2 MByte");
    recorder.toggle();
    for (int i = 0; i < 5; ++i)
        dispatcher.handleFrame(frameBody(rng, ignored).data(), seq++, proto::kBodySize);

    std::ifstream in(c / "WAV" / "File0.WAV", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 44u + 100u * 2048u);
    const auto header = wav::header(100 * 2048);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), file.begin() + 44));
}

}  // namespace
}  // namespace kv
