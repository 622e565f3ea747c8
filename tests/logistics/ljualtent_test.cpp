// The move of a future-delivery item to another delivery type against the real server: the
// number literal, the split tables, old plus new rows keeping every column's total, the whole
// and the partial move, the purchase links released in order, the sub-stock and the state of
// each new type, the optional feature columns, the checks before dividing, a failure rolled
// back by the caller, and two stations moving items of one sale and DAV at once.
#include "logistica_teste.h"

#include "foundation/ljfmsger.h"
#include "logistics/ljualtent.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "support/outrasessao.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A future-delivery sale 901 and its DAV 901 in branch 001: item 1, 10 sofas worth 100.00 on
// DAV item 1, and a batch of the sofa.
const char kVendaFutura[] = R"SQL(
INSERT INTO td_mul (codtab, desmul, mulati)
SELECT v.c, 'SUB ' || v.c, 'T' FROM (VALUES (0), (2), (3), (5), (7)) v(c)
 WHERE NOT EXISTS (SELECT 1 FROM td_mul WHERE codtab = v.c);
UPDATE td_fil SET mul_tipent0 = 0, mul_tipent1 = NULL, mul_tipent2 = 2, mul_tipent3 = 3, mul_tipent5 = 5,
                  mul_tipent7 = 7 WHERE codfil = '001';
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, lotati)
VALUES ('001', '      9301', '001', '  301', 1, 11, 'L-SOFA', 'T');
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument, ped_em, vlrtot)
VALUES ('001', 'O', '00000901', 'E', '001', '   101', '001', 1, TIMESTAMP '2024-05-02 10:00:00', 100);
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli, dathor, vlrnot, vlrliq, codnat)
VALUES ('001', '       901', '001', '1 ', '   901', 0, 'Q', '001', '   101', TIMESTAMP '2024-05-02 10:30:00', 100, 100, 5922);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, sitkit, sitmov, lanest, qtdmov,
                    vlrmov, vlruni, qtdfut, qtdpen, qtd_cm, qtdmpb, flgfut, signat, tax001, vlrdes)
VALUES ('001', '       901', 1, '001', '  301', 1, 11, 0, '2', 'N', 'R', 10, 100.00, 10, 10, 10, 10, 10, 'F', 7, 18, 1.00);
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filend, numend, codmul,
                    qtdite, qtdent, vlrite, vlrcus, vlrpgt, flgest, filive, seqive, numive, vlrfre, basicm, perent)
VALUES ('001', 'O', '00000901', 1, 1, '001', '  301', 1, 11, '5', '001', 1, 5, 10, 0, 10, 60.00, 100.00, 'E',
        '001', '       901', 1, 10.00, 100.00, 'T');
)SQL";

// One store database serves the tests of this class, and `SetUp` puts sale 901 back before each of
// them. `Linha` builds the input row from what is stored, `Move` runs it in a unit of work and
// commits, and `valor` and `Foto` read the outcome back as text.
class AlteraTipoEntregaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = logistica::NovaLoja(u"altera_tipo_entrega"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    // Tests that loop over cases also call this directly to start each case from the unsplit sale.
    // It restores only the rows of sale and DAV 901, the batch and the purchase links, so a test
    // that adds features to tt_fun or a trigger has to remove them itself.
    void SetUp() override
    {
        // The rows that point at others go first: links, DAV items, sale items, then the headers
        // and the batch. Items are deleted by document number and not by item number, which also
        // clears the new items a move added and any second item a test inserted. The link table is
        // emptied whole, so `Link` can reuse the same keys.
        suite->Exec(u"DELETE FROM tt_ivexipe; DELETE FROM tt_ior WHERE numped = '00000901'; "
                    u"DELETE FROM tt_ive WHERE sequen = '       901'; DELETE FROM tt_ven WHERE sequen = '       901'; "
                    u"DELETE FROM tt_orc WHERE numped = '00000901'; DELETE FROM tt_slt WHERE seqlot = '      9301'; "
                    u"DELETE FROM tt_lot WHERE sequen = '      9301'"_s);
        // The seed can run again and again: its td_mul insert skips codes already there and the
        // branch is only updated, while the other rows were just deleted.
        suite->Exec(QString::fromUtf8(kVendaFutura));
    }

    Connection &geral() { return suite->Geral(); }
    QString valor(const QString &sql) { return logistica::Valor(geral(), sql); }

    // The grid row of sale item `numite` as the screen holds it: the sale item's columns, the
    // DAV item's under IOR_, the quantity to deliver and the new type.
    LinhaTipoEntrega Linha(double entregar, const QString &tipent, int numite = 1, double fatcon = 1)
    {
        // The sale item and the DAV item share column names such as VLRFRE and BASICM, so the DAV
        // ones need their own prefix to survive in one row.
        QStringList iorCols{u"ior.codfil AS ior_codfil"_s, u"ior.tipped AS ior_tipped"_s,
                            u"ior.numped AS ior_numped"_s, u"ior.numite AS ior_numite"_s};
        // The names come from the split table itself, so a column added there reaches the test row
        // without a change here.
        for (const ColunaDividida &c : ColunasDivididasDav())
            iorCols << u"ior.%1 AS ior_%1"_s.arg(c.nome.toLower());
        Query q(&geral());
        // Leaving out cancelled DAV items keeps the join at one row for a sale item whose DAV item
        // was replaced by an earlier move; the row count below insists on it.
        q.SQL().SetText(u"SELECT ive.*, %1 FROM tt_ive ive JOIN tt_ior ior ON ior.filive = ive.codfil AND "
                        u"ior.seqive = ive.sequen AND ior.numive = ive.numite AND ior.flgest <> 'C' "
                        u"WHERE ive.codfil = '001' AND ive.sequen = '       901' AND ive.numite = %2"_s
                            .arg(iorCols.join(u", "_s))
                            .arg(numite));
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1);
        LinhaTipoEntrega l = LinhaTipoEntrega::DaGrade(q);
        const double qtdmov = l.Numero(u"QTDMOV"_s);
        l.Define(u"ENTREGAR"_s, entregar);
        l.Define(u"FATCON"_s, fatcon);
        l.Define(u"QTDITE"_s, l.Numero(u"IOR_QTDITE"_s));
        l.Define(u"TIPENT"_s, tipent);
        // Only a move of the entire quantity cancels the original: 10 of 10 gives 'T', 4 of 10
        // gives 'F'. The exact comparison of doubles holds because the tests use whole quantities.
        l.Define(u"CANCELA_ORIGINAL"_s, entregar == qtdmov ? u"T"_s : u"F"_s);
        // These two carry what stays on the existing item, not what moves: with 10 stored and 4 to
        // deliver the row says 6, and 6 is what the partial move is expected to leave on item 1.
        l.Define(u"QTDFUT"_s, l.Numero(u"QTDFUT"_s) - entregar);
        l.Define(u"QTDPEN"_s, l.Numero(u"QTDPEN"_s) - entregar);
        // The seed's DAV item has address 001/1, so choosing number 2 lets a test tell the address
        // of the new row from the one of the old.
        l.Define(u"FILEND"_s, u"001"_s);
        l.Define(u"NUMEND"_s, 2);
        l.Define(u"FILLOT"_s, QString());
        l.Define(u"SEQLOT"_s, QString());
        return l;
    }

    // Without a second argument the move runs with both optional features off. Some tests call
    // this with a transaction already open and undo the move afterwards, so they rely on this
    // commit leaving the outer transaction open.
    ResultadoTipoEntrega Move(const LinhaTipoEntrega &l, RecursosTipoEntrega r = {})
    {
        UnitOfWork unidade(geral());
        const ResultadoTipoEntrega res = AlteraTipoEntrega(geral(), l, r);
        unidade.Commit();
        return res;
    }

    // A picture of the rows the move may touch, to compare before and after.
    QString Foto()
    {
        // Casting a whole row to text takes in every column, so a change in one the test does not
        // name still shows. Sorting by that text makes the result independent of the order in
        // which the database returns the rows.
        return logistica::Coluna(geral(), u"SELECT string_agg(t::text, '|' ORDER BY t::text) FROM ("
                               u"SELECT i::text AS t FROM tt_ive i WHERE sequen = '       901' UNION ALL "
                               u"SELECT o::text FROM tt_ior o WHERE numped = '00000901' UNION ALL "
                               u"SELECT x::text FROM tt_ivexipe x) s"_s)
            .join(u"|"_s);
    }

    // Ties a link to item 1 of the sale. The key is chosen by the caller because the release order
    // depends on it when two links have the same state.
    void Link(int sequen, const QString &flgest, double qtdenc)
    {
        suite->Exec(u"INSERT INTO tt_ivexipe (codfil, sequen, filive, seqive, numive, filmat, codmat, codcor, codtam, "
                    u"qtdenc, flgest) VALUES ('001', %1, '001', '       901', 1, '001', '  301', 1, 11, %2, '%3')"_s
                        .arg(sequen)
                        .arg(qtdenc)
                        .arg(flgest));
    }

    static DatabaseSuite *suite;
    logistica::Estacao estacao;
    // Keeps the messages shown while a test runs, so a test can check their number, text and
    // caption.
    ScriptedAnswerer respostas;
};
DatabaseSuite *AlteraTipoEntregaTest::suite = nullptr;

} // namespace

