// The load distribution screen driven as the delivery staff work it, offscreen, on the store
// of loja_logistica.h: the opening on its own session, the two views and their documents,
// the filters of the logistics filter and of the last days, hiding the documents, the last
// load's panel, refresh and undo, the colours, the settings kept for the next opening.
#include "logistica_teste.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_ini.h"
#include "logistics/ljdfilog.h"
#include "logistics/ljdlogen.h"
#include "logistics/ljffilog.h"
#include "logistics/ljflogen.h"
#include "logistics/logistics_forms.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "support/arquivos.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

class LogisticaTelaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = logistica::NovaLoja(u"logistica_tela"_s);
        RegisterLogisticsForms();
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        dmFiltro = new TdmFiltroLogistica;
        filtro = new TfrmFiltroLogistica;
        Abre();
    }
    void TearDown() override
    {
        delete tela;
        delete filtro;
        delete dmFiltro;
        SetModalRunner(nullptr);
    }
    void Abre()
    {
        respostas.Clear();
        tela = qobject_cast<TfrmLogisticaEntrega *>(CriaFormulario(u"frmLogisticaEntrega"_s));
        ASSERT_NE(tela, nullptr);
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1366, 768);
        tela->show();
    }

    template <typename T>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    Query &Itens() const { return *tela->Dados().qr_Montagem; }
    Query &Cargas() const { return *tela->Dados().qr_Cargas; }
    Query &Pedidos() const { return *tela->Dados().qr_Pedidos; }
    // The rows a grid shows: one field, trimmed, in grid order.
    static QStringList Linhas(Query &q, const char *campo)
    {
        QStringList out;
        const int atual = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(QLatin1String(campo)).AsString().trimmed();
        if (atual > 0)
            q.SetRecNo(atual);
        return out;
    }
    QString Memo() const { return W<QPlainTextEdit>("mm_Filtros")->toPlainText(); }
    void Tecla(int tecla) { QTest::keyClick(W<QWidget>("gd_Montagem"), Qt::Key(tecla)); }
    // Applies a filter of the dialog: the test ticks the criteria, the dialog confirms.
    void Filtra(const std::function<void(TfrmFiltroLogistica &)> &criterios)
    {
        SetModalRunner([&](QDialog &d) {
            d.setResult(QDialog::Rejected);
            d.show();
            for (QCheckBox *c : d.findChildren<QCheckBox *>())
                c->setChecked(false);
            criterios(*filtro);
            filtro->bt_OkClick();
            d.hide();
            return d.result();
        });
        Tecla(Qt::Key_F6);
        SetModalRunner(nullptr);
    }
    static void Cidade(TfrmFiltroLogistica &f, const QString &cidade)
    {
        f.findChild<QCheckBox *>(u"ck_Cidade"_s)->setChecked(true);
        f.findChild<QLineEdit *>(u"ed_Cidade"_s)->setText(cidade);
    }

    static DatabaseSuite *suite;
    logistica::Estacao estacao;
    ScriptedAnswerer respostas;
    TdmFiltroLogistica *dmFiltro = nullptr;
    TfrmFiltroLogistica *filtro = nullptr;
    TfrmLogisticaEntrega *tela = nullptr;
};
DatabaseSuite *LogisticaTelaTest::suite = nullptr;

TEST_F(LogisticaTelaTest, OpensOnItsOwnSessionOnTheItemsWithoutLoad)
{
    // the separation ran on the screen's session at the opening and its access row is there
    const int pid = tela->Dados().db_LogEnt().BackendPid();
    EXPECT_NE(pid, suite->Geral().BackendPid());
    EXPECT_EQ(logistica::Valor(suite->Geral(), u"SELECT count(*) FROM tt_uid WHERE session_id = %1"_s.arg(pid)), u"1"_s);
    EXPECT_FALSE(tela->Dados().db_LogEnt().InTransaction());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();

    EXPECT_TRUE(tela->ModoSemCarga());
    EXPECT_TRUE(W<QAbstractButton>("bt_SemCarga")->isChecked());
    EXPECT_EQ(Memo(), u"Produtos Sem Carga Definida"_s);
    EXPECT_FALSE(W<QWidget>("gd_Cargas")->isEnabled());
    EXPECT_FALSE(W<QWidget>("bt_IncluiCarga")->isEnabled());
    EXPECT_TRUE(W<QWidget>("bt_Atualizar")->isEnabled());
    EXPECT_FALSE(W<QWidget>("bt_OK")->isEnabled());
    EXPECT_FALSE(W<QWidget>("bt_Desfaz")->isEnabled());
    EXPECT_EQ(tela->FiltroBase(), u" FILROM IS NULL AND SEQROM IS NULL "_s);
    // the documents of the items without load, first the first sale's note
    EXPECT_EQ(Linhas(Pedidos(), "DOCUME"),
              (QStringList{u"NF 1/001-123"_s, u"CF/002-124[2]"_s, u"Orçamento 001-O/1"_s, u"Orçamento 001-O/2"_s}));
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), QStringList{u"111"_s});
    // the loads with plate and driver, their totals read from the database
    EXPECT_EQ(Linhas(Cargas(), "CODIGO"), (QStringList{u"001/1"_s, u"001/2"_s, u"001/3"_s}));
    SalvaTela(tela, u"frmLogisticaEntrega"_s);
}

