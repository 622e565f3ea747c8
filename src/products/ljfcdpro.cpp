/*
 * Drives the product screen: ties its widgets to the data module's queries by name, switches
 * between a header state and an edit state, and takes a product through load, save, undo and
 * close. The constructor builds and wires the widgets; FormCreate then opens the tables, reads
 * configuration and permissions, and leaves the screen in the header state. New, the search and
 * leaving the code box each load through CarregaProduto, while OK and the closing question store
 * through Salva. saidaCodigoLigada_ keeps a load from starting another through the focus changes
 * it causes, and alteracoesPendentes decides whether undo and close must ask first.
 */
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljuclass.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljutravacontroles.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/verticalscroll.h"
#include "products/ljdcdpro.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPair>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

using namespace Qt::StringLiterals;

// Points to the form built last; the destructor clears it only if it still points to the form
// being destroyed, so an older form going away does not hide a newer one.
TfrmProduto *frmProduto = nullptr;
bool TfrmProduto::ProdutoNovo = false;
// Turned on once New has finished, and off again by undo or by closing without saving. Static, so
// the value outlives a single form.
bool TfrmProduto::AvisoUnidade = false;
// Emptied in both FormCreate and FormClose: being static, it would otherwise carry entries from
// one opening of the screen to the next.
QStringList TfrmProduto::ListaGrade;