TEST(LiteralNumero, RoundsToDecimalsAndSignificantDigitsWithAPoint)
{
    // `p` is the count of significant digits and `d` the decimals printed. For 1234.5678 with 5/2,
    // five digits give 1234.6, then two decimals are printed: 1234.60. The case 2.675 matters
    // because the nearest double lies slightly below it; rounding the binary value would give
    // 2.67, so the number has to be rounded as it is written in decimal.
    struct Caso {
        double valor;
        int p, d;
        const char *esperado;
    } casos[] = {
        {40.0, 14, 2, "40.00"},                     // printed with exactly d decimals
        {100.0 / 3, 12, 2, "33.33"},                // a third
        {200.0 / 3, 12, 2, "66.67"},                // rounded up
        {2.675, 12, 2, "2.68"},                     // a half as written rounds away from zero
        {-2.675, 12, 2, "-2.68"},                   //   also below zero
        {0.125, 12, 2, "0.13"},
        {-0.001, 12, 2, "0.00"},                    // no negative zero
        {0, 10, 4, "0.0000"},
        {10.0 / 3, 10, 4, "3.3333"},
        {0.00005, 10, 4, "0.0001"},
        {123.45678, 5, 2, "123.46"},                // p limits nothing here
        {12345.678, 5, 2, "12346.00"},              // p leaves no room for decimals
        {1234.5678, 5, 2, "1234.60"},               // p leaves one
        {99999.6, 5, 2, "1E+05"},                   // rounding to p digits carries past p
        {123456.7, 5, 2, "1.2346E+05"},             // more integer digits than p: exponent
        {-123456.7, 5, 2, "-1.2346E+05"},
        {999999999999.99, 14, 2, "999999999999.99"},
        {3333333333333.333, 14, 2, "3333333333333.30"}, // 14 significant digits: one decimal left
        {33.33333, 6, 4, "33.3333"},
        {1e20, 16, 2, "1E+20"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(LiteralNumero(c.valor, c.p, c.d), QString::fromLatin1(c.esperado)) << c.valor << " " << c.p << "/" << c.d;
    // Neither value can be written as a numeric literal, so the function has to throw instead of
    // returning text that would end up inside a statement.
    EXPECT_THROW(LiteralNumero(std::nan(""), 12, 2), Exception);
    EXPECT_THROW(LiteralNumero(INFINITY, 12, 2), Exception);
}

TEST(TabelasTipoEntrega, HoldTheColumnsWithTheirPrecisions)
{
    // sale item: name -> p/d (flags: T truncated, S SUBSTT_FUT, I ICMSEFET)
    const QString venda =
        u"VLRMOV 14/2,VLRDES 12/2,BASICM 12/2,BASIPI 12/2,VLRICM 12/2,VLRIPI 12/2,BASISS 12/2,BASPIS 12/2,VLRPIS 12/2,"
        u"BASCOF 12/2,VLRCOF 12/2,BASUBS 12/2,SUBSTT 12/2,OUTTAX 12/2,VLRSIM 12/2,VLRLIQRAT 12/2,VLRIBP 12/2,DESRAT 12/2,"
        u"VLRFRE 12/2,VLRSEG 12/2,VLRSOC 12/2,VLROPE 12/2,VLROPEFIX 12/2,VLRLUC 12/2,ISEICM 12/2,OUTICM 12/2,DESICM 12/2,"
        u"VLRFLX 12/2,VLRABA 12/2,VLRIBPFED 12/2,VLRIBPEST 12/2,VLRIBPMUN 12/2,VLRCOMSUG 12/2,BASIPICAL 12/2,"
        u"VLRIPICAL 12/2,VLRICMFCP 12/2,VLRICMDES 12/2,VLRICMORI 12/2,BASICMDES 12/2,BAS_II 12/2,VLR_II 12/2,VLRADU 12/2,"
        u"VLRPISCRE 12/2,VLRCOFCRE 12/2,VLRANT 12/2,VLRAFR 12/2,VLRDIF 12/2,VLRPISRET 12/2,VLRCOFRET 12/2,"
        u"VLRSOCRET 12/2,BASCOFRET 12/2,SUBSTT_FUT 12/2 S,BASEFE 12/2 I,VLREFE 12/2 I,BASFCP 14/2,VLRFCP 14/2,"
        u"BASFCP_ST 14/2,VLRFCP_ST 14/2,BASFCP_RET 14/2,VLRFCP_RET 14/2,VLRICM_COM 14/2,ALICOFVLR 16/2,ALIPISVLR 16/2,"
        u"COMISS 9/2,VLR001 9/2,VLR002 9/2,VLRIRR 9/2,VLRISS 9/2,COMIND 9/2,SUBFRE 5/2,BAS_ST_COM 14/4,VLR_ST_COM 14/4,"
        u"CUSREP_FREFIS 14/4,CUSMED_FIS 14/4,CUSSIM 14/4,VLRFILDES 12/4,REDSUB 7/4,ICMINT 6/4,QTDMPB 12/2 T"_s;
    // DAV item: name -> p/d (V on the sale quantity, Q the moved DAV quantity, U new row by a parameter)
    const QString dav =
        u"VLRFRE 12/2 V,BASICM 12/2,VLRICM 12/2,BASSUB 12/2,VLRSUB 12/2,ISEICM 12/2,DESRAT 12/2,VLRSEG 12/2,BASIPI 12/2,"
        u"VLRIPI 12/2,VLRIPIFRE 12/2,VLRFREORI 12/2,VLRABA 12/2,BASPIS 12/2,BASCOF 12/2,VLRPIS 12/2,VLRCOF 12/2,"
        u"VLRIRR 12/2,VLRSOC 12/2,VLRCOM 12/2,VLROPE 12/2,VLROPEFIX 12/2,VLRLUC 12/2,DESICM 12/2,DESCON 12/2,"
        u"BASSTC 14/4,VLRSTC 14/4,VLRMCP 14/4,VLRMCO 14/4,QTDORI 12/4,PERMCP 12/4,PERMCO 7/4,VLRCUS 10/2 U,"
        u"VLRPGT 10/2 U,QTDENT 10/4 QU,QTDITE 10/4 QU"_s;
    // Turns each column definition into the notation of the two lists above. The flags are added
    // in the fixed order T, S, I, V, Q, U, which is why a column with two of them must be listed
    // as "QU" and not "UQ".
    auto descreve = [](const std::vector<ColunaDividida> &cols) {
        QStringList out;
        for (const ColunaDividida &c : cols) {
            QString flags;
            if (c.trunca) flags += u'T';
            if (c.recurso == RecursoOpcional::SubsttFut) flags += u'S';
            if (c.recurso == RecursoOpcional::IcmsEfet) flags += u'I';
            if (c.base == BaseDivisao::DavSobreVenda) flags += u'V';
            if (c.base == BaseDivisao::QuantidadeDav) flags += u'Q';
            if (c.novaPorParametro) flags += u'U';
            // The blank before the flags appears only when there are some: "VLRFRE 12/2 V" but
            // "BASICM 12/2".
            out << u"%1 %2/%3%4"_s.arg(c.nome).arg(c.precisao).arg(c.decimais).arg(flags.isEmpty() ? QString() : u' ' + flags);
        }
        return out;
    };
    // Comparing lists checks the order as well as the content, so moving a column within a table
    // needs the same move in the text above.
    EXPECT_EQ(descreve(ColunasDivididasVenda()), venda.split(u','));
    EXPECT_EQ(descreve(ColunasDivididasDav()), dav.split(u','));
    // The copied columns are pinned only by their count and their first and last names; that each
    // name exists in the database is checked by the next test.
    EXPECT_EQ(ColunasCopiadasVenda().size(), 63);
    EXPECT_EQ(ColunasCopiadasVendaIcmsEfet(), (QStringList{u"REDEFE"_s, u"PEREFE"_s}));
    EXPECT_EQ(ColunasCopiadasDav().size(), 65);
    EXPECT_EQ(ColunasCopiadasVenda().first(), u"FILMAT"_s);
    EXPECT_EQ(ColunasCopiadasVenda().last(), u"PERFCP_RET"_s);
    EXPECT_EQ(ColunasCopiadasDav().first(), u"FILRES"_s);
    EXPECT_EQ(ColunasCopiadasDav().last(), u"SUBTSF"_s);
    // Type 4 has no entry, which is not the same as type 6, whose entry holds no column name. A
    // move to 4 keeps the DAV item's own sub-stock, while a move to 6 leaves the sub-stock null.
    EXPECT_EQ(SubestoquesTipoEntrega().keys(), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"6"_s, u"7"_s}));
    EXPECT_TRUE(SubestoquesTipoEntrega().value(u"6"_s).isEmpty());
    EXPECT_EQ(SubestoquesTipoEntrega().value(u"7"_s), u"MUL_TIPENT7"_s);
}

