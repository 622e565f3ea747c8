// The data of the sale-document maintenance against the real server: every computed column of
// the header on a table of fixture documents, the joins that leave a document out, a series of
// one character found as stored, the addresses as the combos show them, the postings' processed
// state and editable columns, and what counts as a change since the load.
#include "demo_notas.h"
#include "permissoes.h"
#include "documents/ljdconnot.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/ljfprinc_sessao.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QBitArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Documents of branch 001, ECF 071, series "1 ", counter 1, numbers 7101 to 7105, on the demo's
// customer 301 (addresses in branches 001 and 002), plan, users, natures and business unit.
//  7101: discount and charges, UFLOJA 'T', reversed not printed, goods and a service, partly returned by 7104
//  7102: VLRNOT 0, UFLOJA 'F', reversed and printed, no items; only a cancelled return points at it
//  7103: VLRNOT null, UFLOJA null, VLRLIQ 0, its two items returned by 7105
//  7104: a return (nature 1202) of one T-shirt of 7101
//  7105: an exchange: sells one cap and takes 7103's two T-shirts back
const QString kDocumentos = uR"(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filusu, codusu, filven, codven, filpgt, codpgt,
                    filcli, codcli, codnat, codctr, ufloja, impest, vlrnot, vlrliq, vlrseg, outtax, vlrfre, substt,
                    cmsind, docnfp, filent, endent)
VALUES
 ('001', '      7101', '071', '1 ', '  7101', 1, '001', '     2', '001', '     3', '001', '  1', '001', '   301', 5102, '1',
  'T', 'P', 200, 190, 5, 2, 10, 3, 19, NULL, '002', 1),
 ('001', '      7102', '071', '1 ', '  7102', 1, '001', '     2', '001', '     3', '001', '  1', '001', '   301', 5102, '1',
  'F', 'I', 0, 50, NULL, NULL, NULL, NULL, NULL, '123', '001', 2),
 ('001', '      7103', '071', '1 ', '  7103', 1, '001', '     2', '001', '     3', '001', '  1', '001', '   301', 5102, '1',
  NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, 7, '00000000000000', NULL, NULL),
 ('001', '      7104', '071', '1 ', '  7104', 1, '001', '     2', '001', '     3', '001', '  1', '001', '   301', 1202, '1',
  'T', NULL, 39.90, 39.90, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('001', '      7105', '071', '1 ', '  7105', 1, '001', '     2', '001', '     3', '001', '  1', '001', '   301', 5102, '1',
  'T', NULL, 15, 15, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, sitkit, sitmov, tip001, qtdmov, vlrmov,
                    vlr001, tax002, filori, numori, iteori) VALUES
 ('001', '      7101', 1, '001', '    1', 1, 11, '2', 'N', 'M', 3, 120, 10.00, 1.00, NULL, NULL, NULL),
 ('001', '      7101', 2, '001', '    2', 3, 11, '2', 'N', 'M', 1, 60, 5.50, 2.00, NULL, NULL, NULL),
 ('001', '      7101', 3, '001', '    3', 100, 100, '2', 'N', 'S', 1, 20, 99, 99, NULL, NULL, NULL),
 ('001', '      7103', 1, '001', '    1', 2, 12, '2', 'N', 'M', 2, 80, 1, 0, NULL, NULL, NULL),
 ('001', '      7104', 1, '001', '    1', 1, 11, '2', 'N', 'M', -1, -39.90, 0, 0, '001', '      7101', 1),
 ('001', '      7104', 2, '001', '    1', 1, 11, '2', 'C', 'M', -1, -39.90, 0, 0, '001', '      7102', 1),
 ('001', '      7105', 1, '001', '    3', 100, 100, '2', 'N', 'M', 1, 15, 0, 0, NULL, NULL, NULL),
 ('001', '      7105', 2, '001', '    1', 2, 12, '2', 'N', 'M', -2, -80, 0, 0, '001', '      7103', 1);
)"_s;

QVariant Nulo() { return QVariant(); }

} // namespace

class DadosNotaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"dados_nota"_s);
        CarregaDemoNotas(*suite);
        suite->Exec(kDocumentos);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        dm = std::make_unique<TDmConsultaNota>(suite->Geral(), nullptr);
        PermissoesSessao = QBitArray(1000);
    }
    void TearDown() override { PermissoesSessao = QBitArray(1000); }

    static inline DatabaseSuite *suite = nullptr;
    std::unique_ptr<TDmConsultaNota> dm;
};