TEST_F(LogisticaTelaTest, AFailingProcedureShowsItsTextAndTheLoadingGoesOn)
{
    delete tela;
    tela = nullptr;
    suite->Exec(uR"SQL(
CREATE OR REPLACE FUNCTION vincula_romaneio() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  UPDATE tt_rom SET vlrfre = 77 WHERE sequen = '         1';
  RAISE EXCEPTION 'sem romaneio';
END $$;)SQL"_s);
    Abre();
    suite->Exec(LeArquivoProjeto(u"db/functions/151_rotinas_entrega.sql"_s));
    EXPECT_EQ(respostas.Texts(), QStringList{u"Erro ao chamar procedimento para vincular romaneio!"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Erro"_s);
    // rolled back, the session outside a transaction, and the screen loaded
    EXPECT_EQ(logistica::Valor(suite->Geral(), u"SELECT COALESCE(vlrfre, 0) FROM tt_rom WHERE sequen = '         1'"_s), u"0"_s);
    EXPECT_FALSE(tela->Dados().db_LogEnt().InTransaction());
    EXPECT_EQ(Linhas(Cargas(), "CODIGO").size(), 3);
    EXPECT_FALSE(Pedidos().IsEmpty());
}

TEST_F(LogisticaTelaTest, TheLoadViewShowsTheItemsAndDocumentsOfTheCurrentLoad)
{
    Tecla(Qt::Key_F2);
    EXPECT_FALSE(tela->ModoSemCarga());
    EXPECT_FALSE(W<QAbstractButton>("bt_SemCarga")->isChecked());
    EXPECT_TRUE(W<QWidget>("gd_Cargas")->isEnabled());
    EXPECT_EQ(tela->FiltroBase(), u"FILROM = '001' AND SEQROM = '         1' AND FILROM IS NOT NULL"_s);
    EXPECT_EQ(Memo(), u"Carga 001/1"_s);
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), QStringList{u"102"_s});
    ASSERT_EQ(Linhas(Pedidos(), "DOCUME"), QStringList{u"Orçamento 001-O/1"_s});
    // the document adds the separated figures of its items on view
    EXPECT_DOUBLE_EQ(Pedidos().FieldByName(u"CONTEM"_s).AsFloat(), 1);
    EXPECT_DOUBLE_EQ(Pedidos().FieldByName(u"VLRNOT"_s).AsFloat(), 100);
    EXPECT_DOUBLE_EQ(Pedidos().FieldByName(u"PESBRU"_s).AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(Pedidos().FieldByName(u"VOLUME"_s).AsFloat(), 0.8);
    EXPECT_NEAR(Pedidos().FieldByName(u"VLRLIQ"_s).AsFloat(), 900.0 / 2100.0 * 100, 1e-6);
    EXPECT_EQ(Pedidos().FieldByName(u"OBSORC"_s).AsString().trimmed(), u"Entregar de manha"_s);
    EXPECT_EQ(Pedidos().FieldByName(u"CODFIL"_s).AsString(), QString());   // a DAV has no note
    EXPECT_EQ(W<DBGrid>("gd_Pedidos")->FooterValue(u"PESBRU"_s), u"12,5000"_s);
    EXPECT_EQ(W<DBGrid>("gd_Pedidos")->FooterValue(u"VLRNOT"_s), u"100,00"_s);

    // another load: its items
    ASSERT_TRUE(Cargas().Locate(u"CODIGO"_s, u"001/2"_s, {false, true}));
    EXPECT_EQ(Memo(), u"Carga 001/2"_s);
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), QStringList{u"108"_s});

    // hiding the documents shows every item of the view; showing them, those of a document
    Cargas().First();
    Tecla(Qt::Key_F2);
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), QStringList{u"111"_s});
    W<QAbstractButton>("bt_Ocultar")->click();
    EXPECT_TRUE(tela->DocumentosOcultos());
    EXPECT_FALSE(W<QWidget>("pn_Pedidos")->isVisible());
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), (QStringList{u"111"_s, u"115"_s, u"101"_s, u"106"_s, u"110"_s, u"116"_s}));
    W<QAbstractButton>("bt_Ocultar")->click();
    EXPECT_TRUE(W<QWidget>("pn_Pedidos")->isVisible());
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), QStringList{u"111"_s});
    ASSERT_TRUE(Pedidos().Locate(u"DOCUME"_s, u"Orçamento 001-O/1"_s));
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), (QStringList{u"101"_s, u"106"_s, u"110"_s}));
    // the footer adds every document of the view: 3 + 1 + (2 + 3 + 1) + 1 ordered
    EXPECT_EQ(W<DBGrid>("gd_Pedidos")->FooterValue(u"QTDITE"_s), u"11,00"_s);
}

