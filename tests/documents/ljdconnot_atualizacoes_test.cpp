// The statements through which the sale-document maintenance writes back, against the real
// server: each writes exactly its columns on exactly one row, a row another station changed or
// removed since it was read makes the apply fail with the note's "changed at another station"
// and writes nothing, a salesperson row added gets its number from
// the database, postings are never added or removed, and reopening the commissions of a sale
// touches only its rows not yet reopened.
#include "documents/ljdconnot.h"
#include "documents/ljdconnot_atualizacoes.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The rows of each table the cases write: a sale of branch 099 with an item (a demo T-shirt), a
// posting and a salesperson row of it.
const QString kFixture = uR"(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, filcli, codcli, filent, endent, imprim,
                    vlrnot, vlrliq, cmsind, docnfp, observ, signat, satser, satcfe, modnot)
VALUES ('099', '%1', '001', '1 ', '  0001', 1, '2026-03-01 10:00:00', '099', '   901', '099', 1, 'T',
        100, 100, 5, '12345678909', 'OBS', 2, 7, 8, '55');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitkit, tip001,
                    filvdd, codvdd, codenq, codces, sitipi)
VALUES ('099', '%1', 1, '001', '    1', 1, 11, 1, 10, '2', 'M', '099', '     1', '999', '0100100', '50');
INSERT INTO tt_ccc (codfil, sequen, codven, seqven, numpar, subpar, filcli, codcli, tipccc, vlrlan, numdoc, comple,
                    placas, numecf, status, chkfat)
VALUES ('099', '%1', '099', '%1', ' 1', ' ', '099', '   901', 1, 10, 'D1', 'C1', 'AAA1111', '001', 'A', 'T');
INSERT INTO tt_vdd (codfil, sequen, filped, tipped, numped, filven, seqven, datinc, filvdd, codvdd, tipvdd)
VALUES ('099', '%1', '099', 'O', '00000001', '099', '%1', '2026-03-01', '099', '     1', 'O');
)"_s;

// Reads one row as a JSON object keyed by lower-case column name, so whole rows can be compared
// without listing their columns. No row, or more than one, gives an empty object, which is also
// how a deleted row shows up below.
QJsonObject Linha(Connection &c, const QString &tabela, const QString &condicao)
{
    Query q(&c);
    q.SQL().SetText(u"SELECT to_jsonb(t)::text AS j FROM %1 t WHERE %2"_s.arg(tabela, condicao));
    q.Open();
    if (q.RecordCount() != 1)
        return {};
    return QJsonDocument::fromJson(q.FieldByName(u"j"_s).AsString().toUtf8()).object();
}

// Takes the first column of the first row, so the statement must return one, as a count does even
// when nothing matches.
int Conta(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// A value different from the field's, of its type.
QVariant Outro(const Field &f)
{
    // A number goes up by one and a null one becomes 7; a text becomes "Z", or "Y" if it already
    // starts with Z. One letter fits the narrowest text column. The dates are fixed in 2030, which
    // differs from the 2026 dates of the fixture; a fixture row dated 2030-01-02 would no longer
    // count as changed.
    switch (f.DataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return f.IsNull() ? 7 : f.AsInteger() + 1;
    case FieldType::Float:
    case FieldType::BCD:
        return f.IsNull() ? 7.0 : f.AsFloat() + 1;
    case FieldType::Date:
        return QDate(2030, 1, 2);
    case FieldType::DateTime:
        return QDateTime(QDate(2030, 1, 2), QTime(10, 0));
    default:
        return f.AsString().startsWith(u'Z') ? u"Y"_s : u"Z"_s;
    }
}

} // namespace

// One database serves all the tests, so each works on sequences of its own: 1 and 31 to 34 in the
// first test, 11 and 21 in the next two. The commissions 31 to 36 of the last test are in a table
// the others don't write. A new test needs numbers not used yet in its tables.
class AtualizacoesNotaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"atualizacoes_nota"_s);
        suite->Exec(LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    static inline DatabaseSuite *suite = nullptr;
};

