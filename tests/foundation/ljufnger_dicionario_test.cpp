// Readable SELECT statements built from fixture dictionary rows and run on the server.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_dicionario.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Described tables of their own (products, groups, branches) for the readable SELECT.
const char *const kTabelasDescritas = R"SQL(
CREATE TABLE tt_xgr (codgru char(3) PRIMARY KEY, desgru varchar(30));
CREATE TABLE tt_xpr (codpro char(5) PRIMARY KEY, descri varchar(40), tippro char(1), clsabc integer,
                     codgru char(3), grusec char(3), preco numeric(12,2), obs varchar(20), sigla varchar(5));
CREATE TABLE td_xfi (codfil char(3) PRIMARY KEY, nomfil varchar(30));
INSERT INTO tt_xgr VALUES ('G01','Escrita'), ('G02','Papelaria');
INSERT INTO tt_xpr VALUES ('    1','Caneta','A',1,'G01','G02',10.50,'x','CN'), ('    2','Borracha','B',2,'G02',NULL,3.25,'y','BR');
INSERT INTO td_xfi VALUES ('001','Matriz');
INSERT INTO tt_arq (codtab, path, nomtab) VALUES ('XPR','TT_XPR','Produtos'), ('XGR','TT_XGR','Grupos'), ('DXFI','TD_XFI','Filiais');
INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, numdom, arqlis, codlis, deslis, oujoin,
                    tamcpo, numdec, codgru, sequen) VALUES
 ('XPR','CODPRO','Código','CODPRO',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,1,1),
 ('XPR','DESCRI','Descrição','DESCRI',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,1,2),
 ('XPR','TIPPRO','Tipo','TIPPRO','D','C',5,NULL,NULL,NULL,'F',NULL,NULL,1,3),
 ('XPR','CLSABC','Classe','CLSABC','D','S',20,NULL,NULL,NULL,'F',NULL,NULL,1,4),
 ('XPR','CODGRU','Grupo','CODGRU','V','C',40,'XGR','xgr.CODGRU = XPR.CODGRU','XGR.DESGRU','F',NULL,NULL,2,1),
 ('XPR','GRUSEC','Grupo Secundário','GRUSEC','V','C',40,'XGR','XGR.CODGRU(+) = XPR.GRUSEC','XGR.DESGRU','F',NULL,NULL,2,2),
 ('XPR','PRECO','Preço','PRECO',NULL,'F',40,NULL,NULL,NULL,'F',12,2,3,1),
 ('XPR','MARGEM','Metade','round(XPR.PRECO/2,2)',NULL,'F',40,NULL,NULL,NULL,'F',12,2,3,2),
 ('XPR','OBS','Observação','OBS:X',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,3,3),
 ('XPR','SIGLA','Sigla','SIGLA',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,3,4),
 ('XPR','CODMAR','  ','CODMAR',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,3,5),
 ('DXFI','CODFIL','Filial','CODFIL',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,1,1),
 ('DXFI','NOMFIL','Nome','NOMFIL',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,1,2);
INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, codint, desdom) VALUES
 (9001,'XPR','TIPPRO','A',NULL,'Acabado'), (9002,'XPR','TIPPRO','B',NULL,'Bruto'),
 (9003,'XPR','CLSABC',NULL,1,'Classe A da curva'), (9004,'XPR','CLSABC',NULL,2,'Classe B da curva');
INSERT INTO tp_lay (codtab, nomcpo, nomusu, descpo, tipcpo, tipfil, podnul) VALUES
 ('XPR','COR','Cor','Cor do produto','C',NULL,'F'), ('xpr','tamanho','Tamanho',NULL,'C',NULL,'F'),
 ('XPR','LINHA','Linha',NULL,'C',NULL,'T'), ('XPR','PROMO','Promoção','Em promoção','Y','L','T');
)SQL";

// The documents of the detail listings, on the real tables. Three shirts (black, white, red M).
// Purchase 5 (invoice 1/2-123) brought the three; purchase 6 (invoice 123 without sub-series)
// one more black. Purchase order 9 asked for the three and one more black: its items 1 and 2
// came with purchase 5, item 3 has not come yet, item 4 came with purchase 6.
// DAV 50 holds two shirts. Sale 1 (ECF 001, invoice 1-4567, plan "A prazo 30 dias") sold two;
// sale 2 returns sale 1's item 2, points at a sale 99 that is not there, and sells one more.
const char *const kDocumentos = R"SQL(
INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'MATRIZ', 'T');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (1, 1, 'PRETO', 1), (2, 1, 'BRANCO', 2), (3, 1, 'VERMELHO', 3);
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub) VALUES (12, 1, 'M', 2);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (1, 'COR E TAMANHO', 1, 1);
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, codgra) VALUES ('001', '  174', 'CAMISETA', 'ALGODAO', 1);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES
  ('001', '  174', 1, 12, 'CAM-PT-M'), ('001', '  174', 2, 12, 'CAM-BR-M'), ('001', '  174', 3, 12, 'CAM-VM-M');
