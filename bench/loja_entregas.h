// The delivery store the delivery benchmarks read (load distribution, load-content printing,
// DAV history, the delivery routines): a year of a busy store generated once per run by
// bench/gera_entregas.sql on top of a stock store of bench/gera_estoque.sql, or the already
// generated database that LJ_BENCH_ENTREGAS_DB names, vacuumed and analysed once per run
// before any benchmark reads it. What it holds, day by day, is described at the top of
// bench/gera_entregas.sql. Environment (defaults in brackets; the smoke run's are smaller):
//   LJ_BENCH_ENTREGAS_DIAS      days of the year [365]
//   LJ_BENCH_ENTREGAS_DAVS      DAVs a day [300]
//   LJ_BENCH_ENTREGAS_NOTAS     counter sales a day [150]
//   LJ_BENCH_ENTREGAS_CARGAS    loads a day [20]
//   LJ_BENCH_ENTREGAS_CLIENTES  customers [20000]
//   LJ_BENCH_ENTREGAS_ITENS     grade items of the stock store under it [50000]
//   LJ_BENCH_ENTREGAS_MOVIMENTOS its stock movements [500000]
#pragma once
#include <QDate>
#include <QString>

// The name of the store's database in the benchmark cluster.
QString BancoLojaEntregas();

// The store's "today": the last day of the year, whose loads are open; the loads of the day
// before are closed, older ones delivered.
inline const QDate kHojeLojaEntregas(2025, 12, 31);