namespace {

const QString kPerguntaDesfaz = u"Foram alterados dados do produto. Deseja abandonar as alterações?"_s;
// Yes means save here, while Yes to kPerguntaDesfaz means discard; the two answers must not be
// handled by shared code.
const QString kPerguntaFecha = u"Foram alterados dados do produto. Deseja gravar as alterações antes de sair da tela?"_s;
// Key under which the insert, update and delete permissions are asked for and the next product
// code is generated.
const QString kTabela = u"PRO"_s;

// The stock list of the product per branch and sub-stock, a kit item showing its kit balance.
const QStringList kTextoEstoque{
    u"SELECT COALESCE(SAL.CODFIL,'')||'('||COALESCE(DFIL.NOMFIL,'')||')' AS NOMFIL,"_s,
    u"       SAL.CODFIL, SAL.QTDREP, SAL.PTOPED, SAL.QTDMIN, SAL.QTDMAX,"_s,
    u"       SAL.RESERV, SAL.FILMAT, SAL.CODMAT,"_s,
    u"       SAL.CODCOR, SAL.CODTAM, SAL.SEQUEN, SAL.CODMUL, SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3,"_s,
    u"       SAL.REPCMP, SAL.PRECMP, SAL.MOVEST, SAL.MOVEST AS OLDMOVEST, SAL.FAZCMP, SAL.FLGATI,"_s,
    u"       CASE WHEN KIT.FILMAT IS NULL"_s,
    u"            THEN SAL.QTDEST"_s,
    // the kit balance worked out for kits only: it costs a read of the day's balance per row
    u"            ELSE MIN(CASE WHEN KIT.FILMAT IS NOT NULL THEN SALDOKIT(TRUNC(AGORA()),GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM,SAL.CODFIL,SAL.CODMUL) END)"_s,
    u"         END AS QTDEST,"_s,
    u"       MUL.DESMUL, GRA.REFPRO"_s,
    u"  FROM TD_FIL DFIL INNER JOIN TT_SAL SAL ON DFIL.CODFIL = SAL.CODFIL"_s,
    u"                   INNER JOIN TD_MUL MUL ON SAL.CODMUL = MUL.CODTAB"_s,
    u"                   INNER JOIN TT_GRA GRA ON GRA.FILMAT = SAL.FILMAT AND GRA.CODMAT = SAL.CODMAT"_s,
    u"                                        AND GRA.CODCOR = SAL.CODCOR AND GRA.CODTAM = SAL.CODTAM"_s,
    u"                    LEFT JOIN TT_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT"_s,
    u"                                        AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM"_s,
    u" WHERE SAL.FILMAT = :FILMAT"_s,
    u"   AND SAL.CODMAT = :CODMAT"_s,
    u"   AND ((MUL.MULATI = 'T') OR (QTDEST <> 0))"_s,
    u"GROUP BY SAL.CODFIL, DFIL.NOMFIL,"_s,
    u"       SAL.CODFIL, SAL.QTDREP, SAL.PTOPED, SAL.QTDMIN, SAL.QTDMAX, SAL.CODMUL,"_s,
    u"       SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.SEQUEN, MUL.DESMUL,"_s,
    u"       SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3,SAL.RESERV, KIT.FILMAT, SAL.QTDEST, SAL.REPCMP, SAL.MOVEST, SAL.PRECMP,GRA.REFPRO, SAL.FAZCMP, SAL.FLGATI"_s,
    u" ORDER BY SAL.CODFIL, MUL.DESMUL"_s,
};

// Controls bound to a field: component name, dataset (by name in the module), field.
struct Ligacao {
    const char *controle;
    // Object name of a query anywhere below the data module; ligaControles resolves it at run
    // time, so renaming the query there means changing it here too.
    const char *dataSet;
    // Null in kGrades, since a grid shows the whole dataset and not one field.
    const char *campo;
};
// The widget's class, not this table, decides how an entry is bound: edit, combo, check box or
// date. A name that matches no such widget is passed over without an error.
const Ligacao kLigacoes[] = {
    {"edDESMAT", "Produto", "DESMAT"},       {"edREFBAS", "Produto", "REFBAS"},
    {"cbTipo", "Produto", "TIPPRO"},         {"cbDATCAD", "Produto", "DATCAD"},
    {"cbDepto", "Produto", "DEPART"},        {"cb_Unidad", "Grade", "UNIDAD"},
    {"cb_Unifor", "Grade", "UNIFOR"},      {"cbFILMAR", "Produto", "FILMAR"},
    {"DBPRODUTOR", "Produto", "CODMAR"},     {"DBMARPRODUTOR", "Produto", "ITEMAR"},
    {"cbABC", "Produto", "CLSABC"},          {"cbXYZ", "Produto", "CLSXYZ"},
    {"cbSaz", "Produto", "CODSAZ"},          {"cbCTR", "Produto", "CODCTR"},
    {"cbCODSRV", "Produto", "CODSRV"},       {"cbBrinde", "Produto", "BRINDE"},
    {"cbEtique", "Produto", "ETIQUE"},       {"cb_montar", "Produto", "MONTAR"},
    {"DBTIPDOC", "Produto", "TIPDOC"},       {"DBCODIMG", "Produto", "CODIMG"},
    {"DBCODANP", "Produto", "CODANP"},       {"DBCODRGC", "Produto", "CODRGC"},
    {"cb_origempro", "Produto", "ORIPRO"},   {"cb_Finalidade", "Produto", "CODFPS"},
    {"cb_SITIPI", "Produto", "SITIPI"},      {"cb_CODENQ", "Produto", "CODENQ"},
    {"cb_SITPIS", "Produto", "SITPIS"},      {"cb_SITCOF", "Produto", "SITCOF"},
    {"cbRESIPI", "Produto", "RESIPI"},       {"cbRESIRR", "Produto", "RESIRR"},
    {"DB_VLRPIS", "Produto", "VLRPIS"},      {"DB_VLRCOF", "Produto", "VLRCOF"},
    {"DB_VENPIS", "Produto", "VENPIS"},      {"DB_VENCOF", "Produto", "VENCOF"},
    {"db_SUBFRE", "Produto", "SUBFRE"},      {"db_IIPTPR", "Produto", "IIPTPR"},
    {"db_ARRTRU", "Produto", "ARRTRU"},      {"DBDESECO", "Produto", "DESECO"},
    {"chDECIMA", "Produto", "DECIMA"},       {"chContrato", "Produto", "CONTRA"},
    {"chBALSIM", "Produto", "BALSIM"},       {"ckCONTRO", "Produto", "CONTRO"},
    {"DBESTCHE", "Produto", "ESTCHE"},       {"chSugSer", "Produto", "SUGSER"},
    {"edPerSer", "Produto", "PERSER"},       {"cbClasse1", "Produto", "CLASS1"},
    {"cbClasse2", "Produto", "CLASS2"},      {"cbClasse3", "Produto", "CLASS3"},
    {"cbClasse4", "Produto", "CLASS4"},      {"DBRESICM", "qrIUF", "RESICM"},
    {"DBSUBTRI", "qrIUF", "SUBTRI"},         {"DBLUCSUB", "qrIUF", "LUCSUB"},
    {"edDESECF", "Produto", "DESECF"},       {"edESPMAT", "Produto", "ESPMAT"},
    {"edDESWEB", "Produto", "DESWEB"},
    {"DBRETCOF", "Produto", "RETCOF"},       {"chEntreg", "Produto", "ENTREG"},
    {"chVALEST", "Produto", "VALEST"},       {"chNumExt", "Produto", "NUMEXT"},
    {"DBUSALOT", "Produto", "USALOT"},       {"cb_lpc", "Produto", "CODLPC"},
    {"DBFLGRED", "qrIUF", "FLGRED"},         {"DBCALSUB", "qrIUF", "CALSUB"},
};
const Ligacao kGrades[] = {
    {"gdGrade", "Grade", nullptr},      {"gdKit", "Kit", nullptr},           {"gdPreco", "Preco", nullptr},
    {"gdPxF", "PxF", nullptr},          {"ICM", "RefCompra", nullptr},         {"gdDescon", "Descontos", nullptr},
    {"gdestoque", "qr_Estoque", nullptr}, {"gd_Nut", "qr_Nut", nullptr},     {"gd_Itp", "qr_Itp", nullptr},
    {"gdRefVenda", "RefVenda", nullptr}, {"gdIUF", "qrIUF", nullptr},
    {"gd_Imu", "qrIMU", nullptr},       {"gdIFornecedor", "qrIFO", nullptr},
    {"gdSimilares", "Similares", nullptr}, {"GridVarCusto", "qrCusto", nullptr},
};

// The columns the frame's grids start with (the tabs lay out the rest).
const QList<QPair<const char *, QStringList>> kColunas{
    {"gdGrade", {u"REFPRO\t20\tReferência"_s, u"DESCOR\t12\tDivisão"_s, u"DESTAM\t10\tSub-divisão"_s,
                 u"GRAATI\t5\tAtivo"_s, u"UNIDAD\t6\tUnidade"_s, u"PRECOM\t12\tPreço de compra"_s,
                 u"CUSREP\t12\tCusto reposição"_s, u"DOCUME\t18\tDocumento"_s, u"DATA\t18\tData"_s}},
};

} // namespace

