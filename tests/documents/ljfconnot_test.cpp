// "Manutenção de Notas" offscreen against the real server, on the demo's sale documents: a typed
// key loads its document (a series "1 " as stored), a key shared by two reduction counters opens
// the search on them, a document handed over loads when the screen is shown (not when it is
// brought to the front), the address combos' rules, the controls each user and document may
// change, the documents that do not exist and a load that fails, the question before a reload
// drops changes, the keys, and the places where the detail tabs and the save come in.
#include "documents/documents_forms.h"
#include "tela_nota.h"
#include "documents/ljdconnot.h"
#include "documents/ljfconnot.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "lookups/ljdlcnot.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcnot.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ambiente_shell.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Records where the screen calls what the detail tabs and the save add.
struct Gravador : TExtensaoConNot {
    explicit Gravador(QStringList *passos) : passos(passos) {}
    void Grava(TFrmConNot &tela, const QString &passo)
    {
        // the cheques and postings are open only from the instalment step on
        *passos << passo + (tela.Dados().qrLanca->Active() ? u"+"_s : QString());
    }
    void AoCriar(TFrmConNot &t) override { Grava(t, u"AoCriar"_s); }
    void AoMostrar(TFrmConNot &t) override { Grava(t, u"AoMostrar"_s); }
    void CarregaItens(TFrmConNot &t) override { Grava(t, u"CarregaItens"_s); }
    void AbreParcelas(TFrmConNot &t) override { Grava(t, u"AbreParcelas"_s); }
    void AbrePersonalizados(TFrmConNot &t) override
    {
        // after the address combos
        Grava(t, u"AbrePersonalizados:%1"_s.arg(t.findChild<QComboBox *>(u"cb_EndCob"_s)->count()));
    }
    void AbreVendasFaturadas(TFrmConNot &t) override { Grava(t, u"AbreVendasFaturadas"_s); }
    void PreenchePainelPersonalizado(TFrmConNot &t) override { Grava(t, u"PreenchePainelPersonalizado"_s); }
    void MudancaParcela(TFrmConNot &t) override { Grava(t, u"MudancaParcela"_s); }
    void AbreHistorico(TFrmConNot &t) override { Grava(t, u"AbreHistorico"_s); }
    void AbreCartas(TFrmConNot &t) override { Grava(t, u"AbreCartas"_s); }
    void HabilitaEdicao(TFrmConNot &t) override { Grava(t, u"HabilitaEdicao"_s); }
    void Limpa(TFrmConNot &t) override { Grava(t, u"Limpa"_s); }
    void Fecha(TFrmConNot &t) override { Grava(t, u"Fecha"_s); }
    void Salva(TFrmConNot &t) override { Grava(t, u"Salva"_s); }
    QStringList *passos;
};

} // namespace

class TelaNotaTest : public TelaNota {
protected:
    static void SetUpTestSuite() { AbreSuite(u"tela_nota"_s); }
    static void TearDownTestSuite() { FechaSuite(); }
};

