#pragma once
// What the overlay's benchmarks share: the X server's CPU beside each benchmark's own, and the
// screen sizes they run at.
#include "ProcessFigures.h"

#include <QSize>
#include <benchmark/benchmark.h>

namespace overlay_bench {

using namespace process_figures;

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