TEST_F(AlteraTipoEntregaTest, EveryColumnOfTheTablesExistsInTheDatabase)
{
    // Returns the names that are not found exactly once. They are lowered first because PostgreSQL
    // stores unquoted names in lower case and the comparison with information_schema is case
    // sensitive. A table of the same name in a second visible schema would count 2 and be reported
    // too.
    auto faltam = [&](const QString &tabela, const QStringList &cols) {
        QStringList out;
        for (const QString &c : cols)
            if (valor(u"SELECT count(*) FROM information_schema.columns WHERE table_name = '%1' AND column_name = '%2'"_s
                          .arg(tabela, c.toLower())) != u"1"_s)
                out << c;
        return out;
    };
    // The feature columns are included, since the full store has them; only the test that drops
    // them runs without.
    QStringList venda = ColunasCopiadasVenda() + ColunasCopiadasVendaIcmsEfet(), dav = ColunasCopiadasDav();
    for (const ColunaDividida &c : ColunasDivididasVenda())
        venda << c.nome;
    for (const ColunaDividida &c : ColunasDivididasDav())
        dav << c.nome;
    EXPECT_EQ(faltam(u"tt_ive"_s, venda), QStringList{});
    EXPECT_EQ(faltam(u"tt_ior"_s, dav), QStringList{});
}

TEST_F(AlteraTipoEntregaTest, APartialMoveOfFourOfTenSplitsQuantityAndValue)
{
    // Four tenths go to the new item: value 100.00 gives 40.00, cost 60.00 gives 24.00 and freight
    // 10.00 gives 4.00, with 60.00, 36.00 and 6.00 left on the old one. Type 2 is no longer a
    // future delivery, so the new sale item has a pending quantity but a null future quantity and
    // flag.
    const ResultadoTipoEntrega r = Move(Linha(4, u"2"_s));
    EXPECT_EQ(r.numeroItemVenda, 2);
    EXPECT_EQ(r.numeroItemDav, 2);
    EXPECT_EQ(r.ordemItemDav, 2);
    // The nullable columns go through coalesce because joining a null with || would make the whole
    // line null; a '-' in the expected text therefore means null.
    EXPECT_EQ(logistica::Coluna(geral(), u"SELECT numite || ':' || qtdmov || ':' || vlrmov || ':' || coalesce(qtdfut::text, '-') || ':' || "
                              u"coalesce(qtdpen::text, '-') || ':' || coalesce(flgfut, '-') || ':' || sitmov || ':' || "
                              u"coalesce(sitkit, '-') || ':' || coalesce(lanest, '-') || ':' || codmul || ':' || signat || ':' || "
                              u"dummy || ':' || qtdmpb FROM tt_ive WHERE sequen = '       901' ORDER BY numite"_s),
              (QStringList{u"1:6.0000:60.00:6.0000:6.0000:E:N:2:R:0:7:A:6.00"_s,
                           u"2:4.0000:40.00:-:4.0000:-:N:2:R:0:7:A:4.00"_s}));
    EXPECT_EQ(logistica::Coluna(geral(), u"SELECT numite || ':' || ordite || ':' || tipent || ':' || flgest || ':' || qtdite || ':' || "
                              u"vlrcus || ':' || vlrpgt || ':' || vlrfre || ':' || codmul || ':' || "
                              u"coalesce(filend || '/' || numend, '-') || ':' || coalesce(numive::text, '-') || ':' || "
                              u"coalesce(perent, '-') FROM tt_ior WHERE numped = '00000901' ORDER BY numite"_s),
              (QStringList{u"1:1:5:E:6.0000:36.00:60.00:6.00:5:001/1:1:T"_s, u"2:2:2:E:4.0000:24.00:40.00:4.00:2:001/2:2:T"_s}));
}