TEST_F(TelaNotaTest, ATypedKeyLoadsItsDocument)
{
    Abre();
    // empty: only the key fields, "&Busca" and the kit choice work
    EXPECT_FALSE(W<QPushButton>("btOk")->isEnabled());
    EXPECT_FALSE(W<QPushButton>("btnFinanceiro")->isEnabled());
    EXPECT_TRUE(W<QPushButton>("btBusca")->isEnabled());
    EXPECT_FALSE(W<QWidget>("cb_EndEnt")->isEnabled());
    EXPECT_FALSE(W<QWidget>("CB_IMPRIM")->isEnabled());
    EXPECT_GE(W<QComboBox>("cb_Serie")->findText(u"S"_s), 0);

    // Typed as a user does: ECF "1" padded with zeros on leaving, series "1" (stored "1 "),
    // number 3001, Enter moving on from the number.
    tela->activateWindow();
    QApplication::setActiveWindow(tela);
    DefineValorComboDominio(W<QComboBox>("Edfilial"), u"001"_s);
    W<QWidget>("EdECF")->setFocus();
    QTest::keyClicks(W<QWidget>("EdECF"), u"1"_s);
    QTest::keyClick(W<QWidget>("EdECF"), Qt::Key_Tab);
    EXPECT_EQ(W<MaskEdit>("EdECF")->Texto(), u"001"_s);
    QTest::keyClicks(W<QComboBox>("cb_Serie")->lineEdit(), u"s"_s);   // typed in upper case
    EXPECT_EQ(W<QComboBox>("cb_Serie")->currentText(), u"S"_s);
    W<QComboBox>("cb_Serie")->setCurrentText(u"1"_s);
    W<QWidget>("Ednota")->setFocus();
    QTest::keyClicks(W<QWidget>("Ednota"), u"3001"_s);
    QTest::keyClick(W<QWidget>("Ednota"), Qt::Key_Return);
    ASSERT_EQ(Documento(), u"3001"_s) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_TRUE(tela->updatesEnabled());

    // the key as stored, the header's texts and values
    EXPECT_EQ(W<MaskEdit>("Ednota")->Texto(), u"  3001"_s);
    EXPECT_EQ(W<QComboBox>("cb_Serie")->currentText(), u"1 "_s);
    EXPECT_EQ(Texto("NOMCLI"), u"ANA PAULA"_s);
    EXPECT_EQ(Texto("Edfilcli") + Texto("Maskcli"), u"001   301"_s);
    EXPECT_EQ(Texto("VLRNOT"), u"500,00"_s);
    EXPECT_EQ(Texto("DESCONTO_PER"), u"-5,00"_s);
    EXPECT_EQ(Texto("DESCONTO_VAL"), u"-25,00"_s);
    EXPECT_EQ(Texto("VLRFRE1"), u"30,00"_s);
    EXPECT_EQ(Texto("TIPO_DEVOLUCAO"), u"Devolvida parcialmente"_s);
    EXPECT_EQ(Texto("TIPO_ESTORNO"), QString());
    EXPECT_EQ(Texto("PLACAS"), u"FRT2B45"_s);
    EXPECT_EQ(Texto("ed_NomIndicador"), u"MARCENARIA BOA VISTA LTDA"_s);
    EXPECT_EQ(W<QComboBox>("FLGEST")->currentText(), u"Quitada"_s);
    EXPECT_EQ(W<QComboBox>("cb_apeven")->currentText(), u"VENDEDOR"_s);
    EXPECT_EQ(W<QComboBox>("DBCODCTR")->currentText(), u"LOJA"_s);
    EXPECT_EQ(W<QComboBox>("DBFLGNFE")->currentText(), u"1 - Autorizada"_s);
    EXPECT_NEAR(W<QDoubleSpinBox>("DBCMSIND")->value(), 15.0 / 505 * 100, 0.01);
    EXPECT_TRUE(W<QCheckBox>("CB_IMPRIM")->isChecked());
    EXPECT_EQ(W<QPlainTextEdit>("rtObs")->toPlainText(), u"ENTREGAR NO PERÍODO DA TARDE"_s);
    // the address columns' rows: delivery 001/2, collection 002/1, billing 001/1
    EXPECT_EQ(W<QComboBox>("cb_EndEnt")->currentText(), u"SÃO PAULO/ENTREGA/001/123.456.789-09/SP"_s);
    EXPECT_EQ(W<QComboBox>("cb_EndCob")->currentText(), u"CAMPINAS/COMERCIAL/002/123.456.789-09/SP"_s);
    EXPECT_EQ(W<QComboBox>("cb_EndFat")->currentText(), u"SÃO PAULO/RESIDENCIAL/001/123.456.789-09/SP"_s);
    // postings and a cheque: the instalment detail shows
    EXPECT_FALSE(W<QWidget>("pgDetalheParcela")->isHidden());
    EXPECT_TRUE(W<QPushButton>("btOk")->isEnabled());
    EXPECT_TRUE(W<QPushButton>("btnFinanceiro")->isEnabled());
    EXPECT_FALSE(W<QPushButton>("btDesfaz")->isEnabled());
    EXPECT_FALSE(tela->DocumentoAlterado());
    W<QTabWidget>("pgNota")->setCurrentIndex(0);
    SalvaTela(tela, u"frmConNot"_s);
}