TEST_F(AtualizacoesNotaTest, EachStatementWritesExactlyItsColumnsOnOneRowOrFails)
{
    // One case for each update object: the table, the function that makes the object, the
    // condition that finds the row, and the full set of columns it may write. The names are in
    // lower case because they are compared with the JSON keys.
    struct Caso {
        const char *tabela;
        std::function<TLOJARAUpdateSQL *(QObject *)> cria;
        QString chave;   // %1: the row's sequence
        QSet<QString> colunas;
        QString alheia;  // a change of another station to a column the statement writes
    };
    // A column added to or taken out of a statement must be added or removed here as well. The
    // sets also say what stays out: vlrnot, satser and satcfe of the sale are changed in the cache
    // like the rest, yet must not reach the table.
    const Caso casos[] = {
        {"tt_ven", CriaAtualizacaoVenda, u"codfil = '099' AND sequen = '%1'"_s,
         {u"filcli"_s, u"codcli"_s, u"imprim"_s, u"filent"_s, u"endent"_s, u"filcob"_s, u"endcob"_s, u"filfat"_s,
          u"endfat"_s, u"filven"_s, u"codven"_s, u"docnfp"_s, u"observ"_s, u"obsfis"_s, u"filvdp"_s, u"codvdp"_s,
          u"filgui"_s, u"codgui"_s, u"cmsind"_s, u"chavea"_s, u"codctr"_s, u"signat"_s, u"proaut"_s, u"dataut"_s,
          u"procan"_s, u"datcan"_s, u"numnfs"_s, u"chvcan"_s, u"satcan"_s},
         u"obsfis = 'OUTRA ESTACAO'"_s},
        {"tt_ccc", CriaAtualizacaoLancamento, u"codfil = '099' AND sequen = '%1'"_s,
         {u"numdoc"_s, u"vlrlan"_s, u"tipccc"_s, u"comple"_s, u"placas"_s}, u"comple = 'OUTRA'"_s},
        {"tt_vdd", CriaAtualizacaoVendedores, u"codfil = '099' AND sequen = '%1'"_s,
         {u"filped"_s, u"tipped"_s, u"numped"_s, u"filven"_s, u"seqven"_s, u"datinc"_s, u"filvdd"_s, u"codvdd"_s},
         u"codvdd = '     9'"_s},
        {"tt_ive", CriaAtualizacaoItens, u"codfil = '099' AND sequen = '%1' AND numite = 1"_s,
         {u"filvdd"_s, u"codvdd"_s, u"codenq"_s, u"codces"_s}, u"codces = '0200200'"_s},
    };
    // Key columns are left alone in the edits below, since the row is found again by them. A table
    // without numite is simply not affected by that entry.
    const QSet<QString> chaves{u"codfil"_s, u"sequen"_s, u"numite"_s};
    suite->Exec(kFixture.arg(u"         1"_s));
    int vendas = 30;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabela);
        const QString tabela = QString::fromLatin1(c.tabela);
        const QString chave = c.chave.arg(u"         1"_s);
        const QJsonObject antes = Linha(suite->Geral(), tabela, chave);
        ASSERT_FALSE(antes.isEmpty());

        QObject dono;
        Query q(&suite->Geral());
        q.SQL().SetText(u"SELECT * FROM %1 WHERE %2"_s.arg(tabela, chave));
        // With cached updates Post only stores the change in memory; nothing reaches the server
        // until ApplyUpdates, which writes it with the statements of the update object.
        q.SetCachedUpdates(true);
        q.SetUpdateObject(c.cria(&dono));
        q.Open();
        q.Edit();
        // Every column outside the key is changed, not just the expected ones. A column the
        // statement ignores then shows itself by keeping its old value in the table.
        for (int i = 0; i < q.FieldCount(); ++i)
            if (!chaves.contains(q.Fields(i).FieldName().toLower()))
                q.Fields(i).SetValue(Outro(q.Fields(i)));
        q.Post();
        suite->Geral().ApplyUpdates({&q});

        const QJsonObject depois = Linha(suite->Geral(), tabela, chave);
        QSet<QString> mudaram;
        for (auto it = antes.begin(); it != antes.end(); ++it)
            if (depois.value(it.key()) != it.value())
                mudaram.insert(it.key());
        // Equality works both ways: an expected column that wasn't written fails, and so does one
        // written without being listed.
        EXPECT_EQ(mudaram, c.colunas);

        // The row of the second sale is changed, then deleted, by another station under the
        // cache: each time the apply fails, writes nothing and keeps the change.
        const QString sequen = QString::number(++vendas).rightJustified(10, u' ');
        // A new sale for each case, with rows in all four tables. The counter starts at 30, so the
        // first case gets 31, padded with eight blanks to the ten characters of the key.
        suite->Exec(kFixture.arg(sequen));
        const QString outra = c.chave.arg(sequen);
        // When the sale itself is to be deleted, its items go first in the same batch; for the
        // other tables there is nothing to delete beforehand.
        const QString filhos = tabela == u"tt_ven"_s
                                   ? u"DELETE FROM tt_ive WHERE codfil = '099' AND sequen = '%1';"_s.arg(sequen)
                                   : QString();
        // The update comes first and the deletion second, on the same row. The query is opened
        // anew in each pass, so the second one reads the row as the other station left it and
        // fails only because of the deletion.
        for (const QString &alheia : QStringList{u"UPDATE %1 SET "_s + c.alheia + u" WHERE %2"_s,
                                                 filhos + u"DELETE FROM %1 WHERE %2"_s}) {
            Query g(&suite->Geral());
            g.SQL().SetText(u"SELECT * FROM %1 WHERE %2"_s.arg(tabela, outra));
            g.SetCachedUpdates(true);
            g.SetUpdateObject(c.cria(&dono));
            g.Open();
            g.Edit();
            for (int i = 0; i < g.FieldCount(); ++i)
                if (!chaves.contains(g.Fields(i).FieldName().toLower()))
                    g.Fields(i).SetValue(Outro(g.Fields(i)));
            g.Post();
            const QJsonObject lida = Linha(suite->Geral(), tabela, outra);
            suite->Exec(alheia.arg(tabela, outra));
            const QJsonObject alterada = Linha(suite->Geral(), tabela, outra);
            // Makes sure the other station's statement really changed or removed the row; if it
            // matched nothing, the failure expected next would prove nothing.
            EXPECT_NE(alterada, lida) << alheia.toStdString();
            try {
                suite->Geral().ApplyUpdates({&g});
                // Reached only if the apply went through, which is the fault this loop looks for;
                // the message is compared in the catch.
                ADD_FAILURE() << "sem erro: " << alheia.toStdString();
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), kNotaAlterada) << alheia.toStdString();
            }
            // After the update the row must still hold the other station's values, and after the
            // deletion both objects are empty, which shows that the row wasn't put back.
            EXPECT_EQ(Linha(suite->Geral(), tabela, outra), alterada) << alheia.toStdString();
            // The edits are still in the cache, so the user's work isn't lost, and the failed
            // apply leaves no transaction open on the shared connection.
            EXPECT_TRUE(g.UpdatesPending());
            EXPECT_FALSE(suite->Geral().InTransaction());
        }
    }
}

