// Product 001/70 of the demo store on the product screen in edit mode, ready to save: two grade
// items (1/11 and 1/12), supplier 101 on the first with the purchase reference R70P, a reference
// R70M of supplier 102 on the second, discounts, and every combo showing its value. A second
// station is a connection of its own on the same database.
#pragma once
#include "tela_produto.h"

#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMap>
#include <QModelIndex>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

namespace produto {

// Rows that stay for the whole suite. Each insert ends in ON CONFLICT DO NOTHING, so a store that
// already holds them is left as it is. Product codes are padded on the left to five characters and
// partner codes to six, and every key below has to repeat that padding to match.
inline const char *const kProduto70 = R"(
INSERT INTO td_icm (codtab, resicm) VALUES (901, '0,00'), (902, '18,00') ON CONFLICT DO NOTHING;
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart, class1, class2, class3,
                    class4, unidad, unifor, valcon, codncm, oripro, valest, numite, datcad, sitipi, codenq, sitpis,
                    sitcof, resipi, resirr, codfps, usalot, tipdoc, arrtru, codrgc, codctr, etique, clsxyz, clsabc,
                    brinde, codsaz, montar, codimg, estche, balsim, decima, contra, contro, iiptpr, signat, atu_em)
VALUES ('001', '   70', 'PRODUTO DE TESTE', 'TESTE', 'PRODUTO DE TESTE', 'TST70', 1, '0', 1, 1, 1, 1, 1, 'UN', 'UN', 1,
        '61091000', '0', 'T', 0, localtimestamp(0), '99', '999', '01', '01', '0', '0', 4, 'F', 'N', 'A', 1, 1, 1, 1,
        1, '0', 1, 'F', 1, 'T', 'F', 'F', 'F', 'F', 'P', 2, localtimestamp(0) - interval '1 day')
ON CONFLICT DO NOTHING;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul, graati, unidad, unifor, valcon, markup) VALUES
  ('001', '   70', 1, 11, 'TST70P', 1, 'T', 'UN', 'UN', 1, 10),
  ('001', '   70', 1, 12, 'TST70M', 1, 'T', 'UN', 'UN', 1, 10)
ON CONFLICT DO NOTHING;
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred) VALUES
  ('001', '   70', 'SP', 0, 902, '0', 'F', 'N')
ON CONFLICT DO NOTHING;
-- a second partner named as supplier 101, with an address
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip) VALUES
  ('001', '   108', 'CONFECÇÕES ARAPUÃ LTDA', 'ARAPUÃ FILIAL', '23.456.789/0002-01', 1)
ON CONFLICT DO NOTHING;
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES ('001', '   108', 'F') ON CONFLICT DO NOTHING;
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere) VALUES ('001', '   108', '001', 1, 'RUA DA FÁBRICA, 8')
ON CONFLICT DO NOTHING;
)";

// The lists' rows, laid again before each case.
inline const char *const kListas70 = R"(
DELETE FROM tt_cxg WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_dxg WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_ref WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_pxf WHERE filmat = '001' AND codmat = '   70';
UPDATE tt_pro SET signat = 2, atu_em = localtimestamp(0) - interval '1 day'
 WHERE filmat = '001' AND codmat = '   70';
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, pericm, peripi, precom, perfre,
                    oricus, atu_em) VALUES
  ('001', '   70', 1, 11, '001', '   101', 'F', 1, 12, 0, 200, 5, 'C', localtimestamp(0) - interval '1 day');
INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor) VALUES
  ('001', '   70', 1, 11, '001', '   101', 'F', 'R70P'),
  ('001', '   70', 1, 12, '001', '   102', 'F', 'R70M');
INSERT INTO tt_dxg (codfil, filmat, codmat, codcor, codtam, filfor, codfor, numdes, descon, tipdes) VALUES
  ('001', '001', '   70', 1, 12, '001', '   102', 8, 2, 'P'),
  ('001', '001', '   70', 1, 11, '001', '   101', 5, 1, 'P');
)";