INSERT INTO tt_com (codfil, sequen, codser, subser, numnot, datope) VALUES
  ('001', '         5', '1', '  2', '      123', '2026-03-01 09:00'),
  ('001', '         6', '1', NULL, '      123', '2026-03-02 09:00');
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov) VALUES
  ('001', '         5', 1, '001', '  174', 1, 12, 10, 100),
  ('001', '         5', 2, '001', '  174', 2, 12, 20, 200),
  ('001', '         5', 3, '001', '  174', 3, 12, 30, 300),
  ('001', '         6', 1, '001', '  174', 1, 12, 4, 40);
INSERT INTO tt_ped (codfil, numped, flgest) VALUES ('001', '       9', 'A');
INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, qtdite, filico, seqico, numico) VALUES
  ('001', '       9', 1, '001', '  174', 1, 12, 10, '001', '         5', 1),
  ('001', '       9', 2, '001', '  174', 2, 12, 20, '001', '         5', 2),
  ('001', '       9', 3, '001', '  174', 3, 12, 30, NULL, NULL, NULL),
  ('001', '       9', 4, '001', '  174', 1, 12, 4, '001', '         6', 1);
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite) VALUES
  ('001', 'O', '00000050', 1, '001', '  174', 2, 12, 1, 39.90),
  ('001', 'O', '00000050', 2, '001', '  174', 3, 12, 2, 79.80);
INSERT INTO tt_pla (filpgt, codpgt, despgt) VALUES ('001', 'A30', 'A prazo 30 dias'), ('001', 'AVI', 'A vista');
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, filpgt, codpgt) VALUES
  ('001', '         1', '001', '1', '  4567', '001', 'A30'),
  ('001', '         2', '001', '1', '  4570', '001', 'AVI');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, numori, iteori) VALUES
  ('001', '         1', 1, '001', '  174', 1, 12, 1, NULL, NULL),
  ('001', '         1', 2, '001', '  174', 2, 12, 1, NULL, NULL),
  ('001', '         2', 1, '001', '  174', 2, 12, -1, '         1', 2),
  ('001', '         2', 2, '001', '  174', 3, 12, -1, '        99', 1),
  ('001', '         2', 3, '001', '  174', 1, 12, 1, NULL, NULL);
INSERT INTO tt_rec (codfil, sequen, numpar, subpar, vlrpar, datven) VALUES
  ('001', '         1', ' 2', ' ', 20, '2024-03-01'), ('001', '         1', '10', ' ', 20, '2024-12-01'),
  ('001', '         1', ' 1', ' ', 20, '2024-02-01'), ('001', '         2', ' 1', ' ', 39.90, '2024-02-15');
INSERT INTO tt_dop (codfil, sequen, datpgt) VALUES ('001', '         7', '2024-04-30');
INSERT INTO tt_pag (codfil, sequen, numpar, vlrpar, datven, fildop, seqdop) VALUES
  ('001', '         5', ' 1', 99.90, '2024-04-30', '001', '         7'), ('001', '         5', ' 2', 5, '2024-05-30', NULL, NULL);
INSERT INTO tt_arq (codtab, path, nomtab) VALUES
  ('REC','TT_REC','Parcelas'), ('PAG','TT_PAG','Pagamentos'), ('ICO','TT_ICO','Itens de Compra'),
  ('IPE','TT_IPE','Itens de Pedido'), ('IOR','TT_IOR','Itens de Orçamento'), ('IVE','TT_IVE','Itens de Venda')
ON CONFLICT (codtab) DO UPDATE SET path = EXCLUDED.path, nomtab = EXCLUDED.nomtab;
INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, numdom, tamcpo, numdec, codgru, sequen) VALUES
  ('PAG','NUMPAR','Parcela','NUMPAR',NULL,'C',40,NULL,NULL,1,1),
  ('PAG','VLRPAR','Valor Pago','VLRPAR',NULL,'F',40,12,2,1,2),
  ('ICO','CODFIL','Filial','CODFIL',NULL,'C',40,NULL,NULL,1,1),
  ('ICO','NUMITE','Item','NUMITE',NULL,'S',40,NULL,NULL,1,2),
  ('ICO','CODCOR','Cor','CODCOR',NULL,'S',40,NULL,NULL,1,3),
  ('ICO','CODTAM','Tamanho','CODTAM',NULL,'S',40,NULL,NULL,1,4),
  ('ICO','QTDMOV','Quantidade','QTDMOV',NULL,'F',40,12,4,1,5),
  ('IPE','CODFIL','Filial','CODFIL',NULL,'C',40,NULL,NULL,1,1),
  ('IPE','NUMITE','Item','NUMITE',NULL,'S',40,NULL,NULL,1,2),
  ('IPE','CODCOR','Cor','CODCOR',NULL,'S',40,NULL,NULL,1,3),
  ('IPE','QTDITE','Quantidade','QTDITE',NULL,'F',40,12,2,1,4),
  ('IOR','CODFIL','Filial','CODFIL',NULL,'C',40,NULL,NULL,1,1),
  ('IOR','NUMITE','Item','NUMITE',NULL,'S',40,NULL,NULL,1,2),
  ('IOR','CODTAM','Tamanho','CODTAM',NULL,'S',40,NULL,NULL,1,3),
  ('IOR','VLRITE','Valor','VLRITE',NULL,'F',40,12,2,1,4),
  ('IVE','CODFIL','Filial','CODFIL',NULL,'C',40,NULL,NULL,1,1),
  ('IVE','NUMITE','Item','NUMITE',NULL,'S',40,NULL,NULL,1,2),
  ('IVE','QTDMOV','Quantidade','QTDMOV',NULL,'F',40,12,4,1,3);
)SQL";