TEST_F(AtualizacoesNotaTest, SalespersonRowsAreAddedNumberedByTheDatabaseAndRemovedByTheirKey)
{
    suite->Exec(kFixture.arg(u"        11"_s));
    QObject dono;
    Query q(&suite->Geral());
    q.SQL().SetText(u"SELECT * FROM TT_VDD WHERE FILVEN = '099' AND SEQVEN = '        11' AND TIPVDD = 'O'"_s);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(CriaAtualizacaoVendedores(&dono));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    // The deletion and the addition wait in the same cache and go out in one ApplyUpdates, so this
    // covers both statements together.
    q.Delete();   // the DAV's row
    q.Append();   // one the user adds: the branch, the sale and the salesperson only
    q.FieldByName(u"CODFIL"_s).SetAsString(u"001"_s);
    q.FieldByName(u"FILVEN"_s).SetAsString(u"099"_s);
    q.FieldByName(u"SEQVEN"_s).SetAsString(u"        11"_s);
    q.FieldByName(u"FILVDD"_s).SetAsString(u"001"_s);
    q.FieldByName(u"CODVDD"_s).SetAsString(u"     3"_s);
    q.Post();
    suite->Geral().ApplyUpdates({&q});

    Query r(&suite->Geral());
    // Unlike the first query this one has no condition on TIPVDD, so a row added with another type
    // would be counted too. A single row means that the old one is gone and the new one is there.
    r.SQL().SetText(u"SELECT * FROM TT_VDD WHERE FILVEN = '099' AND SEQVEN = '        11'"_s);
    r.Open();
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.FieldByName(u"CODFIL"_s).AsString(), u"001"_s);
    // The test never set SEQUEN, TIPVDD or DATINC. The number must arrive filled in and padded to
    // ten characters, the type must come out as O, and the date must stay null instead of
    // receiving a default.
    EXPECT_FALSE(r.FieldByName(u"SEQUEN"_s).AsString().trimmed().isEmpty());
    EXPECT_EQ(r.FieldByName(u"SEQUEN"_s).AsString().size(), 10);
    EXPECT_EQ(r.FieldByName(u"TIPVDD"_s).AsString(), u"O"_s);
    EXPECT_TRUE(r.FieldByName(u"FILPED"_s).IsNull());
    EXPECT_TRUE(r.FieldByName(u"DATINC"_s).IsNull());
    EXPECT_EQ(r.FieldByName(u"CODVDD"_s).AsString(), u"     3"_s);
}