TEST_F(AlteraTipoEntregaTest, OldAndNewRowsKeepEveryColumnsTotal)
{
    // every split column filled with thirds, then with the largest value its type holds
    for (const bool grandes : {false, true}) {
        // The second pass needs an undivided item again, since the move of the first pass was
        // committed.
        SetUp();
        QStringList sets;
        for (const ColunaDividida &c : ColunasDivididasVenda()) {
            // The digits before the point that the column's type can hold, read from the database
            // so that the test follows the schema.
            const int inteiros = valor(u"SELECT numeric_precision - numeric_scale FROM information_schema.columns "
                                       u"WHERE table_name = 'tt_ive' AND column_name = '%1'"_s.arg(c.nome.toLower())).toInt();
            const int casas = valor(u"SELECT numeric_scale FROM information_schema.columns "
                                    u"WHERE table_name = 'tt_ive' AND column_name = '%1'"_s.arg(c.nome.toLower())).toInt();
            // The smaller of the two limits: the column may hold more integer digits than the
            // literal can print. For a 12/2 column at most ten nines are written before the point,
            // whatever the type allows.
            const int digitos = std::min(inteiros, c.precisao - c.decimais);
            // In the first pass every column holds 10 against a quantity of 3. Moving one unit
            // makes a share of 3.333..., so the new row gets 3.33 and the old one must end at 6.67
            // for the total to stay 10.00.
            sets << u"%1 = %2"_s.arg(c.nome, grandes ? u"%1.%2"_s.arg(QString(digitos, u'9'), QString(casas, u'9'))
                                                      : u"10"_s);
        }
        suite->Exec(u"UPDATE tt_ive SET qtdmov = 3, qtd_cm = 3, qtdfut = 3, qtdpen = 3, "_s + sets.join(u", "_s) +
                    u" WHERE sequen = '       901'"_s);
        sets.clear();
        for (const ColunaDividida &c : ColunasDivididasDav()) {
            // The DAV quantities are divided by the moved quantity and not by a proportion, so
            // they are set to 3 in the update below instead of receiving the test value.
            if (c.base == BaseDivisao::QuantidadeDav)
                continue;
            const int inteiros = valor(u"SELECT numeric_precision - numeric_scale FROM information_schema.columns "
                                       u"WHERE table_name = 'tt_ior' AND column_name = '%1'"_s.arg(c.nome.toLower())).toInt();
            const int casas = valor(u"SELECT numeric_scale FROM information_schema.columns "
                                    u"WHERE table_name = 'tt_ior' AND column_name = '%1'"_s.arg(c.nome.toLower())).toInt();
            // no more integer digits than the literal's precision leaves
            const int digitos = std::min(inteiros, c.precisao - c.decimais);
            sets << u"%1 = %2"_s.arg(c.nome, grandes ? u"%1.%2"_s.arg(QString(digitos, u'9'), QString(casas, u'9'))
                                                      : u"10"_s);
        }
        suite->Exec(u"UPDATE tt_ior SET qtdite = 3, qtdent = 3, "_s + sets.join(u", "_s) + u" WHERE numped = '00000901'"_s);

        // Sums each column over the document's rows as "NAME=total", so a mismatch names the
        // column. The coalesce is needed because the sum of nulls is null and concat_ws would drop
        // that entry, shifting the list. Splitting at commas works because the numbers use a
        // point.
        auto somas = [&](const QString &tabela, const QString &chave, const QStringList &cols) {
            QStringList exprs;
            for (const QString &c : cols)
                exprs << u"'%1=' || coalesce(sum(%1), 0)"_s.arg(c);
            return logistica::Coluna(geral(), u"SELECT concat_ws(',', %1) FROM %2 WHERE %3"_s.arg(exprs.join(u", "_s), tabela, chave))
                .join(QString())
                .split(u',');
        };
        // QTD_CM only goes down on the existing item (the new one does not name it)
        QStringList venda{u"QTDMOV"_s}, dav{u"QTDITE"_s, u"QTDENT"_s};
        // The move below runs without the optional features, so their columns are not divided and
        // are left to the test of the features.
        for (const ColunaDividida &c : ColunasDivididasVenda())
            if (c.recurso == RecursoOpcional::Nenhum)
                venda << c.nome;
        for (const ColunaDividida &c : ColunasDivididasDav())
            dav << c.nome;
        const QString chaveVenda = u"sequen = '       901'"_s, chaveDav = u"numped = '00000901'"_s;
        const QStringList vendaAntes = somas(u"tt_ive"_s, chaveVenda, venda), davAntes = somas(u"tt_ior"_s, chaveDav, dav);
        Move(Linha(1, u"3"_s));
        // Without this count, a move that divided nothing would leave the totals equal and pass.
        EXPECT_EQ(valor(u"SELECT count(*) FROM tt_ive WHERE "_s + chaveVenda), u"2"_s);
        EXPECT_EQ(somas(u"tt_ive"_s, chaveVenda, venda), vendaAntes) << grandes;
        EXPECT_EQ(somas(u"tt_ior"_s, chaveDav, dav), davAntes) << grandes;
        // a third of the value on the new item
        if (!grandes) {
            // A third of 10 is 3.33 for the 12/2 columns, but QTDMPB is truncated to a whole
            // number and gives 3.00. On the DAV side BASSTC has four decimals and gets 3.3333.
            EXPECT_EQ(valor(u"SELECT vlrmov || '/' || vlrdes || '/' || qtdmpb FROM tt_ive WHERE sequen = '       901' AND numite = 2"_s),
                      u"3.33/3.33/3.00"_s);
            EXPECT_EQ(valor(u"SELECT qtdite || '/' || vlrcus || '/' || basstc FROM tt_ior WHERE numped = '00000901' AND numite = 2"_s),
                      u"1.0000/3.33/3.3333"_s);
        }
    }
}

// The DAV item's cost and paid value divided between the existing item and the new one add up
// to the cent whatever the value (10,00 to 1000,00), the units (2 to 12) and the part moved. The
// cases are splits whose exact share ends on half a cent, where rounding decides.
TEST_F(AlteraTipoEntregaTest, TheCostAndPaidValueOfAMovedPartAddUpToTheCent)
{
    // The amounts stay as text so that they enter the statement and the expected sum exactly,
    // without passing through a double. For 10.10 with 3 of 4 units moved the shares are 7.575 and
    // 2.525; rounding each of them up would give 7.58 and 2.53, a total of 10.11.
    struct Caso {
        QString custo, pago;
        int unidades, movidas;
    };
    // 10,10 over 4 units, 3 moved, first: the split the fault was seen on
    std::vector<Caso> casos{{u"10.10"_s, u"10.10"_s, 4, 3}};
    // Whole cents to decimal text; the padding keeps the zero in amounts such as 1005, which
    // becomes 10.05.
    const auto reais = [](int centavos) -> QString {
        return QString::number(centavos / 100) + u'.' + QString::number(centavos % 100).rightJustified(2, u'0');
    };
    for (int i = 0; casos.size() < 120; ++i) {
        // The step wraps round within 0 to 99000, so consecutive cases are far apart: i = 0 gives
        // 10.00, i = 1 gives 120.03 and i = 9 gives 10.26.
        const int centavos = 1000 + (i * 11003) % 99001;   // spread over 10,00 .. 1000,00
        // Units run from 2 to 12 and the moved part from 1 to one less than the units, so no case
        // is a whole move, which would cancel the old item and count its value twice in the sums.
        const int unidades = 2 + i % 11, movidas = 1 + (i / 11) % (unidades - 1);
        // Keeps a case only if the moved cost is not a whole number of cents but twice it is,
        // meaning it ends on exactly half a cent: 1010 * 3 = 3030 leaves 2 over 4, and 6060 leaves
        // 0. Only the cost is tested this way; the paid value is 101000 minus it and stays in the
        // same range.
        if ((centavos * movidas) % unidades != 0 && (2 * centavos * movidas) % unidades == 0)
            casos.push_back({reais(centavos), reais(101000 - centavos), unidades, movidas});
    }
    // each case in a savepoint of one transaction, undone after its check
    geral().StartTransaction();
    QStringList diferentes;
    for (const Caso &c : casos) {
        // The name can be reused in each round: PostgreSQL rolls back to the most recent savepoint
        // of that name.
        geral().ExecuteDirect(u"SAVEPOINT caso"_s);
        // Both documents must get the same quantity, because `Linha` reads the sale quantity and
        // the DAV quantity from these rows.
        geral().ExecuteDirect(u"UPDATE tt_ive SET qtdmov = %1, qtd_cm = %1, qtdfut = %1, qtdpen = %1 WHERE sequen = '       901'; "
                              u"UPDATE tt_ior SET qtdite = %1, qtdent = 0, vlrcus = %2, vlrpgt = %3 WHERE numped = '00000901'"_s
                                  .arg(c.unidades)
                                  .arg(c.custo, c.pago));
        Move(Linha(c.movidas, u"2"_s));
        const QString esperado = u"%1.0000/0.0000/%2/%3"_s.arg(c.unidades).arg(c.custo, c.pago);
        const QString somas = valor(u"SELECT sum(qtdite) || '/' || sum(qtdent) || '/' || sum(vlrcus) || '/' || sum(vlrpgt) "
                                    u"FROM tt_ior WHERE numped = '00000901'"_s);
        // Mismatches are collected instead of stopping at the first, so one run lists every amount
        // and split that does not add up.
        if (somas != esperado)
            diferentes << u"%1 e %2 em %3, %4 movidas: %5"_s.arg(c.custo, c.pago).arg(c.unidades).arg(c.movidas).arg(somas);
        geral().ExecuteDirect(u"ROLLBACK TO SAVEPOINT caso"_s);
    }
    geral().Rollback();
    EXPECT_EQ(diferentes, QStringList{});
}