TEST_F(LogisticaTelaTest, TheLastLoadPanelAndTheColours)
{
    W<QAbstractButton>("bt_UltimaCarga")->click();
    auto *painel = W<QTableWidget>("lv_UltimaCarga");
    EXPECT_TRUE(painel->isVisible());
    EXPECT_EQ(painel->item(0, 0)->text(), u"Não definida"_s);
    EXPECT_EQ(painel->item(0, 1)->text(), u"0,00"_s);
    EXPECT_EQ(W<QAbstractButton>("bt_UltimaCarga")->toolTip(), u"Desativa exibição da última carga"_s);
    Tecla(Qt::Key_F2);
    EXPECT_EQ(painel->item(0, 0)->text(), u"001/1"_s);
    EXPECT_EQ(painel->item(0, 1)->text(), u"12,50"_s);
    EXPECT_EQ(painel->item(0, 2)->text(), u"0,80"_s);
    EXPECT_EQ(painel->item(0, 3)->text(), u"100,00"_s);

    // an item in 'P' of an open load: green text, its quantity on the hint colour
    DBGrid *grade = W<DBGrid>("gd_Montagem");
    const GridCellColors situacao = grade->CellColors(0, grade->ColumnIndex(u"FLGEST"_s), false);
    EXPECT_EQ(situacao.foreground, QColor(0, 128, 0));
    EXPECT_EQ(situacao.background, QApplication::palette().color(QPalette::Base));
    const GridCellColors quantidade = grade->CellColors(0, grade->ColumnIndex(u"CONTEM"_s), false);
    EXPECT_EQ(quantidade.background, QApplication::palette().color(QPalette::ToolTipBase));
    const GridCellColors descricao = grade->CellColors(0, grade->ColumnIndex(u"DESMAT"_s), false);
    EXPECT_EQ(descricao.background, QApplication::palette().color(QPalette::Button));
    // a closed load's state, plate and driver on the button face in black
    ASSERT_TRUE(Cargas().Locate(u"CODIGO"_s, u"001/2"_s, {false, true}));
    DBGrid *cargas = W<DBGrid>("gd_Cargas");
    const GridCellColors placa = cargas->CellColors(Cargas().RecNo() - 1, cargas->ColumnIndex(u"PLACAS"_s), false);
    EXPECT_EQ(placa.background, QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(placa.foreground, QColor(Qt::black));
    // the item of the closed load: neither its state nor its mark on the window colour
    const GridCellColors fechado = grade->CellColors(0, grade->ColumnIndex(u"FLGEST"_s), false);
    EXPECT_NE(fechado.background, QApplication::palette().color(QPalette::Base));
}

TEST_F(LogisticaTelaTest, TheDayFilterCountsFromTheServersDayAndIsKeptForTheNextOpening)
{
    Tecla(Qt::Key_F2);
    auto *dias = W<QSpinBox>("ed_DiasCarga");
    dias->setValue(7);
    W<QCheckBox>("ck_DiasCarga")->setChecked(true);
    // load 2 was created 40 days ago; load 3 has no creation date
    EXPECT_EQ(Linhas(Cargas(), "CODIGO"), (QStringList{u"001/1"_s, u"001/3"_s}));
    const QString desde = DataHoraServidor().date().addDays(-7).toString(u"dd/MM/yyyy"_s);
    EXPECT_EQ(Cargas().Filter(), u"(DATOPE > '"_s + desde + u"' OR DATOPE IS NULL)"_s);
    dias->setValue(50);
    QTest::keyClick(dias, Qt::Key_Return);
    EXPECT_EQ(Linhas(Cargas(), "CODIGO").size(), 3);
    dias->setValue(30);
    tela->close();
    EXPECT_TRUE(IniFile(ArquivoIni()).ReadBool(u"LJFLOGEN"_s, u"ck_DiasCarga"_s, false));
    EXPECT_EQ(IniFile(ArquivoIni()).ReadString(u"LJFLOGEN"_s, u"ed_DiasCarga"_s, QString()), u"30"_s);
    delete tela;
    Abre();
    EXPECT_TRUE(W<QCheckBox>("ck_DiasCarga")->isChecked());
    EXPECT_EQ(W<QSpinBox>("ed_DiasCarga")->value(), 30);
    EXPECT_EQ(Linhas(Cargas(), "CODIGO"), (QStringList{u"001/1"_s, u"001/3"_s}));
    W<QCheckBox>("ck_DiasCarga")->setChecked(false);
    EXPECT_EQ(Linhas(Cargas(), "CODIGO").size(), 3);
}

TEST_F(LogisticaTelaTest, EachFilterNarrowsTheThreeGridsAndSwitchingItOffSwitchesTheView)
{
    // a city with an apostrophe: the items of JOAO without load, his two documents
    Filtra([](TfrmFiltroLogistica &f) { Cidade(f, u"SANTA BARBARA D'O"_s); });
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_TRUE(tela->FiltroAtivo());
    EXPECT_TRUE(W<QAbstractButton>("bt_Filtros")->isChecked());
    EXPECT_TRUE(tela->ModoSemCarga());
    EXPECT_EQ(Memo(), u"Produtos Sem Carga Definida - Cidade: SANTA BARBARA D'O "_s);
    EXPECT_EQ(Linhas(Pedidos(), "DOCUME"), (QStringList{u"NF 1/001-123"_s, u"Orçamento 001-O/2"_s}));
    W<QAbstractButton>("bt_Ocultar")->click();
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), (QStringList{u"111"_s, u"116"_s}));
    W<QAbstractButton>("bt_Ocultar")->click();

    // switching it off clears the texts and switches to the load view
    Tecla(Qt::Key_F6);
    EXPECT_FALSE(tela->FiltroAtivo());
    EXPECT_TRUE(tela->FiltroItens().isEmpty());
    EXPECT_FALSE(tela->ModoSemCarga());
    EXPECT_EQ(Memo(), u"Carga 001/1"_s);
    EXPECT_EQ(Linhas(Cargas(), "CODIGO").size(), 3);

    // items in 'P': every one has a load; only the loads holding them stay in the load grid
    Filtra([](TfrmFiltroLogistica &f) {
        f.findChild<QCheckBox *>(u"ck_flgivo"_s)->setChecked(true);
        DefineValorComboDominio(f.findChild<QComboBox *>(u"cb_flgivo"_s), u"P"_s);
    });
    EXPECT_FALSE(tela->ModoSemCarga());
    EXPECT_EQ(tela->CargasFiltradas(), (QStringList{u"ABC1D23-001/1"_s, u"XYZ9K88-001/2"_s}));
    EXPECT_EQ(Linhas(Cargas(), "CODIGO"), (QStringList{u"001/1"_s, u"001/2"_s}));
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), QStringList{u"102"_s});
    EXPECT_TRUE(tela->Dados().CargaVisivel(u"001"_s, u"         1"_s));
    EXPECT_FALSE(tela->Dados().CargaVisivel(u"001"_s, u"         3"_s));
    // the marks are not cached changes: nothing is pending, a refresh is allowed
    EXPECT_FALSE(Cargas().UpdatesPending());
    Cargas().CancelUpdates();
    EXPECT_EQ(Linhas(Cargas(), "CODIGO"), (QStringList{u"001/1"_s, u"001/2"_s}));
    Tecla(Qt::Key_F6);

    // a load filter: the plate of load 2
    Filtra([](TfrmFiltroLogistica &f) {
        f.findChild<QCheckBox *>(u"ck_Placa"_s)->setChecked(true);
        f.findChild<QLineEdit *>(u"ed_Placa"_s)->setText(u"XYZ9K88"_s);
    });
    EXPECT_EQ(tela->FiltroCargas(), u"PLACAS = 'XYZ9K88' "_s);
    EXPECT_EQ(Linhas(Cargas(), "CODIGO"), QStringList{u"001/2"_s});
    // without an item criterion some filtered item has no load: the view stays as it was
    EXPECT_TRUE(tela->ModoSemCarga());
    Tecla(Qt::Key_F2);
    EXPECT_EQ(Memo(), u"Carga 001/2 - Placa: XYZ9K88 "_s);
    EXPECT_EQ(Linhas(Itens(), "SEQUEN"), QStringList{u"108"_s});
    Tecla(Qt::Key_F6);

    // a document filter: documents weighing at least 20 kg
    Filtra([](TfrmFiltroLogistica &f) {
        f.findChild<QCheckBox *>(u"ck_PesDoc"_s)->setChecked(true);
        f.findChild<QLineEdit *>(u"ed_PesDocIni"_s)->setText(u"20,00"_s);
        f.findChild<QLineEdit *>(u"ed_PesDocFim"_s)->setText(u"1000,00"_s);
    });
    EXPECT_EQ(tela->FiltroDocumentos(), u"PESBRU >= '20,00' AND PESBRU <= '1000,00' "_s);
    // without load nothing is separated: no document weighs anything
    EXPECT_TRUE(tela->ModoSemCarga());
    EXPECT_TRUE(Pedidos().IsEmpty());
    Tecla(Qt::Key_F6);
    // a cancelled dialog leaves the filter off
    SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    Tecla(Qt::Key_F6);
    EXPECT_FALSE(tela->FiltroAtivo());
    EXPECT_FALSE(W<QAbstractButton>("bt_Filtros")->isChecked());
}

