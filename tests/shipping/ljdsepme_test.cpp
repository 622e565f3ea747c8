// The picking data module on the real server: the three kinds of picking lines with the fields
// the screen and the scanner read, the delivery items created when a document is first opened
// (and when a DAV changed since), a document's state, and two stations opening one document at
// once.
#include "separacao_fixture.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shipping/ljdsepme.h"
#include "support/outrasessao.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using separacao::ItensPedido;
using separacao::Valor;

namespace {

// A null comes back as the text <null>, so a test can tell it from an empty value; the lines of a
// note have both. Other values lose their blanks, so a key needed as stored is read from the field
// itself.
QString Texto(Query *q, const char *campo)
{
    const Field &f = q->FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? u"<null>"_s : f.AsString().trimmed();
}

// Moves to the line of the reference.
void Linha(Query *q, const QString &refpro)
{
    ASSERT_TRUE(q->Locate(u"REFPRO"_s, refpro)) << refpro.toStdString();
}

}  // namespace

// The documents are loaded once for the class. A test may create items, count them and change
// documents freely, because SetUp opens a transaction on the connection the module uses and
// TearDown undoes it. This holds as long as no test here commits; the one that has to stands
// outside the class.
class DadosSeparacaoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"dados_separacao"_s);
        separacao::CarregaDocumentos(*suite);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        dados = new TdmSeparacaoMer(suite->Geral());
        // every test works inside a transaction rolled back at its end, so the documents start
        // alike; the creations are savepoints of it
        suite->Geral().StartTransaction();
    }
    void TearDown() override
    {
        delete dados;
        suite->Geral().Rollback();
    }

    static DatabaseSuite *suite;
    TdmSeparacaoMer *dados = nullptr;
    const ChavePedido pedido{u"001"_s, u"O"_s, u"90000001"_s};
    // Not const, unlike the other two keys: LocalizaNota is given it, and the test reads sequen
    // back afterwards. The texts keep their stored blanks: two characters for the series, six for
    // the number, ten for SEQUEN.
    ChaveNota nota{u"001"_s, u"001"_s, u"1 "_s, u"  9001"_s, u"      9001"_s};
    const ChaveReposicao reposicao{u"001"_s, u"    9100"_s};
};
DatabaseSuite *DadosSeparacaoTest::suite = nullptr;