// The statements of a move that read and release a sale item's purchase links find them by the
// sale item through an index, not by reading every link of the store (sequential reads
// discouraged so the plan shows whether an index serves the sale item's key).
TEST_F(AlteraTipoEntregaTest, ASaleItemsPurchaseLinksAreFoundByAnIndex)
{
    // The statements are written out here and only explained, not run by a move. If the ones the
    // move sends change, these texts have to be changed along with them.
    const QString buscas[] = {
        u"UPDATE TT_IVEXIPE SET FLGEST = 'C' WHERE FILIVE = '001' AND SEQIVE = '       901' AND NUMIVE = 1"_s,
        u"SELECT IXI.CODFIL, IXI.SEQUEN FROM TT_IOR IOR "
        u"INNER JOIN TT_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE "
        u"INNER JOIN TT_IVEXIPE IXI ON IXI.FILIVE = IVE.CODFIL AND IXI.SEQIVE = IVE.SEQUEN AND IXI.NUMIVE = IVE.NUMITE "
        u"WHERE IOR.CODFIL = '001' AND IOR.TIPPED = 'O' AND IOR.NUMPED = '00000901' AND IOR.NUMITE = 1 "
        u"AND IXI.QTDENC > 0 AND IXI.FLGEST IN ('A','E') ORDER BY IXI.FLGEST, IXI.CODFIL, IXI.SEQUEN FOR UPDATE OF IXI"_s,
    };
    // SET LOCAL lasts until the transaction ends, so the transaction keeps the planner setting
    // away from later tests. EXPLAIN without ANALYZE only plans, hence the update changes nothing.
    geral().StartTransaction();
    // On a nearly empty table the planner would read it sequentially even with a suitable index.
    // The setting makes such reads look expensive but does not forbid them, so a missing index
    // still shows up as a sequential scan.
    geral().ExecuteDirect(u"SET LOCAL enable_seqscan = off"_s);
    for (const QString &busca : buscas) {
        // the line under the links' scan: its index condition (or the recheck of a bitmap read
        // by the index), not a filter over every row
        const QStringList plano = logistica::Coluna(geral(), u"EXPLAIN "_s + busca);
        // The plan comes as one line per row. The search wants a line with "Scan", which passes
        // over the "Update on tt_ivexipe" line at the top of the first plan.
        qsizetype no = 0;
        while (no < plano.size() && !plano[no].contains(QRegularExpression(u"Scan .*on tt_ivexipe"_s)))
            ++no;
        // Requires both that a scan of the links was found and that a line follows it, since that
        // next line is read below.
        ASSERT_LT(no + 1, plano.size()) << plano.join(u'\n').toStdString();
        // The condition must begin with filive, the first column of the sale item's key. The alias
        // is optional because only the second statement names the table ixi, and the number of
        // opening brackets depends on how many conditions are joined.
        EXPECT_TRUE(plano[no + 1].contains(QRegularExpression(u"(Index|Recheck) Cond: \\(+(ixi\\.)?filive ="_s)))
            << plano.join(u'\n').toStdString();
    }
    geral().Rollback();
}

TEST_F(AlteraTipoEntregaTest, AWholeMoveCancelsTheItemsAndEveryLink)
{
    // The three links add up to the 10 units and differ in state. A whole move cancels them all,
    // including the 'R' one that a partial move leaves alone.
    Link(1, u"A"_s, 4);
    Link(2, u"R"_s, 3);
    Link(3, u"S"_s, 3);
    Move(Linha(10, u"0"_s));
    // The cancelled item keeps its quantity 10 and value 100.00 and only loses what was still
    // future and pending, while the new item carries the full amounts as well. Sums over the sale
    // therefore have to leave out the rows in state C.
    EXPECT_EQ(logistica::Coluna(geral(), u"SELECT numite || ':' || sitmov || ':' || qtdmov || ':' || vlrmov || ':' || coalesce(qtdfut::text, '-') || ':' || "
                              u"qtdpen || ':' || coalesce(flgfut, '-') FROM tt_ive WHERE sequen = '       901' ORDER BY numite"_s),
              (QStringList{u"1:C:10.0000:100.00:0.0000:0.0000:E"_s, u"2:N:10.0000:100.00:-:10.0000:-"_s}));
    // The cancelled DAV item likewise keeps its quantity, cost and sub-stock 5; the new one takes
    // sub-stock 0, which the branch has for type 0.
    EXPECT_EQ(logistica::Coluna(geral(), u"SELECT numite || ':' || flgest || ':' || qtdite || ':' || vlrcus || ':' || codmul "
                              u"FROM tt_ior WHERE numped = '00000901' ORDER BY numite"_s),
              (QStringList{u"1:C:10.0000:60.00:5"_s, u"2:E:10.0000:60.00:0"_s}));
    EXPECT_EQ(logistica::Coluna(geral(), u"SELECT sequen || flgest || qtdenc FROM tt_ivexipe ORDER BY sequen"_s),
              (QStringList{u"1C4.0000"_s, u"2C3.0000"_s, u"3C3.0000"_s}));
}