TEST_F(DadosNotaTest, ComputedColumnsOfTheHeader)
{
    // Each row: the note, then the expected value of each column (a double compares as a number,
    // an invalid QVariant is NULL).
    const QStringList colunas{u"DESCONTO_VAL"_s, u"DESCONTO_PER"_s, u"CFOP"_s, u"NATUREZA"_s, u"TIPOVENDA"_s,
                              u"TIPO_DEVOLUCAO"_s, u"TIPO_ESTORNO"_s, u"CMSIND_PER"_s, u"OLD_DOCNFP"_s,
                              u"VALOR_ICMS"_s, u"VALOR_IPI"_s};
    struct Caso {
        const char *nota;
        QVariantList esperado;
    };
    const Caso casos[] = {
        // 190 - 5 - 2 - 10 - 3 - 200 = -30, -15 %; 19 of 190 = 10 %; ICMS and IPI of the goods only
        {"7101", {-30.0, -15.0, u"5102"_s, u"5102"_s, u"S"_s, u"Devolvida parcialmente"_s, u"Estornada Não Impressa"_s,
                  10.0, u"NULL"_s, 15.5, 3.0}},
        // VLRNOT 0: no discount; UFLOJA 'F' takes NATFOR twice; a cancelled return counts for nothing
        {"7102", {0.0, 0.0, u"6102"_s, u"6102"_s, u"S"_s, Nulo(), u"Estornada Impressa"_s, 0.0, u"123"_s, 0.0, 0.0}},
        // UFLOJA null: CFOP takes NATFOR, NATUREZA NATDEN; VLRLIQ 0: no commission percentage
        {"7103", {0.0, 0.0, u"6102"_s, u"5102"_s, u"S"_s, u"Devolvida totalmente"_s, Nulo(), 0.0,
                  u"00000000000000"_s, 1.0, 0.0}},
        {"7104", {0.0, 0.0, u"1202"_s, u"1202"_s, u"E"_s, Nulo(), Nulo(), 0.0, u"NULL"_s, 0.0, 0.0}},
        {"7105", {0.0, 0.0, u"5102"_s, u"5102"_s, u"T"_s, Nulo(), Nulo(), 0.0, u"NULL"_s, 0.0, 0.0}},
    };
    for (const Caso &c : casos) {
        // the series and the number as typed: padded as stored
        dm->AbreVenda(u"001"_s, u"071"_s, u"1"_s, QString::fromLatin1(c.nota), 1);
        ASSERT_EQ(dm->Venda->RecordCount(), 1) << c.nota;
        for (int i = 0; i < colunas.size(); ++i) {
            const Field &f = dm->Venda->FieldByName(colunas.at(i));
            const QVariant &e = c.esperado.at(i);
            if (!e.isValid())
                EXPECT_TRUE(f.IsNull()) << c.nota << " " << colunas.at(i).toStdString() << " " << f.AsString().toStdString();
            else if (e.typeId() == QMetaType::Double)
                EXPECT_NEAR(f.AsFloat(), e.toDouble(), 1e-9) << c.nota << " " << colunas.at(i).toStdString();
            else
                EXPECT_EQ(f.AsString(), e.toString()) << c.nota << " " << colunas.at(i).toStdString();
        }
    }

    // The texts of the header's joins, the series' model (not the document's own column) and
    // the delivery address of the address columns' branch: Ana has number 1 in both branches.
    suite->Exec(u"UPDATE tt_ven SET modnot = '65' WHERE codfil = '001' AND sequen = '      7101'"_s);
    dm->AbreVenda(u"001"_s, u"071"_s, u"1 "_s, u"  7101"_s, 1);
    const Query &v = *dm->Venda;
    EXPECT_EQ(v.FieldByName(u"MODNOT"_s).AsString().trimmed(), u"55"_s);
    EXPECT_EQ(v.FieldByName(u"MODNOT_1"_s).AsString(), u"65"_s);
    EXPECT_EQ(v.FieldByName(u"ENDERE_ENT"_s).AsString(), u"AVENIDA NORTE-SUL, 500 - SALA 3"_s);
    EXPECT_EQ(v.FieldByName(u"ENT_CIDADE"_s).AsString(), u"CAMPINAS"_s);
    EXPECT_EQ(v.FieldByName(u"ENT_CEP"_s).AsString(), u"13025-320"_s);
    EXPECT_EQ(v.FieldByName(u"DESENT"_s).AsString(), u"COMERCIAL"_s);
    EXPECT_EQ(v.FieldByName(u"USUVEN"_s).AsString(), u"001     3"_s);
    EXPECT_TRUE(v.FieldByName(u"USUVENP"_s).IsNull());
    EXPECT_EQ(v.FieldByName(u"APEVEN"_s).AsString(), u"VENDEDOR"_s);
    EXPECT_EQ(v.FieldByName(u"APEUSU"_s).AsString(), u"GERENTE"_s);
    EXPECT_EQ(v.FieldByName(u"APEPGT"_s).AsString(), u"A VISTA"_s);
    EXPECT_EQ(v.FieldByName(u"DESCTR"_s).AsString(), u"LOJA"_s);
    EXPECT_EQ(v.FieldByName(u"NOMCLI"_s).AsString(), u"ANA PAULA"_s);
    EXPECT_EQ(v.FieldByName(u"VLRFRE1"_s).AsString(), u"10.00"_s);
    EXPECT_EQ(v.FieldByName(u"BASUBS1"_s).AsFloat(), 0.0);
    EXPECT_EQ(v.FieldByName(u"FREPOR"_s).AsInteger(), 2);
    // the display formats
    EXPECT_EQ(v.FieldByName(u"DESCONTO_VAL"_s).DisplayText(), u"-30,00"_s);
    EXPECT_EQ(v.FieldByName(u"VLRNOT"_s).DisplayText(), u"200,00"_s);
    EXPECT_EQ(v.FieldByName(u"DESCON"_s).DisplayFormat(), u"##,###,##0.00##"_s);
    // a delivery address without its branch is not joined
    dm->AbreVenda(u"001"_s, u"071"_s, u"1 "_s, u"  7103"_s, 1);
    EXPECT_TRUE(dm->Venda->FieldByName(u"ENDERE_ENT"_s).IsNull());
}

