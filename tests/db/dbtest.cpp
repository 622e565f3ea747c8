/*
 * Runs SQL and the database installer for the tests and hands back plain Qt values. The query
 * helpers share one shape: a local query on the caller's connection gets its text, then its bound
 * values, and is then opened or executed. Numero and Texto read through Valor and differ in what
 * they make of a missing value. The rebuild check photographs the stock tables as text, empties
 * and recomputes them, and compares the two photographs. The installer runner starts bash on
 * apply.sh against the test cluster and waits for it.
 */
#include "support/paths.h"
#include "dbtest.h"

#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace dbtest {

namespace {
// Called once the SQL text is set and before the query opens or runs; an empty list leaves the
// query as it is.
void bind(Query &q, const Binds &binds)
{
    for (const auto &[name, value] : binds)
        q.ParamByName(name).SetValue(value);
}
} // namespace

QVariant Valor(Connection &c, const QString &sql, const Binds &binds)
{
    Query q(&c);
    q.SQL().SetText(sql);
    bind(q, binds);
    q.Open();
    if (q.IsEmpty())
        return {};
    return q.Fields(0).Value();
}

double Numero(Connection &c, const QString &sql, const Binds &binds)
{
    const QVariant v = Valor(c, sql, binds);
    if (!v.isValid() || v.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    return v.toString().toDouble();
}

QStringList Coluna(Connection &c, const QString &sql, const Binds &binds)
{
    Query q(&c);
    q.SQL().SetText(sql);
    bind(q, binds);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0).AsString();
    return out;
}

void Executa(Connection &c, const QString &sql, const Binds &binds)
{
    Query q(&c);
    q.SQL().SetText(sql);
    bind(q, binds);
    q.ExecSQL();
}

// The expression is joined to the statement as SQL, with nothing bound, so it may be a function
// call or bring its own FROM.
QString Texto(Connection &c, const QString &expr)
{
    const QVariant v = Valor(c, u"SELECT "_s + expr);
    return v.isValid() && !v.isNull() ? v.toString() : u"<null>"_s;
}

namespace {
// Each row becomes one string, prefixed by its table so that equal figures in two tables stay
// distinct. Only the listed columns are compared: a column added to these tables goes unchecked
// until it is added here.
QSet<QString> fotoDoEstoque(Connection &c)
{
    const QStringList linhas = Coluna(
        c, u"SELECT 'sal' || (s.codfil, s.filmat, s.codmat, s.codcor, s.codtam, s.codmul, s.qtdest, s.reserv, "
           "s.precmp, s.repcmp, s.frecmp)::text FROM tt_sal s "
           "UNION ALL SELECT 'mov' || (m.codfil, m.codmul, m.filmat, m.codmat, m.codcor, m.codtam, m.datmov, "
           "m.salant, m.qtdven, m.vlrven, m.qtdcom, m.vlrcom, m.qtdout, m.vlrout, m.venfis, m.venfin, "
           "m.nummov, m.filico, m.seqico, m.numico, m.filfre, m.seqfre, m.numfre)::text "
           "FROM tr_mov m "
           "UNION ALL SELECT 'slt' || (t.codfil, t.codmul, t.fillot, t.seqlot, t.qtdest, t.reserv)::text "
           "FROM tt_slt t "
           "UNION ALL SELECT 'lot' || (l.codfil, l.sequen, l.qtdest)::text FROM tt_lot l"_s);
    return QSet<QString>(linhas.begin(), linhas.end());
}
} // namespace

QString DiferencaDaReconstrucao(Connection &c)
{
    const QSet<QString> antes = fotoDoEstoque(c);
    // The first photograph must be taken before this, since the summaries the triggers wrote are
    // gone afterwards.
    Executa(c, u"DELETE FROM tr_mov"_s);
    // count() makes the database call the function for every balance row while returning a single
    // row for Valor to read.
    Valor(c, u"SELECT count(atualizamov(s.codfil, s.filmat, s.codmat, s.codcor, s.codtam, s.codmul)) "
             "FROM (SELECT * FROM tt_sal ORDER BY codfil, filmat, codmat, codcor, codtam, codmul) s"_s);
    Valor(c, u"SELECT count(recalcula_saldo_lote(t.codfil, t.codmul, t.fillot, t.seqlot)) FROM tt_slt t"_s);
    const QSet<QString> depois = fotoDoEstoque(c);
    QStringList d;
    // A changed row shows up in both differences: a balance of 5 rebuilt as 7 gives a "- sal" line
    // with 5 and a "+ sal" line with 7.
    for (const QString &l : antes - depois)
        d << u"- "_s + l;
    for (const QString &l : depois - antes)
        d << u"+ "_s + l;
    // QSet has no fixed order, so sorting keeps the report stable; "+" sorts before "-".
    d.sort();
    return d.join(u'\n');
}