TEST_F(DadosSeparacaoTest, ADavGetsADeliveryItemPerGradeItemAndShowsItsGoodsWithTheirMarks)
{
    // the items of a grade item, the service among them, get a row of the work branch and the
    // user; the item of no grade item gets none
    EXPECT_EQ(dados->ItensPedidoSemEntrega(pedido), 4);
    // Four items have no delivery item at first, three get one here, and the one left is the item
    // of no grade item.
    EXPECT_EQ(dados->CriaItensPedido(pedido, u"002"_s, u"001"_s, u"    12"_s), 3);
    // Each text reads item number, work branch, state, count, user branch and user. The count is
    // empty because nothing is picked yet.
    EXPECT_EQ(ItensPedido(suite->Geral(), pedido.numped),
              (QStringList{u"1:002:A::001:12"_s, u"2:002:A::001:12"_s, u"3:002:A::001:12"_s}));
    EXPECT_EQ(dados->ItensPedidoSemEntrega(pedido), 1);   // the item of no grade item

    dados->AbreLinhasPedido(pedido, u"001"_s);
    Query *q = dados->qr_ItemVolumePed;
    ASSERT_EQ(q->RecordCount(), 2);   // the service is no line
    EXPECT_EQ(dados->NomeClientePedido(pedido), u"JOSE DA SILVA SILVA"_s);

    struct Esperado {
        const char *refpro;
        const char *campo;
        const char *valor;
    };
    // CAM100-PT-P is 2 pieces at 39.90, so 79.80. CAL200-AZ-M was ordered as 3 and delivered as 1,
    // and 62.00 is the value of that one. FILVOL is 002, the work branch given at creation,
    // although the lines are opened for branch 001.
    const Esperado esperados[] = {
        {"CAM100-PT-P", "CODFIL", "001"},
        {"CAM100-PT-P", "NUMNOT", "90000001"},
        {"CAM100-PT-P", "CODPAR", "201"},
        {"CAM100-PT-P", "ESTADO", "A"},
        {"CAM100-PT-P", "ORC_FLGEST", "A"},
        {"CAM100-PT-P", "NUMECF", "<null>"},
        {"CAM100-PT-P", "QTDITE", "2.0000"},
        {"CAM100-PT-P", "VLRTOT", "79.80"},
        {"CAM100-PT-P", "VLRSEP", "<null>"},
        {"CAM100-PT-P", "ORDEM", "1"},
        {"CAM100-PT-P", "BOOSEPARADO", "F"},
        {"CAM100-PT-P", "BUSCAR", "T"},
        {"CAM100-PT-P", "BUSCAR_CNF", "T"},   // nothing picked, nothing checked: not equal
        {"CAM100-PT-P", "BOOVEN", "F"},
        {"CAM100-PT-P", "IVO_DUPLICADA", "F"},
        {"CAM100-PT-P", "PRODUTOR", "ARAPUÃ"},
        {"CAM100-PT-P", "MARCA", "ARAPUÃ BÁSICOS"},
        {"CAM100-PT-P", "FILVOL", "002"},
        {"CAM100-PT-P", "OLD_CONTEM", "<null>"},
        {"CAL200-AZ-M", "QTDITE", "1.0000"},   // the delivered quantity
        {"CAL200-AZ-M", "VLRTOT", "62.00"},
        {"CAL200-AZ-M", "BOOVEN", "T"},        // the item's state "e", in any letter case
        {"CAL200-AZ-M", "MARCA", "SERRA AZUL JEANS"},
    };
    for (const Esperado &e : esperados) {
        Linha(q, QString::fromLatin1(e.refpro));
        EXPECT_EQ(Texto(q, e.campo), QString::fromUtf8(e.valor)) << e.refpro << " " << e.campo;
    }
    // the stock of the branch asked for, sub-stock 0
    Linha(q, u"CAM100-PT-P"_s);
    EXPECT_EQ(q->FieldByName(u"QTDEST"_s).AsFloat(),
              Valor(suite->Geral(), u"SELECT qtdest FROM tt_sal WHERE codfil = '001' AND codmul = 0 AND codmat = '    1' "
                                    "AND codcor = 1 AND codtam = 11"_s).toDouble());

    // counts: the marks follow them, the picked value is cut to 2 decimals, a line no longer
    // open goes last
    suite->Exec(u"UPDATE tt_ivo SET contem = 2, conferido = 2 WHERE numped = '90000001' AND numite = 1;"
                "UPDATE tt_ivo SET contem = 0.3335, flgest = 'P' WHERE numped = '90000001' AND numite = 2"_s);
    dados->AbreLinhasPedido(pedido, u"001"_s);
    q->First();
    EXPECT_EQ(Texto(q, "REFPRO"), u"CAM100-PT-P"_s);
    // The first line is counted in full, 2 of 2, worth 2 x 39.90 = 79.80, so it is picked and no
    // longer to be fetched. The second has 0.3335 x 62.00 = 20.677. Its state P gives it ORDEM 9,
    // which puts it behind the other line.
    const Esperado contados[] = {
        {"CAM100-PT-P", "BOOSEPARADO", "T"}, {"CAM100-PT-P", "BUSCAR", "F"},     {"CAM100-PT-P", "BUSCAR_CNF", "F"},
        {"CAM100-PT-P", "VLRSEP", "79.80"},   {"CAM100-PT-P", "OLD_CONTEM", "2.0000"},
        {"CAL200-AZ-M", "ORDEM", "9"},        {"CAL200-AZ-M", "VLRSEP", "20.67"},   // 20.677 cut, not rounded
        {"CAL200-AZ-M", "BOOSEPARADO", "F"},  // compared with the ordered 3, not the delivered 1
        {"CAL200-AZ-M", "BUSCAR", "T"},
    };
    for (const Esperado &e : contados) {
        Linha(q, QString::fromLatin1(e.refpro));
        EXPECT_EQ(Texto(q, e.campo), QString::fromUtf8(e.valor)) << e.refpro << " " << e.campo;
    }
    q->Last();
    EXPECT_EQ(Texto(q, "REFPRO"), u"CAL200-AZ-M"_s);
}

