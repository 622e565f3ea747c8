// What the lookup benchmarks share: a search worked inside the dialog's modal show, and the
// figures of a search whose result comes a page at a time.
#pragma once
#include "mediana.h"
#include "platform/answerer.h"

#include <QDialog>
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

// Opens the dialog through its entry (abre) and runs the work while it shows offscreen; the
// dialog is then cancelled.
inline void NoDialogo(const std::function<void()> &abre, const std::function<void()> &trabalho)
{
    SetModalRunner([&](QDialog &d) {
        d.setResult(QDialog::Rejected);
        d.show();
        trabalho();
        d.hide();
        return d.result();
    });
    abre();
    SetModalRunner(nullptr);
}

// The times of a search's first page (and of the next one), beside plain selects of the same
// rows: a page of them and all of them; nanoseconds, one per run.
struct PrimeiraPagina {
    std::vector<qint64> primeira, seguinte, simplesPagina, simplesTodos;
    int linhas = 0;    // the rows the first page showed
    int todos = 0;     // the rows of the plain select of all of them
    void Conta(benchmark::State &state) const
    {
        state.counters["primeira_pagina_ms"] = Mediana(primeira);
        state.counters["linhas"] = linhas;
    }
};
