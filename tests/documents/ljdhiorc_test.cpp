// The print data of a DAV against the real server: the header's computed columns, the goods
// items of the automatic and of the history print (which items, their locations, weights,
// discounts and state texts), the queries each print opens, a DAV that does not exist.
#include "documents/ljdhiorc.h"

#include "dav_fixture.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

namespace {

QString Texto(Query *q, const QString &campo) { return q->FieldByName(campo).AsString(); }

// The rows of the items query as "NUMITE:column" texts, in the query's order.
QStringList Coluna(Query *q, const QString &campo)
{
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas << Texto(q, u"NUMITE"_s).trimmed() + u':' + Texto(q, campo).trimmed();
    return linhas;
}

} // namespace

class DadosDavTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = AbreBancoDav(u"dados_dav"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    static DatabaseSuite *suite;
};
DatabaseSuite *DadosDavTest::suite = nullptr;

TEST_F(DadosDavTest, HeaderColumnsOfTheDav)
{
    TdmHistoricoOrcamento dm(suite->Db());
    dm.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s);
    ASSERT_EQ(dm.qrPedido->RecordCount(), 1);
    const struct {
        const char *coluna;
        QString esperado;
    } casos[] = {
        {"NUMPED2", u"0000000900"_s},
        {"FLGEST", u"A"_s},   // a reserving DAV prints as open
        {"NOME_COMPLETO", u"MARIANA COSTA"_s},
        {"DOCUMENTO", u"CPF:"_s},
        {"CLI_NUMDOC", u"111.222.333-44"_s},   // her linked partner's
        {"SEXO", u"Feminino"_s},
        {"EST_CIVIL", u"Casado"_s},
        {"TIPO_RES", u"Própria"_s},
        {"ONUS", u"Financiada"_s},
        {"CHEQUE", u"Sim"_s},
        {"CAR_CRED", u"Não"_s},
        {"VLRTOTPAR", u"329.60"_s},
        {"TOTITE", u"314.60"_s},
        {"PLA_TOTITE_CALC", u"344.60"_s},
        {"ESTA_RESERVADO", u"T"_s},
        {"TEM_ITEM_FATURADO", u"T"_s},
        {"ADIANTAMENTO_PAGO", u"F"_s},
        {"DES_TIPPED", u"ORCAMENTO"_s},
        {"DES_DAV", u"DAV: "_s},
        {"DESPREDAV", u"DAV"_s},
        {"ENDERECO", u"RUA DIREITA LOJA 2, 100, CENTRO"_s},
        {"FONFIL", u"(11) 3222-1000"_s},
        {"NOMCID", u"SÃO PAULO"_s},
        {"EENT_FONFAX", u"Fone: 11 98888-7777 / Fax: "_s},
        {"ECOB_CIDEST", u"SÃO PAULO - SP"_s},
        {"EFAT_CEPLOG", u"01310-100"_s},
        {"VEND_NOMUSU", u"JOÃO VENDEDOR"_s},
        {"SUP_NOMUSU", u"CLÁUDIA SUPERVISORA"_s},
        {"PLA_DESPGT", u"CARTÃO EM 3 VEZES"_s},
        {"ONEXPANDIDO", u"]E["_s},
        {"ENVIAR_ENTREGA", u"T"_s},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Texto(dm.qrPedido, QString::fromLatin1(c.coluna)), c.esperado) << c.coluna;

    // the type texts of the other kinds; a DAV without supervisor still loads
    const struct {
        const char *tipo, *numero, *desTipped, *desDav;
    } tipos[] = {{"S", "00000901", "ORDEM DE SERVICO", "DAV-OS: "}, {"P", "00000301", "PRE-VENDA", ""}};
    for (const auto &t : tipos) {
        dm.InicializaQuery(u"001"_s, QString::fromLatin1(t.tipo), QString::fromLatin1(t.numero));
        ASSERT_EQ(dm.qrPedido->RecordCount(), 1) << t.tipo;
        EXPECT_EQ(Texto(dm.qrPedido, u"DES_TIPPED"_s), QString::fromLatin1(t.desTipped));
        EXPECT_EQ(Texto(dm.qrPedido, u"DES_DAV"_s), QString::fromLatin1(t.desDav));
        EXPECT_TRUE(dm.qrPedido->FieldByName(u"SUP_NOMUSU"_s).IsNull());
    }
}

