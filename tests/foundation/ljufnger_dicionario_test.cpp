// Readable SELECT statements built from fixture dictionary rows and run on the server.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_dicionario.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace {

class DicionarioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("dicionario"));
        // The suite's database is its own: detail tables are replaced by small fixtures.
        suite->Exec(QStringLiteral(
            "DROP TABLE IF EXISTS tt_rec, tt_ven, tt_pla, tt_pag, tt_dop CASCADE;"
            "CREATE TABLE tt_pag (codfil char(3), sequen char(10), fildop char(3), seqdop char(10), valor numeric(12,2));"
            "CREATE TABLE tt_dop (codfil char(3), sequen char(10), datpgt pg_catalog.date);"
            "INSERT INTO tt_pag VALUES ('001','         1','001','         7',99.90), ('001','         2',NULL,NULL,5);"
            "INSERT INTO tt_dop VALUES ('001','         7','2024-04-30');"
            "CREATE TABLE tt_xgr (codgru char(3) PRIMARY KEY, desgru varchar(30));"
            "CREATE TABLE tt_xpr (codpro char(5) PRIMARY KEY, descri varchar(40), tippro char(1), clsabc integer,"
            " codgru char(3), grusec char(3), preco numeric(12,2), obs varchar(20), sigla varchar(5));"
            "CREATE TABLE td_xfi (codfil char(3) PRIMARY KEY, nomfil varchar(30));"
            "CREATE TABLE tt_ven (codfil char(3), sequen char(10), filpgt char(3), codpgt char(3));"
            "CREATE TABLE tt_pla (filpgt char(3), codpgt char(3), despgt varchar(30));"
            "CREATE TABLE tt_rec (codfil char(3), sequen char(10), numpar integer, subpar integer, datven pg_catalog.date);"
            "INSERT INTO tt_xgr VALUES ('G01','Escrita'), ('G02','Papelaria');"
            "INSERT INTO tt_xpr VALUES ('    1','Caneta','A',1,'G01','G02',10.50,'x','CN'),"
            " ('    2','Borracha','B',2,'G02',NULL,3.25,'y','BR');"
            "INSERT INTO td_xfi VALUES ('001','Matriz');"
            "INSERT INTO tt_ven VALUES ('001','         1','001','A30');"
            "INSERT INTO tt_pla VALUES ('001','A30','A prazo 30 dias');"
            "INSERT INTO tt_rec VALUES ('001','         1',2,0,'2024-03-01'), ('001','         1',1,0,'2024-02-01');"
            "DELETE FROM tt_lay WHERE codtab IN ('XPR','XGR','DXFI','REC','PAG');"
            "DELETE FROM tt_arq WHERE codtab IN ('XPR','XGR','DXFI','REC','PAG');"
            "INSERT INTO tt_arq (codtab, path, nomtab) VALUES ('XPR','TT_XPR','Produtos'), ('XGR','TT_XGR','Grupos'),"
            " ('DXFI','TD_XFI','Filiais'), ('REC','TT_REC','Parcelas'), ('PAG','TT_PAG','Pagamentos');"
            "INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, numdom, arqlis, codlis, deslis, oujoin,"
            " tamcpo, numdec, codgru, sequen) VALUES"
            " ('XPR','CODPRO','Código','CODPRO',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,1,1),"
            " ('XPR','DESCRI','Descrição','DESCRI',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,1,2),"
            " ('XPR','TIPPRO','Tipo','TIPPRO','D','C',5,NULL,NULL,NULL,'F',NULL,NULL,1,3),"
            " ('XPR','CLSABC','Classe','CLSABC','D','S',20,NULL,NULL,NULL,'F',NULL,NULL,1,4),"
            " ('XPR','CODGRU','Grupo','CODGRU','V','C',40,'XGR','xgr.CODGRU = XPR.CODGRU','XGR.DESGRU',"
            "  'F',NULL,NULL,2,1),"
            " ('XPR','GRUSEC','Grupo Secundário','GRUSEC','V','C',40,'XGR','XGR.CODGRU(+) = XPR.GRUSEC','XGR.DESGRU',"
            "  'F',NULL,NULL,2,2),"
            " ('XPR','PRECO','Preço','PRECO',NULL,'F',40,NULL,NULL,NULL,'F',12,2,3,1),"
            " ('XPR','MARGEM','Metade','round(XPR.PRECO/2,2)',NULL,'F',40,NULL,NULL,NULL,'F',12,2,3,2),"
            " ('XPR','OBS','Observação','OBS:X',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,3,3),"
            " ('XPR','SIGLA','Sigla','SIGLA',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,3,4),"
            " ('XPR','CODMAR','  ','CODMAR',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,3,5),"
            " ('DXFI','CODFIL','Filial','CODFIL',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,1,1),"
            " ('PAG','SEQUEN','Sequência','SEQUEN',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,1,1),"
            " ('PAG','VALOR','Valor Pago','VALOR',NULL,'F',40,NULL,NULL,NULL,'F',12,2,1,2),"
            " ('DXFI','NOMFIL','Nome','NOMFIL',NULL,'C',40,NULL,NULL,NULL,'F',NULL,NULL,1,2);"
            "INSERT INTO tt_dom (codtab, codarq, nomcpo, codchr, codint, desdom) VALUES"
            " (9001,'XPR','TIPPRO','A',NULL,'Acabado'), (9002,'XPR','TIPPRO','B',NULL,'Bruto'),"
            " (9003,'XPR','CLSABC',NULL,1,'Classe A da curva'), (9004,'XPR','CLSABC',NULL,2,'Classe B da curva');"
            "INSERT INTO tp_lay (codtab, nomcpo, nomusu, descpo, tipcpo, tipfil, podnul) VALUES"
            " ('XPR','COR','Cor','Cor do produto','C',NULL,'F'), ('xpr','tamanho','Tamanho',NULL,'C',NULL,'F'),"
            " ('XPR','LINHA','Linha',NULL,'C',NULL,'T'), ('XPR','PROMO','Promoção','Em promoção','Y','L','T');"));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override { DefineTipoBanco(1); }

    static DatabaseSuite *suite;
};
DatabaseSuite *DicionarioTest::suite = nullptr;