TEST_F(DadosSeparacaoTest, ANoteItemSoldInItsPackagingIsThePackagingsLine)
{
    EXPECT_EQ(dados->CriaItensNota(nota, u"001"_s, u"001"_s, u"     7"_s), 2);
    dados->AbreLinhasNota(nota, u"001"_s);
    Query *q = dados->qr_ItemVolumeNota;
    ASSERT_EQ(q->RecordCount(), 2);
    Linha(q, u"MEI500-CX12"_s);   // the grade item of the packaging's size
    // 24 units in 2 packages make 12 to a package: the quantity is counted in packages, while the
    // value is that of the units.
    EXPECT_EQ(Texto(q, "QTDITE"), u"2.0000"_s);
    EXPECT_EQ(Texto(q, "VLRTOT"), u"99.60"_s);   // 24 units x 4.15
    // Empty and not null, unlike the marks of the plain item below. On a DAV an uncounted line
    // reads F and T instead, so code reading these fields has more than T and F to handle.
    EXPECT_EQ(Texto(q, "BOOSEPARADO"), QString());
    EXPECT_EQ(Texto(q, "BUSCAR"), QString());
    EXPECT_EQ(Texto(q, "NUMECF"), u"001"_s);
    EXPECT_EQ(Texto(q, "CODSER"), u"1"_s);
    EXPECT_EQ(Texto(q, "ESTADO"), u"A"_s);
    Linha(q, u"CAM100-PT-P"_s);
    EXPECT_EQ(Texto(q, "QTDITE"), u"2.0000"_s);
    EXPECT_EQ(Texto(q, "BOOSEPARADO"), u"<null>"_s);   // nothing picked: neither quantity
    EXPECT_EQ(Texto(q, "BUSCAR"), u"<null>"_s);

    suite->Exec(u"UPDATE tt_ivo SET contem = 2 WHERE seqive = '      9001' AND numive = 1"_s);
    dados->AbreLinhasNota(nota, u"001"_s);
    Linha(q, u"CAM100-PT-P"_s);
    EXPECT_EQ(Texto(q, "BOOSEPARADO"), u"T"_s);
    EXPECT_EQ(Texto(q, "BUSCAR"), u"F"_s);
}

TEST_F(DadosSeparacaoTest, ARestockOrdersValuesAreRounded)
{
    EXPECT_EQ(dados->CriaItensReposicao(reposicao, u"001"_s, u"001"_s, u"     7"_s), 2);
    suite->Exec(u"UPDATE tt_ivo SET contem = 1 WHERE numipe = '    9100' AND iteipe = 1"_s);
    dados->AbreLinhasReposicao(reposicao, u"001"_s);
    Query *q = dados->qr_ItemVolumeRep;
    ASSERT_EQ(q->RecordCount(), 2);
    Linha(q, u"CAM100-BR-G"_s);
    // One piece is worth 18.505 and the line holds 5, so 92.525. The rounding comes after the
    // multiplication, since 5 x 18.51 would give 92.55. On a DAV the picked value is cut, not
    // rounded, so the two kinds cannot share one formula.
    EXPECT_EQ(Texto(q, "VLRTOT"), u"92.53"_s);   // 92.525 rounded
    EXPECT_EQ(Texto(q, "VLRSEP"), u"18.51"_s);   // 18.505 rounded
    EXPECT_EQ(Texto(q, "CODPAR"), u"0"_s);
    EXPECT_EQ(Texto(q, "PED_FLGEST"), u"A"_s);
}