TEST_F(DadosNotaTest, ADocumentMissingAnyInnerJoinIsNotFound)
{
    struct Caso {
        const char *falta;
        QString altera;
    };
    const Caso casos[] = {
        {"nada", QString()},
        {"vendedor", u"filven = NULL, codven = NULL"_s},
        {"operador", u"codusu = '   999'"_s},
        {"plano", u"codpgt = '999'"_s},
        {"cliente", u"codcli = '   999'"_s},
        {"natureza", u"codnat = NULL"_s},
        {"série", u"codser = '9 '"_s},
        {"unidade de negócios", u"codctr = NULL"_s},
    };
    int numero = 7200;
    for (const Caso &c : casos) {
        ++numero;
        const QString seq = u"%1"_s.arg(numero, 10);
        const QString nota = u"%1"_s.arg(numero, 6);
        suite->Exec(uR"(INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filusu, codusu, filven, codven,
                        filpgt, codpgt, filcli, codcli, codnat, codctr)
                        VALUES ('001', '%1', '072', '1 ', '%2', 4, '001', '     2', '001', '     3', '001', '  1',
                                '001', '   301', 5102, '1'))"_s.arg(seq, nota));
        if (!c.altera.isEmpty())
            suite->Exec(u"UPDATE tt_ven SET %1 WHERE codfil = '001' AND sequen = '%2'"_s.arg(c.altera, seq));
        dm->AbreVenda(u"001"_s, u"072"_s, u"1 "_s, nota, 4);
        EXPECT_EQ(dm->Venda->RecordCount(), c.altera.isEmpty() ? 1 : 0) << c.falta;
    }
    // the counter is part of the key
    dm->AbreVenda(u"001"_s, u"072"_s, u"1 "_s, u"  7201"_s, 5);
    EXPECT_TRUE(dm->Venda->IsEmpty());
}

TEST_F(DadosNotaTest, AddressesAsTheCombosShowThem)
{
    dm->AbreEnderecos(*dm->qrEndEnt, u"001"_s, u"   301"_s);
    QStringList textos;
    for (dm->qrEndEnt->First(); !dm->qrEndEnt->Eof(); dm->qrEndEnt->Next())
        textos << dm->qrEndEnt->FieldByName(u"ENDERECO"_s).AsString();
    EXPECT_EQ(textos, (QStringList{u"SÃO PAULO/RESIDENCIAL/001/123.456.789-09/SP"_s,
                                   u"SÃO PAULO/ENTREGA/001/123.456.789-09/SP"_s,
                                   u"SÃO PAULO/RESIDENCIAL/001/123.456.789-09/SP - DESATIVADO"_s,
                                   u"CAMPINAS/COMERCIAL/002/123.456.789-09/SP"_s}));
    // nulls count as empty
    suite->Exec(u"INSERT INTO tt_end (filcli, codcli, codfil, numend) VALUES ('001', '   302', '001', 9)"_s);
    dm->AbreEnderecos(*dm->qrEndCob, u"001"_s, u"   302"_s);
    dm->qrEndCob->Last();
    EXPECT_EQ(dm->qrEndCob->FieldByName(u"ENDERECO"_s).AsString(), u"//001//"_s);
}