// Order matters: setupUi and the data module come before ligaControles, which looks both up by
// name, and the event filters come last, so that widgets made by the steps before are covered.
TfrmProduto::TfrmProduto(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmProduto)
{
    ui->setupUi(this);
    setObjectName(u"frmProduto"_s);
    criaCaracterizacao();
    setAttribute(Qt::WA_DeleteOnClose);
    // An existing module is shared and outlives the form; otherwise the form creates one as its
    // child, and Qt deletes it together with the form.
    dm_ = dmProduto ? dmProduto : new TdmProduto(this);
    frmProduto = this;
    ui->EditCodigo->SetEditMask(u"99999;1; "_s);
    ui->EditCodigo->setMaxLength(5);
    // the header's branch: the list shows each branch with its name, the field holds its code
    // alone, as typed or as chosen
    ui->EditFilial->setEditable(true);
    // A code typed and confirmed with Enter must not become a new entry of the branch list.
    ui->EditFilial->setInsertPolicy(QComboBox::NoInsert);
    // Qt's default completer would complete the typed code from the list texts, which carry the
    // branch names.
    ui->EditFilial->setCompleter(nullptr);
    // Keeps the box about four characters wide; the long names would otherwise stretch the header.
    ui->EditFilial->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->EditFilial->setMinimumContentsLength(4);
    connect(ui->EditFilial, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The index turns to -1 when the list is cleared or nothing is selected; the typed text is
        // left alone then.
        if (i >= 0)
            ui->EditFilial->setEditText(ui->EditFilial->itemData(i).toString());
    });
    ligaControles();
    ligaTela();
    ligaMudancaUnidade(true);
    ligaPaginas();
    criaGrade();
    criaPrecos();
    montaImpostos();
    ligaDesativacao();
    ligaApagaGrade();
    criaCamposPagina();
    // the characteristics are taller than a 1366 x 768 screen's work area: they scroll
    ScrollVertically(ui->pnCaracteristicas);
    ligaIndicesProducao();
    ligaNutricao();
    ligaComandos();
    criaFornecedores();
    criaSugestoes();
    criaReferencias();
    connect(ui->btNovo, &QAbstractButton::clicked, this, [this] { btNovoClick(); });
    connect(ui->btBusca, &QAbstractButton::clicked, this, [this] { btBuscaClick(); });
    connect(ui->btDesfaz, &QAbstractButton::clicked, this, [this] { btDesfazClick(); });
    connect(ui->btOk, &QAbstractButton::clicked, this, [this] { btOkClick(); });
    // Only widgets that exist now get the filter. One created later needs its own
    // installEventFilter call, or its keys and focus changes bypass eventFilter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);
}

TfrmProduto::~TfrmProduto()
{
    // The callbacks set by ligaTela capture this form. A shared module lives on, so they are
    // dropped before they could call into a destroyed object.
    if (dm_)
        dm_->tela = {};
    if (frmProduto == this)
        frmProduto = nullptr;
    delete contadorDescontos_;
    delete ui;
}

// Binds the widgets listed in kLigacoes and kGrades to their queries. Both sides are found by
// object name, so this needs the finished widgets and dm_.
void TfrmProduto::ligaControles()
{
    auto dataSet = [this](const char *nome) { return dm_->findChild<Query *>(QString::fromLatin1(nome)); };
    for (const Ligacao &l : kLigacoes) {
        QWidget *w = findChild<QWidget *>(QString::fromLatin1(l.controle));
        Query *q = dataSet(l.dataSet);
        const QString campo = QString::fromLatin1(l.campo);
        if (auto *e = qobject_cast<DBEdit *>(w)) {
            e->SetDataField(q, campo);
            // as many characters as the column holds
            connect(q, &Query::opened, e, [e, q, campo] {
                // The size is known only once the query is open, so the limit is set at each
                // opening. A text column of size 60 gives 60; a number, a missing field or size 0
                // gives 32767, Qt's own default.
                const Field *f = q->FindField(campo);
                const bool texto = f && (f->DataType() == FieldType::String || f->DataType() == FieldType::FixedChar);
                e->setMaxLength(texto && f->Size() > 0 ? f->Size() : 32767);
            });
        } else if (auto *c = qobject_cast<DBComboBox *>(w))
            c->SetDataField(q, campo);
        else if (auto *k = qobject_cast<DBCheckBox *>(w)) {
            // A checked box stands for T in the column and an unchecked one for F.
            k->SetValues(u"T"_s, u"F"_s);
            k->SetDataField(q, campo);
        } else if (auto *d = qobject_cast<DBDateEdit *>(w))
            d->SetDataField(q, campo);
    }
    for (const Ligacao &l : kGrades)
        if (auto *g = findChild<DBGrid *>(QString::fromLatin1(l.controle)))
            g->SetDataSet(dataSet(l.dataSet));
    // The grid found is used directly, so each name in kColunas must belong to a DBGrid of this
    // form.
    for (const auto &[grade, colunas] : kColunas)
        findChild<DBGrid *>(QString::fromLatin1(grade))->SetSelected(colunas);
}