TEST_F(DadosSeparacaoTest, TheLinesWriteBackOnlyTheStateAndACountOfZeroIsStoredEmpty)
{
    dados->CriaItensPedido(pedido, u"001"_s, u"001"_s, u"     7"_s);
    dados->AbreLinhasPedido(pedido, u"001"_s);
    Query *q = dados->qr_ItemVolumePed;
    Linha(q, u"CAM100-PT-P"_s);
    const QString filvol = Texto(q, "FILVOL"), sequen = q->FieldByName(u"SEQUEN"_s).AsString();
    q->Edit();
    q->FieldByName(u"FLGEST"_s).SetAsString(u"P"_s);
    // CONTEM and QTDFAL are changed in the dataset to show that they are not sent: after
    // ApplyUpdates the row has state P and no counts. The counts are written by the two statements
    // further down.
    q->FieldByName(u"CONTEM"_s).SetValue(2);
    q->FieldByName(u"QTDFAL"_s).SetValue(1);
    q->Post();
    suite->Geral().ApplyUpdates({q});
    // Gives FLGEST, CONTEM, QTDFAL and CONFERIDO in one text, such as P:1.5::. COALESCE keeps one
    // null from making the whole text null, and the cast to float8 drops trailing zeros, so 2.0000
    // reads 2.
    const QString linha = u"SELECT flgest || ':' || COALESCE(contem::float8::text, '') || ':' || COALESCE(qtdfal::float8::text, '') "
                          "|| ':' || COALESCE(conferido::float8::text, '') FROM tt_ivo WHERE filvol = '%1' AND sequen = '%2'"_s
                              .arg(filvol, sequen);
    EXPECT_EQ(Valor(suite->Geral(), linha).toString(), u"P:::"_s);

    // the count of one delivery item, by mode
    for (const auto &[consulta, campo, valor, esperado] :
         {std::tuple{dados->qr_atualiza, "CONTEM", QVariant(1.5), "P:1.5::"},
          std::tuple{dados->qr_atualiza, "CONTEM", QVariant(0), "P:::"},
          std::tuple{dados->qr_atualiza_conferido, "CONFERIDO", QVariant(2), "P:::2"},
          std::tuple{dados->qr_atualiza_conferido, "CONFERIDO", QVariant(0.0), "P:::"}}) {
        // The rounds change the same row one after another, so each expected text includes what
        // the earlier ones left: CONTEM becomes 1.5 and is emptied by 0 before CONFERIDO is set. A
        // stored zero would read P:0:: instead of P:::.
        consulta->ParamByName(QString::fromLatin1(campo)).SetValue(valor);
        consulta->ParamByName(u"FILVOL"_s).SetValue(filvol);
        consulta->ParamByName(u"SEQUEN"_s).SetValue(sequen);
        consulta->ExecSQL();
        EXPECT_EQ(Valor(suite->Geral(), linha).toString(), QString::fromLatin1(esperado)) << campo << " " << valor.toString().toStdString();
    }
}

TEST_F(DadosSeparacaoTest, ReopeningADavThatChangedKeepsItsCountsAndFollowsItsItems)
{
    dados->CriaItensPedido(pedido, u"001"_s, u"001"_s, u"     7"_s);
    suite->Exec(u"UPDATE tt_ivo SET contem = 1 WHERE numped = '90000001' AND numite = 1"_s);
    // Kept to show at the end that the row itself survived; a row deleted and made again could
    // look the same in the other columns.
    const QString sequen =
        Valor(suite->Geral(), u"SELECT sequen FROM tt_ivo WHERE numped = '90000001' AND numite = 1"_s).toString();
    // the jeans leave the DAV, a cap comes in
    suite->Exec(u"DELETE FROM tt_ior WHERE codfil = '001' AND tipped = 'O' AND numped = '90000001' AND numite = 2;"
                "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, flgest)"
                " VALUES ('001', 'O', '90000001', 5, '001', '    3', 100, 100, 1, 15.00, 'A')"_s);
    // The result counts the rows made, not those removed: item 2 loses its row, item 5 gets one,
    // and the answer is 1.
    EXPECT_EQ(dados->CriaItensPedido(pedido, u"001"_s, u"001"_s, u"     8"_s), 1);
    // User 8 did the second opening, yet items 1 and 3 still carry user 7, and item 1 its count,
    // so their rows were left alone.
    EXPECT_EQ(ItensPedido(suite->Geral(), pedido.numped),
              (QStringList{u"1:001:A:1:001:7"_s, u"3:001:A::001:7"_s, u"5:001:A::001:8"_s}));
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT sequen FROM tt_ivo WHERE numped = '90000001' AND numite = 1"_s).toString(),
              sequen);
}

TEST_F(DadosSeparacaoTest, ANoteIsCreatedAgainOnlyWhenAskedTo)
{
    // A DAV's rows follow its items, but a note whose rows exist is left as it is by default, and
    // the answer 0 tells the caller that nothing was made.
    EXPECT_EQ(dados->CriaItensNota(nota, u"001"_s, u"001"_s, u"     7"_s), 2);
    suite->Exec(u"UPDATE tt_ivo SET contem = 1 WHERE seqive = '      9001'"_s);
    // opened by another station meanwhile: the rows there are kept
    EXPECT_EQ(dados->CriaItensNota(nota, u"001"_s, u"001"_s, u"     8"_s), 0);
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_ivo WHERE seqive = '      9001' AND contem = 1"_s).toInt(), 2);
    // a redo creates them anew
    EXPECT_EQ(dados->CriaItensNota(nota, u"001"_s, u"001"_s, u"     8"_s, TdmSeparacaoMer::Recriacao::Sempre), 2);
    // A redo loses the counts: both rows are back, uncounted and under user 8. The user is
    // compared trimmed because it is passed in padded to six characters.
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_ivo WHERE seqive = '      9001' AND contem IS NULL "
                                    "AND trim(codusu) = '8'"_s).toInt(),
              2);
    EXPECT_EQ(dados->CriaItensReposicao(reposicao, u"001"_s, u"001"_s, u"     7"_s), 2);
    EXPECT_EQ(dados->CriaItensReposicao(reposicao, u"001"_s, u"001"_s, u"     7"_s), 0);
    EXPECT_EQ(dados->CriaItensReposicao(reposicao, u"001"_s, u"001"_s, u"     7"_s, TdmSeparacaoMer::Recriacao::Sempre), 2);
}