TEST_F(TelaNotaTest, AKeySharedByTwoCountersOpensTheSearchOnThemAndCancelChangesNothing)
{
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    ASSERT_EQ(Documento(), u"3001"_s);
    QStringList listados;
    aoMostrar = [&](QDialog &) {
        Query &r = dmNF->qr_DinLocalizaNF();
        for (r.First(); !r.Eof(); r.Next())
            listados << r.FieldByName(u"SEQUEN"_s).AsString().trimmed();
    };
    Carrega(u"002"_s, u"1 "_s, u"3002"_s);
    EXPECT_EQ(dialogos, QStringList{u"frmLocalizaNF"_s});
    EXPECT_EQ(listados, (QStringList{u"3003"_s, u"3002"_s}));
    EXPECT_EQ(Documento(), u"3001"_s);
    EXPECT_EQ(Texto("NOMCLI"), u"ANA PAULA"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty());

    // choosing counter 30 loads that one: its processed posting freezes the customer
    aoMostrar = [&](QDialog &) {
        ASSERT_TRUE(dmNF->qr_DinLocalizaNF().Locate(u"CNT_RO"_s, 30));
        QTest::keyClick(nf->Grade(), Qt::Key_F12);
    };
    Carrega(u"002"_s, u"1 "_s, u"3002"_s);
    EXPECT_EQ(Documento(), u"3002"_s);
    EXPECT_EQ(Texto("NOMCLI"), u"ROBERTO CARLOS"_s);
    EXPECT_FALSE(W<QWidget>("Maskcli")->isEnabled());
    EXPECT_FALSE(W<QWidget>("btCliente")->isVisibleTo(tela));
}

TEST_F(TelaNotaTest, AHandedOverDocumentLoadsWhenShownAndNotWhenBroughtToTheFront)
{
    AmbienteShell ambiente;
    InicializaSessao();
    LoginPendente = false;
    Permite({195});
    FilialTrabalho = u"001"_s;
    RegisterDocumentsForms();
    TfrmMenu *anterior = frmMenu;
    {
        TfrmMenu menu;
        frmMenu = &menu;
        menu.DefineEncerramento([] {});
        menu.resize(1300, 800);
        menu.show();

        DefineNotaConsulta(u"001"_s, u"1 "_s, u"001"_s, u"  3001"_s);
        menu.AbreTela(u"frmConNot"_s);
        DefineNotaConsulta(QString(), QString(), QString(), QString());
        ASSERT_NE(FrmConNot, nullptr);
        EXPECT_NE(qobject_cast<QMdiSubWindow *>(FrmConNot->parentWidget()), nullptr);
        EXPECT_EQ(Documento(), u"3001"_s);
        EXPECT_EQ(FrmConNot->findChild<QLineEdit *>(u"NOMCLI"_s)->text(), u"ANA PAULA"_s);

        DefineNotaConsulta(u"001"_s, u"1 "_s, u"001"_s, u"  3005"_s);
        menu.AbreTela(u"frmConNot"_s);
        DefineNotaConsulta(QString(), QString(), QString(), QString());
        EXPECT_EQ(menu.AreaTrabalho()->subWindowList().size(), 1);
        EXPECT_EQ(Documento(), u"3001"_s);
        EXPECT_TRUE(dialogos.isEmpty());
        for (QMdiSubWindow *sub : menu.AreaTrabalho()->subWindowList())
            delete sub;
    }
    frmMenu = anterior;
    InicializaSessao();
}

TEST_F(TelaNotaTest, OpeningOnAGivenDocumentBeforeTheScreenIsShown)
{
    // as the DAV history does: create, fill the key, load, show
    tela = new TFrmConNot;
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    Chave(u"001"_s, u"001"_s, u"1 "_s, u"  3001"_s);
    tela->EdnotaExit(tela);
    tela->show();
    EXPECT_EQ(Documento(), u"3001"_s);
    EXPECT_EQ(W<QComboBox>("Edfilial")->currentData().toString(), u"001"_s);
    EXPECT_EQ(W<QComboBox>("cb_Serie")->currentText(), u"1 "_s);
    EXPECT_FALSE(W<QWidget>("pgDetalheParcela")->isHidden());
    EXPECT_TRUE(dialogos.isEmpty());
}