TEST_F(DadosNotaTest, PostingsProcessedAndTheirEditableColumns)
{
    dm->AbreVenda(u"001"_s, u"002"_s, u"1 "_s, u"  3002"_s, 30);
    dm->AbreLancamentos();
    ASSERT_EQ(dm->qrLanca->RecordCount(), 1);
    EXPECT_TRUE(dm->ExisteLancamentoProcessado());
    EXPECT_TRUE(dm->qrLanca->Filtered());
    dm->AbreVenda(u"001"_s, u"001"_s, u"1 "_s, u"  3001"_s, 21);
    dm->AbreLancamentos();
    EXPECT_FALSE(dm->ExisteLancamentoProcessado());
    EXPECT_EQ(dm->qrLanca->FieldByName(u"DESCCC"_s).AsString(), u"CONTA CORRENTE CLIENTE"_s);
    EXPECT_EQ(dm->qrLanca->FieldByName(u"SITUACAO"_s).AsString(), u"Aberto"_s);
    EXPECT_EQ(dm->qrLanca->FieldByName(u"FATURAR"_s).AsString(), u"Sim"_s);
    EXPECT_EQ(dm->qrLanca->FieldByName(u"FATURA"_s).AsString(), u"Não"_s);
    dm->AbreCheques();
    ASSERT_EQ(dm->qrCheques->RecordCount(), 1);
    EXPECT_EQ(dm->qrCheques->FieldByName(u"NUMPAR"_s).AsString(), u" 2"_s);
    EXPECT_EQ(dm->qrCheques->FieldByName(u"DESCOB"_s).AsString(), u"CARTEIRA"_s);
    EXPECT_EQ(dm->qrCheques->FieldByName(u"STATUS"_s).AsString(), u"Em aberto"_s);

    // Editable columns (TIPCCC, the other four) by permissions and the posting's state, at a
    // load and at an instalment change.
    struct Caso {
        std::initializer_list<int> permissoes;
        const char *status;
        bool mudancaParcela;
        bool tipo, demais;
    };
    const Caso casos[] = {
        {{}, "A", false, false, false},
        {{196}, "A", false, true, true},
        {{197}, "A", false, false, true},
        {{196, 197}, "P", false, false, false},
        {{}, "A", true, false, true},
        {{196}, "A", true, true, true},
        {{196, 197}, "P", true, false, false},
    };
    for (const Caso &c : casos) {
        Permite(c.permissoes);
        suite->Exec(u"UPDATE tt_ccc SET status = '%1' WHERE sequen = '      4001'"_s.arg(QLatin1String(c.status)));
        dm->AbreLancamentos();
        dm->DefineColunasEditaveisLancamento(c.mudancaParcela);
        const Query &l = *dm->qrLanca;
        const QString quando = u"%1 %2 %3"_s.arg(QLatin1String(c.status)).arg(c.mudancaParcela).arg(c.permissoes.size());
        EXPECT_EQ(!l.FieldByName(u"TIPCCC"_s).ReadOnly(), c.tipo) << quando.toStdString();
        for (const char *campo : {"NUMDOC", "VLRLAN", "COMPLE", "PLACAS"})
            EXPECT_EQ(!l.FieldByName(QLatin1String(campo)).ReadOnly(), c.demais) << campo << " " << quando.toStdString();
        EXPECT_TRUE(l.FieldByName(u"STATUS"_s).ReadOnly());
        EXPECT_TRUE(l.FieldByName(u"CODCLI"_s).ReadOnly());
    }
    suite->Exec(u"UPDATE tt_ccc SET status = 'A' WHERE sequen = '      4001'"_s);
}

TEST_F(DadosNotaTest, ChangesCountFromTheLoad)
{
    dm->AbreVenda(u"001"_s, u"001"_s, u"1 "_s, u"  3001"_s, 21);
    dm->AbreLancamentos();
    // what the load itself stores is not a change of the user's
    dm->Venda->Edit();
    dm->Venda->FieldByName(u"FILENT"_s).SetAsString(u"001"_s);
    dm->GuardaEstadoCarregado();
    EXPECT_FALSE(dm->DocumentoAlterado());
    dm->Venda->FieldByName(u"CHAVEA"_s).SetAsString(u"123"_s);
    EXPECT_TRUE(dm->DocumentoAlterado());
    dm->Venda->FieldByName(u"CHAVEA"_s).SetValue(dm->Venda->FieldByName(u"CHAVEA"_s).OldValue());
    EXPECT_FALSE(dm->DocumentoAlterado());
    // a posting typed into, and then posted to the cache
    dm->qrLanca->Edit();
    dm->qrLanca->FieldByName(u"COMPLE"_s).SetAsString(u"OUTRO"_s);
    EXPECT_TRUE(dm->DocumentoAlterado());
    dm->qrLanca->Post();
    EXPECT_TRUE(dm->DocumentoAlterado());
    dm->qrLanca->CancelUpdates();
    EXPECT_FALSE(dm->DocumentoAlterado());
}