QString RaizDoProjeto()
{
    return testpaths::SourceDir();
}

QString LerArquivo(const QString &relativo)
{
    QFile f(RaizDoProjeto() + QLatin1Char('/') + relativo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

int AplicaInstalador(const QString &banco, bool demo, QString *saida)
{
    return AplicaInstaladorDe(RaizDoProjeto() + u"/db"_s, banco, demo, saida);
}

int AplicaInstaladorDe(const QString &pastaDb, const QString &banco, bool demo, QString *saida, const QString &avisos)
{
    QProcess p;
    // The script takes these by position: socket folder, port, database, then the optional word
    // demo.
    QStringList args{pastaDb + u"/apply.sh"_s, testdb::cluster().socketDir,
                     QString::number(testdb::cluster().port), banco};
    // Declared outside the if so that the lock lasts until the function returns, after the
    // installer has ended.
    std::unique_ptr<QLockFile> papeis;
    if (demo) {
        args << u"demo"_s;
        papeis = testdb::lockClusterRoles();
    }
    // Starting from the current environment keeps PATH and the rest available to bash.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    if (!avisos.isEmpty())
        ambiente.insert(u"LJ_AVISOS"_s, avisos);
    p.setProcessEnvironment(ambiente);
    p.start(u"bash"_s, args);
    // Waits up to ten minutes. The output is read afterwards, errors first, so saida does not
    // follow the order of printing; it must not be null.
    p.waitForFinished(600000);
    *saida = QString::fromLocal8Bit(p.readAllStandardError()) + QString::fromLocal8Bit(p.readAllStandardOutput());
    // A crashed process has no exit code of its own, so -1 stands for it.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Holds no stock rows, so each suite adds its own. Codes keep their leading spaces, as in '  174',
// and lookups must use the same padding. Size table 3 gets its codsal by UPDATE, once its item 31
// has been inserted.
const char *const kLojaFixture = R"SQL(
INSERT INTO td_fil (codfil, nomfil, filati) VALUES
  ('001', 'MATRIZ', 'T'), ('002', 'FILIAL', 'T'), ('003', 'FECHADA', 'F');
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (1, 'MOSTRUARIO', 'T'), (2, 'AVARIAS', 'F');
INSERT INTO td_lan (codtab, deslan, sinlan) VALUES (2, 'TRANSFERENCIA', '*'), (3, 'AJUSTE', '+');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR'), (2, 'UNICO');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (1, 1, 'PRETO', 1), (2, 1, 'BRANCO', 2), (100, 2, 'UN', 1);
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO'), (2, 'UNICO'), (3, 'EMBALAGEM');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub, fatcon) VALUES
  (11, 1, 'P', 1, 1), (12, 1, 'M', 2, 1), (100, 2, 'UN', 1, 1), (31, 3, 'UN', 1, 1), (32, 3, 'CX12', 2, 12);
UPDATE td_sub SET codsal = 31 WHERE codtab = 3;
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (1, 'COR E TAMANHO', 1, 1), (2, 'UNICO', 2, 2), (3, 'EMBALAGEM', 2, 3);
INSERT INTO tt_cli (filcli, codcli, nomcli) VALUES ('001', '     1', 'FORNECEDOR UM');
INSERT INTO tt_pro (filmat, codmat, desmat, refbas, codgra) VALUES
  ('001', '  174', 'CAMISETA', 'CAM', 1), ('001', '  175', 'BONE', 'BONB', 2),
  ('001', '  176', 'KIT', 'KITB', 2), ('001', '  177', 'MEIA', 'MEIB', 3);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali) VALUES
  ('001', '  174', 1, 11, 'CAM-PT-P', 'A1'), ('001', '  174', 1, 12, 'CAM-PT-M', 'A1'),
  ('001', '  174', 2, 11, 'CAM-BR-P', 'A2'), ('001', '  174', 2, 12, 'CAM-BR-M', 'A2'),
  ('001', '  175', 100, 100, 'BON', 'C1'), ('001', '  176', 100, 100, 'KIT', NULL),
  ('001', '  177', 100, 31, 'MEI-UN', 'D1'), ('001', '  177', 100, 32, 'MEI-CX', 'D1');
INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite) VALUES
  ('001', '  176', 100, 100, '001', '  174', 1, 12, 2),
  ('001', '  176', 100, 100, '001', '  175', 100, 100, 1);
)SQL";

} // namespace dbtest
