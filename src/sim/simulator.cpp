/*
 * Runs a simulated receiver behind a loopback TCP listener. start() checks the options, opens the
 * listener and a wake pipe, optionally starts the rotator, and builds a Session; one thread then
 * runs run(). That thread uses ppoll to handle new connections, client input, update-mode timing
 * and frame pacing. Parsed input bytes start sessions, acknowledge blocks, switch to the update
 * device or change the device model. Each frame that falls due is built from the model's state as
 * audio, spectrum and reports, given a header and tag, optionally distorted by the configured
 * faults, and written to the client. stop() wakes and joins the thread before closing the
 * descriptors.
 */
#include "sim/simulator.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "sim/audio_synth.h"
#include "sim/device_model.h"
#include "sim/rotator.h"
#include "sim/spectrum_synth.h"

namespace kv::sim {

namespace {
using Clock = std::chrono::steady_clock;
// If the socket stays unwritable this long in one wait, writeAll fails and the client is dropped.
constexpr int kWriteTimeoutMs = 2000;
// Audio time advances 512/40960 s = 12.5 ms per frame whatever framesPerSecond is, so successive
// frames render t = 0, 0.0125, 0.025, ...
constexpr double kFrameAudioSeconds = 512.0 / 40960.0;
// Limit on how far the frame schedule may fall behind the clock before it is reset.
constexpr auto kMaxLag = std::chrono::milliseconds(500);
constexpr uint8_t kUpdateRequest = 0x0A;

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Steady-clock milliseconds, not wall time; used only for the update device's timing.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Written whole under a temporary name, then renamed, so a reader never sees half an image.
void writeImage(const std::string& dir, const UpdateImage& image) {
    // The image kind decides the file name, so a new image replaces the earlier one of the same
    // kind.
    const std::string path = dir + (image.driver ? "/driver.bin" : "/firmware.bin");
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.bytes.data()), std::streamsize(image.bytes.size()));
        // On a failed write the rename is skipped, so an image already at path stays as it was.
        if (!out) return;
    }
    std::rename(temp.c_str(), path.c_str());
}
}  // namespace

// Everything that lives as long as the simulator and is used only by its thread.
struct Simulator::Session {
    // The seed feeds the model and both synths. Each configured waterfall option overrides the
    // model state and is listed in announced, and only in bare mode is that list passed to
    // setBare.
    explicit Session(const SimOptions& o)
        : model(o.seed),
          audio(model.bands(), o.seed),
          spectrum(model.bands(), o.seed),
          builder(o.frames),
          update(o.update, o.faults.update),
          rng(o.seed * 2246822519u + 1) {
        DeviceState& st = model.state();
        std::vector<int> announced;
        if (o.waterfallSpeed) {
            st.waterfallSpeed = *o.waterfallSpeed;
            announced.push_back(report::WaterfallSpeed);
        }
        if (o.contrastLow) {
            st.waterfallLow = *o.contrastLow;
            announced.push_back(report::WaterfallLow);
        }
        if (o.contrastHigh) {
            st.waterfallHigh = *o.contrastHigh;
            announced.push_back(report::WaterfallHigh);
        }
        if (o.bare) model.setBare(std::move(announced));
    }
    DeviceModel model;
    AudioSynth audio;
    SpectrumSynth spectrum;
    FrameBuilder builder;
    CommandParser parser;
    UpdateDevice update;
    std::minstd_rand rng;
    uint64_t audioFrames = 0;  // frames of audio produced since start: the receiver's clock
    Measurements measured;     // of the last frame, reported with the next
};

Simulator::Simulator() = default;

Simulator::~Simulator() { stop(); }

// 0 when no rotator was requested.
uint16_t Simulator::rotatorPort() const { return rotator_ ? rotator_->port() : 0; }

SimStats Simulator::stats() const { return {frames_, sessions_, blocks_, resends_, acks_}; }

// Copied under imageLock_, because the thread replaces image_ when an update completes.
std::optional<UpdateImage> Simulator::updateImage() const {
    std::lock_guard lock(imageLock_);
    return image_;
}