// One database, loaded once with both scripts, serves the whole class. Tests that need other
// dictionary rows either add them under a table code of their own or take them away again, so that
// the statements built for XPR, REC and the rest do not depend on the order of the tests.
class DicionarioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"dicionario"_s);
        suite->Exec(QString::fromUtf8(kTabelasDescritas));
        suite->Exec(QString::fromUtf8(kDocumentos));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override { DefineTipoBanco(1); }

    // The open query's rows, the named fields of each joined by "|" (NULL shown as "-").
    static QStringList Linhas(Query &q, const QStringList &campos)
    {
        QStringList linhas;
        // Starts from the first row again, so the result does not depend on where an earlier
        // Locate or loop left the cursor.
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valores;
            for (const QString &campo : campos) {
                const Field &f = q.FieldByName(campo);
                // Trimming removes the padding of fixed-width codes, so instalment " 1" is listed
                // as "1". Decimals stay as the server sends them, as in "10.0000".
                valores << (f.IsNull() ? u"-"_s : f.AsString().trimmed());
            }
            linhas << valores.join(u'|');
        }
        return linhas;
    }

    static DatabaseSuite *suite;
};
DatabaseSuite *DicionarioTest::suite = nullptr;

TEST_F(DicionarioTest, ReadableSelectDecodesJoinsAndRuns)
{
    // The fifth argument is the condition, placed unchanged at the end of the statement; the sixth
    // names the columns to leave out.
    const QString sql = MontaSelectDicionario(u"TT"_s, u"XPR"_s, QString(), QString(),
                                              u"XPR.CODPRO = '    1'"_s, u"SIGLA"_s);
    // Two list columns of one table: each its own numbered alias and join.
    EXPECT_TRUE(sql.contains(u"       INNER JOIN TT_XGR XPR1 ON XPR1.CODGRU = XPR.CODGRU"_s)) << sql.toStdString();
    // Both list columns have OUJOIN 'F'. What makes this one an outer join is the "(+)" in its
    // CODLIS condition, which must be gone from the result. The alias XGR of the dictionary text
    // becomes XPR2 here and XPR1 in the other join, where it was even written in lower case.
    EXPECT_TRUE(sql.contains(u"  LEFT OUTER JOIN TT_XGR XPR2 ON XPR2.CODGRU = XPR.GRUSEC"_s)) << sql.toStdString();
    // A domain column of type C is matched with CODCHR, trimmed, and one of type S with CODINT.
    // The description is then cut to the NUMDOM of the column, 20 characters for CLSABC.
    EXPECT_TRUE(sql.contains(u"TIPPRO.CODCHR = Trim( XPR.TIPPRO)"_s));
    EXPECT_TRUE(sql.contains(u"CLSABC.CODINT = XPR.CLSABC       ),1,20)"_s));
    // An expression that already names its table is taken as it stands, while a bare column such
    // as CODPRO gets the XPR prefix.
    EXPECT_TRUE(sql.contains(u"round(XPR.PRECO/2,2) as \"Metade\""_s));
    // Three described columns drop out, each for its own reason: the expression of OBS is "OBS:X",
    // SIGLA is in the list of the last argument, and the title of CODMAR is blank. CODMAR is not
    // even a column of tt_xpr, so selecting it would make the server refuse the statement.
    EXPECT_FALSE(sql.contains(u"OBS"_s));
    EXPECT_FALSE(sql.contains(u"SIGLA"_s));
    EXPECT_FALSE(sql.contains(u"CODMAR"_s));
    EXPECT_TRUE(sql.startsWith(u"select XPR.CODPRO as \"Código\", \n       XPR.DESCRI as \"Descrição\""_s));
    EXPECT_TRUE(sql.endsWith(u"where XPR.CODPRO = '    1'"_s));

    Query q(&suite->Geral());
    q.SQL().Add(sql);
    q.Open();
    // Columns follow CODGRU and then SEQUEN of tt_lay: four from group 1, two from group 2, then
    // Preço and Metade from group 3.
    EXPECT_EQ(q.FieldNames(), (QStringList{u"Código"_s, u"Descrição"_s, u"Tipo"_s,
                                           u"Classe"_s, u"Grupo"_s, u"Grupo Secundário"_s,
                                           u"Preço"_s, u"Metade"_s}));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(u"Descrição"_s).AsString(), u"Caneta"_s);
    // NUMDOM is 5 for TIPPRO, so "Acabado" arrives as "Acaba".
    EXPECT_EQ(q.FieldByName(u"Tipo"_s).AsString(), u"Acaba"_s);
    EXPECT_EQ(q.FieldByName(u"Classe"_s).AsString(), u"Classe A da curva"_s);
    // The two group columns read the same table through different aliases: G01 gives Escrita here
    // and G02 gives Papelaria below. With a shared alias both would show the same group.
    EXPECT_EQ(q.FieldByName(u"Grupo"_s).AsString(), u"Escrita"_s);
    EXPECT_EQ(q.FieldByName(u"Grupo Secundário"_s).AsString(), u"Papelaria"_s);

    // The left outer join keeps a product without a secondary group.
    q.Close();
    // The list still holds the first statement, and Add only appends to it.
    q.SQL().Clear();
    // The third argument adds a ready-written column to the described ones. With an empty last
    // argument SIGLA is also selected under its own title, so the extra one needs another name.
    q.SQL().Add(MontaSelectDicionario(u"TT"_s, u"XPR"_s, u"XPR.SIGLA as \"Abrev\""_s,
                                      QString(), u"XPR.CODPRO = '    2'"_s, QString()));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_TRUE(q.FieldByName(u"Grupo Secundário"_s).IsNull());
    EXPECT_EQ(q.FieldByName(u"Abrev"_s).AsString(), u"BR"_s);
    // "Bruto" has exactly five letters and passes the NUMDOM limit uncut.
    EXPECT_EQ(q.FieldByName(u"Tipo"_s).AsString(), u"Bruto"_s);
}