TEST_F(TelaNotaTest, AddressCombosOfTheLoad)
{
    // Documents of customer 301 (four addresses, one deactivated) and 303 (none), ECF 073.
    struct Caso {
        const char *nota;
        const char *cliente;
        QString filent;      // SQL value of FILENT
        QString endent;      // SQL value of ENDENT
        int mostrado;        // row of the list the delivery combo shows, -1 none
        QString filentDepois, endentDepois;   // the header's columns after the load
    };
    const Caso casos[] = {
        // the stored address among several: that one
        {"7301", "301", u"'002'"_s, u"1"_s, 3, u"002"_s, u"1"_s},
        // no longer among the addresses: the last one shown, the columns as stored
        {"7302", "301", u"'001'"_s, u"7"_s, 3, u"001"_s, u"7"_s},
        // a branch of blanks: the first address, stored into the columns
        {"7303", "301", u"'   '"_s, u"NULL"_s, 0, u"001"_s, u"1"_s},
        // no branch: the combo stays empty and the columns untouched
        {"7304", "301", u"NULL"_s, u"NULL"_s, -1, QString(), QString()},
        // a customer without addresses: nothing shown
        {"7305", "303", u"'001'"_s, u"1"_s, -1, u"001"_s, u"1"_s},
    };
    for (const Caso &c : casos)
        suite->Exec(uR"(INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filusu, codusu, filven, codven,
                        filpgt, codpgt, filcli, codcli, codnat, codctr, filent, endent, filfat, endfat, filcob, endcob)
                        VALUES ('001', '      %1', '073', '1 ', '  %1', 1, '001', '     2', '001', '     3', '001', '  1',
                                '001', '   %2', 5102, '1', %3, %4, '001', 1, '001', 1))"_s
                        .arg(QLatin1String(c.nota), QLatin1String(c.cliente), c.filent, c.endent));
    Abre();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        Carrega(u"073"_s, u"1 "_s, QString::fromLatin1(c.nota));
        ASSERT_EQ(Documento(), QString::fromLatin1(c.nota));
        auto *entrega = W<QComboBox>("cb_EndEnt");
        EXPECT_EQ(entrega->currentIndex(), c.mostrado);
        // every combo enabled in the info colour at the end of the load
        EXPECT_TRUE(entrega->isEnabled());
        EXPECT_EQ(CorControle(entrega), CorObrigatorio());
        EXPECT_EQ(dm->Venda->FieldByName(u"FILENT"_s).AsString(), c.filentDepois);
        EXPECT_EQ(dm->Venda->FieldByName(u"ENDENT"_s).AsString(), c.endentDepois);
        EXPECT_FALSE(tela->DocumentoAlterado());
    }
    // what the load stored reaches the table with the header's statement
    Carrega(u"073"_s, u"1 "_s, u"7303"_s);
    dm->Venda->Post();
    suite->Geral().ApplyUpdates({dm->Venda});
    Query q(&suite->Geral());
    q.SQL().SetText(u"SELECT filent || '/' || endent AS e FROM tt_ven WHERE sequen = '      7303'"_s);
    q.Open();
    EXPECT_EQ(q.FieldByName(u"e"_s).AsString(), u"001/1"_s);
}

