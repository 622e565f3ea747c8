// The detail tabs of "Manutenção de Notas" against the real server: every tab shows its rows for
// the demo's NF-e, the kit choice changes the items, the instalment grid filters the postings
// (by instalment, or by sale when the sub-instalment is blank) and the cheques, the first posting
// of an instalment decides what may change, the cheque's detail, the billed sales of a billing
// document, the authorisations by the document's visible key, and the related billing
// document's text in the observation, once however often it is saved.
#include "tela_nota.h"

#include "foundation/ljfdetreg.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_texto.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// ECF 076, series "1 ", customer 302, operator 2, salesperson 3, plan "  1", nature 5102.
//  7601: two kits (one printing its components, one printing itself) and an ordinary item
//  7602: instalments 1/1, 1/2 and 2 without a cheque and 3 paid by a cheque; postings of 1/1
//        (processed), 1/2 (no ECF) and 2
const QString kDocumentos = uR"(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filusu, codusu, filven, codven, filpgt, codpgt,
                    filcli, codcli, codnat, codctr, ufloja, vlrnot, vlrliq, filent, endent, filfat, endfat, filcob, endcob)
VALUES ('001', '      7601', '076', '1 ', '  7601', 1, '001', '     2', '001', '     3', '001', '  1', '001', '   302',
        5102, '1', 'T', 100, 100, '001', 1, '001', 1, '001', 1),
       ('001', '      7602', '076', '1 ', '  7602', 1, '001', '     2', '001', '     3', '001', '  1', '001', '   302',
        5102, '1', 'T', 300, 300, '001', 1, '001', 1, '001', 1);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, sitkit, impkit, sitmov, tip001, qtdmov, vlrmov)
VALUES ('001', '      7601', 1, '001', '    1', 1, 11, '1', 'T', 'N', 'M', 1, 60),
       ('001', '      7601', 2, '001', '    1', 1, 12, '3', 'T', 'N', 'M', 1, 30),
       ('001', '      7601', 3, '001', '    1', 2, 11, '3', 'T', 'N', 'M', 1, 30),
       ('001', '      7601', 4, '001', '    2', 3, 11, '2', NULL, 'N', 'M', 1, 20),
       ('001', '      7601', 5, '001', '    2', 3, 12, '1', 'F', 'N', 'M', 1, 20),
       ('001', '      7601', 6, '001', '    2', 3, 13, '3', 'F', 'N', 'M', 1, 20);
INSERT INTO tt_rec (codfil, sequen, numpar, subpar, vlrpar, datven, flgest, filrec, seqche) VALUES
  ('001', '      7602', ' 1', ' 1', 50, '2026-05-01', 'A', NULL, NULL),
  ('001', '      7602', ' 1', ' 2', 50, '2026-05-01', 'A', NULL, NULL),
  ('001', '      7602', ' 2', ' ', 100, '2026-06-01', 'A', NULL, NULL),
  ('001', '      7602', ' 3', ' ', 100, '2026-07-01', 'A', '001', '      7699');
INSERT INTO tt_chr (codfil, sequen, flgest, codban, codage, numche, vlrche, filcli, codcli) VALUES
  ('001', '      7699', 'B', '341', '0001', '000777', 100, '001', '   302');
INSERT INTO tt_ccc (codfil, sequen, codven, seqven, numpar, subpar, filcli, codcli, tipccc, vlrlan, numdoc, numecf, status) VALUES
  ('001', '      7611', '001', '      7602', ' 1', ' 1', '001', '   302', 1, 50, 'D-11', '076', 'P'),
  ('001', '      7612', '001', '      7602', ' 1', ' 2', '001', '   302', 1, 50, 'D-12', NULL, 'A'),
  ('001', '      7613', '001', '      7602', ' 2', ' ', '001', '   302', 1, 100, 'D-2', '076', 'A');
)"_s;

} // namespace

class AbasNotaTest : public TelaNota {
protected:
    static void SetUpTestSuite()
    {
        AbreSuite(u"abas_nota"_s);
        suite->Exec(kDocumentos);
    }
    static void TearDownTestSuite() { FechaSuite(); }