TEST_F(AtualizacoesNotaTest, PostingsAreNeverAddedOrRemoved)
{
    suite->Exec(kFixture.arg(u"        21"_s));
    const QString conta = u"SELECT count(*) FROM tt_ccc WHERE codven = '099' AND seqven = '        21'"_s;
    // Each pass has its own query, so the row left pending by the refused addition doesn't mix
    // with the deletion.
    for (const bool inclui : {true, false}) {
        SCOPED_TRACE(inclui ? "inclusão" : "exclusão");
        QObject dono;
        Query q(&suite->Geral());
        q.SQL().SetText(u"SELECT * FROM TT_CCC WHERE CODVEN = '099' AND SEQVEN = '        21'"_s);
        q.SetCachedUpdates(true);
        q.SetUpdateObject(CriaAtualizacaoLancamento(&dono));
        q.Open();
        if (inclui) {
            q.Append();
            q.FieldByName(u"CODFIL"_s).SetAsString(u"099"_s);
            q.FieldByName(u"SEQUEN"_s).SetAsString(u"        22"_s);
            q.FieldByName(u"CODVEN"_s).SetAsString(u"099"_s);
            q.FieldByName(u"SEQVEN"_s).SetAsString(u"        21"_s);
            q.Post();
        } else {
            q.Delete();
        }
        EXPECT_THROW(suite->Geral().ApplyUpdates({&q}), EDatabaseError);
        // One row in both passes: an addition that got through would give 2, a deletion 0.
        EXPECT_EQ(Conta(suite->Geral(), conta), 1);
    }
}

TEST_F(AtualizacoesNotaTest, ReopeningCommissionsTouchesOnlyTheSalesRowsNotYetReopened)
{
    // Rows 31 to 33 belong to sale 30 of branch 099 in three different states, and 34 is already
    // at C. Row 35 is of another sale, and 36 has the same sale number in another branch, so a
    // condition that forgot the branch would change it.
    suite->Exec(uR"(
INSERT INTO tt_cms (codfil, sequen, filrec, seqrec, flgest) VALUES
  ('099', '        31', '099', '        30', 'A'),
  ('099', '        32', '099', '        30', 'P'),
  ('099', '        33', '099', '        30', '2'),
  ('099', '        34', '099', '        30', 'C'),
  ('099', '        35', '099', '        39', 'A'),
  ('098', '        36', '098', '        30', 'A');
)"_s);
    TDmConsultaNota dm(suite->Geral(), nullptr);
    // The result is the number of rows changed: 31, 32 and 33 count, while 34 doesn't because it
    // was at C before.
    EXPECT_EQ(dm.ReabreComissoes(u"099"_s, u"        30"_s), 3);
    Query q(&suite->Geral());
    // Joins number and state of each row into one text, so a single comparison covers the rows
    // that must change and the two that must not. BETWEEN works on text here because the sequences
    // all have the same width.
    q.SQL().SetText(u"SELECT string_agg(trim(sequen) || flgest, ',' ORDER BY sequen) AS s FROM tt_cms "
                    "WHERE sequen BETWEEN '        31' AND '        36'"_s);
    q.Open();
    EXPECT_EQ(q.FieldByName(u"s"_s).AsString(), u"31C,32C,33C,34C,35A,36A"_s);
    // A second call finds the sale's rows all at C and changes none, so repeating it does no harm.
    EXPECT_EQ(dm.ReabreComissoes(u"099"_s, u"        30"_s), 0);
}