TEST_F(TelaNotaTest, EditableControlsFollowThePermissionsAndTheDocument)
{
    suite->Exec(u"UPDATE tt_ven SET docnfp = '00000000000000', financ = 'F' WHERE codfil = '001' AND sequen = '      3005'"_s);
    enum Cor { Cinza, Branco, Info };
    struct Controle {
        const char *nome;
        bool habilitado;
        Cor cor;
    };
    struct Caso {
        const char *nota;
        QString ecf, serie;
        std::initializer_list<int> permissoes;
        std::vector<Controle> controles;
        bool docnfpMarcado;
    };
    const std::vector<Controle> sempre = {
        {"DBCHAVEA", true, Branco}, {"DBPROAUT", true, Branco}, {"DBDATCAN", true, Branco},
        {"DBCODCTR", true, Branco}, {"cb_EndEnt", true, Info},   {"cb_EndCob", true, Info},
        {"cb_EndFat", true, Info},  {"CB_IMPRIM", true, Branco}, {"btOk", true, Branco},
        {"btnFinanceiro", true, Branco}, {"rtObs", true, Info}, {"rtObsFat", true, Info},
    };
    const Caso casos[] = {
        // model 55, FINANC 'T', open postings, no permission
        {"3001", u"001"_s, u"1 "_s, {},
         {{"Edfilcli", false, Cinza}, {"Maskcli", false, Cinza}, {"cb_apeven", false, Cinza},
          {"cb_vdd_principal", false, Cinza}, {"ed_IndFil", false, Cinza}, {"cd_Indicador", false, Cinza},
          {"DBCMSIND", false, Cinza}, {"ck_docnfp", true, Branco}, {"ed_docnfp", true, Branco},
          {"DBCHVCAN", false, Cinza}, {"DBSATCAN", false, Cinza}},
         false},
        // the same with 195, 260 and 331
        {"3001", u"001"_s, u"1 "_s, {195, 260, 331},
         {{"Edfilcli", true, Info}, {"Maskcli", true, Info}, {"cb_apeven", true, Info},
          {"cb_vdd_principal", true, Branco}, {"ed_IndFil", true, Branco}, {"cd_Indicador", true, Branco},
          {"DBCMSIND", true, Branco}},
         false},
        // a posting in "P" freezes the customer; FINANC 'F' locks the indicator
        {"3002", u"002"_s, u"1 "_s, {195, 260, 331},
         {{"Edfilcli", false, Cinza}, {"Maskcli", false, Cinza}, {"ed_IndFil", false, Cinza},
          {"DBCMSIND", false, Cinza}, {"cb_apeven", true, Info}},
         false},
        // a SAT coupon (model 59): its cancellation fields open
        {"3006", u"003"_s, u"S "_s, {195},
         {{"DBCHVCAN", true, Branco}, {"DBSATCAN", true, Branco}, {"Edfilcli", true, Info}},
         false},
        // model 1: no consumer document, and its zeros tick the box
        {"3007", u"001"_s, u"2 "_s, {},
         {{"ck_docnfp", false, Cinza}, {"ed_docnfp", false, Cinza}, {"DBCHVCAN", false, Cinza}},
         true},
        // model 55 with the zeros: the box ticked and open, the document closed
        {"3005", u"001"_s, u"1 "_s, {331},
         {{"ck_docnfp", true, Branco}, {"ed_docnfp", false, Cinza}, {"ed_IndFil", false, Cinza}},
         true},
    };
    Abre();
    // the notes of ECF 002 share their number: the search opens, and counter 30 is taken
    aoMostrar = [&](QDialog &) {
        ASSERT_TRUE(dmNF->qr_DinLocalizaNF().Locate(u"CNT_RO"_s, 30));
        QTest::keyClick(nf->Grade(), Qt::Key_F12);
    };
    for (const Caso &c : casos) {
        Permite(c.permissoes);
        Carrega(c.ecf, c.serie, QString::fromLatin1(c.nota));
        ASSERT_EQ(Documento(), QString::fromLatin1(c.nota));
        std::vector<Controle> todos = sempre;
        todos.insert(todos.end(), c.controles.begin(), c.controles.end());
        for (const Controle &e : todos) {
            QWidget *w = W<QWidget>(e.nome);
            const QString quando = u"%1 %2 (%3 permissões)"_s.arg(QLatin1String(c.nota), QLatin1String(e.nome))
                                       .arg(c.permissoes.size());
            EXPECT_EQ(w->isEnabled(), e.habilitado) << quando.toStdString();
            // buttons and check boxes keep their own look
            if (!qobject_cast<QAbstractButton *>(w)) {
                const QColor cor = e.cor == Info ? CorObrigatorio() : e.cor == Branco ? CorHabilitado() : CorDesabilitado();
                EXPECT_EQ(CorControle(w), cor) << quando.toStdString();
            }
        }
        EXPECT_EQ(W<QCheckBox>("ck_docnfp")->isChecked(), c.docnfpMarcado) << c.nota;
        EXPECT_EQ(W<QWidget>("btCliente")->isVisibleTo(tela), W<QWidget>("Maskcli")->isEnabled()) << c.nota;
        EXPECT_EQ(W<QLineEdit>("DBCHVCAN")->isReadOnly(), !W<QWidget>("DBCHVCAN")->isEnabled()) << c.nota;
        EXPECT_FALSE(W<QLineEdit>("DBCHAVEA")->isReadOnly()) << c.nota;
    }
}

