#pragma once
// What the overlay's benchmarks share: the X server's CPU beside each benchmark's own, and the
// screen sizes they run at.
#include <QFile>
#include <QSize>
#include <QString>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace overlay_bench {

// CPU milliseconds the X server of $DISPLAY has used so far (its pid is in the display's lock
// file); negative when it cannot be read.
inline double ServerCpuMs() {
    const QString display = qEnvironmentVariable("DISPLAY").section(':', 1).section('.', 0, 0);
    QFile lock(QString("/tmp/.X%1-lock").arg(display));
    if (!lock.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pid = lock.readAll().trimmed();
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the command name: state is field 3, utime 14, stime 15.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Reports the X server's CPU per iteration of the loop it wraps.
class CServerCpu {
public:
    explicit CServerCpu(benchmark::State& state) : m_state(state), m_start(ServerCpuMs()) {}
    ~CServerCpu() {
        const double end = ServerCpuMs();
        if (m_start >= 0 && end >= 0 && m_state.iterations() > 0)
            m_state.counters["server_ms"] =
                (end - m_start) / static_cast<double>(m_state.iterations());
    }

private:
    benchmark::State& m_state;
    double m_start;
};

inline QSize SizeOf(const benchmark::State& state) {
    return QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

} // namespace overlay_bench

#define RAVLIN_SIZES Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)
