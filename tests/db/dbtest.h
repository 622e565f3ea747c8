// Helpers of the database tests: one value of a statement, a statement with bound values, and
// the small store every database suite starts from.
#pragma once
#include "support/testdb.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace dbtest {

using Binds = std::vector<std::pair<QString, QVariant>>;

// The first column of the first row (an invalid QVariant when there is no row or it is NULL).
QVariant Valor(Connection &c, const QString &sql, const Binds &binds = {});
// The same read as a number (NULL reads as NaN, so that it never equals an expected figure).
double Numero(Connection &c, const QString &sql, const Binds &binds = {});
// Every row of the first column, as text.
QStringList Coluna(Connection &c, const QString &sql, const Binds &binds = {});
// Runs a statement without result rows.
void Executa(Connection &c, const QString &sql, const Binds &binds = {});
// The value of an expression ("SELECT " + expr) as text; "<null>" for NULL or no row.
QString Texto(Connection &c, const QString &expr);

// The stock the documents' triggers left against the full rebuild (ATUALIZAMOV of every balance
// row, recalcula_saldo_lote of every batch balance): every balance row, daily summary (with the
// last purchase a day points at) and batch balance, what the triggers left and not the rebuild
// ("- "), and what the rebuild gives and they did not ("+ "), a line each, sorted; empty when they
// agree. The database is left rebuilt.
QString DiferencaDaReconstrucao(Connection &c);

// A file of the source tree (a path below the root, "db/schema/..."), as text; empty when it
// cannot be read.
QString LerArquivo(const QString &relativo);

// Root folder of the source tree (db/, scripts/).
QString RaizDoProjeto();

// Runs the run command's installer (db/apply.sh) on a database of the test cluster, with the
// demo store when asked; returns its exit code, its output in saida.
int AplicaInstalador(const QString &banco, bool demo, QString *saida);
// The same with the installer of a db folder (its apply.sh and the files beside it), its report
// of pending rules also written to the file avisos when one is named (LJ_AVISOS).
int AplicaInstaladorDe(const QString &pastaDb, const QString &banco, bool demo, QString *saida,
                       const QString &avisos = {});

// Two active branches and an inactive one, sub-stocks 1 and 2, a colour-and-size grade, a
// single-item grade and a family kept by the unit and sold by the box of 12; product "  174"
// (2 colours x 2 sizes), "  175" (cap), "  176" (kit of 2 black M T-shirts and 1 cap) and
// "  177" (socks by the unit, UN, or the box, CX12).
extern const char *const kLojaFixture;

} // namespace dbtest