TEST_F(TelaNotaTest, DocumentsThatDoNotExistAndALoadThatFails)
{
    suite->Exec(uR"(INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filusu, codusu, filven, codven,
                    filpgt, codpgt, filcli, codcli, codnat, codctr)
                    VALUES ('001', '      7401', '074', '1 ', '  7401', 1, '001', '     2', '001', '     3', '001', '  1',
                            '001', '   302', 5102, NULL),
                           ('001', '      7402', '074', '1 ', '  7402', 1, '001', '     2', '001', '     3', '001', '  1',
                            '001', '   302', 5102, '1'))"_s);
    Abre();
    const auto confereVazia = [&](const char *quando) {
        EXPECT_EQ(Documento(), QString()) << quando;
        EXPECT_FALSE(W<QWidget>("btOk")->isEnabled()) << quando;
        EXPECT_FALSE(W<QWidget>("btnFinanceiro")->isEnabled()) << quando;
        EXPECT_FALSE(W<QWidget>("btDesfaz")->isEnabled()) << quando;
        EXPECT_FALSE(W<QWidget>("Maskcli")->isEnabled()) << quando;
        EXPECT_EQ(CorControle(W<QWidget>("Maskcli")), CorDesabilitado()) << quando;
        EXPECT_EQ(W<QComboBox>("cb_EndEnt")->count(), 0) << quando;
        EXPECT_EQ(Texto("NOMCLI"), QString()) << quando;
        EXPECT_TRUE(tela->updatesEnabled()) << quando;
    };

    // a document without its business unit
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    Carrega(u"074"_s, u"1 "_s, u"7401"_s);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).text, u"Esta nota não existe!"_s);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
    EXPECT_EQ(respostas.Shown().at(0).flags, mb::OK + mb::ICONWARNING);
    confereVazia("sem unidade de negócios");

    // a document another station removed between the search and the load
    respostas.Clear();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    Localizadores &loc = LocalizadoresPrograma();
    const auto pesquisa = loc.AbreLocalizaNF;
    loc.AbreLocalizaNF = [&](QString &f, QString &s, QString &e, QString &n, int &c) {
        const bool achou = pesquisa(f, s, e, n, c);
        suite->Exec(u"DELETE FROM tt_ven WHERE sequen = '      7402'"_s);
        return achou;
    };
    Carrega(u"074"_s, u"1 "_s, u"7402"_s);
    loc.AbreLocalizaNF = pesquisa;
    EXPECT_EQ(respostas.Texts(), QStringList{u"Esta nota não existe!"_s});
    confereVazia("removido");

    // a load that fails after the header was read: its text, then the screen empty
    respostas.Clear();
    suite->Exec(u"ALTER TABLE tt_chr RENAME TO tt_chr_fora"_s);
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    suite->Exec(u"ALTER TABLE tt_chr_fora RENAME TO tt_chr"_s);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_TRUE(respostas.Shown().at(0).text.startsWith(u"Erro ao abrir nota fiscal.\n\r"_s))
        << respostas.Shown().at(0).text.toStdString();
    EXPECT_TRUE(respostas.Shown().at(0).text.contains(u"tt_chr"_s));
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Erro"_s);
    EXPECT_FALSE(dm->Venda->Active());
    EXPECT_FALSE(dm->qrDin_Itens->Active());
    confereVazia("erro");
    // and the next load works again
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    EXPECT_EQ(Documento(), u"3001"_s);
}

TEST_F(TelaNotaTest, AReloadWithUnsavedChangesAsksFirst)
{
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    // without changes the kit choice reloads at once
    tela->DefineKit(1);
    EXPECT_EQ(tela->KitEscolhido(), 1);
    EXPECT_TRUE(respostas.Texts().isEmpty());

    auto *chave = W<QLineEdit>("DBCHAVEA");
    chave->setFocus();
    chave->clear();
    QTest::keyClicks(chave, u"999"_s);
    ASSERT_TRUE(tela->DocumentoAlterado());
    const QString pergunta = u"Foram alterados dados da venda. Deseja abandonar as alterações?"_s;

    // No keeps the document, the edit and the kit choice; for the kit, the number and "&Busca"
    respostas.Queue(mb::IDNO);
    tela->DefineKit(2);
    respostas.Queue(mb::IDNO);
    Chave(u"001"_s, u"001"_s, u"1 "_s, u"3004"_s);
    tela->EdnotaExit();
    aoMostrar = [&](QDialog &) {
        ASSERT_TRUE(dmNF->qr_DinLocalizaNF().Active());
        QTest::keyClick(nf->Grade(), Qt::Key_F12);
    };
    respostas.Queue(mb::IDNO);
    Chave(u"001"_s, u"002"_s, u"1 "_s, u"3002"_s);   // two counters: the search opens
    tela->EdnotaExit();
    aoMostrar = nullptr;
    EXPECT_EQ(respostas.Texts(), QStringList(3, pergunta));
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Abandono de alteração"_s);
    EXPECT_EQ(Documento(), u"3001"_s);
    EXPECT_EQ(dm->Venda->FieldByName(u"CHAVEA"_s).AsString(), u"999"_s);
    EXPECT_EQ(tela->KitEscolhido(), 1);
    EXPECT_EQ(W<MaskEdit>("Ednota")->Texto(), u"  3001"_s);
    EXPECT_EQ(W<MaskEdit>("EdECF")->Texto(), u"001"_s);

    // a search cancelled asks nothing and keeps everything
    respostas.Clear();
    tela->btBuscaClick();
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Documento(), u"3001"_s);
    EXPECT_TRUE(tela->DocumentoAlterado());

    // Yes loads again: the stored value is back
    respostas.Queue(mb::IDYES);
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{pergunta});
    EXPECT_EQ(Documento(), u"3001"_s);
    EXPECT_EQ(dm->Venda->FieldByName(u"CHAVEA"_s).AsString(), u"35260312345678000190550010000030011000030011"_s);
    EXPECT_FALSE(tela->DocumentoAlterado());
}