// For the TD family the dictionary rows are stored under the table code with a D in front, here
// DXFI, while the statement reads TD_XFI under the plain alias XFI. Looking up XFI itself would
// find no described column.
TEST_F(DicionarioTest, DomainListFamilyReadsTheDCode)
{
    Query q(&suite->Geral());
    q.SQL().Add(MontaSelectDicionario(u"TD"_s, u"XFI"_s, QString(), QString(), QString(), QString()));
    EXPECT_TRUE(q.SQL().Text().contains(u"  From TD_XFI XFI "_s));
    q.Open();
    EXPECT_EQ(q.FieldNames(), (QStringList{u"Filial"_s, u"Nome"_s}));
    EXPECT_EQ(q.FieldByName(u"Nome"_s).AsString(), u"Matriz"_s);
}

TEST_F(DicionarioTest, ReceivablesDetailCarriesThePlanInInstalmentOrder)
{
    // Kept in a constant because the same text is passed twice: the second call must recognise it
    // as the condition already open.
    const QString venda1 = u"REC.CODFIL = '001' AND REC.SEQUEN = '         1'"_s;
    // Nothing describes REC: the plan and the two joins are still selected.
    Query q(&suite->Geral());
    AbreConsultaDetalhe(u"TT"_s, q, u"REC"_s, venda1);
    const QString sql = q.SQL().Text();
    EXPECT_TRUE(sql.contains(u"INNER JOIN TT_VEN VEN ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"_s)) << sql.toStdString();
    EXPECT_TRUE(sql.contains(u"INNER JOIN TT_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT"_s));
    // The caller's condition is put in parentheses and the instalment order is added after it, so
    // a condition passed for REC must not bring an ORDER BY of its own.
    EXPECT_TRUE(sql.endsWith(u"where ("_s + venda1 + u") ORDER BY REC.NUMPAR, REC.SUBPAR, REC.DATVEN"_s));
    ASSERT_TRUE(q.Active());
    EXPECT_EQ(q.FieldNames(), QStringList{u"Plano"_s});
    // Sale 1 has three instalments and one plan, hence three equal rows. A sale joined to more
    // than one plan would show up here as extra rows.
    EXPECT_EQ(Linhas(q, {u"Plano"_s}), QStringList(3, u"A prazo 30 dias"_s));

    // The same condition again leaves the open query alone; another one reads again.
    QSignalSpy closed(&q, &Query::closed), opened(&q, &Query::opened);
    AbreConsultaDetalhe(u"TT"_s, q, u"REC"_s, venda1);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(opened.count(), 0);
    AbreConsultaDetalhe(u"TT"_s, q, u"REC"_s, u"REC.CODFIL = '002'"_s);
    EXPECT_EQ(closed.count(), 1);
    // No receivable belongs to branch 002: the query was closed and read again, and an empty
    // result is a normal outcome.
    EXPECT_EQ(q.RecordCount(), 0);

    // Described, the instalments come in their order, each with its sale's plan.
    suite->Exec(u"INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, codgru, sequen) VALUES"
                " ('REC','NUMPAR','Parcela','NUMPAR',1,1), ('REC','DATVEN','Vencimento','DATVEN',1,2)"_s);
    // A fresh query is needed to see the new dictionary rows, since the statement is put together
    // from them when the detail is opened.
    Query d(&suite->Geral());
    AbreConsultaDetalhe(u"TT"_s, d, u"REC"_s, u"REC.CODFIL = '001'"_s);
    // Taken away as soon as the detail is open, so that REC is undescribed again for the other
    // tests; the rows already read by d are not affected.
    suite->Exec(u"DELETE FROM tt_lay WHERE codtab = 'REC'"_s);
    EXPECT_EQ(d.FieldNames(), (QStringList{u"Parcela"_s, u"Vencimento"_s, u"Plano"_s}));
    // NUMPAR is text padded on the left, which is what puts " 2" before "10"; unpadded, "10" would
    // come first. The two instalments " 1" have the same SUBPAR, so DATVEN decides: 01/02 of sale
    // 1 comes before 15/02 of sale 2.
    EXPECT_EQ(Linhas(d, {u"Parcela"_s, u"Plano"_s}),
              (QStringList{u"1|A prazo 30 dias"_s, u"1|A vista"_s, u"2|A prazo 30 dias"_s, u"10|A prazo 30 dias"_s}));
}

