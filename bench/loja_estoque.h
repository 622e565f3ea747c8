// The large store the benchmarks read: a database generated once per run by
// bench/gera_estoque.sql (minutes at the full size), or the already generated one that
// LJ_BENCH_ESTOQUE_DB names. Environment: LJ_BENCH_ITENS grade items (default 1000000, 2000 in
// the smoke run), LJ_BENCH_MOVIMENTOS stock movements (default 10000000, 20000 in the smoke run).
#pragma once
#include <QString>
#include <QStringList>

// The name of the store's database in the benchmark cluster.
QString BancoLojaEstoque();

// Generates the stock store of bench/gera_estoque.sql into a database of the benchmark cluster
// built from db/, with that many grade items and stock movements.
void GeraLojaEstoque(const QString &banco, const QString &itens, const QString &movimentos);

// Runs a script of bench/ with psql, as the superuser, on a database of the benchmark
// cluster, with psql variables ("nome=valor"); ends the run when it fails. The seconds it took.
double RodaScriptBench(const QString &banco, const QString &script, const QStringList &variaveis);