TEST_F(TelaNotaTest, KeysOfTheScreen)
{
    QStringList passos;
    DefineExtensaoConNot([&] { return std::make_unique<Gravador>(&passos); });
    Abre();
    tela->activateWindow();
    QApplication::setActiveWindow(tela);
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    passos.clear();

    // F12 saves wherever the focus is
    QTest::keyClick(W<QWidget>("DBCHAVEA"), Qt::Key_F12);
    EXPECT_EQ(passos, QStringList{u"Salva+"_s});
    W<QPushButton>("btOk")->click();
    EXPECT_EQ(passos.size(), 2);

    // Enter moves on and never reaches the observations
    auto *obs = W<QPlainTextEdit>("rtObs");
    obs->setFocus();
    const QString antes = obs->toPlainText();
    QTest::keyClick(obs, Qt::Key_Return);
    EXPECT_EQ(obs->toPlainText(), antes);
    EXPECT_NE(QApplication::focusWidget(), obs);
    // and they hold 3500 characters at most
    obs->setPlainText(QString(3600, u'x'));
    EXPECT_EQ(obs->toPlainText().size(), 3500);

    // F4: "&Busca" clears the key and opens the search empty
    QTest::keyClick(W<QWidget>("DBCHAVEA"), Qt::Key_F4);
    EXPECT_EQ(dialogos, QStringList{u"frmLocalizaNF"_s});
    EXPECT_EQ(W<MaskEdit>("Ednota")->Texto().trimmed(), QString());
    EXPECT_EQ(W<QComboBox>("Edfilial")->currentIndex(), -1);
    EXPECT_EQ(Documento(), u"3001"_s);

    // Esc closes; with a change only after Yes
    W<QLineEdit>("DBPROAUT")->setFocus();
    QTest::keyClicks(W<QWidget>("DBPROAUT"), u"1"_s);
    ASSERT_TRUE(tela->DocumentoAlterado());
    respostas.Queue(mb::IDNO);
    QTest::keyClick(W<QWidget>("DBCHAVEA"), Qt::Key_Escape);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Foram alterados dados da venda. Deseja abandonar as alterações?"_s});
    respostas.Queue(mb::IDYES);
    QTest::keyClick(W<QWidget>("DBCHAVEA"), Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_FALSE(dm->Venda->Active());
    EXPECT_FALSE(dm->qrLanca->Active());
    EXPECT_TRUE(passos.contains(u"Fecha"_s));
}

// The print flag is set when the screen is shown: F12 on a fresh screen saves and prints.
TEST_F(TelaNotaTest, F12OnAFreshScreenSavesAndPrints)
{
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    QTest::keyClick(W<QWidget>("Ednota"), Qt::Key_F12);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(dialogos, QStringList{u"FRMRELATORIOS"_s});
    // saved: the screen is empty again
    EXPECT_EQ(Documento(), QString());
    EXPECT_FALSE(W<QWidget>("btOk")->isEnabled());
}

TEST_F(TelaNotaTest, CreationShowAndLoadCallTheTabsInOrder)
{
    QStringList passos;
    DefineExtensaoConNot([&] { return std::make_unique<Gravador>(&passos); });
    suite->Exec(uR"(INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filusu, codusu, filven, codven,
                    filpgt, codpgt, filcli, codcli, codnat, codctr)
                    VALUES ('001', '      7501', '075', 'CC', '  7501', 1, '001', '     2', '001', '     3', '001', '  4',
                            '001', '   302', 5102, '1'))"_s);
    for (const bool multiplos : {false, true}) {
        SCOPED_TRACE(multiplos ? "vários vendedores" : "um vendedor");
        // with the external NF-e program (SISDFE 1) or without a messaging set
        suite->Exec(u"UPDATE tt_cfg SET mult_vendedores = '%1', sisdfe = %2"_s.arg(multiplos ? u"T"_s : u"F"_s,
                                                                                  multiplos ? u"'1'"_s : u"NULL"_s));
        passos.clear();
        Abre();
        EXPECT_EQ(passos, (QStringList{u"AoCriar"_s, u"AoMostrar"_s}));
        EXPECT_EQ(tela->MultiplosVendedores, multiplos);
        EXPECT_EQ(tela->MensageriaNFe, multiplos);
        EXPECT_EQ(Aba("tbVendedores") >= 0, multiplos);
        EXPECT_FALSE(W<QTabWidget>("pgNota")->isTabVisible(Aba("tbVendasFaturadas")));
        EXPECT_TRUE(tela->ImprimeAoSalvar);
        EXPECT_FALSE(tela->OrdemAlfabetica);
        delete tela;
        tela = nullptr;
    }

    Abre();
    passos.clear();
    // postings and a cheque, the feature "CEE" present
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    EXPECT_EQ(passos, (QStringList{u"CarregaItens"_s, u"AbreParcelas"_s, u"AbrePersonalizados:4"_s,
                                   u"PreenchePainelPersonalizado"_s, u"MudancaParcela+"_s, u"AbreHistorico+"_s,
                                   u"AbreCartas+"_s, u"HabilitaEdicao+"_s}));
    EXPECT_TRUE(W<QTabWidget>("pgNota")->isTabEnabled(Aba("tbCartaCorrecao")));
    EXPECT_EQ(W<QTabWidget>("pgNota")->currentIndex(), 0);

    // no postings nor cheques, no feature: no instalment step, no letters
    suite->Exec(u"DELETE FROM tt_fun WHERE nomfun = 'CEE'"_s);
    passos.clear();
    Carrega(u"001"_s, u"1 "_s, u"3005"_s);
    suite->Exec(u"INSERT INTO tt_fun (nomfun) VALUES ('CEE')"_s);
    EXPECT_EQ(passos, (QStringList{u"CarregaItens+"_s, u"AbreParcelas+"_s, u"AbrePersonalizados:1+"_s,
                                   u"PreenchePainelPersonalizado+"_s, u"AbreHistorico+"_s, u"HabilitaEdicao+"_s}));
    EXPECT_TRUE(W<QWidget>("pgDetalheParcela")->isHidden());
    // a sale without postings gets none added by the load
    EXPECT_TRUE(dm->qrLanca->IsEmpty());
    EXPECT_EQ(dm->qrLanca->State(), DataSetState::Browse);
    EXPECT_FALSE(W<QTabWidget>("pgNota")->isTabEnabled(Aba("tbCartaCorrecao")));
    EXPECT_FALSE(W<QTabWidget>("pgNota")->isTabVisible(Aba("tbVendasFaturadas")));

    // a billing document of current-account sales shows its billed sales
    passos.clear();
    Carrega(u"075"_s, u"CC"_s, u"7501"_s);
    EXPECT_TRUE(passos.contains(u"AbreVendasFaturadas+"_s)) << passos.join(u","_s).toStdString();
    EXPECT_TRUE(W<QTabWidget>("pgNota")->isTabVisible(Aba("tbVendasFaturadas")));

    // "&Desfaz" without changes resets at once
    passos.clear();
    W<QPushButton>("btDesfaz")->setEnabled(true);
    W<QPushButton>("btDesfaz")->click();
    EXPECT_EQ(passos, QStringList{u"Limpa"_s});
    EXPECT_EQ(Documento(), QString());
    EXPECT_FALSE(W<QTabWidget>("pgNota")->isTabVisible(Aba("tbVendasFaturadas")));
    EXPECT_TRUE(respostas.Texts().isEmpty());
}