// The date comes from the tt_dop row that FILDOP and SEQDOP of the instalment point at. Instalment
// 1 points at document 7, dated 30/04/2024; instalment 2 has both NULL and must still be listed,
// with no date, which an inner join would not do.
TEST_F(DicionarioTest, PaymentDetailAddsTheDocumentDate)
{
    Query q(&suite->Geral());
    AbreConsultaDetalhe(u"TT"_s, q, u"PAG"_s, u"PAG.CODFIL = '001' AND PAG.SEQUEN = '         5'"_s);
    EXPECT_EQ(q.FieldNames(), (QStringList{u"Parcela"_s, u"Valor Pago"_s, u"Data do Documento"_s}));
    ASSERT_EQ(q.RecordCount(), 2);
    // The key is given with its leading blank, as stored. Locate also moves the cursor, and the
    // field is then read from the row it found, so a failed search has to stop the test.
    ASSERT_TRUE(q.Locate(u"Parcela"_s, u" 1"_s));
    EXPECT_EQ(q.FieldByName(u"Data do Documento"_s).AsDate(), QDate(2024, 4, 30));
    ASSERT_TRUE(q.Locate(u"Parcela"_s, u" 2"_s));
    EXPECT_TRUE(q.FieldByName(u"Data do Documento"_s).IsNull());
}

// The product columns every item detail adds after its described ones.
const QStringList kColunasProduto{u"Referencia"_s, u"Descricao"_s, u"Especificacao"_s, u"Divisao"_s, u"Subdivisao"_s};

// The link is stored on the other side: the order item carries FILICO, SEQICO and NUMICO of the
// purchase item that fulfilled it. All three must be matched, because purchases 5 and 6 both have
// an item 1, and matching less would repeat item 1 with order item 4.
TEST_F(DicionarioTest, PurchaseItemDetailGivesOneRowPerItemWithItsOrderItem)
{
    Query q(&suite->Geral());
    AbreConsultaDetalhe(u"TT"_s, q, u"ICO"_s, u"ICO.CODFIL = '001' AND ICO.SEQUEN = '         5'"_s);
    // The branch, colour and size are left out: the grade item shows as its reference.
    EXPECT_EQ(q.FieldNames(), QStringList({u"Item"_s, u"Quantidade"_s}) + kColunasProduto + QStringList{u"Item do Pedido"_s});
    // The order item is written as branch, order number filled with zeros to eight digits, and
    // item: branch 001, order "       9", item 1 gives "001/00000009-1". No order item points at
    // purchase item 3, so it shows NULL and still keeps its row.
    EXPECT_EQ(Linhas(q, {u"Item"_s, u"Quantidade"_s, u"Referencia"_s, u"Descricao"_s, u"Divisao"_s, u"Item do Pedido"_s}),
              (QStringList{u"1|10.0000|CAM-PT-M|CAMISETA|PRETO|001/00000009-1"_s, u"2|20.0000|CAM-BR-M|CAMISETA|BRANCO|001/00000009-2"_s,
                           u"3|30.0000|CAM-VM-M|CAMISETA|VERMELHO|-"_s}));
}

// The same link followed the other way, from the order item to the purchase item and its invoice.
// Order item 3 has no link and must stay in the list.
TEST_F(DicionarioTest, PurchaseOrderItemDetailGivesOneRowPerItemWithItsInvoice)
{
    Query q(&suite->Geral());
    AbreConsultaDetalhe(u"TT"_s, q, u"IPE"_s, u"IPE.CODFIL = '001' AND IPE.NUMPED = '       9'"_s);
    EXPECT_EQ(q.FieldNames(), QStringList({u"Item"_s, u"Quantidade"_s}) + kColunasProduto + QStringList{u"Documento"_s});
    // Item 3 has not come; item 4 came on an invoice without sub-series.
    EXPECT_EQ(Linhas(q, {u"Item"_s, u"Referencia"_s, u"Documento"_s}),
              (QStringList{u"1|CAM-PT-M|1/2-123"_s, u"2|CAM-BR-M|1/2-123"_s, u"3|CAM-VM-M|-"_s, u"4|CAM-PT-M|1/-123"_s}));
}