TEST_F(AlteraTipoEntregaTest, ThePurchaseLinksOfTheMovedQuantityAreReleasedInOrder)
{
    struct Caso {
        const char *nome;
        // Each tuple is key, state and linked quantity. In the first case the 'E' link has the
        // lower key, so the result shows that state comes before key: 'A' uses up 4 of the 6 and
        // is cancelled, and the other 2 bring 'E' from 10 to 8. A cancelled link keeps its
        // quantity.
        QList<std::tuple<int, QString, double>> links;
        double entregar;
        QStringList depois;
    } casos[] = {
        // still to be ordered comes first: A is covered and cancelled, B loses the rest
        {"4A+10E, 6 moved", {{1, u"E"_s, 10}, {2, u"A"_s, 4}}, 6, {u"1E8.0000"_s, u"2C4.0000"_s}},
        // one link smaller than the moved quantity: cancelled, nothing else
        {"3A, 5 moved", {{1, u"A"_s, 3}}, 5, {u"1C3.0000"_s}},
        // ties in key order; received links are left alone
        {"2E+2E+2E+R, 3 moved", {{1, u"E"_s, 2}, {2, u"E"_s, 2}, {3, u"E"_s, 2}, {4, u"R"_s, 1}}, 3,
         {u"1C2.0000"_s, u"2E1.0000"_s, u"3E2.0000"_s, u"4R1.0000"_s}},
    };
    for (const Caso &c : casos) {
        SetUp();
        for (const auto &[seq, flg, qtd] : c.links)
            Link(seq, flg, qtd);
        // The moved quantity may exceed what the links cover, as in the second case, where 5 move
        // but only 3 are linked. The other 2 simply have no link to release and the move goes
        // through.
        Move(Linha(c.entregar, u"2"_s));
        EXPECT_EQ(logistica::Coluna(geral(), u"SELECT sequen || flgest || qtdenc FROM tt_ivexipe ORDER BY sequen"_s), c.depois) << c.nome;
    }
}

TEST_F(AlteraTipoEntregaTest, EachNewTypeGetsItsStateAndSubStock)
{
    // Type 7 keeps the item as a future delivery, with future and pending quantity. Types 0, 2 and
    // 3 only leave it pending, and for the others the three fields are null. In the type 4 case
    // the sub-stock kept is the DAV item's 5, not the sale item's 0.
    struct Caso {
        QString tipent;
        QString venda;   // flgfut:qtdpen:qtdfut of the new sale item
        QString codmul;  // of the new DAV item
    } casos[] = {
        {u"7"_s, u"E:2.0000:2.0000"_s, u"7"_s},
        {u"0"_s, u"-:2.0000:-"_s, u"0"_s},
        {u"2"_s, u"-:2.0000:-"_s, u"2"_s},
        {u"3"_s, u"-:2.0000:-"_s, u"3"_s},
        {u"6"_s, u"-:-:-"_s, u"-"_s},       // no sub-stock
        {u"1"_s, u"-:-:-"_s, u"-"_s},       // the branch keeps none for it
        {u"4"_s, u"-:-:-"_s, u"5"_s},       // outside the table: the item's own sub-stock
    };
    for (const Caso &c : casos) {
        SetUp();
        Move(Linha(2, c.tipent));
        EXPECT_EQ(valor(u"SELECT coalesce(flgfut, '-') || ':' || coalesce(qtdpen::text, '-') || ':' || "
                        u"coalesce(qtdfut::text, '-') FROM tt_ive WHERE sequen = '       901' AND numite = 2"_s),
                  c.venda)
            << c.tipent.toStdString();
        EXPECT_EQ(valor(u"SELECT tipent || ':' || coalesce(codmul::text, '-') FROM tt_ior WHERE numped = '00000901' AND numite = 2"_s),
                  c.tipent + u':' + c.codmul)
            << c.tipent.toStdString();
    }
}

TEST_F(AlteraTipoEntregaTest, BatchAndAddressAreWrittenOrLeftNull)
{
    // blank batch and address: nulls on both new rows, never ''
    LinhaTipoEntrega l = Linha(2, u"2"_s);
    // Blanks stand for an address not chosen; the batch gets a branch but a blank sequence, to see
    // what a half-filled key does.
    l.Define(u"FILEND"_s, u"   "_s);
    l.Define(u"NUMEND"_s, QString());
    l.Define(u"FILLOT"_s, u"001"_s);
    l.Define(u"SEQLOT"_s, u"   "_s);
    Move(l);
    // The sale item writes the batch branch even though the sequence is blank, while the DAV item
    // below takes the two together and leaves both null. Since coalesce replaces only nulls, an
    // empty text would show as a missing '-'.
    EXPECT_EQ(valor(u"SELECT coalesce(fillot, '-') || coalesce(seqlot, '-') FROM tt_ive WHERE sequen = '       901' AND numite = 2"_s),
              u"001-"_s);   // each column of the sale item on its own
    EXPECT_EQ(valor(u"SELECT coalesce(fillot, '-') || coalesce(seqlot, '-') || coalesce(filend, '-') || "
                    u"coalesce(numend::text, '-') FROM tt_ior WHERE numped = '00000901' AND numite = 2"_s),
              u"----"_s);
    // chosen ones, keys as stored
    SetUp();
    l = Linha(2, u"2"_s);
    l.Define(u"FILLOT"_s, u"001"_s);
    // Keys are stored padded with blanks on the left, and the padding must reach both rows
    // unchanged. The DAV text further down is 001, the padded 9301, then the address 001 and 2,
    // run together.
    l.Define(u"SEQLOT"_s, u"      9301"_s);
    Move(l);
    EXPECT_EQ(valor(u"SELECT fillot || seqlot FROM tt_ive WHERE sequen = '       901' AND numite = 2"_s), u"001      9301"_s);
    EXPECT_EQ(valor(u"SELECT fillot || seqlot || filend || numend FROM tt_ior WHERE numped = '00000901' AND numite = 2"_s),
              u"001      93010012"_s);
}

TEST_F(AlteraTipoEntregaTest, TheOptionalColumnsTakePartOnlyUnderTheirFeatures)
{
    suite->Exec(u"UPDATE tt_ive SET redefe = 12.5, perefe = 18, basefe = 100, vlrefe = 10, substt_fut = 30 "
                u"WHERE sequen = '       901'"_s);
    // A feature is on when its name is in tt_fun. The flags are read once into `doBanco` and the
    // rows removed straight away, because `SetUp` does not clear that table and later tests expect
    // the features off.
    suite->Exec(u"INSERT INTO tt_fun (nomfun) VALUES ('SUBSTT_FUT'), ('ICMSEFET')"_s);
    const RecursosTipoEntrega doBanco = RecursosTipoEntrega::DoBanco();
    suite->Exec(u"DELETE FROM tt_fun WHERE nomfun IN ('SUBSTT_FUT', 'ICMSEFET')"_s);
    EXPECT_TRUE(doBanco.SubsttFutAtivo && doBanco.IcmsEfetAtivo);
    Move(Linha(4, u"2"_s), doBanco);
    // With 4 of 10 moved the amounts are divided: 100 into 60 and 40, 10 into 6 and 4, 30 into 18
    // and 12. REDEFE and PEREFE are rates and are copied whole to the new item.
    EXPECT_EQ(logistica::Coluna(geral(), u"SELECT redefe || ':' || perefe || ':' || basefe || ':' || vlrefe || ':' || substt_fut "
                              u"FROM tt_ive WHERE sequen = '       901' ORDER BY numite"_s),
              (QStringList{u"12.5000:18.0000:60.00:6.00:18.00"_s, u"12.5000:18.0000:40.00:4.00:12.00"_s}));
    SetUp();
    suite->Exec(u"UPDATE tt_ive SET redefe = 12.5, perefe = 18, basefe = 100, vlrefe = 10, substt_fut = 30 "
                u"WHERE sequen = '       901'"_s);
    Move(Linha(4, u"2"_s));
    // With the features off the existing item keeps its full amounts and the new one has nulls, so
    // the move does not touch these columns at all.
    EXPECT_EQ(logistica::Coluna(geral(), u"SELECT coalesce(redefe::text, '-') || ':' || coalesce(basefe::text, '-') || ':' || "
                              u"coalesce(substt_fut::text, '-') FROM tt_ive WHERE sequen = '       901' ORDER BY numite"_s),
              (QStringList{u"12.5000:100.00:30.00"_s, u"-:-:-"_s}));
}