TEST_F(DicionarioTest, ReadableSelectDecodesJoinsAndRuns)
{
    const QString sql = MontaSelectDicionario(QStringLiteral("TT"), QStringLiteral("XPR"), QString(), QString(),
                                              QStringLiteral("XPR.CODPRO = '    1'"), QStringLiteral("SIGLA"));
    // Two list columns of one table: each its own numbered alias and join.
    EXPECT_TRUE(sql.contains(QStringLiteral("       INNER JOIN TT_XGR XPR1 ON XPR1.CODGRU = XPR.CODGRU"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("  LEFT OUTER JOIN TT_XGR XPR2 ON XPR2.CODGRU = XPR.GRUSEC"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("TIPPRO.CODCHR = Trim( XPR.TIPPRO)")));
    EXPECT_TRUE(sql.contains(QStringLiteral("CLSABC.CODINT = XPR.CLSABC       ),1,20)")));
    EXPECT_TRUE(sql.contains(QStringLiteral("round(XPR.PRECO/2,2) as \"Metade\"")));
    EXPECT_FALSE(sql.contains(QStringLiteral("OBS")));
    EXPECT_FALSE(sql.contains(QStringLiteral("SIGLA")));
    EXPECT_FALSE(sql.contains(QStringLiteral("CODMAR")));
    EXPECT_TRUE(sql.startsWith(QStringLiteral("select XPR.CODPRO as \"Código\", \n       XPR.DESCRI as \"Descrição\"")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("where XPR.CODPRO = '    1'")));

    Query q(&suite->Geral());
    q.SQL().Add(sql);
    q.Open();
    EXPECT_EQ(q.FieldNames(), (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Tipo"),
                                           QStringLiteral("Classe"), QStringLiteral("Grupo"), QStringLiteral("Grupo Secundário"),
                                           QStringLiteral("Preço"), QStringLiteral("Metade")}));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Descrição")).AsString(), QStringLiteral("Caneta"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Tipo")).AsString(), QStringLiteral("Acaba"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Classe")).AsString(), QStringLiteral("Classe A da curva"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Grupo")).AsString(), QStringLiteral("Escrita"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Grupo Secundário")).AsString(), QStringLiteral("Papelaria"));

    // The left outer join keeps a product without a secondary group.
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(MontaSelectDicionario(QStringLiteral("TT"), QStringLiteral("XPR"), QStringLiteral("XPR.SIGLA as \"Abrev\""),
                                      QString(), QStringLiteral("XPR.CODPRO = '    2'"), QString()));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Grupo Secundário")).IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("Abrev")).AsString(), QStringLiteral("BR"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Tipo")).AsString(), QStringLiteral("Bruto"));
}