// These items get the product columns and nothing after them. The key has three parts, with TIPPED
// between branch and number, and the described CODTAM is replaced by the Subdivisao column, where
// size 12 reads "M".
TEST_F(DicionarioTest, DavItemDetailShowsTheProduct)
{
    Query q(&suite->Geral());
    AbreConsultaDetalhe(u"TT"_s, q, u"IOR"_s, u"IOR.CODFIL = '001' AND IOR.TIPPED = 'O' AND IOR.NUMPED = '00000050'"_s);
    EXPECT_EQ(q.FieldNames(), QStringList({u"Item"_s, u"Valor"_s}) + kColunasProduto);
    EXPECT_EQ(Linhas(q, {u"Item"_s, u"Valor"_s, u"Referencia"_s, u"Especificacao"_s, u"Subdivisao"_s}),
              (QStringList{u"1|39.90|CAM-BR-M|ALGODAO|M"_s, u"2|79.80|CAM-VM-M|ALGODAO|M"_s}));
}

// Three kinds of origin in one sale. Item 1 returns item 2 of sale 1 and shows the document of
// that sale: branch, ECF, series, number and item. Item 2 names sale 99, which does not exist, so
// the key itself is shown, trimmed. Item 3 has no origin and gives NULL.
TEST_F(DicionarioTest, SaleItemDetailShowsEachItemsOrigin)
{
    Query q(&suite->Geral());
    AbreConsultaDetalhe(u"TT"_s, q, u"IVE"_s, u"IVE.CODFIL = '001' AND IVE.SEQUEN = '         2'"_s);
    EXPECT_EQ(q.FieldNames(), QStringList({u"Item"_s, u"Quantidade"_s}) + kColunasProduto + QStringList{u"Origem"_s});
    // The returned item of sale 1, a sale that is not there, no origin.
    EXPECT_EQ(Linhas(q, {u"Item"_s, u"Quantidade"_s, u"Referencia"_s, u"Origem"_s}),
              (QStringList{u"1|-1.0000|CAM-BR-M|001-001/1-4567 Item 2"_s, u"2|-1.0000|CAM-VM-M|001/99 Item 1"_s, u"3|1.0000|CAM-PT-M|-"_s}));
}

TEST_F(DicionarioTest, OriginOfASaleItem)
{
    // An unset QVariant means NULL on both sides: as iteori it is sent as NULL, as esperado it
    // asks for a NULL answer. A null numori is also sent as NULL, which is not the same case as
    // the blank one.
    struct Caso {
        const char *codfil, *numori;
        QVariant iteori;
        QVariant esperado;
    };
    const Caso casos[] = {
        {"001", "         1", 2, u"001-001/1-4567 Item 2"_s},  // the origin sale, read in the item's branch
        {"001", "         1", QVariant(), u"001-001/1-4567"_s},  // no item: the document alone
        {"002", "         1", 2, u"002/1 Item 2"_s},            // no such sale in that branch: the key itself
        {"001", "         ", 1, QVariant()},                   // blank origin: none
        {"001", nullptr, 1, QVariant()},                        // no origin
    };
    for (const Caso &c : casos) {
        Query q(&suite->Geral());
        // The casts tell the server the type of each parameter, so the function can be found even
        // when the value sent is NULL.
        q.SQL().Add(u"SELECT getorigem(CAST(:CODFIL AS char(3)), CAST(:NUMORI AS char(10)), CAST(:ITEORI AS integer)) AS origem"_s);
        q.ParamByName(u"CODFIL"_s).SetAsString(QString::fromLatin1(c.codfil));
        if (c.numori)
            q.ParamByName(u"NUMORI"_s).SetAsString(QString::fromLatin1(c.numori));
        else
            q.ParamByName(u"NUMORI"_s).Clear();
        if (c.iteori.isValid())
            q.ParamByName(u"ITEORI"_s).SetValue(c.iteori);
        else
            q.ParamByName(u"ITEORI"_s).Clear();
        q.Open();
        const Field &origem = q.FieldByName(u"origem"_s);
        // NULL is asked for directly and not by comparing text, so that an empty string is not
        // accepted as "no origin".
        if (c.esperado.isValid())
            EXPECT_EQ(origem.AsString(), c.esperado.toString()) << c.codfil << " " << (c.numori ? c.numori : "null");
        else
            EXPECT_TRUE(origem.IsNull()) << c.codfil << " " << (c.numori ? c.numori : "null") << " " << origem.AsString().toStdString();
    }
}