// Uses a database of its own because dropping columns would break the tests that share the other
// one.
TEST(AlteraTipoEntregaSemRecursos, RunsWithTheOptionalColumnsDropped)
{
    logistica::Estacao estacao;
    ScriptedAnswerer respostas;
    std::unique_ptr<DatabaseSuite> suite(logistica::NovaLoja(u"altera_tipo_sem_recursos"_s));
    suite->Exec(QString::fromUtf8(kVendaFutura));
    // Emptying tt_fun goes together with the drop: a feature still listed would make the move name
    // columns that no longer exist.
    suite->Exec(u"DELETE FROM tt_fun; ALTER TABLE tt_ive DROP COLUMN substt_fut, DROP COLUMN redefe, DROP COLUMN perefe, "
                u"DROP COLUMN basefe, DROP COLUMN vlrefe"_s);
    // The row is filled by hand, as `Linha` belongs to the fixture. It holds the keys, quantities
    // and divisors but only two of the amounts, so the move also has to cope with split columns
    // that the row does not carry.
    LinhaTipoEntrega l;
    for (const auto &[k, v] : std::initializer_list<std::pair<QString, QVariant>>{
             {u"CODFIL"_s, u"001"_s}, {u"SEQUEN"_s, u"       901"_s}, {u"NUMITE"_s, 1}, {u"IOR_CODFIL"_s, u"001"_s},
             {u"IOR_TIPPED"_s, u"O"_s}, {u"IOR_NUMPED"_s, u"00000901"_s}, {u"IOR_NUMITE"_s, 1}, {u"ENTREGAR"_s, 4},
             {u"QTDMOV"_s, 10}, {u"QTDITE"_s, 10}, {u"FATCON"_s, 1}, {u"QTDFUT"_s, 6}, {u"QTDPEN"_s, 6},
             {u"CANCELA_ORIGINAL"_s, u"F"_s}, {u"SIGNAT"_s, 7}, {u"TIPENT"_s, u"2"_s}, {u"VLRMOV"_s, 100},
             {u"IOR_VLRCUS"_s, 60}, {u"IOR_QTDITE"_s, 10}})
        l.Define(k, v);
    const RecursosTipoEntrega recursos = RecursosTipoEntrega::DoBanco();
    EXPECT_FALSE(recursos.SubsttFutAtivo || recursos.IcmsEfetAtivo);
    UnitOfWork unidade(suite->Geral());
    EXPECT_NO_THROW(AlteraTipoEntrega(suite->Geral(), l, recursos));
    unidade.Commit();
    // The move reports its errors in a message, so an empty list confirms that nothing went wrong
    // unnoticed.
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(logistica::Coluna(suite->Geral(), u"SELECT qtdmov || ':' || vlrmov FROM tt_ive WHERE sequen = '       901' ORDER BY numite"_s),
              (QStringList{u"6.0000:60.00"_s, u"4.0000:40.00"_s}));
}

TEST_F(AlteraTipoEntregaTest, AZeroDivisorFailsBeforeAnythingIsWritten)
{
    // The three fields are the divisors of the move. Each case sets one to zero and expects the
    // message that names it, so that the operator learns which figure is wrong.
    struct Caso {
        const char *campo;
        const char *motivo;
    } casos[] = {
        {"FATCON", "O fator de conversão do item é zero"},
        {"QTDITE", "A quantidade do item do DAV é zero"},
        {"QTDMOV", "A quantidade do item da venda é zero"},
    };
    for (const Caso &c : casos) {
        SetUp();
        const QString antes = Foto();
        LinhaTipoEntrega l = Linha(4, u"2"_s);
        // The zero goes in after `Linha` has worked out the other fields from the stored
        // quantities, so it is the only thing wrong with the row.
        l.Define(QString::fromLatin1(c.campo), 0);
        respostas.Clear();
        {
            // This unit is never committed; it ends at the closing brace, before the rows are
            // compared.
            UnitOfWork unidade(geral());
            EXPECT_THROW(AlteraTipoEntrega(geral(), l, {}), Exception) << c.campo;
        }
        ASSERT_EQ(respostas.Shown().size(), 1) << c.campo;
        // The text has a fixed heading, a line break and then the reason. Comparing only the start
        // leaves room for details after it.
        EXPECT_TRUE(respostas.Texts().first().startsWith(u"Erro ao alterar tipo de entrega!\r\n"_s + QString::fromUtf8(c.motivo)))
            << respostas.Texts().first().toStdString();
        EXPECT_EQ(respostas.Shown().first().caption, u"Erro"_s);
        EXPECT_EQ(Foto(), antes) << c.campo;
    }
}

TEST_F(AlteraTipoEntregaTest, AFailureAtTheDavInsertLeavesEverythingAsItWas)
{
    // Moving 6 units has links to release, 4 from the first and 2 from the second, so the picture
    // taken below would show a release that was not undone.
    Link(1, u"A"_s, 4);
    Link(2, u"E"_s, 10);
    // The trigger fires on inserts only, so updates of the existing DAV item still pass and the
    // failure falls on the new row.
    suite->Exec(u"CREATE FUNCTION teste_falha_ior() RETURNS trigger LANGUAGE plpgsql AS "
                u"$$ BEGIN RAISE EXCEPTION 'falha de teste' USING ERRCODE = 'P0001'; END $$; "
                u"CREATE TRIGGER tg_teste_falha_ior BEFORE INSERT ON tt_ior FOR EACH ROW EXECUTE FUNCTION teste_falha_ior()"_s);
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    QStringList mostrados;
    // Stands in for running a dialog: it notes the text of the database error form and answers
    // Accepted at once, so the test does not wait for a user.
    SetModalRunner([&](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
            mostrados << f->TextoExibido();
        return int(QDialog::Accepted);
    });
    const QString antes = Foto();
    // The caller owns the transaction here. The move shows the error and lets the exception out,
    // and it is the caller's rollback that puts the rows back.
    geral().StartTransaction();
    EXPECT_THROW(AlteraTipoEntrega(geral(), Linha(6, u"2"_s), {}), EDatabaseError);
    geral().Rollback();
    // The runner refers to the local list, so it must be removed before the test ends. Both this
    // and the drop of the trigger come before the ASSERT, which could leave the test early and
    // make the inserts of later tests fail.
    SetModalRunner(nullptr);
    suite->Exec(u"DROP TRIGGER tg_teste_falha_ior ON tt_ior; DROP FUNCTION teste_falha_ior()"_s);
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(mostrados.first().startsWith(u"Erro ao alterar tipo de entrega!"_s)) << mostrados.first().toStdString();
    EXPECT_EQ(Foto(), antes);
}