bool Simulator::start(const SimOptions& options, std::string* error) {
    if (running()) {
        if (error) *error = "already running";
        return false;
    }
    std::string err;
    // Closes everything start() may have opened so far. closeFd ignores -1, so fail works at any
    // stage and can be returned directly.
    auto fail = [&](const std::string& msg) {
        if (error) *error = msg;
        closeFd(listenFd_);
        closeFd(wake_[0]);
        closeFd(wake_[1]);
        rotator_.reset();
        return false;
    };
    // Kept as a member because the thread reads the options after start() returns.
    options_ = options;
    // The bounds also keep the frame period finite and positive, at least 1 ms.
    if (options_.framesPerSecond <= 0 || options_.framesPerSecond > 1000)
        return fail("the rate must lie above 0 and at most 1000 frames per second");
    sockaddr_in addr;
    if (!loopbackSockaddr(options_.listen, addr))
        return fail("refusing to listen on '" + options_.listen.host + "': loopback addresses only");
    if (!options_.logFile.empty() && !log_.openFile(options_.logFile))
        return fail("cannot open log file " + options_.logFile);
    log_.setCallback(options_.onCommand);

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int one = 1;
    if (listenFd_ < 0) return fail(std::string("socket: ") + std::strerror(errno));
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 4) != 0)
        return fail("cannot listen on " + options_.listen.host + ":" + std::to_string(options_.listen.port) +
                    ": " + std::strerror(errno));
    // Reads back the actual port, which differs from the requested one when port 0 was asked for.
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    tcpPort_ = ntohs(addr.sin_port);
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return fail("cannot create pipe");
    if (options_.rotator) {
        rotator_ = std::make_unique<Rotator>();
        // A rotator that fails to start also tears down the listener and pipe.
        if (!rotator_->start(options_.rotatorAt, err)) return fail(err);
    }
    // A fresh Session for each start, so the audio clock and the model begin again from zero.
    session_ = std::make_unique<Session>(options_);
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void Simulator::stop() {
    if (thread_.joinable()) {
        stop_ = true;
        char c = 1;
        // Wakes the thread's ppoll so it sees stop_ at once.
        [[maybe_unused]] auto r = ::write(wake_[1], &c, 1);
        thread_.join();
    }
    if (rotator_) rotator_->stop();
    closeFd(listenFd_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

namespace {

// Writes all bytes, waiting while the socket is full; false on error, time-out or stop.
bool writeAll(int fd, int wakeFd, const uint8_t* p, size_t n, const std::atomic<bool>& stop) {
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w > 0) {
            p += w;
            n -= size_t(w);
            continue;
        }
        // A short or zero write, or one of these transient errors, waits for space. Any other
        // error fails.
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        int r = ::poll(fds, 2, kWriteTimeoutMs);
        // A timeout, a poll failure, a stop request or a hung-up or errored socket all give false.
        if (r <= 0 || stop || (fds[0].revents & (POLLERR | POLLHUP))) return false;
    }
    return true;
}

}  // namespace