// The screen with the real save; the operations of other tabs the save reaches are quiet.
class TelaGravacao70 : public TelaGravando {
public:
    using TelaGravando::TelaGravando;
    // Logs the call, then runs TfrmProduto's own save by its qualified name, which goes past
    // whatever TelaGravando defines for it.
    bool Salva() override
    {
        chamadas << u"Salva"_s;
        return TfrmProduto::Salva();
    }
    // An empty text means no complaint, so the save continues past this check; the same holds for
    // ValidaITP.
    QString VerificaReferenciaEmUso(const QString &, const QString &) override { return {}; }
    QString ValidaITP() override { return {}; }
    bool ClasseCombustivel() override { return false; }
    bool ItemEhKit(const QString &, const QString &, const QString &, const QString &) override { return false; }
    void CriaPrecosFaltantes() override {}
    void CompletaPrecosItemGrade() override {}
    bool EhModeloNCM(const QString &, const QString &) override { return false; }
    void AplicaModeloNCM(int, const QString &) override {}
    void cb_UnidadChange() override {}
};

// A suite calls Prepara70 once before its first test, because SetUp copies the connection
// parameters from the shared store. Each test then calls Prepara to get a freshly loaded screen.
class Produto70 : public TelaProduto {
protected:
    static void Prepara70(const QString &nome)
    {
        suite = NovaLoja(nome);
        suite->Exec(QString::fromUtf8(kProduto70));
    }
    void SetUp() override
    {
        TelaProduto::SetUp();
        // The old value is kept while 1 is put in its place; TearDown gives it back, since the
        // variable outlives the test.
        tipoBanco = std::exchange(TipoBancoLogin, quint8(1));
        // A session with the store's own parameters: it reads what the screen has committed, not
        // what is still pending in the screen's transaction.
        estacao = std::make_unique<Connection>(u"estacao_b"_s);
        estacao->SetParams(suite->Geral().Params());
        estacao->Open();
        // The hook is static and this lambda holds the fixture's address, so the previous function
        // has to be back in place before the fixture is destroyed.
        recalculo = std::exchange(TfrmProduto::AtualizacaoImpostosFornecedor, [this](QWidget *) { impostos++; });
    }
    void TearDown() override
    {
        TfrmProduto::AtualizacaoImpostosFornecedor = recalculo;
        TipoBancoLogin = tipoBanco;
        estacao.reset();
        TelaProduto::TearDown();
    }
    // The screen with product 001/70 in edit mode; `dados` laid over the lists before the load.
    void Prepara(const QString &dados = {})
    {
        // The fixed rows go in first and the case's own after them, both before Carrega, so that
        // the load reads the final state.
        suite->Exec(QString::fromUtf8(kListas70));
        if (!dados.isEmpty())
            suite->Exec(dados);
        // The screen goes before the data module, because its controls are bound to the module's
        // datasets. A null pointer is accepted by delete.
        delete tela.data();
        dm.reset();
        dm = std::make_unique<TdmProduto>();
        tg = new TelaGravacao70;
        tela = tg;
        // Closing the window must not destroy it: the next Prepara deletes it explicitly and the
        // test may still look at it.
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 720);
        tela->show();
        // Keyboard focus needs an active window, and Celula relies on setFocus.
        QApplication::setActiveWindow(tela);
        tela->FormCreate();
        W<QComboBox>("cbGrade")->addItem(u"COR E TAMANHO"_s, u"1"_s);
        Carrega(u"70"_s);
        // Calls logged while loading are dropped, so a test sees those of its own actions.
        tela->chamadas.clear();
        tela->EstadosFiliais() = {u"SP"_s};
        dm->Produto->Edit();
        // Texts for the combos whose display differs from the stored value: DBTIPDOC stores N and
        // shows Não Informado. A combo not listed here shows the stored value itself, so cbXYZ
        // shows 1.
        const QMap<QString, QString> textos{{u"cbRESIPI"_s, u"0,00"_s}, {u"cbRESIRR"_s, u"0,00"_s},
                                            {u"DBTIPDOC"_s, u"Não Informado"_s}};
        for (const char *nome : {"cbTipo", "db_ARRTRU", "cbCTR", "cbDepto", "cbClasse1", "cbClasse2", "cbClasse3",
                                 "cbClasse4", "cbEtique", "cbXYZ", "cbABC", "cbBrinde", "cbSaz", "cb_montar",
                                 "cb_SITIPI", "cb_SITPIS", "cb_SITCOF", "cb_Finalidade", "cbRESIPI", "cbRESIRR",
                                 "DBTIPDOC", "cb_Unidad", "cb_Unifor", "cb_origempro", "cb_CODENQ"}) {
            auto *c = W<DBComboBox>(nome);
            const QString valor = c->GetField()->AsString();
            c->AddItem(textos.value(QString::fromLatin1(nome), valor), valor);
        }
        // UN is already there from the loop above, being the product's own unit; the findData test
        // keeps it from appearing twice.
        for (const char *nome : {"cb_Unidad", "cb_Unifor"})
            for (const QString &u : {u"UN"_s, u"PC"_s, u"CX"_s})
                if (W<DBComboBox>(nome)->findData(u) < 0)
                    W<DBComboBox>(nome)->AddItem(u, u);
        // 902 is the td_icm row of 18,00 that the SP state row points to.
        W<DBComboBox>("DBRESICM")->AddItem(u"18,00"_s, u"902"_s);
        W<DBComboBox>("DBSUBTRI")->AddItem(u"0 - Tributado"_s, u"0"_s);
        respostas.Clear();
    }
    // A tab of the grade page shown by the user, with item (codcor, codtam) current.
    void AbaDaGrade(const char *aba, int codtam = 11)
    {
        // Passing through tsItens first makes the later switch a real tab change even when the
        // wanted tab was already in front.
        auto *geral = W<QTabWidget>("pcGeral");
        auto *grade = W<QTabWidget>("pcGrade");
        geral->setCurrentWidget(W<QWidget>("tsgrade"));
        grade->setCurrentWidget(W<QWidget>("tsItens"));
        // CODTAM alone finds the item because both have codcor 1. A failed ASSERT leaves this
        // helper but not the calling test.
        ASSERT_TRUE(dm->Grade->Locate(u"CODTAM"_s, codtam));
        grade->setCurrentWidget(W<QWidget>(aba));
        QCoreApplication::processEvents();
    }
    // What the second station reads.
    QString B(const QString &sql) { return Valor(*estacao, sql); }
    // Types into the cell of a grid's column on the dataset's current row, then Enter.
    void Celula(const char *grade, const char *campo, const QString &texto)
    {
        auto *g = W<DBGrid>(grade);
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(QString::fromLatin1(campo)));
        ASSERT_TRUE(i.isValid()) << grade << " " << campo;
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        // The open editor is a child of the grid's viewport, so it can be found without knowing
        // its name.
        auto *editor = g->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << grade << " " << campo;
        // The old content is removed first, so an empty texto leaves the cell blank.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Qt deletes a closed editor later, through a deferred event that processEvents may leave
        // waiting. Sending it now keeps the next call from finding the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static Field &C(Query *q, const char *campo) { return q->FieldByName(QString::fromLatin1(campo)); }
    // Trimming lets padded codes be compared plainly: '   101' reads as 101.
    static QString S(Query *q, const char *campo) { return C(q, campo).AsString().trimmed(); }

    // The same object as tela, under its derived type; it is not a second owner.
    TelaGravacao70 *tg = nullptr;
    std::unique_ptr<Connection> estacao;
    // Counts calls of the replaced tax hook. Prepara does not reset it, so a test that prepares
    // twice sees the sum.
    int impostos = 0;
    std::function<void(QWidget *)> recalculo;
    quint8 tipoBanco = 0;
};

} // namespace produto