TEST_F(DadosDavTest, ItemsOfTheAutomaticPrint)
{
    TdmHistoricoOrcamento dm(suite->Db());
    dm.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s);
    Query *i = dm.qrdyn_Item;
    // every goods item, the service left out, by state text and order
    EXPECT_EQ(Coluna(i, u"SITITE"_s), (QStringList{u"4:Cancelado"_s, u"1:Em aberto"_s, u"5:Em aberto"_s,
                                                   u"2:Faturado/Vendido"_s, u"3:Faturado/Vendido"_s}));
    // a reserved item that is not a customer order counts as open
    EXPECT_EQ(Coluna(i, u"FLGEST"_s), (QStringList{u"4:C"_s, u"1:A"_s, u"5:A"_s, u"2:E"_s, u"3:E"_s}));
    // the discount over the table's price; no price (bermuda) or a zero price with a zero
    // value (glass) is no discount, not a division by zero
    EXPECT_EQ(Coluna(i, u"TAXDES"_s),
              (QStringList{u"4:0.0000"_s, u"1:0.0000"_s, u"5:0.0000"_s, u"2:-6.1914"_s, u"3:0.0000"_s}));
    EXPECT_EQ(Coluna(i, u"VLRDES"_s), (QStringList{u"4:0"_s, u"1:0.0000"_s, u"5:0"_s, u"2:-9.9000"_s, u"3:0.0000"_s}));
    EXPECT_EQ(Coluna(i, u"DESTIPENT"_s), (QStringList{u"4:Entrega Direta"_s, u"1:Entrega Direta"_s,
                                                      u"5:Entrega Direta"_s, u"2:Loja Entrega"_s, u"3:Cliente Leva"_s}));
    // the balance's locations joined by ", ", else the product's
    i->Locate(u"NUMITE"_s, 1);
    EXPECT_EQ(Texto(i, u"LOCALI"_s), u"A1, PRAT 3"_s.leftJustified(40));
    EXPECT_EQ(Texto(i, u"PESBRU"_s), u"0.2000"_s);   // the product's, not the box's
    EXPECT_EQ(Texto(i, u"NOMPRO"_s), u"CAMISETA BÁSICA MALHA 100% ALGODÃO ARAPUÃ BÁSICOS"_s);
    EXPECT_EQ(Texto(i, u"CODEAN"_s), u"7891234500021"_s);
    EXPECT_EQ(Texto(i, u"MAXITE"_s), u"6"_s);
    EXPECT_EQ(Texto(i, u"CHVEND"_s), QString());   // no delivery address of its own
    i->Locate(u"NUMITE"_s, 5);
    EXPECT_EQ(Texto(i, u"PRECOV"_s), u"0.0000"_s);
    // the automatic print leaves the additional services out
    EXPECT_FALSE(dm.qr_SrvAdicionais->Active());
    EXPECT_EQ(dm.qr_Servicos->RecordCount(), 1);
    EXPECT_EQ(dm.qrDocFis->RecordCount(), 2);
}

TEST_F(DadosDavTest, ItemsOfTheHistoryPrint)
{
    TdmHistoricoOrcamento dm(suite->Db());
    dm.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s, {1, 4});
    Query *i = dm.qrdyn_Item;
    EXPECT_EQ(Coluna(i, u"SITITE"_s), (QStringList{u"4:Cancelado"_s, u"1:Em aberto"_s}));
    EXPECT_EQ(Coluna(i, u"MAXITE"_s), (QStringList{u"4:4"_s, u"1:4"_s}));
    i->Locate(u"NUMITE"_s, 1);
    // the database's location text, and the weights of the box it was sold in
    EXPECT_EQ(Texto(i, u"LOCALI"_s), u"A1 / PRAT 3"_s.leftJustified(40));
    EXPECT_EQ(Texto(i, u"PESBRU"_s), u"0.6500"_s);
    EXPECT_EQ(Texto(i, u"PESLIQ"_s), u"0.4800"_s);
    i->Locate(u"NUMITE"_s, 4);
    EXPECT_EQ(Texto(i, u"PESBRU"_s), QString());   // the bermuda has no weight of its own
    // the additional services that add to the total, ordered by item
    ASSERT_TRUE(dm.qr_SrvAdicionais->Active());
    QStringList servicos;
    for (dm.qr_SrvAdicionais->First(); !dm.qr_SrvAdicionais->Eof(); dm.qr_SrvAdicionais->Next())
        servicos << Texto(dm.qr_SrvAdicionais, u"VALIDADE"_s);
    EXPECT_EQ(servicos, (QStringList{u"GARANTIA ESTENDIDA - 12 mês(es)"_s, u"GARANTIA ESTENDIDA - Sem Garantia"_s}));
}

TEST_F(DadosDavTest, TwoInstancesKeepTheirOwnDav)
{
    TdmHistoricoOrcamento a(suite->Db()), b(suite->Geral());
    a.InicializaQuery(u"001"_s, u"O"_s, u"00000900"_s);
    b.InicializaQuery(u"001"_s, u"O"_s, u"00000123"_s);
    EXPECT_EQ(Texto(a.qrPedido, u"NUMPED"_s), u"00000900"_s);
    EXPECT_EQ(Texto(b.qrPedido, u"NUMPED"_s), u"00000123"_s);
    EXPECT_EQ(a.qrdyn_Item->RecordCount(), 5);
    EXPECT_EQ(b.qrdyn_Item->RecordCount(), 2);
}

TEST_F(DadosDavTest, ADavThatDoesNotExistIsAnError)
{
    TdmHistoricoOrcamento dm(suite->Db());
    try {
        dm.InicializaQuery(u"001"_s, u"O"_s, u"99999999"_s);
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"DAV 001O99999999 não encontrado."_s);
    }
    // a key is used as given: the number without its zeros is another DAV
    EXPECT_THROW(dm.InicializaQuery(u"001"_s, u"O"_s, u"900"_s), EDatabaseError);
}