// Gives the data module its way back to the screen: it calls these functions and needs no
// knowledge of the widgets. Each captures this, which is why the destructor resets the whole set.
void TfrmProduto::ligaTela()
{
    TdmProduto::Tela &t = dm_->tela;
    t.SubdivisaoSaldo = [this] { return subdivisaoSaldo_; };
    t.HabilitaAba = [this](const QString &aba, bool on) {
        // The tab is named by its page's object name; an unknown name changes nothing.
        if (QWidget *w = ui->pcGrade->findChild<QWidget *>(aba))
            ui->pcGrade->setTabEnabled(ui->pcGrade->indexOf(w), on);
    };
    t.MostraAbaItens = [this] { mostraPagina(ui->pcGrade, ui->tsItens); };
    t.HabilitaTipoGrade = [this](bool on) { ui->cbGrade->setEnabled(on); };
    t.BloqueiaGrade = [this](bool trava) { Bloqueia(trava, 2); };
    t.AbaGradeVisivel = [this] { return ui->pcGeral->currentWidget() == ui->tsgrade; };
    t.MostraPainelSugestao = [this](const QString &tipo) { ConfiguraSugestao(tipo); };
    t.RotulosClasses = [this](const QStringList &textos) {
        QLabel *rotulos[] = {ui->laClass1, ui->laClass2, ui->laClass3, ui->laClass4};
        // Bounded on both sides: texts beyond the fourth are ignored, and with fewer than four the
        // remaining labels keep what they show.
        for (int i = 0; i < 4 && i < textos.size(); ++i)
            rotulos[i]->setText(textos.at(i));
    };
}

// ---------------------------------------------------------------- creation

void TfrmProduto::FormCreate()
{
    edicao_ = false;
    ListaGrade.clear();
    estadosFiliais_.clear();
    // Comes before instalaEstoque, so this bulk opening does not run the stock statement.
    AbreFechaTabelas(*dm_, 1);
    dm_->qr_CTA_VENEST->Open();
    dm_->qr_CTA_COMEST->Open();
    textoTipoGrade_.clear();
    subdivisaoSaldo_ = false;
    leConfiguracao();
    // Replaces the counter of an earlier run, so that a repeated FormCreate does not leak it;
    // deleting null does nothing.
    delete contadorDescontos_;
    contadorDescontos_ = new TSequence(0);
    if (Field *numdes = dm_->Descontos->FindField(u"NUMDES"_s))
        numdes->SetReadOnly(true);
    PreencheComboDominio(ui->cbTipoDescon, 51);
    TravaCabecalho(true);
    instalaEstoque();
    const bool servicos = SugereServicos();
    ui->lbSugSer->setVisible(servicos);
    ui->chSugSer->setVisible(servicos);
    ui->edPerSer->setVisible(servicos);
    // The three permissions must be known before DefineEdicao at the end, which works out the
    // buttons from them.
    podeIncluir_ = PermiteOperacaoTabela(&SessionConnection(), kTabela, OperacaoTabela::Incluir);
    podeAlterar_ = PermiteOperacaoTabela(&SessionConnection(), kTabela, OperacaoTabela::Alterar);
    podeExcluir_ = PermiteOperacaoTabela(&SessionConnection(), kTabela, OperacaoTabela::Excluir);
    PreencheComboDominio(ui->EditFilial, 31);
    // the list as wide as the branches' names
    ui->EditFilial->view()->setMinimumWidth(ui->EditFilial->view()->sizeHintForColumn(0) + 8);
    // In an editable combo this only writes the text and leaves the selected index as it is, so
    // the handler that copies the chosen code does not run.
    ui->EditFilial->setCurrentText(FilialTrabalho);
    DefineEdicao(false);
}

// Reads the settings through the main menu's configuration query when there is a menu, otherwise
// through a local one. A failure is shown but does not stop the screen: it goes on with no
// location mask and reference mode 0.
void TfrmProduto::leConfiguracao()
{
    try {
        Query local(&SharedDatabase());
        Query *cfg = &local;
        if (frmMenu)
            cfg = &frmMenu->Configuracao();
        else
            local.SQL().SetText(u"SELECT MASK_LOCALI, PATIPOREF, TIPFAR FROM TT_CFG"_s);
        // Open on an already open query would keep the rows read before; closing first makes it
        // read the current settings.
        cfg->Close();
        cfg->Open();
        mascaraLocal_ = cfg->FieldByName(u"MASK_LOCALI"_s).AsString();
        modoReferencia_ = cfg->FieldByName(u"PATIPOREF"_s).AsInteger();
        modoFarmacia_ = cfg->FieldByName(u"TIPFAR"_s).AsString() == u"T"_s;
        cfg->Close();
    } catch (const std::exception &) {
        ExibeMensagem(u"Erro na abertura da tabela de configuração"_s, u"Erro"_s, TipoMensagem::Erro);
        mascaraLocal_.clear();
        modoReferencia_ = 0;
    }
}