TEST_F(AlteraTipoEntregaTest, TwoStationsMovingItemsOfOneSaleTakeDistinctNumbers)
{
    // a second item of the same sale and DAV
    suite->Exec(u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, sitkit, sitmov, lanest, "
                u"qtdmov, vlrmov, qtdfut, qtdpen, qtd_cm, flgfut) VALUES ('001', '       901', 2, '001', '  302', 1, 11, 0, "
                u"'2', 'N', 'R', 5, 50, 5, 5, 5, 'F'); "
                u"INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, codmul, "
                u"qtdite, qtdent, vlrcus, flgest, filive, seqive, numive) VALUES ('001', 'O', '00000901', 2, 2, '001', '  302', "
                u"1, 11, '5', 5, 5, 0, 30, 'E', '001', '       901', 2)"_s);
    // Both rows are read before either move, as two stations would have them on screen. The first
    // move then stays uncommitted and holds its locks while the second one starts.
    const LinhaTipoEntrega primeira = Linha(4, u"2"_s, 1), segunda = Linha(2, u"3"_s, 2);
    geral().StartTransaction();
    const ResultadoTipoEntrega r1 = AlteraTipoEntrega(geral(), primeira, {});
    // The second station has its own connection and transaction on the same database, and gets its
    // row by copy.
    testdb::OutraSessao outra(suite->Name(), [segunda](Connection &c) {
        c.StartTransaction();
        const ResultadoTipoEntrega r = AlteraTipoEntrega(c, segunda, {});
        c.Commit();
        return u"%1/%2/%3"_s.arg(r.numeroItemVenda).arg(r.numeroItemDav).arg(r.ordemItemDav);
    });
    // Confirms that the second session is really waiting before the first commits; otherwise the
    // two moves might run one after the other and prove nothing.
    EXPECT_TRUE(outra.EsperaUmBloqueio(suite->Db()));
    // held at the DAV (the first document it locks), before anything of its own was written or numbered
    EXPECT_EQ(logistica::Valor(suite->Db(), u"SELECT left(query, 25) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                 u"AND datname = current_database()"_s),
              u"SELECT 1 FROM TT_ORC WHER"_s);
    // Frees the waiting session, which can only now read the highest item number, with the first
    // station's new item already in it.
    geral().Commit();
    EXPECT_EQ(u"%1/%2/%3"_s.arg(r1.numeroItemVenda).arg(r1.numeroItemDav).arg(r1.ordemItemDav), u"3/3/3"_s);
    // Had the second station picked its numbers before waiting for the DAV, it would also have
    // taken 3.
    EXPECT_EQ(outra.Resultado(), u"4/4/4"_s);
    // Each original loses only its own part, 10 - 4 = 6 and 5 - 2 = 3, and each new DAV item below
    // points at the sale item made with it.
    EXPECT_EQ(logistica::Coluna(geral(), u"SELECT numite || ':' || qtdmov FROM tt_ive WHERE sequen = '       901' ORDER BY numite"_s),
              (QStringList{u"1:6.0000"_s, u"2:3.0000"_s, u"3:4.0000"_s, u"4:2.0000"_s}));
    EXPECT_EQ(logistica::Coluna(geral(), u"SELECT numite || ':' || numive || ':' || qtdite || ':' || tipent FROM tt_ior "
                              u"WHERE numped = '00000901' ORDER BY numite"_s),
              (QStringList{u"1:1:6.0000:5"_s, u"2:2:3.0000:5"_s, u"3:3:4.0000:2"_s, u"4:4:2.0000:3"_s}));
}

TEST_F(AlteraTipoEntregaTest, SeveralRowsMovedAtOnceWriteWhatTheirMovesOneByOneWrite)
{
    // every column of the rows the moves may touch, the times of the moment left out
    const auto foto = [this] {
        // Unlike `Foto`, this writes each row as name=value pairs and drops the values that look
        // like a timestamp, because those hold the moment of writing and would differ between two
        // runs that are otherwise equal.
        return logistica::Coluna(geral(), u"SELECT string_agg(t, '|' ORDER BY t) FROM ("
                               u"SELECT (SELECT string_agg(key || '=' || value::text, ',' ORDER BY key) FROM jsonb_each(r) "
                               u"         WHERE value::text !~ '^\"[0-9]{4}-[0-9]{2}-[0-9]{2}T') AS t"
                               u"  FROM (SELECT to_jsonb(i) AS r FROM tt_ive i WHERE sequen = '       901' UNION ALL "
                               u"        SELECT to_jsonb(o) FROM tt_ior o WHERE numped = '00000901' UNION ALL "
                               u"        SELECT to_jsonb(x) FROM tt_ivexipe x) s) s"_s)
            .join(u"|"_s);
    };
    // Item 1 has 10 units and item 2 has 5, so 10 and 5 are whole moves that cancel the original
    // and the smaller figures split it. The cases mix both kinds because they treat the originals
    // and the links differently.
    struct Caso {
        const char *nome;
        double primeiro, segundo;   // moved of item 1 (10 units) and of item 2 (5 units)
        QString tipo1, tipo2;
    } casos[] = {
        {"both split", 4, 2, u"2"_s, u"3"_s},
        {"one split, one whole", 3, 5, u"7"_s, u"0"_s},
        {"both whole", 10, 5, u"2"_s, u"2"_s},
    };
    for (const Caso &c : casos) {
        SetUp();
        // a second item of the same sale and DAV, and purchase links of both
        suite->Exec(u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, sitkit, sitmov, "
                    u"lanest, qtdmov, vlrmov, qtdfut, qtdpen, qtd_cm, flgfut, signat) VALUES ('001', '       901', 2, '001', "
                    u"'  302', 1, 11, 0, '2', 'N', 'R', 5, 50, 5, 5, 5, 'F', 3); "
                    u"INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, "
                    u"codmul, qtdite, qtdent, vlrcus, vlrpgt, flgest, filive, seqive, numive, vlrfre) VALUES ('001', 'O', "
                    u"'00000901', 2, 2, '001', '  302', 1, 11, '5', 5, 5, 0, 30, 50, 'E', '001', '       901', 2, 5); "
                    u"INSERT INTO tt_ivexipe (codfil, sequen, filive, seqive, numive, filmat, codmat, codcor, codtam, "
                    u"qtdenc, flgest) VALUES ('001', 21, '001', '       901', 2, '001', '  302', 1, 11, 1, 'A'), "
                    u"('001', 22, '001', '       901', 2, '001', '  302', 1, 11, 3, 'E')"_s);
        // Item 1 uses link keys 1 and 2 and item 2 uses 21 and 22, so a release charged to the
        // wrong item would show in the picture.
        Link(1, u"A"_s, 2);
        Link(2, u"E"_s, 5);
        // The rows are read once and used for both ways of moving, so the two runs have exactly
        // the same input.
        const QList<LinhaTipoEntrega> linhas{Linha(c.primeiro, c.tipo1, 1), Linha(c.segundo, c.tipo2, 2)};
        const QString antes = foto();

        // Each run is undone by a rollback of this outer transaction, so the second starts from
        // the same rows as the first.
        geral().StartTransaction();
        QStringList numeros;
        for (const LinhaTipoEntrega &l : linhas) {
            const ResultadoTipoEntrega r = Move(l);
            numeros << u"%1/%2/%3"_s.arg(r.numeroItemVenda).arg(r.numeroItemDav).arg(r.ordemItemDav);
        }
        const QString umAUm = foto();
        geral().Rollback();
        // The comparison at the end means nothing unless the rollback restored the start, so the
        // test stops here if it did not.
        ASSERT_EQ(foto(), antes) << c.nome;

        geral().StartTransaction();
        QStringList juntos;
        // The results must come in the order of the rows given, since they are matched by position
        // with the numbers of the single moves.
        for (const ResultadoTipoEntrega &r : AlteraTiposEntrega(geral(), linhas, {}))
            juntos << u"%1/%2/%3"_s.arg(r.numeroItemVenda).arg(r.numeroItemDav).arg(r.ordemItemDav);
        const QString deUmaVez = foto();
        geral().Rollback();

        EXPECT_EQ(numeros, (QStringList{u"3/3/3"_s, u"4/4/4"_s})) << c.nome;
        EXPECT_EQ(juntos, numeros) << c.nome;
        // Shows that the moves did write something; two runs that changed nothing would also be
        // equal to each other.
        EXPECT_NE(umAUm, antes) << c.nome;
        EXPECT_EQ(deUmaVez, umAUm) << c.nome;
    }
}