    // The texts of a grid's column, one per row.
    QStringList Coluna(const char *grade, const char *campo) const
    {
        DBGrid *g = W<DBGrid>(grade);
        QStringList textos;
        const int coluna = g->ColumnIndex(QString::fromLatin1(campo));
        EXPECT_GE(coluna, 0) << grade << " " << campo;
        for (int linha = 0; linha < g->model()->rowCount(); ++linha)
            textos << g->CellText(linha, coluna).trimmed();
        return textos;
    }
    QString Titulo(const char *grade, const char *campo) const
    {
        DBGrid *g = W<DBGrid>(grade);
        return g->model()->headerData(g->ColumnIndex(QString::fromLatin1(campo)), Qt::Horizontal).toString();
    }
    void Parcela(int linha)
    {
        Query *p = dm->qrDin_Parcelas;
        p->SetRecNo(linha);
    }
    void Mostra(const char *aba) { W<QTabWidget>("pgNota")->setCurrentIndex(Aba(aba)); }
};

TEST_F(AbasNotaTest, EveryTabShowsItsRowsForTheNFe)
{
    suite->Exec(u"UPDATE tt_cfg SET mult_vendedores = 'T'"_s);
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    ASSERT_EQ(Documento(), u"3001"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();

    // items: two T-shirts and the jeans, with their computed columns
    EXPECT_EQ(Coluna("dbgItens", "NUMITE"), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(Coluna("dbgItens", "REFPRO").size(), 2);
    EXPECT_EQ(Coluna("dbgItens", "VLRUNITARIO"), (QStringList{u"39,90"_s, u"170,20"_s}));
    EXPECT_EQ(Coluna("dbgItens", "DES_SITKIT"), (QStringList{u"Normal"_s, u"Normal"_s}));
    EXPECT_EQ(Coluna("dbgItens", "CFOP"), (QStringList{u"5102"_s, u"5102"_s}));
    EXPECT_EQ(Coluna("dbgItens", "QTDDEV").first(), u"1,0000"_s);   // one T-shirt came back
    EXPECT_EQ(Coluna("dbgItens", "VINCULOS").first(), u"001-001/1-3004"_s);
    EXPECT_EQ(Coluna("dbgItens", "CODENQ").first(), u"999 - TRIBUTAÇÃO NORMAL IPI; OUTROS"_s);
    EXPECT_EQ(Coluna("dbgItens", "CODCES").first(), u"28.057.00 - ARTIGOS DE VESTUÁRIO DE MALHA"_s);
    EXPECT_EQ(Coluna("dbgItens", "USUVDD").first(), u"VENDEDOR"_s);
    EXPECT_EQ(Titulo("dbgItens", "QTDPEN"), u"Qtde\nPendente"_s);
    dm->qrDin_Itens->First();
    EXPECT_EQ(W<QPlainTextEdit>("rtVinculos")->toPlainText(), u"001-001/1-3004"_s);

    // instalments from the dictionary, the current one's cheque or postings below
    EXPECT_EQ(dm->qrDin_Parcelas->RecordCount(), 2);
    EXPECT_EQ(Coluna("dbgParcelas", "Vlr. Parcela"), (QStringList{u"302,50"_s, u"202,50"_s}));
    EXPECT_EQ(W<DBGrid>("dbgParcelas")->ColumnIndex(u"SEQCHE"_s), -1);
    EXPECT_EQ(W<QTabWidget>("pgDetalheParcela")->currentWidget(), W<QWidget>("ContaCorrente"));
    EXPECT_EQ(Coluna("dbgLancamentos", "NUMDOC"), QStringList{u"CC-3001-1"_s});
    EXPECT_EQ(Coluna("dbgLancamentos", "TIPCCC"), QStringList{u"CONTA CORRENTE CLIENTE"_s});
    Parcela(2);
    EXPECT_EQ(W<QTabWidget>("pgDetalheParcela")->currentWidget(), W<QWidget>("Cheques"));
    EXPECT_EQ(Coluna("dbgCheques", "NUMCHE"), QStringList{u"000123"_s});
    EXPECT_EQ(Coluna("dbgCheques", "DESCOB"), QStringList{u"CARTEIRA"_s});
    Parcela(1);

    // custom fields under the store's titles
    RecordViewPanel *painel = W<RecordViewPanel>("rvpPersonalizado");
    EXPECT_EQ(painel->Title(u"PEDCLI"_s), u"Pedido do Cliente"_s);
    EXPECT_EQ(qobject_cast<QLineEdit *>(painel->Control(u"PEDCLI"_s))->text(), u"7781"_s);
    EXPECT_EQ(painel->Control(u"SEQUEN"_s), nullptr);

    // change log, authorisations, card operation, salespeople, correction letters
    EXPECT_GE(dm->qr_Log->RecordCount(), 1);
    EXPECT_EQ(Coluna("dbgAutorizacoes", "CODAUT"), QStringList{u"001/     2"_s});
    EXPECT_EQ(Coluna("dbgAutorizacoes", "COMAUT"), QStringList{u"DESCONTO DE 5% AUTORIZADO"_s});
    EXPECT_EQ(Coluna("dbgOperacoes", "CLIENTE"), QStringList{u"ANA PAULA FERREIRA"_s});
    EXPECT_EQ(Coluna("dbgOperacoes", "VLROPE"), QStringList{u"302,50"_s});
    EXPECT_EQ(W<QPlainTextEdit>("rtDocume")->toPlainText(), u"CIELO - VISA CREDITO AUT 123456"_s);
    EXPECT_EQ(Coluna("dbgVendedores", "CHAVE"), QStringList{u"GERENTE"_s});
    EXPECT_EQ(Coluna("dbgCartas", "SEFAZ"), QStringList{u"SEFAZ"_s});
    EXPECT_EQ(Coluna("dbgCartas", "PROTOC"), QStringList{u"135260000091201"_s});
    EXPECT_EQ(W<QPlainTextEdit>("rtTextoCarta")->toPlainText(),
              u"Correcao do complemento do endereco de entrega: CASA 2 FUNDOS"_s);
    EXPECT_TRUE(W<QTabWidget>("pgNota")->isTabEnabled(Aba("tbCartaCorrecao")));

    Mostra("tbItens");
    SalvaTela(tela, u"frmConNot_itens"_s);
    Mostra("tbParcelas");
    SalvaTela(tela, u"frmConNot_parcelas"_s);
    suite->Exec(u"UPDATE tt_cfg SET mult_vendedores = 'F'"_s);
}

TEST_F(AbasNotaTest, TheKitChoiceChangesTheItems)
{
    Abre();
    const struct {
        int kit;
        QStringList itens;
    } casos[] = {
        {0, {u"2"_s, u"3"_s, u"4"_s, u"6"_s}},   // "Itens": ordinary items and components
        {1, {u"1"_s, u"4"_s, u"5"_s}},           // "Headers": ordinary items and kit headers
        {2, {u"2"_s, u"3"_s, u"4"_s, u"5"_s}},   // "Impresso": what each kit printed
    };
    Carrega(u"076"_s, u"1 "_s, u"7601"_s);
    for (const auto &c : casos) {
        tela->DefineKit(c.kit);
        EXPECT_EQ(Coluna("dbgItens", "NUMITE"), c.itens) << c.kit;
    }
}

TEST_F(AbasNotaTest, InstalmentsFilterThePostingsAndTheFirstPostingDecidesWhatChanges)
{
    Permite({196});
    Abre();
    Carrega(u"076"_s, u"1 "_s, u"7602"_s);
    ASSERT_EQ(dm->qrDin_Parcelas->RecordCount(), 4);
    const auto editavel = [&](const char *campo) { return !dm->qrLanca->FieldByName(QLatin1String(campo)).ReadOnly(); };
    const struct {
        int parcela;
        QStringList documentos;   // the postings shown
        bool editaveis;           // what the first of them leaves changeable
    } casos[] = {
        // 1/1: its processed posting alone, nothing changes
        {1, {u"D-11"_s}, false},
        // 1/2: its open posting, which may change
        {2, {u"D-12"_s}, true},
        // 2 without a sub-instalment: every posting of the sale, the processed one first
        {3, {u"D-11"_s, u"D-12"_s, u"D-2"_s}, false},
    };
    for (const auto &c : casos) {
        Parcela(c.parcela);
        EXPECT_EQ(W<QTabWidget>("pgDetalheParcela")->currentWidget(), W<QWidget>("ContaCorrente")) << c.parcela;
        EXPECT_EQ(Coluna("dbgLancamentos", "NUMDOC"), c.documentos) << c.parcela;
        for (const char *campo : {"TIPCCC", "NUMDOC", "VLRLAN", "COMPLE", "PLACAS"})
            EXPECT_EQ(editavel(campo), c.editaveis) << c.parcela << " " << campo;
        EXPECT_FALSE(editavel("DATOPE")) << c.parcela;
    }
    // the value of a posting without an ECF stays as it is, in grey
    Parcela(2);
    DBGrid *grade = W<DBGrid>("dbgLancamentos");
    const QModelIndex valor = grade->model()->index(0, grade->ColumnIndex(u"VLRLAN"_s));
    EXPECT_FALSE(grade->model()->flags(valor) & Qt::ItemIsEditable);
    EXPECT_TRUE(grade->model()->flags(grade->model()->index(0, grade->ColumnIndex(u"NUMDOC"_s))) & Qt::ItemIsEditable);
    EXPECT_EQ(grade->CellColors(0, valor.column(), false).background, CorDesabilitado());
    EXPECT_EQ(grade->CellColors(0, grade->ColumnIndex(u"NUMDOC"_s), false).background, CorObrigatorio());
    EXPECT_EQ(grade->CellColors(0, grade->ColumnIndex(u"COMPLE"_s), false).background, CorHabilitado());

    // the instalment of the cheque: its cheque, and its detail on a double click
    Parcela(4);
    EXPECT_EQ(W<QTabWidget>("pgDetalheParcela")->currentWidget(), W<QWidget>("Cheques"));
    EXPECT_EQ(Coluna("dbgCheques", "NUMCHE"), QStringList{u"000777"_s});
    QString titulo, banco;
    bool navegador = true;
    aoMostrar = [&](QDialog &d) {
        auto *detalhe = qobject_cast<TfrmDetalheRegistro *>(&d);
        ASSERT_NE(detalhe, nullptr);
        titulo = d.windowTitle();
        navegador = detalhe->Navegador()->isVisible();
        banco = qobject_cast<QLineEdit *>(detalhe->Painel()->Control(u"Banco"_s))->text();
        SalvaTela(&d, u"frmDetalheRegistro_cheque"_s);
    };
    tela->DetalheCheque();
    EXPECT_EQ(titulo, u"Detalhes do Cheque"_s);
    EXPECT_FALSE(navegador);
    EXPECT_EQ(banco, u"341"_s);
    // an instalment paid otherwise has no cheque to show
    Parcela(3);
    tela->DetalheCheque();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Meio de Pagamento não é cheque!"_s});
    EXPECT_EQ(dialogos, QStringList{u"frmDetalheRegistro"_s});
}

TEST_F(AbasNotaTest, BilledSalesAndAuthorisationsByTheVisibleKey)
{
    // Authorisations: one of each document of the key 001/002/1-3002 (counters 30 and 31), and
    // one of a DAV two items of the counter-30 document came from, listed once.
    suite->Exec(uR"(INSERT INTO tt_aut (codfil, sequen, filusu, codusu, datope, comple, seqven, tipped, numped) VALUES
      ('001', '      8901', '001', '     2', '2026-03-22 09:00:00', 'DA NOTA 30', '      3002', NULL, NULL),
      ('001', '      8902', '001', '     2', '2026-03-23 13:00:00', 'DA NOTA 31', '      3003', NULL, NULL),
      ('001', '      8903', NULL, NULL, '2026-03-21 08:00:00', 'DO DAV', NULL, 'O', '00007001'),
      ('001', '      8904', '001', '     2', '2026-03-21 08:00:00', 'DE OUTRO DAV', NULL, 'O', '00007002');
    INSERT INTO tt_ior (codfil, tipped, numped, numite, filive, seqive, numive) VALUES
      ('001', 'O', '00007001', 1, '001', '      3002', 1), ('001', 'O', '00007001', 2, '001', '      3002', 1);)"_s);
    Abre();
    aoMostrar = [&](QDialog &) {
        ASSERT_TRUE(dmNF->qr_DinLocalizaNF().Locate(u"CNT_RO"_s, 30));
        QTest::keyClick(nf->Grade(), Qt::Key_F12);
    };
    Carrega(u"002"_s, u"1 "_s, u"3002"_s);
    ASSERT_EQ(Documento(), u"3002"_s);
    QStringList complementos = Coluna("dbgAutorizacoes", "COMAUT");
    complementos.sort();
    EXPECT_EQ(complementos, (QStringList{u"DA NOTA 30"_s, u"DA NOTA 31"_s, u"DO DAV"_s}));
    const int dav = Coluna("dbgAutorizacoes", "COMAUT").indexOf(u"DO DAV"_s);
    EXPECT_EQ(Coluna("dbgAutorizacoes", "CODAUT").value(dav), QString());
    EXPECT_FALSE(W<QTabWidget>("pgNota")->isTabVisible(Aba("tbVendasFaturadas")));

    // the billing document lists the sale whose posting it invoiced and that is processed or
    // open; the cancelled posting's sale is not there
    aoMostrar = nullptr;
    Carrega(u"075"_s, u"CC"_s, u"3010"_s);
    ASSERT_EQ(Documento(), u"3010"_s);
    EXPECT_TRUE(W<QTabWidget>("pgNota")->isTabVisible(Aba("tbVendasFaturadas")));
    EXPECT_EQ(Coluna("dbgVendasFaturadas", "NUMNOT"), QStringList{u"3002"_s});
    EXPECT_EQ(Coluna("dbgVendasFaturadas", "VLRLIQ"), QStringList{u"120,00"_s});
}

// The related billing document is named in the observation at the load and reaches the table
// with the save; loading and saving again does not name it twice.
TEST_F(AbasNotaTest, TheRelatedBillingDocumentIsNamedOnceInTheObservation)
{
    const QString texto = u"Nota Fiscal 075 - CC/  3010 emitida na filial 001 está relacionada a esta"_s;
    Abre();
    aoMostrar = [&](QDialog &) {
        ASSERT_TRUE(dmNF->qr_DinLocalizaNF().Locate(u"CNT_RO"_s, 30));
        QTest::keyClick(nf->Grade(), Qt::Key_F12);
    };
    const auto guardada = [&] {
        Query q(&suite->Db());
        q.SQL().SetText(u"SELECT observ FROM tt_ven WHERE codfil = '001' AND sequen = '      3002'"_s);
        q.Open();
        return ConverteRTFTexto(q.FieldByName(u"observ"_s).AsString());
    };
    EXPECT_FALSE(guardada().contains(texto));
    for (int vez = 1; vez <= 2; ++vez) {
        Carrega(u"002"_s, u"1 "_s, u"3002"_s);
        ASSERT_EQ(Documento(), u"3002"_s);
        EXPECT_EQ(W<QPlainTextEdit>("rtObs")->toPlainText(), texto) << vez;
        EXPECT_FALSE(tela->DocumentoAlterado()) << vez;
        W<QPushButton>("btOk")->click();   // saves without printing
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(Documento(), QString()) << vez;
        EXPECT_EQ(guardada().count(texto), 1) << vez;
    }
}

// The items' three changeable cells: the salesperson only with permission 260, the IPI legal
// framework always, the CEST only for an item with an NCM, from the codes valid for its NCM; a
// deactivated CEST is refused.
TEST_F(AbasNotaTest, TheItemsCellsAndTheCESTListOfAnItem)
{
    suite->Exec(u"UPDATE tt_pro SET codncm = NULL WHERE filmat = '001' AND codmat = '    2'"_s);
    Permite({195});
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    DBGrid *itens = W<DBGrid>("dbgItens");
    const auto editavel = [&](int linha, const char *campo) {
        return bool(itens->model()->flags(itens->model()->index(linha, itens->ColumnIndex(QString::fromLatin1(campo))))
                    & Qt::ItemIsEditable);
    };
    EXPECT_FALSE(editavel(0, "USUVDD"));    // without 260
    EXPECT_TRUE(editavel(0, "CODENQ"));
    EXPECT_TRUE(editavel(0, "CODCES"));     // the T-shirt's NCM 61091000
    EXPECT_FALSE(editavel(1, "CODCES"));    // the jeans without an NCM now
    EXPECT_FALSE(editavel(0, "REFPRO"));
    EXPECT_EQ(itens->CellColors(1, itens->ColumnIndex(u"CODCES"_s), false).background, CorDesabilitado());
    EXPECT_EQ(itens->CellColors(0, itens->ColumnIndex(u"CODCES"_s), false).background, CorHabilitado());
    EXPECT_EQ(itens->CellColors(0, itens->ColumnIndex(u"CODENQ"_s), false).background, CorObrigatorio());

    // the T-shirt's list: the codes of its NCM's prefix and those of any NCM
    const int cest = itens->ColumnIndex(u"CODCES"_s);
    QStringList codigos;
    for (const auto &[texto, codigo] : itens->ComboEditorItems(0, cest))
        codigos << codigo.toString();
    EXPECT_EQ(codigos, (QStringList{u"2805700"_s, u"2805800"_s, u"2899900"_s}));
    // the deactivated one is refused and the CEST cleared
    ASSERT_TRUE(itens->model()->setData(itens->model()->index(0, cest), u"2805800"_s, Qt::EditRole));
    EXPECT_EQ(respostas.Texts(), QStringList{u"Este código está desativado!"_s});
    dm->qrDin_Itens->First();
    EXPECT_TRUE(dm->qrDin_Itens->FieldByName(u"CODCES"_s).IsNull());
    respostas.Clear();
    ASSERT_TRUE(itens->model()->setData(itens->model()->index(0, cest), u"2899900"_s, Qt::EditRole));
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(dm->qrDin_Itens->FieldByName(u"CODCES"_s).AsString(), u"2899900"_s);
    suite->Exec(u"UPDATE tt_pro SET codncm = '62034200' WHERE filmat = '001' AND codmat = '    2'"_s);
}