// Puts the stock statement into the module's query and leaves it closed, with both key parameters
// set, until someone fills in a product and opens it.
void TfrmProduto::instalaEstoque()
{
    Query &q = *dm_->qr_Estoque;
    q.Close();
    q.SQL().Assign(kTextoEstoque);
    q.ParamByName(u"FILMAT"_s).SetAsString(QString());
    q.ParamByName(u"CODMAT"_s).SetAsString(QString());
}

// An empty configuration table counts as no, as does any value other than T.
bool TfrmProduto::SugereServicos()
{
    Query q(&SharedDatabase());
    q.SQL().SetText(u"SELECT SUGERE_SERVICOS FROM TT_CFG"_s);
    q.Open();
    return !q.IsEmpty() && q.Fields(0).AsString() == u"T"_s;
}

// Mode 1 opens, any other value closes. FormCreate and FormClose call it as a pair with 1 and 2.
void TfrmProduto::AbreFechaTabelas(QObject &modulo, int modo)
{
    // the tables and queries of the shared database object only: the work query of the session
    // connection holds whatever statement it ran last (an UPDATE after a save)
    for (Query *q : modulo.findChildren<Query *>(Qt::FindDirectChildrenOnly)) {
        // A query without a Tag property reads as 0 and takes part; Tag 1 keeps a query out of
        // both the opening and the closing.
        if (q->property("Tag").toInt() == 1 || q->Layer() != AccessLayer::BDE)
            continue;
        if (modo == 1) {
            // A query already open is left as it stands, so this does not refresh its rows.
            if (!q->Active())
                q->Open();
        } else {
            q->Close();
        }
    }
}

// ---------------------------------------------------------------- view and edit mode

void TfrmProduto::DefineEdicao(bool edicao)
{
    // Header and product panel are never both enabled: either a product is being picked or one is
    // being edited. Rights narrow this further: when editing with insert but no update permission,
    // Duplicate is on and Deactivate is off.
    edicao_ = edicao;
    ui->pnlPai->setEnabled(edicao);
    ui->EditFilial->setEnabled(!edicao);
    // Disabling the code box while it has the focus makes Qt take the focus away, which ends in
    // EditCodigoExit; a load must therefore have saidaCodigoLigada_ off when it gets here.
    ui->EditCodigo->setEnabled(!edicao);
    ui->btDesativa->setEnabled(edicao && podeAlterar_);
    ui->btDesfaz->setEnabled(edicao);
    ui->btOk->setEnabled(edicao);
    ui->btBusca->setEnabled(!edicao);
    ui->btAcha->setEnabled(!edicao);
    ui->sbGerarSug->setEnabled(!edicao);
    ui->btNovo->setEnabled(!edicao && podeIncluir_);
    ui->bt_Duplicar->setEnabled(edicao && podeIncluir_);
    if (edicao) {
        // isEnabled also counts disabled parents, so the panel's state has to be set before this
        // test. Before the form is shown isVisible is false and no focus is moved.
        if (ui->edDESMAT->isEnabled() && ui->edDESMAT->isVisible())
            ui->edDESMAT->setFocus();
    } else if (ui->EditFilial->isEnabled() && ui->EditFilial->isVisible()) {
        ui->EditFilial->setFocus();
    }
    abasIniciais();
}

// Goes back to the first pages, but leaves a disabled tab control on the page it shows.
void TfrmProduto::abasIniciais()
{
    if (ui->pcGeral->isEnabled()) {
        mostraPagina(ui->pcGeral, ui->tsProduto);
        if (ui->pcGrade->isEnabled())
            mostraPagina(ui->pcGrade, ui->tsItens);
    }
}

// Makes the focused editor receive its focus-out, so the exit handlers have run before the caller
// saves, starts a new product or closes.
void TfrmProduto::tiraFoco()
{
    if (QWidget *f = focusWidget())
        f->clearFocus();
}

// ---------------------------------------------------------------- commands

void TfrmProduto::btNovoClick()
{
    tiraFoco();
    // Filling the header and loading the product move the focus; with the flag on, leaving the
    // code box would start a second load.
    saidaCodigoLigada_ = false;
    ProdutoNovo = true;
    mostraPagina(ui->pcGeral, ui->tsProduto);
    setUpdatesEnabled(false);
    // Held until the method ends, so the flag, the repainting and the header are put right also
    // when no code was obtained. AvisoUnidade goes on only here, after the load.
    const auto sempre = LimpezaMostrando([this] {
        saidaCodigoLigada_ = true;
        setUpdatesEnabled(true);
        AvisoUnidade = true;
        TravaCabecalho(false);
    });
    const double codigo = GeraProximoCodigo(true, kTabela, u"Produto"_s, *dm_->Produto, u"FILMAT"_s, u"CODMAT"_s,
                                            FilialTrabalho, 5, true);
    // Zero or less means there is no code to use: the header keeps its text and nothing is loaded.
    if (codigo > 0) {
        ui->EditFilial->setCurrentText(FilialTrabalho);
        // Cast to an integer because QString::number writes a double with six significant digits:
        // 1234567 would come out as 1.23457e+06.
        ui->EditCodigo->setText(QString::number(qint64(codigo)));
        CarregaProduto(true);
        PreencheOpcoesUnicas();
    }
}