TEST_F(DadosSeparacaoTest, TheStateOfADocumentLooksAtEveryLine)
{
    struct Caso {
        const char *descricao;
        TipoDocumento tipo;
        const char *chave;   // DAV number, note SEQUEN or restock order state
        bool filtro;
        SituacaoDoc esperada;
    };
    const Caso casos[] = {
        {"open DAV", TipoDocumento::Pedido, "90000001", false, SituacaoDoc::Aberto},
        {"invoiced DAV", TipoDocumento::Pedido, "90000002", false, SituacaoDoc::Faturado},
        {"picked DAV", TipoDocumento::Pedido, "90000005", false, SituacaoDoc::Separado},
        // picked and packed: the volume is found before the picked state
        {"packed DAV", TipoDocumento::Pedido, "90000004", false, SituacaoDoc::Encaixotado},
        {"packed DAV, complete lines hidden", TipoDocumento::Pedido, "90000004", true, SituacaoDoc::Encaixotado},
        {"packed note", TipoDocumento::Nota, "      9002", false, SituacaoDoc::Encaixotado},
        {"picked note, complete lines hidden", TipoDocumento::Nota, "      9003", true, SituacaoDoc::Separado},
        {"closed restock order", TipoDocumento::Reposicao, "E", false, SituacaoDoc::Encerrado},
        {"cancelled restock order", TipoDocumento::Reposicao, "C", false, SituacaoDoc::Cancelado},
        {"restock order in another state", TipoDocumento::Reposicao, "P", false, SituacaoDoc::Parcial},
    };
    // The cases share one transaction and one module, so what one leaves is there for the next.
    // Each pass therefore sets the filter itself, and each restock case writes the order's state
    // again.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        dados->FiltraEmAberto(c.filtro);
        // A copy, because the fixture's key is const. The note and restock cases hand it on
        // unchanged; that DAV is open while they expect other states, so theirs cannot come from
        // this key.
        ChavePedido chave = pedido;
        switch (c.tipo) {
        case TipoDocumento::Pedido:
            chave.numped = QString::fromLatin1(c.chave);
            dados->CriaItensPedido(chave, u"001"_s, u"001"_s, u"     7"_s);
            dados->AbreLinhasPedido(chave, u"001"_s);
            break;
        case TipoDocumento::Nota:
            // Branch and SEQUEN are enough to find a note's lines, so the rest of the key stays
            // empty.
            dados->AbreLinhasNota({u"001"_s, {}, {}, {}, QString::fromLatin1(c.chave)}, u"001"_s);
            break;
        default:
            dados->CriaItensReposicao(reposicao, u"001"_s, u"001"_s, u"     7"_s);
            suite->Exec(u"UPDATE tt_ped SET flgest = '%1' WHERE numped = '    9100'"_s.arg(QString::fromLatin1(c.chave)));
            dados->AbreLinhasReposicao(reposicao, u"001"_s);
            break;
        }
        // The total takes in the lines the filter hides, so it is above 0 even where the visible
        // count below is 0. It tells a document with every line complete from one with no lines.
        ASSERT_GT(dados->TotalLinhas(c.tipo), 0);
        if (c.filtro) {
            EXPECT_EQ(dados->Linhas(c.tipo)->RecordCount(), 0);   // every line complete
        }
        EXPECT_EQ(TextoSituacao(dados->SituacaoDocumento(c.tipo, chave)), TextoSituacao(c.esperada));
        // The state is judged over the hidden lines too, yet the filter must stand afterwards as
        // it was, or the complete lines would show again.
        EXPECT_EQ(dados->Linhas(c.tipo)->Filtered(), c.filtro);
    }
    dados->FiltraEmAberto(false);
}