TEST_F(DicionarioTest, DomainListFamilyReadsTheDCode)
{
    Query q(&suite->Geral());
    q.SQL().Add(MontaSelectDicionario(QStringLiteral("TD"), QStringLiteral("XFI"), QString(), QString(), QString(), QString()));
    EXPECT_TRUE(q.SQL().Text().contains(QStringLiteral("  From TD_XFI XFI ")));
    q.Open();
    EXPECT_EQ(q.FieldNames(), (QStringList{QStringLiteral("Filial"), QStringLiteral("Nome")}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Matriz"));
}

TEST_F(DicionarioTest, DetailWithoutDescribedColumnsStillRunsAndIsNotReopened)
{
    Query q(&suite->Geral());
    AbreConsultaDetalhe(QStringLiteral("TT"), q, QStringLiteral("REC"), QStringLiteral("REC.CODFIL = '001'"));
    const QString sql = q.SQL().Text();
    EXPECT_TRUE(sql.contains(QStringLiteral("PLA.DESPGT as \"Plano\""))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("INNER JOIN TT_VEN VEN")));
    EXPECT_TRUE(sql.contains(QStringLiteral("INNER JOIN TT_PLA PLA")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral("where (REC.CODFIL = '001') ORDER BY REC.NUMPAR, REC.SUBPAR, REC.DATVEN")));
    ASSERT_TRUE(q.Active());
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Plano")).AsString(), QStringLiteral("A prazo 30 dias"));

    QSignalSpy closed(&q, &Query::closed), opened(&q, &Query::opened);
    AbreConsultaDetalhe(QStringLiteral("TT"), q, QStringLiteral("REC"), QStringLiteral("REC.CODFIL = '001'"));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(opened.count(), 0);
    AbreConsultaDetalhe(QStringLiteral("TT"), q, QStringLiteral("REC"), QStringLiteral("REC.CODFIL = '002'"));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(DicionarioTest, PaymentDetailAddsTheDocumentDate)
{
    Query q(&suite->Geral());
    AbreConsultaDetalhe(QStringLiteral("TT"), q, QStringLiteral("PAG"), QStringLiteral("PAG.CODFIL = '001'"));
    EXPECT_EQ(q.FieldNames(), (QStringList{QStringLiteral("Sequência"), QStringLiteral("Valor Pago"), QStringLiteral("Data do Documento")}));
    ASSERT_EQ(q.RecordCount(), 2);
    ASSERT_TRUE(q.Locate(QStringLiteral("Sequência"), QStringLiteral("         1")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Data do Documento")).AsDate(), QDate(2024, 4, 30));
    ASSERT_TRUE(q.Locate(QStringLiteral("Sequência"), QStringLiteral("         2")));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Data do Documento")).IsNull());
}

TEST_F(DicionarioTest, ItemDetailLeavesOutTheGradeColumns)
{
    Query q(&suite->Geral());
    // Nothing describes IOR here: only its extra columns over TV_IPR would be selected, and the
    // statement is not opened on a database without those views.
    EXPECT_THROW(AbreConsultaDetalhe(QStringLiteral("TT"), q, QStringLiteral("IOR"), QStringLiteral("1=1")),
                 EDicionarioIndisponivel);
    EXPECT_FALSE(q.Active());
}

TEST_F(DicionarioTest, NumericFormatsFromDictionaryAndCatalogue)
{
    Query q(&suite->Geral());
    q.SQL().Add(MontaSelectDicionario(QStringLiteral("TT"), QStringLiteral("XPR"), QString(), QString(), QString(), QString()));
    q.Open();
    FormataCamposDicionario(q, QStringLiteral(" XPR "), QStringLiteral("NOMUSU"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Preço")).DisplayFormat().section(QLatin1Char(';'), 0, 0).endsWith(QStringLiteral("0.#0")))
        << q.FieldByName(QStringLiteral("Preço")).DisplayFormat().toStdString();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Metade")).DisplayFormat(), q.FieldByName(QStringLiteral("Preço")).DisplayFormat());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("Código")).DisplayFormat().isEmpty());

    Query t(&suite->Geral());
    t.SQL().Add(QStringLiteral("SELECT codpro, preco FROM tt_xpr"));
    t.Open();
    FormataCamposNumericosTabela(QStringLiteral("TT_XPR"), t);
    EXPECT_FALSE(t.FieldByName(QStringLiteral("preco")).DisplayFormat().isEmpty());
    Query sem(&suite->Geral());
    sem.SQL().Add(QStringLiteral("SELECT codpro FROM tt_xpr"));
    sem.Open();
    EXPECT_THROW(FormataCamposNumericosTabela(QStringLiteral("TT_XPR"), sem), EDatabaseError);
}

TEST_F(DicionarioTest, MandatoryCustomColumns)
{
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
    q.SQL().Add(QStringLiteral("SELECT codpro, descri AS cor, 'T'::char(1) AS promo, obs AS dt_atu_em, sigla AS linha,"
                               " preco AS valor FROM tt_xpr ORDER BY codpro"));
    q.Open();
    RecordViewPanel painel;
    ConfiguraPainelRegistro(QStringLiteral("xpr"), painel, q, QStringLiteral("CODPRO,"));
    QStringList campos;
    for (const QString &e : painel.Selected())
        campos << e.section(QLatin1Char('\t'), 0, 0) + QLatin1Char('|') + e.section(QLatin1Char('\t'), 2);
    EXPECT_EQ(campos, (QStringList{QStringLiteral("cor|Cor do produto\tF"), QStringLiteral("promo|Em promoção\tF"),
                                   QStringLiteral("linha|\tF"), QStringLiteral("valor|valor\tF")}));
    EXPECT_EQ(painel.ControlTypes(), QStringList{QStringLiteral("promo;CheckBox;T;F")});
    EXPECT_EQ(q.FieldByName(QStringLiteral("cor")).DisplayLabel(), QStringLiteral("Cor"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("linha")).DisplayLabel(), QStringLiteral("Linha"));
    auto *promo = qobject_cast<DBCheckBox *>(painel.Control(QStringLiteral("promo")));
    ASSERT_NE(promo, nullptr);
    EXPECT_TRUE(promo->isChecked());
    EXPECT_NE(qobject_cast<DBEdit *>(painel.Control(QStringLiteral("valor"))), nullptr);
    EXPECT_EQ(qobject_cast<DBEdit *>(painel.Control(QStringLiteral("cor")))->text(), QStringLiteral("Caneta"));
    EXPECT_FALSE(painel.isHidden());

    ConfiguraPainelRegistro(QStringLiteral("XPR"), painel, q, QStringLiteral("CODPRO,COR,PROMO,LINHA,VALOR,"));
    EXPECT_TRUE(painel.Selected().isEmpty());
    EXPECT_TRUE(painel.isHidden());
}

TEST_F(DicionarioTest, UnreadableDictionaryEndsSilently)
{
    suite->Exec(QStringLiteral("ALTER TABLE tt_lay RENAME TO tt_lay_fora"));
    EXPECT_THROW(MontaSelectDicionario(QStringLiteral("TT"), QStringLiteral("XPR"), QString(), QString(), QString(), QString()),
                 EAbort);
    suite->Exec(QStringLiteral("ALTER TABLE tt_lay_fora RENAME TO tt_lay"));
    EXPECT_THROW(MontaSelectDicionario(QStringLiteral("TT"), QStringLiteral("NAOHA"), QString(), QString(), QString(), QString()),
                 EDicionarioIndisponivel);
}

} // namespace
