// The smoke run of the benchmarks (LJ_BENCH_FUMACA=1, the test command's "bench_fumaca"):
// every benchmark runs once, one iteration, on small stores, and nothing is timed against
// anything; a benchmark that no longer runs (an abort, an exception, a skip with an error)
// fails it. The figures of a real run come from bench/run.sh without it.
#pragma once
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>

inline bool Fumaca()
{
    static const bool ligada = qEnvironmentVariableIntValue("LJ_BENCH_FUMACA") != 0;
    return ligada;
}

// The iterations a benchmark asks for, one in the smoke run.
inline int Vezes(int iteracoes) { return Fumaca() ? 1 : iteracoes; }

// The minimum time a benchmark asks for (seconds); in the smoke run one iteration is enough.
inline double TempoMinimo(double segundos) { return Fumaca() ? 1e-9 : segundos; }

// A size of a benchmark's own data (rows, items, rounds), the small one in the smoke run.
inline int Tamanho(int normal, int fumaca) { return Fumaca() ? fumaca : normal; }

// The arguments of a benchmark's instances (->Apply(Argumentos<50, 200, 800>)): every one, or
// the smallest alone in the smoke run.
template <std::int64_t... Valores>
void Argumentos(benchmark::internal::Benchmark *b)
{
    if (Fumaca()) {
        b->Arg(std::min({Valores...}));
        return;
    }
    (b->Arg(Valores), ...);
}
