// The large store the benchmarks read: a database generated once per run by
// bench/gera_estoque.sql (minutes at the full size), or the already generated one that
// LJ_BENCH_ESTOQUE_DB names. Environment: LJ_BENCH_ITENS grade items (default 1000000),
// LJ_BENCH_MOVIMENTOS stock movements (default 10000000).
#pragma once
#include <QString>

// The name of the store's database in the benchmark cluster.
QString BancoLojaEstoque();
