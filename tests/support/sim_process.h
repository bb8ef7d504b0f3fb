// The simulated receiver program (kvestra-sim) as a separate process on a loopback port the system
// chooses; the port is read from the line the simulator prints when it starts. With "--kro-listen" among the
// arguments the loop-antenna rotator's port is read from the same line.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv::test {

class SimProcess {
  public:
    // Starts `program` with --listen 127.0.0.1:0 and `arguments`; port() is 0 when that failed, and
    // errorText() then says what the simulator printed.
    SimProcess(const QString& program, const QStringList& arguments) {
        process_.setProgram(program);
        process_.setArguments(QStringList{"--listen", "127.0.0.1:0"} + arguments);
        process_.start();
        if (!process_.waitForStarted(10000)) return;
        const bool rotator = arguments.contains(QStringLiteral("--kro-listen"));
        const QRegularExpression portLine(
            rotator ? "receiver on 127\\.0\\.0\\.1:(\\d+), loop antenna on 127\\.0\\.0\\.1:(\\d+)"
                    : "receiver on 127\\.0\\.0\\.1:(\\d+)");
        for (int i = 0; i < 100 && port_ == 0; ++i) {
            process_.waitForReadyRead(100);
            error_ += QString::fromLocal8Bit(process_.readAllStandardError());
            const auto m = portLine.match(error_);
            if (!m.hasMatch()) continue;
            port_ = uint16_t(m.captured(1).toUInt());
            if (rotator) rotatorPort_ = uint16_t(m.captured(2).toUInt());
        }
    }
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Ends the simulator (the receiver goes away); true once it has ended.
    bool stop() {
        if (process_.state() == QProcess::NotRunning) return true;
        process_.terminate();
        return process_.waitForFinished(10000);
    }

    uint16_t port() const { return port_; }
    uint16_t rotatorPort() const { return rotatorPort_; }  // 0 unless asked for with --kro-listen
    const QString& errorText() const { return error_; }

  private:
    QProcess process_;
    uint16_t port_ = 0;
    uint16_t rotatorPort_ = 0;
    QString error_;
};

}  // namespace kv::test