TEST_F(TelaNotaTest, AnotherCustomerTakesTheFirstAddressOfEachList)
{
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    ASSERT_TRUE(W<QWidget>("Maskcli")->isEnabled());

    // a code that does not exist opens the partner search; cancelled, nothing changes
    tela->AtribuiCliente(u"001"_s, u"   999"_s);
    EXPECT_EQ(dialogos, QStringList{u"frmAchaPar"_s});
    EXPECT_EQ(dm->Venda->FieldByName(u"CODCLI"_s).AsString(), u"   301"_s);
    EXPECT_FALSE(tela->DocumentoAlterado());

    tela->AtribuiCliente(u"001"_s, u"   302"_s);
    const Query &v = *dm->Venda;
    EXPECT_EQ(v.FieldByName(u"CODCLI"_s).AsString(), u"   302"_s);
    EXPECT_EQ(Texto("NOMCLI"), u"ROBERTO CARLOS"_s);
    EXPECT_EQ(Texto("Maskcli"), u"   302"_s);
    for (const char *coluna : {"ENT", "COB", "FAT"}) {
        EXPECT_EQ(v.FieldByName(u"FIL"_s + QLatin1String(coluna)).AsString(), u"001"_s) << coluna;
        EXPECT_EQ(v.FieldByName(u"END"_s + QLatin1String(coluna)).AsInteger(), 1) << coluna;
    }
    EXPECT_EQ(W<QComboBox>("cb_EndCob")->currentText(), u"SÃO PAULO/RESIDENCIAL/001/987.654.321-00/SP"_s);
    EXPECT_TRUE(W<QPushButton>("btDesfaz")->isEnabled());
    EXPECT_TRUE(tela->DocumentoAlterado());
}