void Simulator::run() {
    Session& s = *session_;
    int client = -1;
    bool streaming = false;
    uint32_t tag = 0;
    uint64_t sessionFrames = 0;
    // Example: 50 frames per second gives a 20 ms period.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / options_.framesPerSecond));
    Clock::time_point next = Clock::now();
    const Faults& faults = options_.faults;
    std::vector<Command> commands;
    std::vector<uint8_t> out;

    // Losing the client ends streaming and discards any update in progress.
    auto drop = [&] {
        closeFd(client);
        streaming = false;
        s.update.reset();
    };
    // Update replies: the length word 8, then the value.
    std::vector<uint32_t> replies;
    // Each reply goes out as an 8-byte message. After the first failed write the rest are
    // discarded, but the list is always cleared. A completed update image is then published under
    // the lock and, if a directory is set, written there.
    auto sendReplies = [&]() -> bool {
        bool ok = true;
        for (uint32_t v : replies) {
            uint8_t r[8];
            proto::writeLe32(r, proto::kUpdateReplyLength);
            proto::writeLe32(r + 4, v);
            if (ok && client >= 0) ok = writeAll(client, wake_[0], r, sizeof r, stop_);
        }
        replies.clear();
        if (s.update.takeCompleted() && s.update.image()) {
            std::lock_guard lock(imageLock_);
            image_ = s.update.image();
            if (!options_.updateImageDir.empty()) writeImage(options_.updateImageDir, *image_);
        }
        return ok;
    };
    std::vector<SimOptions::Change> changes = options_.changes;
    // Sorted by time; the stable sort keeps the given order for changes at the same time.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    size_t nextChange = 0;
    // nextChange returns to 0, so the scheduled changes replay in every session, counted from its
    // start. next = now sends the first frame without waiting.
    auto startSession = [&] {
        streaming = true;
        tag = faults.firstTag;
        sessionFrames = 0;
        nextChange = 0;
        s.model.startSession();
        s.builder.reset();
        next = Clock::now();
        ++sessions_;
    };
    auto sendFrame = [&]() -> bool {
        // Taken before the increment, so the first frame renders t = 0.
        double t = double(s.audioFrames) * kFrameAudioSeconds;
        ++s.audioFrames;
        // A change fires once seconds × fps is no more than the frames already sent this session.
        // At 50 fps, a change at 2 s fires before the 101st frame, when sessionFrames is 100.
        for (; nextChange < changes.size() &&
               changes[nextChange].seconds * options_.framesPerSecond <= double(sessionFrames);
             ++nextChange) {
            const SimOptions::Change& c = changes[nextChange];
            if (c.what == SimOptions::Change::What::WaterfallSpeed)
                s.model.changeWaterfallSpeed(c.value);
            else
                s.model.changeDisplayRate(c.value);
        }
        AntennaStatus antenna;  // without a rotator the antenna is reported as not found
        if (rotator_) antenna = rotator_->status();
        // The measurements passed here come from the previous frame's audio render.
        s.model.tick(t, s.measured, &antenna);
        int16_t pcm[2 * kSamplesPerFrame];
        s.audio.render(s.model.state(), s.model.dabProgramme(), t, pcm, &s.measured);
        uint16_t heights[proto::kSpectrumColumns];
        uint32_t status = s.spectrum.render(s.model.state(), t, heights);
        if (options_.flatSpectrum) std::fill(std::begin(heights), std::end(heights), *options_.flatSpectrum);
        if (faults.repeatNumberEvery &&
            sessionFrames % uint64_t(faults.repeatNumberEvery) == uint64_t(faults.repeatNumberEvery) - 1)
            s.builder.injectRepeatedNumber();
        if (faults.longReportEvery &&
            sessionFrames % uint64_t(faults.longReportEvery) == uint64_t(faults.longReportEvery) - 1)
            s.builder.injectTruncatedItem();
        // Taking differences adds only this frame's blocks and resends to the simulator's totals.
        uint64_t blocksBefore = s.builder.blocksSent(), resendsBefore = s.builder.resends();
        // The header words are written after build() fills the payload behind kHeaderSize.
        out.assign(proto::kFrameLength, 0);
        s.builder.build(s.model.reports(), pcm, heights, status, out.data() + proto::kHeaderSize);
        blocks_ += s.builder.blocksSent() - blocksBefore;
        resends_ += s.builder.resends() - resendsBefore;
        proto::writeLe32(out.data(), proto::kFrameLength);
        proto::writeLe32(out.data() + 4, proto::kFrameCheck);
        proto::writeLe32(out.data() + 8, tag++);
        // Junk goes in front of the frame, never before a session's first frame, and makes out
        // longer than kFrameLength. garbageEvery is used as a divisor whenever garbageBytes is
        // set.
        if (faults.garbageBytes && sessionFrames % uint64_t(faults.garbageEvery) == 0 && sessionFrames > 0) {
            std::vector<uint8_t> junk(size_t(faults.garbageBytes));
            for (auto& b : junk) b = uint8_t(s.rng());
            out.insert(out.begin(), junk.begin(), junk.end());
        }
        size_t off = 0;
        // Each piece is one writeAll. splitSize caps the piece size, and splitRandom also caps
        // each piece at a random 1..1500 bytes.
        while (off < out.size()) {
            size_t piece = out.size() - off;
            if (faults.splitSize) piece = std::min(piece, size_t(faults.splitSize));
            if (faults.splitRandom) piece = std::min(piece, size_t(1 + s.rng() % 1500));
            if (!writeAll(client, wake_[0], out.data() + off, piece, stop_)) return false;
            off += piece;
        }
        ++sessionFrames;
        ++frames_;
        // Example: with firstTag 0, skipEvery 10 and skipNumbers 3, the tenth frame carries tag 9
        // and the eleventh carries tag 13.
        if (faults.skipNumbers && sessionFrames % uint64_t(faults.skipEvery) == 0)
            tag += uint32_t(faults.skipNumbers);
        // Returning false makes the caller drop the client, just as a write failure does.
        if (faults.closeAfterFrames && sessionFrames >= uint64_t(faults.closeAfterFrames)) return false;
        // Delays the schedule once, after that frame. Because next then lies ahead of the clock,
        // the lag reset in run() does not undo it.
        if (faults.stallMs && sessionFrames == uint64_t(faults.stallAfterFrames))
            next += std::chrono::milliseconds(faults.stallMs);
        return true;
    };

    while (!stop_) {
        pollfd fds[3] = {{wake_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
        // Without a client the third slot is left out of the poll.
        nfds_t nfds = client >= 0 ? 3 : 2;
        timespec ts{};
        timespec* timeout = nullptr;
        const auto updateDue = s.update.active() ? s.update.nextDueMs() : std::nullopt;
        // When neither streaming nor an update timer is due, ppoll waits without limit for input
        // or the wake pipe.
        if (streaming || updateDue) {
            auto wait = streaming ? next - Clock::now() : Clock::duration::max();
            if (updateDue)
                wait = std::min<Clock::duration>(wait, std::chrono::milliseconds(*updateDue - nowMs()));
            // A frame or update event already overdue polls without waiting.
            if (wait < Clock::duration::zero()) wait = Clock::duration::zero();
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            ts.tv_sec = time_t(ns / 1'000'000'000);
            ts.tv_nsec = long(ns % 1'000'000'000);
            timeout = &ts;
        }
        int r = ::ppoll(fds, nfds, timeout, nullptr);
        if (stop_) break;
        // An unexpected poll error ends the thread; the client is closed below.
        if (r < 0 && errno != EINTR) break;
        if (r > 0 && (fds[1].revents & POLLIN)) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                // The newest connection wins; the receiver serves one interface at a time.
                drop();
                client = fd;
                int one = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                s.parser.reset();
                s.update.reset();
                // Restarts the loop because fds[2] still refers to the old, now closed, client.
                continue;
            }
        }
        if (client >= 0 && r > 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            uint8_t buf[4096];
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                drop();
                continue;
            }
            // A would-block read gives empty input and the loop below does nothing.
            std::vector<uint8_t> input(buf, buf + (n > 0 ? n : 0));
            bool ok = true;
            // Loops because one buffer can hold both commands and update packets: an update
            // request pushes the remaining bytes back into input, and the resume byte hands the
            // bytes after it back as commands.
            while (!input.empty()) {
                if (s.update.active()) {
                    // Update mode: the bytes are packets, until the resume byte starts a session again.
                    std::vector<uint8_t> rest;
                    // still tells whether the update device keeps the bytes; rest holds whatever
                    // followed the resume byte.
                    const bool still = s.update.feed(input.data(), input.size(), nowMs(), replies, rest);
                    ok = sendReplies();
                    if (still) break;
                    // Logged as a hello, because resuming starts a new session.
                    log_.add({proto::kHello});
                    startSession();
                    input = std::move(rest);
                    continue;
                }
                commands.clear();
                s.parser.feed(input.data(), input.size(), commands);
                input.clear();
                for (size_t i = 0; i < commands.size(); ++i) {
                    const auto& c = commands[i];
                    log_.add(c.bytes);
                    if (c.kind == Command::Kind::Single && c.code == proto::kHello) {
                        startSession();
                    } else if (c.kind == Command::Kind::Single && c.code == kUpdateRequest) {
                        // The update request: frames stop, and what follows belongs to the update mode.
                        streaming = false;
                        s.update.begin(nowMs(), replies);
                        ok = sendReplies();
                        // Commands parsed after the request, plus the parser's incomplete bytes,
                        // go back into input so that the update device receives them on the next
                        // pass.
                        for (size_t j = i + 1; j < commands.size(); ++j)
                            input.insert(input.end(), commands[j].bytes.begin(), commands[j].bytes.end());
                        const std::vector<uint8_t> pending = s.parser.takePending();
                        input.insert(input.end(), pending.begin(), pending.end());
                        break;
                    } else if (c.kind == Command::Kind::Ack) {
                        ++acks_;
                        s.builder.acknowledge(uint32_t(c.value));
                    } else {
                        s.model.apply(c);
                    }
                }
            }
            if (!ok) {
                drop();
                continue;
            }
        }
        if (s.update.active() && client >= 0) {
            std::vector<uint8_t> rest;
            // Ticks even without input so that timed steps, such as the end of an erase, complete.
            s.update.tick(nowMs(), replies, rest);
            if (!sendReplies()) {
                drop();
                continue;
            }
            if (!s.update.active()) {
                // The resume byte waited for the erase's end; what came after it are commands.
                log_.add({proto::kHello});
                startSession();
                commands.clear();
                s.parser.feed(rest.data(), rest.size(), commands);
                // Of the commands after the resume byte, only acks and non-Single commands take
                // effect; Single commands, a hello among them, are only logged.
                for (const auto& c : commands) {
                    log_.add(c.bytes);
                    if (c.kind == Command::Kind::Ack) {
                        ++acks_;
                        s.builder.acknowledge(uint32_t(c.value));
                    } else if (c.kind != Command::Kind::Single) {
                        s.model.apply(c);
                    }
                }
            }
        }
        if (streaming && client >= 0 && Clock::now() >= next) {
            if (!sendFrame()) {
                drop();
                continue;
            }
            // Fixed schedule: a late frame does not shift later ones, so frames go out back to
            // back until the thread catches up, as long as it is at most 500 ms behind.
            next += period;
            // After a long stall (machine suspended, reader blocked) start afresh instead of bursting.
            if (Clock::now() - next > kMaxLag) next = Clock::now();
        }
    }
    // The listener and pipe stay open until stop() closes them.
    closeFd(client);
}

}  // namespace kv::sim
