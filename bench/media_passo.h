// The mean time of a benchmark's step, each run timed by itself and given to the benchmark as
// its own iteration time (register it with UseManualTime).
#pragma once
#include "platform/exception.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

// Mean seconds of the step; a step that raises ends the benchmark with the error's text.
template <typename Passo>
double MediaPasso(benchmark::State &state, Passo passo)
{
    QElapsedTimer relogio;
    qint64 total = 0;
    try {
        for (auto _ : state) {
            relogio.start();
            passo();
            const qint64 ns = relogio.nsecsElapsed();
            total += ns;
            state.SetIterationTime(double(ns) / 1e9);
        }
    } catch (const Exception &e) {
        state.SkipWithError(e.Message().toStdString().c_str());
        return 0;
    }
    return double(total) / 1e9 / double(state.iterations());
}