TEST_F(DicionarioTest, NumericFormatsFromDictionaryAndCatalogue)
{
    Query q(&suite->Geral());
    q.SQL().Add(MontaSelectDicionario(u"TT"_s, u"XPR"_s, QString(), QString(), QString(), QString()));
    q.Open();
    // The table code is passed with blanks around it and must still be found. NOMUSU says that the
    // fields of the query bear the titles of the dictionary, not the column names.
    FormataCamposDicionario(q, u" XPR "_s, u"NOMUSU"_s);
    // Only the part before the first semicolon is compared, because a display format may carry
    // further sections after it.
    EXPECT_TRUE(q.FieldByName(u"Preço"_s).DisplayFormat().section(QLatin1Char(';'), 0, 0).endsWith(u"0.#0"_s))
        << q.FieldByName(u"Preço"_s).DisplayFormat().toStdString();
    // Metade is an expression with no column behind it, so its size can only come from the
    // dictionary, where TAMCPO 12 and NUMDEC 2 equal those of Preço. Código has neither and gets
    // no format.
    EXPECT_EQ(q.FieldByName(u"Metade"_s).DisplayFormat(), q.FieldByName(u"Preço"_s).DisplayFormat());
    EXPECT_TRUE(q.FieldByName(u"Código"_s).DisplayFormat().isEmpty());

    Query t(&suite->Geral());
    t.SQL().Add(u"SELECT codpro, preco FROM tt_xpr"_s);
    t.Open();
    // Here the format comes from the columns of the real table, and fields are found by column
    // name. The query does not select CLSABC, an integer column, and that is accepted.
    FormataCamposNumericosTabela(u"TT_XPR"_s, t);
    EXPECT_FALSE(t.FieldByName(u"preco"_s).DisplayFormat().isEmpty());
    Query sem(&suite->Geral());
    sem.SQL().Add(u"SELECT codpro FROM tt_xpr"_s);
    sem.Open();
    // PRECO is numeric and absent from this query, so the call raises an error: a caller must
    // select the numeric columns of the table it names.
    EXPECT_THROW(FormataCamposNumericosTabela(u"TT_XPR"_s, sem), EDatabaseError);
}

TEST_F(DicionarioTest, MandatoryCustomColumns)
{
    // A column is mandatory only when tp_lay has a row for it with PODNUL 'F'. TAMANHO is stored
    // in lower case, as is its table code, and is found all the same. LINHA may be NULL; NADA has
    // no row, and neither has COR under XGR. The last name is compared as a whole, quotes
    // included, and matches nothing.
    const std::tuple<const char *, const char *, bool> casos[] = {
        {"XPR", "COR", true}, {"XPR", "TAMANHO", true}, {"XPR", "LINHA", false}, {"XPR", "NADA", false}, {"XGR", "COR", false},
        {"XPR", "X' OR '1'='1", false},
    };
    for (const auto &[tabela, coluna, esperado] : casos)
        EXPECT_EQ(CampoObrigatorio(QString::fromUtf8(tabela), QString::fromUtf8(coluna)), esperado) << tabela << " " << coluna;
}

TEST_F(DicionarioTest, RecordPanelTakesCustomColumnTitlesAndCheckBoxes)
{
    Query q(&suite->Geral());
    // The aliases give the query columns that tp_lay describes (cor, promo, linha), one it does
    // not (valor), and dt_atu_em, which the panel leaves out although the exclusion list does not
    // name it. The ORDER BY makes Caneta the current row for the checks on the controls.
    q.SQL().Add(u"SELECT codpro, descri AS cor, 'T'::char(1) AS promo, obs AS dt_atu_em, sigla AS linha,"
                               " preco AS valor FROM tt_xpr ORDER BY codpro"_s);
    q.Open();
    RecordViewPanel painel;
    ConfiguraPainelRegistro(u"xpr"_s, painel, q, u"CODPRO,"_s);
    QStringList campos;
    // A selected entry is a tab-separated text; the second part is skipped here and the rest is
    // kept.
    for (const QString &e : painel.Selected())
        campos << e.section(QLatin1Char('\t'), 0, 0) + QLatin1Char('|') + e.section(QLatin1Char('\t'), 2);
    // The title in the panel is DESCPO. It stays empty for linha, whose DESCPO is NULL, and falls
    // back to the field name for valor, which has no row in tp_lay.
    EXPECT_EQ(campos, (QStringList{u"cor|Cor do produto\tF"_s, u"promo|Em promoção\tF"_s,
                                   u"linha|\tF"_s, u"valor|valor\tF"_s}));
    // Of these columns only promo is described with type Y and TIPFIL 'L', and it becomes a check
    // box with T as the checked value and F as the unchecked one.
    EXPECT_EQ(painel.ControlTypes(), QStringList{u"promo;CheckBox;T;F"_s});
    // The label of the field itself comes from NOMUSU, so linha is named here even though its
    // title in the panel is empty.
    EXPECT_EQ(q.FieldByName(u"cor"_s).DisplayLabel(), u"Cor"_s);
    EXPECT_EQ(q.FieldByName(u"linha"_s).DisplayLabel(), u"Linha"_s);
    auto *promo = qobject_cast<DBCheckBox *>(painel.Control(u"promo"_s));
    ASSERT_NE(promo, nullptr);
    EXPECT_TRUE(promo->isChecked());
    EXPECT_NE(qobject_cast<DBEdit *>(painel.Control(u"valor"_s)), nullptr);
    EXPECT_EQ(qobject_cast<DBEdit *>(painel.Control(u"cor"_s))->text(), u"Caneta"_s);
    EXPECT_FALSE(painel.isHidden());

    // A second call starts over: the earlier columns are gone, and a panel with nothing to show
    // hides itself. The names excluded are in upper case while the fields are in lower case, so
    // case must not matter.
    ConfiguraPainelRegistro(u"XPR"_s, painel, q, u"CODPRO,COR,PROMO,LINHA,VALOR,"_s);
    EXPECT_TRUE(painel.Selected().isEmpty());
    EXPECT_TRUE(painel.isHidden());
}