// Loads the product picked in the search window. The button is off while that window is open and
// comes back at once if nothing is picked; after a load DefineEdicao decides its state.
void TfrmProduto::btBuscaClick()
{
    ProdutoNovo = false;
    ui->btBusca->setEnabled(false);
    QString filmat, codmat;
    if (!LocalizaProduto(filmat, codmat, false, false)) {
        ui->btBusca->setEnabled(true);
        return;
    }
    ui->EditFilial->setCurrentText(filmat);
    ui->EditCodigo->setText(codmat.trimmed());
    {
        // Inner block so that the flag is on again as soon as the load ends, even if it raises,
        // and before the header is touched.
        saidaCodigoLigada_ = false;
        const auto religa = qScopeGuard([this] { saidaCodigoLigada_ = true; });
        CarregaProduto(false);
    }
    if (podeAlterar_)
        TravaCabecalho(false);
}

// Leaving the code box is what loads a typed code. The flag makes it do nothing while another load
// is running.
void TfrmProduto::EditCodigoExit()
{
    if (!saidaCodigoLigada_)
        return;
    // the load moves the focus again: the edit is left once
    saidaCodigoLigada_ = false;
    const auto religa = qScopeGuard([this] { saidaCodigoLigada_ = true; });
    CarregaProduto(false);
}

// Returns whether the product was stored. When Salva refuses, the method stops there and the
// screen stays in edit with the typed data.
bool TfrmProduto::btOkClick()
{
    tiraFoco();
    salvando_ = true;
    bool gravou = false;
    {
        // Lowers salvando_ also when Salva raises, so a failed save does not leave the form marked
        // as saving.
        const auto baixa = qScopeGuard([this] { salvando_ = false; });
        gravou = Salva();
    }
    if (!gravou)
        return false;
    if (!podeAlterar_)
        TravaControles(ui->pnlPai, TravaModo::Destrava);
    TravaCabecalho(true);
    ui->cbMultiploEstoqueFiltra->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand to make the stock list
    // follow the cleared filter.
    cbMultiploEstoqueFiltraClick();
    return true;
}

bool TfrmProduto::alteracoesPendentes() const
{
    // UpdatesPending covers rows already posted but not yet applied, Modified the row still being
    // typed. A closed query is skipped. A further dataset whose changes should raise the questions
    // has to be added to this list.
    for (Query *q : {dm_->Produto, dm_->Kit, dm_->Grade, dm_->PxF, dm_->qr_Nut, dm_->qr_Itp})
        // a load leaves the product row in edit state: only a value written counts
        if (q->Active() && (q->UpdatesPending() || q->Modified()))
            return true;
    return false;
}

void TfrmProduto::btDesfazClick()
{
    ProdutoNovo = false;
    AvisoUnidade = false;
    // The question appears only if something changed; No returns before any page, row or lock is
    // touched.
    if (alteracoesPendentes()
        && ExibeMensagem(kPerguntaDesfaz, u"Abandono de alteração"_s, TipoMensagem::Pergunta) == mb::IDNO)
        return;
    abasIniciais();
    // The grid row in edit is given up first, while the product it belongs to is still loaded;
    // LimpaNavegador comes afterwards.
    if (dm_->Grade->Editing())
        dm_->Grade->Cancel();
    LimpaNavegador();
    if (!podeAlterar_)
        TravaControles(ui->pnlPai, TravaModo::Destrava);
    DefineEdicao(false);
    TravaCabecalho(true);
    // Closed and reopened so that its rows are read again from the database.
    dm_->qr_CTA_VENEST->Close();
    dm_->qr_CTA_VENEST->Open();
}

// True lets the window close. Without changes, or with OK disabled, it does so without asking.
bool TfrmProduto::FormCloseQuery()
{
    // a value typed and left with Tab is still in the row being edited, as Undo counts it
    if (!alteracoesPendentes() || !ui->btOk->isEnabled())
        return true;
    switch (ExibeMensagem(kPerguntaFecha, u"Aviso"_s, TipoMensagem::PerguntaCancelar)) {
    case mb::IDYES:
        // A save that fails returns false and keeps the window open, so the typed data is not
        // lost.
        return Salva();
    case mb::IDNO:
        AvisoUnidade = false;
        ProdutoNovo = false;
        DefineEdicao(false);
        return true;
    default:
        return false;
    }
}

// FormClose closes the tables, so it may run only after the user has agreed. Once the event is
// accepted, WA_DeleteOnClose destroys the form.
void TfrmProduto::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmProduto::FormClose()
{
    tiraFoco();
    // Remembers the user's choice of hiding the grid in the ini file.
    IniFile(ArquivoIni()).WriteBool(u"PRODUTOS"_s, u"OcultarGrade"_s, ocultarGrade_);
    AbreFechaTabelas(*dm_, 2);
    dm_->qr_CTA_VENEST->Close();
    dm_->qr_CTA_COMEST->Close();
    ListaGrade.clear();
    estadosFiliais_.clear();
}

// ---------------------------------------------------------------- keys