TEST_F(DadosSeparacaoTest, TypedKeysAreBoundAsStored)
{
    // an apostrophe finds nothing and breaks nothing
    EXPECT_EQ(dados->EstadoPedido({u"0'1"_s, u"O"_s, u"90000001"_s}), QString());
    ChaveNota estranha{u"001"_s, u"001"_s, u"1'"_s, u"  9001"_s, {}};
    EXPECT_FALSE(dados->LocalizaNota(estranha));
    EXPECT_FALSE(dados->ExisteItemReposicao({u"001"_s, u"'; --"_s}));
    // keys as stored: the series with its blank, the number right-aligned
    EXPECT_TRUE(dados->LocalizaNota(nota));
    EXPECT_EQ(nota.sequen, u"      9001"_s);
    // These lookups share a transaction with the odd keys above. PostgreSQL refuses further
    // statements once one has failed, so their success also shows that the earlier ones ran
    // without an error.
    EXPECT_EQ(dados->EstadoPedido({u"001"_s, u"O"_s, u"90000003"_s}), u"C"_s);
    EXPECT_TRUE(dados->ExisteItemPedido(pedido));
    EXPECT_TRUE(dados->ExisteItemNota(nota));
    EXPECT_TRUE(dados->ExisteItemReposicao(reposicao));
    // an order of a real supplier is no restock order
    EXPECT_FALSE(dados->ExisteItemReposicao({u"001"_s, u"      15"_s}));
}

// The first station has to commit for the second to see its rows, so this test keeps out of the
// fixture's rollback and has its own database. The first locks the document's row, the second
// waits on it, the first creates and commits, and the second then finds nothing left to make.
TEST(DadosSeparacaoEstacoes, TwoStationsOpeningOneDavAtOnceCreateItsItemsOnce)
{
    DatabaseSuite suite(u"separacao_estacoes"_s);
    separacao::CarregaDocumentos(suite);
    const ChavePedido pedido{u"001"_s, u"O"_s, u"90000001"_s};
    for (const bool nota : {false, true}) {
        SCOPED_TRACE(nota ? "note" : "DAV");
        // the first station holds the document while it creates the items
        Connection &primeira = suite.Geral();
        TdmSeparacaoMer dados(primeira);
        primeira.StartTransaction();
        if (nota)
            suite.Exec(u"SELECT 1 FROM tt_ven WHERE codfil = '001' AND sequen = '      9001' FOR UPDATE"_s);
        else
            suite.Exec(u"SELECT 1 FROM tt_orc WHERE codfil = '001' AND tipped = 'O' AND numped = '90000001' FOR UPDATE"_s);
        // The function runs alongside this one, on its own connection and with its own module. It
        // takes nota and pedido by reference, and both outlive segunda.
        testdb::OutraSessao segunda(suite.Name(), [&](Connection &c) {
            TdmSeparacaoMer d(c);
            return QString::number(nota ? d.CriaItensNota({u"001"_s, {}, {}, {}, u"      9001"_s}, u"001"_s, u"001"_s, u"     2"_s)
                                        : d.CriaItensPedido(pedido, u"001"_s, u"001"_s, u"     2"_s));
        });
        // The first station goes on once the other is seen waiting. Without this the second might
        // start after the commit, and the test would pass without the two ever meeting.
        ASSERT_TRUE(segunda.EsperaUmBloqueio(suite.Db()));
        const int primeiros = nota ? dados.CriaItensNota({u"001"_s, {}, {}, {}, u"      9001"_s}, u"001"_s, u"001"_s,
                                                         u"     1"_s)
                                   : dados.CriaItensPedido(pedido, u"001"_s, u"001"_s, u"     1"_s);
        // The commit frees the row and has to come before Resultado, because the second session
        // cannot end while the lock is held.
        primeira.Commit();
        EXPECT_GT(primeiros, 0);
        EXPECT_EQ(segunda.Resultado(), u"0"_s);   // it found them made
        const QString origem = nota ? u"seqive = '      9001'"_s : u"numped = '90000001'"_s;
        // Both counts equal what the first station made: its rows are all there under user 1, and
        // none was added by user 2.
        EXPECT_EQ(Valor(suite.Db(), u"SELECT count(*) FROM tt_ivo WHERE %1 AND trim(codusu) = '1'"_s.arg(origem)).toInt(),
                  primeiros);
        EXPECT_EQ(Valor(suite.Db(), u"SELECT count(*) FROM tt_ivo WHERE %1"_s.arg(origem)).toInt(), primeiros);
    }
}