TEST_F(DicionarioTest, CodesAndDomainsWithAQuoteAreQuoted)
{
    // A table code and a domain column holding a quote: the domain list still decodes.
    suite->Exec(uR"SQL(
INSERT INTO tt_arq (codtab, path, nomtab) VALUES ('Q''T', 'TT_XPR', 'Produtos');
INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, numdom, oujoin, codgru, sequen) VALUES
 ('Q''T', 'CODPRO', 'Código', 'CODPRO', NULL, 'C', 40, 'F', 1, 1),
 ('Q''T', 'TIP''O', 'Tipo', 'TIPPRO', 'D', 'C', 40, 'F', 1, 2);
INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, codint, desdom) VALUES
 (9101, 'Q''T', 'TIP''O', 'A', NULL, 'Acabado d''água'), (9102, 'XPR', 'TIP''O', 'A', NULL, 'outra tabela');
)SQL"_s);
    // The text built here has to double the quote in both the code and the column name, or the
    // literal would end early.
    const QString sql = MontaSelectDicionario(u"TT"_s, u"Q'T"_s, QString(), QString(), QString(), QString());
    EXPECT_TRUE(sql.contains(u".CODARQ = 'Q''T'"_s)) << sql.toStdString();
    EXPECT_TRUE(sql.contains(u".NOMCPO = 'TIP''O'"_s)) << sql.toStdString();
    Query q(&suite->Geral());
    // With no condition the statement ends after its joins, so an order can be appended; it makes
    // the two products come in a known sequence.
    q.SQL().Add(sql + u" order by 1"_s);
    q.Open();
    // Row 9102 has the same column and value under table XPR. If CODARQ were not compared, the
    // lookup would find two descriptions where one is expected. Product 2 has type B, which this
    // domain does not list, so its description is NULL.
    EXPECT_EQ(Linhas(q, {u"Código"_s, u"Tipo"_s}), (QStringList{u"1|Acabado d'água"_s, u"2|-"_s}));
}

TEST_F(DicionarioTest, TitlesLongerThanTheServersNamesAreShownWhole)
{
    // Two titles of 66 bytes alike in their first 63, and a short one.
    const QString inicio = u"Condição à vista após emissão ou devolução das peças nº "_s;
    suite->Exec(u"INSERT INTO tt_arq (codtab, path, nomtab) VALUES ('LNG', 'TT_XPR', 'Produtos');"
                "INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, numdom, oujoin, codgru, sequen) VALUES"
                " ('LNG', 'CODPRO', %1, 'CODPRO', NULL, 'C', 40, 'F', 1, 1),"
                " ('LNG', 'DESCRI', %2, 'DESCRI', NULL, 'C', 40, 'F', 1, 2),"
                " ('LNG', 'SIGLA', 'Sigla', 'SIGLA', NULL, 'C', 40, 'F', 1, 3);"_s
                    .arg(QuotedStr(inicio + u"1"_s), QuotedStr(inicio + u"2"_s)));
    Query q(&suite->Geral());
    AbreConsultaDetalhe(u"TT"_s, q, u"LNG"_s, u"LNG.CODPRO = '    1'"_s);
    ASSERT_EQ(q.FieldCount(), 3);
    QStringList titulos, nomes;
    // The full title is kept in the display label, while the field name is the shorter one sent to
    // the server. PostgreSQL cuts names at 63 bytes, not characters, which is why the UTF-8 size
    // is measured: the accented letters take two bytes each.
    for (int i = 0; i < q.FieldCount(); ++i) {
        titulos << q.Fields(i).DisplayLabel();
        nomes << q.Fields(i).FieldName();
        EXPECT_LE(q.Fields(i).FieldName().toUtf8().size(), 63);
    }
    EXPECT_EQ(titulos, (QStringList{inicio + u"1"_s, inicio + u"2"_s, u"Sigla"_s}));
    // Simply cut, both names would be the same and a lookup by name could not tell the columns
    // apart.
    EXPECT_NE(nomes.at(0), nomes.at(1));
    // Values are fetched by the short names, since the long titles are not field names.
    EXPECT_EQ(Linhas(q, nomes), QStringList{u"1|Caneta|CN"_s});
}

TEST_F(DicionarioTest, UnreadableDictionaryEndsSilently)
{
    // With the table renamed, the query on the dictionary fails and the caller gets EAbort, the
    // exception that ends an operation without a message.
    suite->Exec(u"ALTER TABLE tt_lay RENAME TO tt_lay_fora"_s);
    EXPECT_THROW(MontaSelectDicionario(u"TT"_s, u"XPR"_s, QString(), QString(), QString(), QString()),
                 EAbort);
    // The name has to be back before the next check: a readable dictionary with no entry for the
    // code is a different case, reported with its own exception.
    suite->Exec(u"ALTER TABLE tt_lay_fora RENAME TO tt_lay"_s);
    EXPECT_THROW(MontaSelectDicionario(u"TT"_s, u"NAOHA"_s, QString(), QString(), QString(), QString()),
                 EDicionarioIndisponivel);
}

} // namespace