bool TfrmProduto::eventFilter(QObject *objeto, QEvent *evento)
{
    // an open menu keeps its own keys (Esc closes it, Enter chooses)
    if (evento->type() == QEvent::KeyPress && !qobject_cast<QMenu *>(objeto)) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        // A key goes first to the form's shortcuts, then to the Enter handling, then to the digit
        // check; the first to return true consumes it and the widget does not see it.
        if (FormKeyDown(tecla->key(), tecla->modifiers()))
            return true;
        if (FormKeyPress(objeto, tecla->key()))
            return true;
        if (!tecla->text().isEmpty()) {
            // The check gets the character in a variable and marks a refusal by leaving it null or
            // as character 7. Any other change to it is not written back to the event.
            QChar c = tecla->text().at(0);
            LimitaDigitosNumericos(c, objeto);
            if (c.isNull() || c == QChar(7))
                return true;
        }
    } else if (evento->type() == QEvent::FocusOut) {
        // The filter runs before the widget's own focus-out handling. Qt sends this event also
        // when the window loses activation or a popup opens, so these handlers must stand being
        // called repeatedly without the user having left the field.
        if (objeto == ui->EditCodigo)
            EditCodigoExit();
        else if (objeto == ui->edDESMAT || objeto == ui->edDESWEB || objeto->objectName() == u"eddes"_s)
            edDESMATExit();
        else if (objeto == ui->DBPRODUTOR)
            DBPRODUTORExit();
        else if (objeto == ui->cbDATCAD)
            cbDATCADExit();
    } else if (evento->type() == QEvent::FocusIn && objeto == ui->cbDepto) {
        cbDeptoEnter();
    } else if (evento->type() == QEvent::MouseButtonDblClick && objeto == ui->imIMGPRO) {
        imIMGPRODblClick();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

bool TfrmProduto::FormKeyPress(QObject *objeto, int tecla)
{
    // Makes Enter act as Tab. Returning false hands the key back to the widget.
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
        return false;
    auto *w = qobject_cast<QWidget *>(objeto);
    if (!w)
        return false;
    // memos, rich-text editors and grids keep their Enter (also when a grid leaves it to its
    // parents: the focus is what counts)
    for (QWidget *inicio : {w, focusWidget()})
        for (QWidget *p = inicio; p && p != this; p = p->parentWidget())
            if (qobject_cast<QPlainTextEdit *>(p) || qobject_cast<QTextEdit *>(p) || qobject_cast<QAbstractItemView *>(p))
                return false;
    if (QWidget *proximo = w->nextInFocusChain()) {
        // The focus chain is a ring, so the walk ends at w at the latest. With A, a disabled B and
        // C, Enter in A goes to C; fields on hidden pages fail isVisible and are skipped too.
        while (proximo != w && !(proximo->focusPolicy() & Qt::TabFocus && proximo->isEnabled() && proximo->isVisible()))
            proximo = proximo->nextInFocusChain();
        proximo->setFocus(Qt::TabFocusReason);
    }
    return true;
}

// ---------------------------------------------------------------- field operations

void TfrmProduto::CarregaNomeClassificacao()
{
    // Borrows the general work query, so it is closed before its text is replaced and again once
    // the title is read.
    Query &q = UsoGeral();
    q.Close();
    q.SQL().Assign({u"SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO"_s, u"  FROM TT_CFG"_s});
    q.Open();
    ui->gb_class->setTitle(q.FieldByName(u"NOME_CLASSIFICACAO"_s).AsString());
    q.Close();
}

// Uses a query of its own and clears the text when the pair is not found, so no description of an
// earlier classification stays on screen.
void TfrmProduto::CarregaDescricaoClassificacao(const QString &filial, const QString &sequencia)
{
    Query q(&SharedDatabase());
    q.SQL().Assign({u"SELECT CLA.DESCLA"_s, u"  FROM TT_CLA CLA"_s, u" WHERE CLA.CODFIL = :CODFIL"_s,
                    u"   AND CLA.SEQUEN = :SEQUEN"_s});
    q.ParamByName(u"CODFIL"_s).SetAsString(filial);
    q.ParamByName(u"SEQUEN"_s).SetAsString(sequencia);
    q.Open();
    ui->ed_descla->setText(q.IsEmpty() ? QString() : q.FieldByName(u"DESCLA"_s).AsString());
}

// Puts the municipal tax rows back to their default for products of type 0. Rows already in that
// state are skipped, so they are not marked as changed.
void TfrmProduto::AjustaImpostosMunicipais()
{
    // Declared before the first return, so AjustaEdicaoIMU also runs when there is nothing to
    // adjust. Guards end in reverse order: the controls are enabled again before it runs.
    const auto protege = LimpezaMostrando([this] { AjustaEdicaoIMU(); });
    Query &produto = *dm_->Produto;
    // Null is tested apart from the number, so that a product without a type is not taken for type
    // 0.
    if (!produto.Active() || produto.FieldByName(u"TIPPRO"_s).AsInteger() != 0
        || produto.FieldByName(u"TIPPRO"_s).IsNull())
        return;
    Query &imu = *dm_->qrIMU;
    imu.DisableControls();
    const auto libera = qScopeGuard([&imu] { imu.EnableControls(); });
    LiberaIMU();
    for (imu.First(); !imu.Eof(); imu.Next()) {
        // Neutral means SITTRI is N and the five fields below are empty. A row with N but a filled
        // RESISS is therefore still reset.
        bool neutra = imu.FieldByName(u"SITTRI"_s).AsString() == u"N"_s;
        for (const char *c : {"RESISS", "EXIISS", "NATNFS", "TRINFS", "DESRPS"})
            neutra = neutra && imu.FieldByName(QString::fromLatin1(c)).AsString().isEmpty();
        if (neutra)
            continue;
        if (!imu.Editing())
            imu.Edit();
        PadraoIMU();
        imu.Post();
    }
    imu.First();
}

// PERSRV can be typed only when the product has a CODMON and its type is 0. With CODMON filled,
// type 0 opens it, while type 1 or no type locks it.
void TfrmProduto::AjustaPercentualServico()
{
    Query &iuf = *dm_->qrIUF;
    Query &produto = *dm_->Produto;
    if (!iuf.Active() || !produto.Active())
        return;
    Field &persrv = iuf.FieldByName(u"PERSRV"_s);
    if (produto.FieldByName(u"CODMON"_s).IsNull())
        persrv.SetReadOnly(true);
    else
        persrv.SetReadOnly(produto.FieldByName(u"TIPPRO"_s).IsNull()
                           || produto.FieldByName(u"TIPPRO"_s).AsInteger() != 0);
}

// The given codes are the starting point of the search, which overwrites the local copies with the
// choice. Cancelling changes nothing, and neither does a destination other than the two handled
// here.
void TfrmProduto::EscolheMarca(const QString &filial, const QString &codigo, const QString &destino)
{
    QString filmar = filial, codmar = codigo;
    if (!LocalizaProdutor(filmar, codmar))
        return;
    // Captures the codes by reference, so it opens Marca on the chosen producer and not on the
    // starting one.
    auto abreMarca = [this, &filmar, &codmar] {
        Query &marca = *dm_->Marca;
        marca.Close();
        marca.ParamByName(u"FILMAR"_s).SetAsString(filmar);
        marca.ParamByName(u"CODMAR"_s).SetAsString(codmar);
        marca.Open();
    };
    if (destino == u"MARCA"_s) {
        // The product row stays in edit, to be stored by the normal save, whereas the suggestion
        // row below is posted at once.
        Query &produto = *dm_->Produto;
        if (!produto.Editing())
            produto.Edit();
        produto.FieldByName(u"FILMAR"_s).SetAsString(filmar);
        produto.FieldByName(u"CODMAR"_s).SetAsString(codmar);
        produto.FieldByName(u"TIPMAR"_s).SetAsString(u"M"_s);
        abreMarca();
    } else if (destino == u"SUGESTAO"_s) {
        Query &sug = *dm_->qrDin_SugVen;
        if (!sug.Editing())
            sug.Edit();
        sug.FieldByName(u"FILMAR"_s).SetAsString(filmar);
        sug.FieldByName(u"CODMAR"_s).SetAsString(codmar);
        sug.FieldByName(u"TIPMAR"_s).SetAsString(u"M"_s);
        abreMarca();
        // Taken from Marca, which must already be open on the chosen producer; this is why
        // abreMarca runs before it.
        sug.FieldByName(u"NOMCLI"_s).SetValue(dm_->Marca->FieldByName(u"NOMCLI"_s).Value());
        sug.Post();
    }
}

// Rebuilds the list from freshly read rows. CODMAR counts from 0 but is shown from 1: CODMAR 0
// with MARGEM 35.5 appears as "Margem 01: 35,5%", while the item still carries 0.
void TfrmProduto::PreencheMargens(QComboBox *combo)
{
    combo->clear();
    Query &sbt = *dm_->Substituido;
    sbt.Close();
    sbt.Open();
    auto *db = qobject_cast<DBComboBox *>(combo);
    for (sbt.First(); !sbt.Eof(); sbt.Next()) {
        const int codmar = sbt.FieldByName(u"CODMAR"_s).AsInteger();
        // Format g with 15 digits drops trailing zeros; the point it writes is then turned into
        // the decimal comma.
        QString margem = QString::number(sbt.FieldByName(u"MARGEM"_s).AsFloat(), 'g', 15);
        margem.replace(u'.', u',');
        const QString texto = u"Margem %1: %2%"_s.arg(codmar + 1, 2, 10, QLatin1Char('0')).arg(margem);
        if (db)
            db->AddItem(texto, codmar);
        else
            combo->addItem(texto, codmar);
    }
}

// Shows a captured failure where raising is not possible. Being noexcept, it would end the program
// if anything escaped, hence the outer catch around the error box itself.
void TfrmProduto::MostraFalha(const std::exception_ptr &falha) noexcept
{
    if (!falha)
        return;
    try {
        try {
            // Rethrowing is the only way to get at the object behind an exception_ptr; one not
            // derived from std::exception is shown with a general text.
            std::rethrow_exception(falha);
        } catch (const std::exception &e) {
            TfrmMsgDBError::TrataExcecaoAplicacao(e);
        } catch (...) {
            TfrmMsgDBError::TrataExcecaoAplicacao(Exception(u"Erro desconhecido."_s));
        }
    } catch (...) {
        // the error box itself failed: nothing more can be told
    }
}

