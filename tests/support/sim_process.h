// The simulated receiver program (kvestra-sim) as a separate process on a loopback port the system
// chooses; the port is read from the line the simulator prints when it starts.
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
        const QRegularExpression portLine("receiver on 127\\.0\\.0\\.1:(\\d+)");
        for (int i = 0; i < 100 && port_ == 0; ++i) {
            process_.waitForReadyRead(100);
            error_ += QString::fromLocal8Bit(process_.readAllStandardError());
            const auto m = portLine.match(error_);
            if (m.hasMatch()) port_ = uint16_t(m.captured(1).toUInt());
        }
    }
    ~SimProcess() {
        process_.terminate();
        process_.waitForFinished(10000);
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    uint16_t port() const { return port_; }
    const QString& errorText() const { return error_; }

  private:
    QProcess process_;
    uint16_t port_ = 0;
    QString error_;
};

}  // namespace kv::test