TEST_F(LogisticaTelaTest, RefreshAndUndoReadEverythingAgain)
{
    // a DAV item marked for delivery after the opening: the refresh creates and shows it
    suite->Exec(uR"SQL(
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdent, vlrite, tipent, flgivo, flgest)
VALUES ('001', 'O', '00000001', 20, '001', '  302', 1, 11, 1, 0, 100, '1', 'P', 'A');)SQL"_s);
    W<QAbstractButton>("bt_Ocultar")->click();
    EXPECT_EQ(Linhas(Itens(), "NUMITE").count(u"20"_s), 0);
    W<QAbstractButton>("bt_Atualizar")->click();
    EXPECT_TRUE(tela->ModoSemCarga());
    EXPECT_EQ(Linhas(Itens(), "NUMITE").count(u"20"_s), 1);
    EXPECT_TRUE(respostas.Texts().isEmpty());

    // with a change pending: the refresh refuses, the undo asks and reloads
    Itens().Edit();
    Itens().FieldByName(u"VIRTUAL"_s).SetAsString(u"T"_s);
    Itens().Post();
    tela->DefineAlterado(true);
    EXPECT_FALSE(W<QWidget>("bt_Atualizar")->isEnabled());
    tela->DefineAlterado(false);
    W<QAbstractButton>("bt_Atualizar")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Antes de atualizar, confirme ou desfaça as alterações."_s});
    respostas.Clear();
    respostas.Queue(7);   // No: nothing happens
    tela->bt_DesfazClick();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Foram alterados dados na montagem. Deseja abandonar as alterações?"_s});
    EXPECT_TRUE(Itens().UpdatesPending());
    respostas.Queue(6);
    tela->bt_DesfazClick();
    EXPECT_FALSE(Itens().UpdatesPending());
    suite->Exec(u"DELETE FROM tt_ivo WHERE numite = 20 AND numped = '00000001';"
                u" DELETE FROM tt_ior WHERE numite = 20 AND numped = '00000001'"_s);
}

TEST_F(LogisticaTelaTest, ClosingEndsTheSession)
{
    const QString nome = tela->Dados().db_LogEnt().Name();
    ASSERT_NE(Connection::Find(nome), nullptr);
    QTest::keyClick(W<QWidget>("gd_Montagem"), Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_FALSE(tela->Dados().Conectado());
    EXPECT_EQ(Connection::Find(nome), nullptr);
}
