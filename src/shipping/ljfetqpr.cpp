/*
 * Runs a screen that searches for products by many filters, shows the rows in an editable grid and
 * hands them on for label printing. Controls are turned into a FiltrosEtiqueta value, the data
 * module builds and opens DinProduto from it, and the grid, the detail panel and the reference
 * lookup then work on that one query. The screen is in one of two states, filtering or showing a
 * result: a search with rows locks the filters, and cancelling unlocks them. The selection mode, 0
 * to 6, decides which filters are enabled, and the code that gathers them relies on that enabled
 * state. A reference typed into a row is resolved to an item, whose columns and prices then fill
 * the row.
 */
#include "shipping/ljfetqpr.h"
#include "ui_ljfetqpr.h"

#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_saldos.h"
#include "foundation/ljutravacontroles.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/uppercase.h"
#include "platform/widgets/verticalscroll.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljdetqpr.h"
#include "shipping/ljfsepme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTime>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Domain lists of the screen's combo boxes.
constexpr int ListaClasse1 = 0;
// ListaClasse1 is a base: PreencheCombos adds 0 to 3 to it for the four class combos, so list
// numbers 0 to 3 are taken by the classes.
constexpr int ListaDepartamento = 4;
constexpr int ListaEtiqueta = 5;
constexpr int ListaFilial = 31;
constexpr int ListaNatureza = 60;

// "Ordenação": the text and the value after the tab; value 2 is added per mode.
struct Ordem {
    QString texto;
    // Stored as the combo item's data and passed on as the ordering of the search, so an entry may
    // change position in the list but not its value.
    int valor;
};
const QList<Ordem> &Ordens()
{
    static const QList<Ordem> ordens = {
        {u"Sem Ordenação"_s, 0},
        {u"Descrição + Especificação"_s, 1},
        {u"Especificação + Subdivisão + Divisão"_s, 3},
        {u"Especificação + Divisão + Subdivisão"_s, 4},
        {u"Descrição + Especificação + Divisão + Subdivisão"_s, 5},
        {u"Descrição + Especificação + Subdivisão + Divisão"_s, 6},
    };
    return ordens;
}

// The grid's columns: field, width in characters, title.
struct ColunaGrade {
    const char *campo;
    int largura;
    QString titulo;
};
const QList<ColunaGrade> &Colunas()
{
    static const QList<ColunaGrade> colunas = {
        {"REFPRO", 20, u"Referência"_s},     {"QTDETI", 10, u"Quantidade"_s},
        {"DESMAT", 30, u"Descrição"_s},      {"ESPMAT", 20, u"Especificação"_s},
        {"DESMAR", 20, u"Marca"_s},          {"PESLIQ", 8, u"Peso~Líquido"_s},
        {"PESBRU", 8, u"Peso~Bruto"_s},      {"LOCALI", 20, u"Localização"_s},
        {"ITEDIV", 8, u"Divisão"_s},         {"ITESUB", 8, u"Sub-Divisão"_s},
        {"NOMDIV", 15, u"Divisão~(Nome)"_s}, {"NOMSUB", 15, u"Subdivisão~(Nome)"_s},
        {"MEDUNI", 6, u"Unidade"_s},         {"OBSERV", 20, u"Observação"_s},
        {"CLASS1", 15, u"CLASS1"_s},         {"CLASS2", 15, u"CLASS2"_s},
        {"CLASS3", 15, u"CLASS3"_s},         {"CLASS4", 15, u"CLASS4"_s},
        {"DESECF", 20, u"Nome p/ ECF"_s},    {"REFBAS", 15, u"Ref. Básica"_s},
        {"PRECOV", 12, u"Preço de~Venda"_s}, {"DESDEP", 15, u"Departamento"_s},
        {"DESMOE", 10, u"Moeda"_s},
    };
    return colunas;
}

// Columns the detail panel takes out of the grid.
const QStringList &ColunasDetalhe()
{
    static const QStringList colunas = {u"DESMAT"_s, u"ESPMAT"_s, u"NOMDIV"_s, u"NOMSUB"_s};
    return colunas;
}

// Use this rather than setEnabled for input fields, so that the colour follows the state. Line
// edits, combos and spin boxes (Qt's date and time edits derive from these) are repainted; other
// widgets are just enabled or disabled.
void Habilita(QWidget *w, bool ativo)
{
    w->setEnabled(ativo);
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w))
        PintaCampo(w, ativo);
}

QString Valor(const QComboBox *combo)
{
    return ValorComboDominio(combo);
}

// Reopens a query that reads one row by a two-part key; true when the row exists.
bool AbrePorChave(Query *q, const QString &campo1, const QString &valor1, const QString &campo2,
                  const QString &valor2)
{
    // The query is closed before its parameters change, so that Open reads the row of the new key.
    // It stays open on return, because the callers go on to read the description fields from it.
    q->Close();
    q->ParamByName(campo1).SetValue(valor1);
    q->ParamByName(campo2).SetValue(valor2);
    q->Open();
    return !q->IsEmpty();
}

// The hint colour of the cells the user may change.
QColor CorDica()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}

}  // namespace

// Null until a screen without a data module of its own first calls Dados(). It has qApp as parent,
// so it outlives the screens that use it.
TdmEtiquetasProd *dmEtiquetasProd = nullptr;

// A module handed to the constructor wins, and the global one is then neither created nor touched.
// Screens opened without one share the global module and its queries, DinProduto included.
TdmEtiquetasProd &TfrmEtiquetasProd::Dados() const
{
    if (dados_)
        return *dados_;
    // Created once, on the session connection, for every label screen of the program; made again
    // when the connection it was made on is gone (the program's objects released and a new
    // session opened).
    if (dmEtiquetasProd && !dmEtiquetasProd->qr_CFG->GetConnection()) {
        delete dmEtiquetasProd;
        // Cleared so that the next test creates a module on the current session connection.
        dmEtiquetasProd = nullptr;
    }
    if (!dmEtiquetasProd)
        dmEtiquetasProd = new TdmEtiquetasProd(SessionConnection(), qApp);
    return *dmEtiquetasProd;
}

// Levels count from 1: level 2 reads the column CLASS2 of qr_CFG. The result is empty while that
// query is closed, which is why Inicia opens it before it labels the check boxes.
QString TfrmEtiquetasProd::NomeClasse(int nivel) const
{
    Query *q = Dados().qr_CFG;
    return q->Active() ? q->FieldByName(u"CLASS%1"_s.arg(nivel)).AsString().trimmed() : QString();
}

TfrmEtiquetasProd::TfrmEtiquetasProd(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmEtiquetasProd)
{
    Inicia();
}

// dados_ is set in the initialiser list because Inicia already calls Dados(). The screen keeps a
// pointer and does not delete the module, so the caller must keep it alive for as long as the
// screen exists.
TfrmEtiquetasProd::TfrmEtiquetasProd(TdmEtiquetasProd &dados, QWidget *parent)
    : QWidget(parent), ui(new Ui::TfrmEtiquetasProd), dados_(&dados)
{
    Inicia();
}

// Common part of both constructors: it wires the signals, sets up the grid and disables what needs
// a result. Combo contents, dates and the first selection mode wait for FormShow, on the first
// show. It throws EAbort when the configuration cannot be read, so creating the screen can fail.
void TfrmEtiquetasProd::Inicia()
{
    ui->setupUi(this);
    setObjectName(u"frmEtiquetasProd"_s);
    // Closing the screen, with Esc too, also destroys it, so a caller must not use its pointer
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // the filters scroll where the work area is shorter than they are
    ScrollVertically(ui->pnlFiltros);
    // the list loads only the columns the screen and the label prints read
    Dados().SetColunasLimitadas(true);

    try {
        Dados().qr_CFG->Close();
        Dados().qr_CFG->Open();
    } catch (const std::exception &) {
        ExibeMensagem(u"Não foi possível preparar os filtros"_s, u"Erro"_s, TipoMensagem::Erro);
        // The destructor does not run when a constructor throws, so ui is freed here. The event
        // filter is not installed yet at this point and needs no removal.
        delete ui;
        ui = nullptr;
        throw EAbort();
    }
    // Paired with LiberaCaracteristicas in closeEvent. It comes after the block that can abort the
    // construction.
    CarregaCaracteristicas();

    // Class levels: the configured names, or "1ª CLASSE" .. "4ª CLASSE".
    QCheckBox *classes[] = {ui->CheckBoxClasse1, ui->CheckBoxClasse2, ui->CheckBoxClasse3, ui->CheckBoxClasse4};
    for (int i = 0; i < 4; ++i)
        classes[i]->setText(NomeClasse(i + 1));

    // The two quantity groups: "Comprada"/"Até saldo" and "Informada"/"Menor valor"; a click in
    // one clears the other as the labels are meant to be read.
    connect(ui->rbQTDinformada, &QRadioButton::clicked, this, [this] {
        // These handlers hang on clicked, which setChecked does not emit, so they do not set one
        // another off. A click() made in code does emit it, and FormShow relies on that.
        ui->rbQTDcomprada->setChecked(false);
        ui->rbQTDestoque->setChecked(false);
        ui->rbQTDinformada->setChecked(true);
        ui->rbQTDmenorvalor->setChecked(false);
    });
    connect(ui->rbQTDmenorvalor, &QRadioButton::clicked, this, [this] {
        // This handler clears "Informada" alone and does not touch "Comprada" or "Até saldo".
        ui->rbQTDinformada->setChecked(false);
        ui->rbQTDmenorvalor->setChecked(true);
    });
    connect(ui->rbQTDestoque, &QRadioButton::clicked, this, [this] {
        ui->rbQTDinformada->setChecked(false);
        ui->rbQTDmenorvalor->setChecked(false);
        ui->rbQTDcomprada->setChecked(false);
        ui->rbQTDestoque->setChecked(true);
    });
    connect(ui->rbQTDcomprada, &QRadioButton::clicked, this, [this] {
        ui->rbQTDestoque->setChecked(false);
        ui->rbQTDcomprada->setChecked(true);
    });
    // toggled also fires when code changes the box, so the field follows the mark in both cases.
    connect(ui->chkFilial, &QCheckBox::toggled, this, [this](bool on) { Habilita(ui->edFilial, on); });

    // Selection mode: the radio group.
    auto *selecao = new QButtonGroup(this);
    // The name is how Selecao and SetSelecao find the group again; there is no member that holds
    // it.
    selecao->setObjectName(u"grupoSelecao"_s);
    for (int i = 0; i < 7; ++i) {
        // The form must have buttons named rbSelecao_0 to rbSelecao_6. The number in the name
        // becomes the button's id, which is the selection mode tested throughout the class.
        auto *b = ui->rbSelecao->findChild<QRadioButton *>(u"rbSelecao_%1"_s.arg(i));
        b->setAutoExclusive(true);
        selecao->addButton(b, i);
    }
    // idClicked answers the user's clicks and not setChecked, so SetSelecao calls DefineSelecao
    // itself.
    connect(selecao, &QButtonGroup::idClicked, this, [this](int) { DefineSelecao(); });
    auto *validade = new QButtonGroup(this);
    validade->addButton(ui->rgDataEntre_0, 0);
    validade->addButton(ui->rgDataEntre_1, 1);
    // The first option is the default. ConfereFiltros tests just the second button and passes its
    // state to ValidityBlock.
    ui->rgDataEntre_0->setChecked(true);

    // Period.
    connect(ui->chkHoras, &QCheckBox::toggled, this, [this](bool on) {
        ui->HoraDe->setVisible(on);
        ui->HoraAte->setVisible(on);
        // With the hours shown, each date field is held to 100 pixels to make room for them;
        // QWIDGETSIZE_MAX takes the limit away again.
        ui->DateDe->setMaximumWidth(on ? 100 : QWIDGETSIZE_MAX);
        ui->DateAte->setMaximumWidth(on ? 100 : QWIDGETSIZE_MAX);
    });
    // toggled is not emitted until the box changes, so the starting state is set by hand.
    ui->HoraDe->setVisible(false);
    ui->HoraAte->setVisible(false);

    // The position in this list is passed on as referenceType: 0 any size, 1 all but EAN13, 2
    // EAN13 alone. Changing the order changes the meaning of the filter.
    ui->cbReferencia->addItems({u"Qualquer tamanho"_s, u"Exceto EAN13"_s, u"Somente EAN13"_s});
    ui->cbReferencia->setCurrentIndex(0);
    connect(ui->cb_Ordena, &QComboBox::currentIndexChanged, this,
            [this] { ui->cb_Ordena->setToolTip(ui->cb_Ordena->currentText()); });

    // Check boxes that enable their inputs.
    connect(ui->ch_CodPro, &QCheckBox::toggled, this, [this](bool on) {
        Habilita(ui->cb_FilPro, on);
        Habilita(ui->cd_CodPro, on);
        ui->btCodPro->setEnabled(on);
    });
    connect(ui->CheckBoxMarca, &QCheckBox::toggled, this, [this](bool on) {
        Habilita(ui->edMarcaFil, on);
        Habilita(ui->ComboDlgMarca, on);
        ui->btMarca->setEnabled(on);
    });
    // One handler serves the five boxes and finds the matching combo through the box's object
    // name.
    for (QCheckBox *caixa : {ui->CheckBoxDepto, ui->CheckBoxClasse1, ui->CheckBoxClasse2, ui->CheckBoxClasse3,
                             ui->CheckBoxClasse4})
        connect(caixa, &QCheckBox::clicked, this, [this, caixa] { ClasseClick(caixa); });
    connect(ui->ckREFBAS, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            ui->edREFBAS->setFocus();
    });
    for (QLineEdit *e : {ui->edProdutoInicia, ui->edProdutoContem, ui->edEspecificacaoInicia,
                         ui->edEspecificacaoContem, ui->edMarIni, ui->edMarCon})
        UpperCaseOnTyping(e);
    connect(ui->ChkFilPromo, &QCheckBox::clicked, this, [this] { PromocaoClick(ui->ChkFilPromo); });
    connect(ui->ck_PromoSemFilial, &QCheckBox::clicked, this, [this] { PromocaoClick(ui->ck_PromoSemFilial); });
    connect(ui->ch_Natureza, &QCheckBox::toggled, this, [this](bool on) { Habilita(ui->cb_Nature, on); });
    connect(ui->ckFormato, &QCheckBox::toggled, this, [this](bool on) { Habilita(ui->cbGridFormato, on); });

    // Validity of promotions: the initial and the final date of the promotion.
    auto linha = [this](const QString &titulo, const QString &nome, const QString &coluna) {
        // Adds one row with a from and a to date, both on the same column. For "Inicial" the two
        // items are named InicialDesde and InicialAte and carry CPM3.DATINI. ConfereFiltros later
        // collects the conditions of these items from FiltroData.
        auto *de = new TljItemFiltroData(ui->FiltroData, nome + u"Desde"_s);
        auto *ate = new TljItemFiltroData(ui->FiltroData, nome + u"Ate"_s);
        de->SetExpressao(coluna);
        ate->SetExpressao(coluna);
        de->SetDisplayFormat(u"DD/MM/YYYY"_s);
        ate->SetDisplayFormat(u"DD/MM/YYYY"_s);
        ui->FiltroData->AddRow(titulo, de, ate);
    };
    linha(u"Inicial"_s, u"Inicial"_s, u"CPM3.DATINI"_s);
    linha(u"Final"_s, u"Final"_s, u"CPM3.DATVAL"_s);

    // Typed keys: digits and blanks, padded when the field is left.
    const auto digitos = [this](int n) {
        // For n = 3 the pattern is [0-9 ]{0,3}. Blanks must be accepted because the padding puts
        // them on the left, and QLineEdit does not emit editingFinished for a text its validator
        // refuses. An empty field is accepted too.
        return new QRegularExpressionValidator(QRegularExpression(u"[0-9 ]{0,%1}"_s.arg(n)), this);
    };
    ui->ed_NumEcf->setValidator(digitos(3));
    ui->ed_NumNot->setValidator(digitos(8));
    ui->ed_com_SubSer->setValidator(digitos(3));
    ui->ed_com_NumNot->setValidator(digitos(9));
    connect(ui->ed_NumEcf, &QLineEdit::editingFinished, this, [this] { PreencheComPadding(ui->ed_NumEcf, 3); });
    connect(ui->ed_NumNot, &QLineEdit::editingFinished, this, [this] { PreencheComPadding(ui->ed_NumNot, 6); });
    connect(ui->ed_com_SubSer, &QLineEdit::editingFinished, this,
            [this] { PreencheComPadding(ui->ed_com_SubSer, 3); });
    connect(ui->ed_com_NumNot, &QLineEdit::editingFinished, this,
            [this] { PreencheComPadding(ui->ed_com_NumNot, 9); });
    connect(ui->cd_CodPro, &QLineEdit::editingFinished, this, [this] { CodigoProdutoExit(); });
    connect(ui->btCodPro, &QToolButton::clicked, this, [this] { CodigoProdutoExit(); });
    // true passes the typed key to the lookup; false, used by the button, starts the lookup with
    // an empty key. The supplier field and its button work the same way.
    connect(ui->ComboDlgMarca, &QLineEdit::editingFinished, this, [this] { ProdutorExit(true); });
    connect(ui->btMarca, &QToolButton::clicked, this, [this] { ProdutorExit(false); });
    connect(ui->DB_com_codfor, &QLineEdit::editingFinished, this, [this] { FornecedorExit(true); });
    connect(ui->btFornecedor, &QToolButton::clicked, this, [this] { FornecedorExit(false); });
    connect(ui->DBNUMORC, &QLineEdit::editingFinished, this, [this] { NumeroOrcamentoExit(); });
    connect(ui->btNumOrc, &QToolButton::clicked, this, [this] { LocalizaOrcamentoClick(); });

    connect(ui->btPesquisa, &QPushButton::clicked, this, [this] { btPesquisaClick(); });
    connect(ui->btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(ui->btImprime, &QPushButton::clicked, this, [this] { btImprimeClick(); });
    connect(ui->btnApagaRegistro, &QToolButton::clicked, this, [this] { btnApagaRegistroClick(); });
    connect(ui->btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });

    ConfiguraGrade();
    // The screen starts without a result, in the same state btCancelaClick brings back.
    ui->pnlZoom->setVisible(false);
    ui->pnlGrid->setEnabled(false);
    ui->btImprime->setEnabled(false);
    ui->btCancela->setEnabled(false);
    ui->tbDetalhe->setEnabled(false);
    Habilita(ui->cbFormato, false);

    // Keys are seen wherever the focus is.
    qApp->installEventFilter(this);
}

TfrmEtiquetasProd::~TfrmEtiquetasProd()
{
    // Removed first because eventFilter reads ui, which is freed next, while Qt would drop the
    // filter only later, in the base class destructor.
    qApp->removeEventFilter(this);
    delete ui;
}

// Builds the grid's columns, colours and editing rules from Colunas(), so a new column is added
// there and not here. REFPRO and QTDETI are the two columns the user can type in; the others are
// marked read-only and painted in the button colour.
void TfrmEtiquetasProd::ConfiguraGrade()
{
    DBGrid *grade = ui->grdProduto;
    // Only the reference and the quantity are typed in; the rest comes from the item.
    const auto editavel = [](const char *campo) {
        // Compares the text, not the pointers: two equal literals need not share an address.
        return qstrcmp(campo, "REFPRO") == 0 || qstrcmp(campo, "QTDETI") == 0;
    };
    QStringList lista;
    for (const ColunaGrade &c : Colunas())
        lista << GridColumn{QString::fromLatin1(c.campo), c.largura, c.titulo, !editavel(c.campo), QString()}.ToText();
    grade->SetSelected(lista);
    grade->SetTitleLines(2);
    grade->SetAllowEditing(true);
    grade->SetAllowInsert(true);
    grade->SetAllowDelete(true);
    for (const ColunaGrade &c : Colunas())
        grade->SetColumnColor(QString::fromLatin1(c.campo),
                              editavel(c.campo) ? CorDica() : QApplication::palette().color(QPalette::Button));
    grade->SetDataSet(Dados().DinProduto);
    // A reference typed in the grid is resolved once, when its cell is left with the text the
    // user typed: not at every change the row goes through afterwards.
    grade->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        // Other columns get false, as do writes that arrive while a reference is being resolved;
        // without the flag the lookup's own write to REFPRO would start a second lookup.
        if (campo.compare(u"REFPRO"_s, Qt::CaseInsensitive) != 0 || resolvendo_)
            return false;
        Query *q = Dados().DinProduto;
        {
            // The flag is up during Edit and Post, so that signals they raise do not start a
            // resolution. The block ends before DBREFPROExit is called on purpose: with the flag
            // still set, that method would return at once.
            resolvendo_ = true;
            const auto fim = qScopeGuard([this] { resolvendo_ = false; });
            if (!q->Editing())
                q->Edit();
            q->FieldByName(u"REFPRO"_s).SetValue(valor);
            // Posted first because DBREFPROExit takes the reference from the row, not from the
            // value passed in here.
            q->Post();
        }
        DBREFPROExit();
        return true;
    };
    connect(grade->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { MostraDetalhe(); });
}

// Gives the id of the marked button, 0 to 6, or -1 when none is marked.
int TfrmEtiquetasProd::Selecao() const
{
    const auto *grupo = findChild<QButtonGroup *>(u"grupoSelecao"_s);
    return grupo->checkedId();
}

// Changes the mode from code. modo must be 0 to 6, since the group has no button for any other id.
// DefineSelecao is called here because setChecked does not trigger the click handler.
void TfrmEtiquetasProd::SetSelecao(int modo)
{
    const auto *grupo = findChild<QButtonGroup *>(u"grupoSelecao"_s);
    grupo->button(modo)->setChecked(true);
    DefineSelecao();
}

// "CheckBox" is 8 characters long, so mid(8) turns "CheckBoxClasse1" into "Classe1" and the combo
// sought is "ComboClasse1"; "CheckBoxDepto" leads to "ComboDepto". Renaming a box or combo in the
// form breaks the link without an error, because a missing combo just ends the method.
void TfrmEtiquetasProd::ClasseClick(QCheckBox *caixa)
{
    // "CheckBoxClasse1" .. "CheckBoxDepto": the combo is "Combo" followed by the name's end.
    auto *combo = findChild<QComboBox *>(u"Combo"_s + caixa->objectName().mid(8));
    if (!combo)
        return;
    Habilita(combo, caixa->isChecked());
    // Unmarking also empties the combo, so an old choice does not come back when the box is marked
    // again.
    if (!caixa->isChecked())
        combo->setCurrentIndex(-1);
}

// The two promotion boxes exclude each other: marking one unmarks and disables the other, and
// unmarking it enables the other again. Only ChkFilPromo opens the branch combo. setChecked does
// not emit clicked, so the change to the other box does not come back here.
void TfrmEtiquetasProd::PromocaoClick(QCheckBox *caixa)
{
    QCheckBox *outra = caixa == ui->ChkFilPromo ? ui->ck_PromoSemFilial : ui->ChkFilPromo;
    if (caixa->isChecked())
        outra->setChecked(false);
    outra->setEnabled(!caixa->isChecked());
    Habilita(ui->DBFilialPromo, ui->ChkFilPromo->isChecked());
}

// Rebuilds the ordering list for the mode and keeps the current choice by value, not by position.
// Value 3 sits at position 2 in mode 1 but at position 3 in mode 0, where value 2 is inserted
// before it.
void TfrmEtiquetasProd::DefineOrdenacao(int modo)
{
    // On the first call the combo is still empty and its index is -1, which counts as value 0.
    const int atual = ui->cb_Ordena->currentIndex() < 0 ? 0 : ui->cb_Ordena->currentData().toInt();
    // A copy, because the insertions below must not reach the static list that later calls start
    // from.
    QList<Ordem> ordens = Ordens();
    if (modo == 0)
        ordens.insert(2, {u"Número do Item"_s, 2});
    else if (modo == 4)
        ordens.insert(2, {u"Itens do Orçamento"_s, 2});
    // Clearing and refilling would emit currentIndexChanged for passing states. With the signals
    // blocked, the tooltip has to be set by hand at the end.
    const QSignalBlocker bloqueio(ui->cb_Ordena);
    ui->cb_Ordena->clear();
    for (const Ordem &o : ordens)
        ui->cb_Ordena->addItem(o.texto, o.valor);
    // A value the new mode lacks falls back to "Sem Ordenação": with value 2 chosen in mode 0, a
    // change to mode 1 finds nothing and selects index 0.
    const int indice = ui->cb_Ordena->findData(atual);
    ui->cb_Ordena->setCurrentIndex(indice < 0 ? 0 : indice);
    ui->cb_Ordena->setToolTip(ui->cb_Ordena->currentText());
}

// Applies the selection mode to the filters. A field that depends on a check box is enabled when
// the mode allows it and the box is marked, so marks survive a change of mode and take effect
// again on the way back. Filtros tests isEnabled on several of these fields, so what is disabled
// here also decides what reaches the search.
void TfrmEtiquetasProd::DefineSelecao()
{
    const int m = Selecao();
    const bool m0a3 = m >= 0 && m <= 3;
    const bool m0a3ou5 = m0a3 || m == 5;

    // Period and hours.
    const bool periodo = m <= 4;
    // Modes 5 and 6 work without a period.
    Habilita(ui->DateDe, periodo);
    Habilita(ui->DateAte, periodo);
    ui->chkHoras->setEnabled(periodo);
    // Unmarking also hides the two hour fields, through the toggled handler, and ConfereFiltros
    // then skips their check.
    if (m == 6)
        ui->chkHoras->setChecked(false);
    Habilita(ui->HoraDe, periodo);
    Habilita(ui->HoraAte, periodo);

    // Quantity.
    ui->rbQTDcomprada->setEnabled(m == 0);
    ui->rbQTDestoque->setEnabled(m0a3);
    ui->rbQTDmenorvalor->setEnabled(m0a3);
    ui->rbQTDinformada->setEnabled(m0a3ou5);
    Habilita(ui->QtdInformada, m0a3ou5);
    if (m == 1) {
        if (ui->chkFilial->isChecked())
            ui->chkFilial->setEnabled(true);
    } else {
        const bool filial = m == 0 || m == 2 || m == 3;
        ui->chkFilial->setEnabled(filial);
        Habilita(ui->edFilial, filial && ui->chkFilial->isChecked());
    }

    // Price tables.
    if (m != 4 && m != 6) {
        Habilita(ui->luTabelaPreco, true);
        Habilita(ui->luTabelaSegundoPreco, true);
    }

    // Layout, producer, department.
    ui->ckFormato->setEnabled(m0a3ou5);
    Habilita(ui->cbGridFormato, m0a3ou5 && ui->ckFormato->isChecked());
    ui->CheckBoxMarca->setEnabled(m0a3ou5);
    Habilita(ui->edMarcaFil, m0a3ou5 && ui->CheckBoxMarca->isChecked());
    Habilita(ui->ComboDlgMarca, m0a3ou5 && ui->CheckBoxMarca->isChecked());
    ui->btMarca->setEnabled(m0a3ou5 && ui->CheckBoxMarca->isChecked());
    ui->CheckBoxDepto->setEnabled(m0a3ou5);
    Habilita(ui->ComboDepto, m0a3ou5 && ui->CheckBoxDepto->isChecked());

    // Class levels.
    const bool classes = m != 4;
    // Mode 4 is the one that takes no class filter. The loop finds boxes and combos by name, so
    // the form must have all four pairs.
    for (int i = 1; i <= 4; ++i) {
        auto *caixa = findChild<QCheckBox *>(u"CheckBoxClasse%1"_s.arg(i));
        caixa->setEnabled(classes);
        Habilita(findChild<QComboBox *>(u"ComboClasse%1"_s.arg(i)), classes && caixa->isChecked());
    }

    // Sale documents and nature (mode 3).
    for (QWidget *w : {static_cast<QWidget *>(ui->ed_CodFil), static_cast<QWidget *>(ui->ed_CodSer),
                       static_cast<QWidget *>(ui->ed_NumEcf), static_cast<QWidget *>(ui->ed_NumNot)})
        Habilita(w, m == 3);
    ui->ch_Natureza->setEnabled(m == 3);
    Habilita(ui->cb_Nature, m == 3 && ui->ch_Natureza->isChecked());

    // Purchase documents (modes 0 and 1).
    const bool compra = m == 0 || m == 1;
    // The casts give the braced list a single element type, which the range loop needs because the
    // fields belong to different widget classes.
    for (QWidget *w : {static_cast<QWidget *>(ui->ed_com_CodFil), static_cast<QWidget *>(ui->ed_com_filfor),
                       static_cast<QWidget *>(ui->DB_com_codfor), static_cast<QWidget *>(ui->ed_com_CodSer),
                       static_cast<QWidget *>(ui->ed_com_SubSer), static_cast<QWidget *>(ui->ed_com_NumNot)})
        Habilita(w, compra);
    ui->btFornecedor->setEnabled(compra);

    // DAV (mode 4).
    Habilita(ui->cbFilOrc, m == 4);
    Habilita(ui->DBNUMORC, m == 4);
    ui->btNumOrc->setEnabled(m == 4);

    // Product code (modes 5 and 6).
    const bool produto = m == 5 || m == 6;
    // The mark of ch_CodPro stays when the mode changes, so Filtros asks whether the box is
    // enabled as well as marked.
    ui->ch_CodPro->setEnabled(produto);
    Habilita(ui->cb_FilPro, produto && ui->ch_CodPro->isChecked());
    Habilita(ui->cd_CodPro, produto && ui->ch_CodPro->isChecked());
    ui->btCodPro->setEnabled(produto && ui->ch_CodPro->isChecked());

    // Reference, name (DESMAT), ESPMAT and brand texts.
    ui->ckREFBAS->setEnabled(m0a3ou5);
    for (QLineEdit *e : {ui->edREFBAS, ui->edProdutoInicia, ui->edProdutoContem, ui->edEspecificacaoInicia,
                         ui->edEspecificacaoContem, ui->edMarIni, ui->edMarCon})
        Habilita(e, m0a3ou5);

    DefineOrdenacao(m);
}

// Switches between the two states of the screen: true locks the filters while a result is shown,
// false opens them again. The values the user typed are not touched either way.
void TfrmEtiquetasProd::DesativaPesquisa(bool desativa)
{
    QWidget *travados[] = {ui->gbProduto, ui->gbValidade, ui->gbREFBAS, ui->gbTextos, ui->gbFilialPromo};
    if (desativa) {
        ui->rbSelecao->setEnabled(false);
        for (QWidget *w : {static_cast<QWidget *>(ui->rbQTDcomprada), static_cast<QWidget *>(ui->rbQTDestoque),
                           static_cast<QWidget *>(ui->rbQTDinformada), static_cast<QWidget *>(ui->rbQTDmenorvalor),
                           static_cast<QWidget *>(ui->chkHoras), static_cast<QWidget *>(ui->chkFilial),
                           static_cast<QWidget *>(ui->ckFormato), static_cast<QWidget *>(ui->CheckBoxMarca),
                           static_cast<QWidget *>(ui->CheckBoxDepto), static_cast<QWidget *>(ui->CheckBoxClasse1),
                           static_cast<QWidget *>(ui->CheckBoxClasse2), static_cast<QWidget *>(ui->CheckBoxClasse3),
                           static_cast<QWidget *>(ui->CheckBoxClasse4), static_cast<QWidget *>(ui->ch_Natureza),
                           static_cast<QWidget *>(ui->rgDataEntre)})
            w->setEnabled(false);
        // Disabling a page disables everything on it, so its fields need no line of their own.
        ui->pgFiltros->setEnabled(false);
        ui->pgOutros->setEnabled(false);
        for (QWidget *w : travados)
            TravaControles(w, TravaModo::Trava);
        return;
    }
    // The locks come off before DefineSelecao runs, so that the rules of the mode have the last
    // word on what is enabled.
    for (QWidget *w : travados)
        TravaControles(w, TravaModo::Destrava);
    ui->rbSelecao->setEnabled(true);
    ui->rgDataEntre->setEnabled(true);
    ui->pgFiltros->setEnabled(true);
    ui->pgOutros->setEnabled(true);
    // Every filter returns to what the mode allows (the check boxes locked above included).
    DefineSelecao();
    AtualizaCores();
}

// Repaints as active the fields whose box is marked and which DefineSelecao left enabled. A marked
// box alone is not enough: in mode 4 a marked CheckBoxMarca has disabled fields, and they are
// skipped.
void TfrmEtiquetasProd::AtualizaCores()
{
    const QList<QPair<QCheckBox *, QWidget *>> marcados = {
        {ui->chkFilial, ui->edFilial},     {ui->ch_CodPro, ui->cd_CodPro},       {ui->ch_CodPro, ui->cb_FilPro},
        {ui->CheckBoxMarca, ui->edMarcaFil}, {ui->CheckBoxMarca, ui->ComboDlgMarca},
        {ui->CheckBoxDepto, ui->ComboDepto}, {ui->CheckBoxClasse1, ui->ComboClasse1},
        {ui->CheckBoxClasse2, ui->ComboClasse2}, {ui->CheckBoxClasse3, ui->ComboClasse3},
        {ui->CheckBoxClasse4, ui->ComboClasse4}, {ui->ch_Natureza, ui->cb_Nature},
        {ui->ckFormato, ui->cbGridFormato},  {ui->ChkFilPromo, ui->DBFilialPromo}};
    for (const auto &[caixa, edit] : marcados)
        if (caixa->isChecked() && edit->isEnabled())
            PintaCampo(edit, true);
}

void TfrmEtiquetasProd::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!mostrado_) {
        // Qt sends a show event each time the screen appears again, and a second FormShow would
        // reset the filters. The flag is set before the call, so a show event raised inside
        // FormShow does not start it twice.
        mostrado_ = true;
        FormShow();
    }
}

// Must run before any value is placed in these combos, which is why FormShow calls it first.
void TfrmEtiquetasProd::PreencheCombos()
{
    for (QComboBox *c : {ui->edFilial, ui->edMarcaFil, ui->cb_FilPro, ui->DBFilialPromo, ui->cbFilOrc,
                         ui->ed_CodFil, ui->ed_com_CodFil, ui->ed_com_filfor})
        PreencheComboDominio(c, ListaFilial);
    PreencheComboDominio(ui->ComboDepto, ListaDepartamento);
    // Box names count from 1 and lists from 0: i = 2 fills ComboClasse3 from list 2.
    for (int i = 0; i < 4; ++i)
        PreencheComboDominio(findChild<QComboBox *>(u"ComboClasse%1"_s.arg(i + 1)), ListaClasse1 + i);
    PreencheComboDominio(ui->cb_Nature, ListaNatureza);
    PreencheComboDominio(ui->cbGridFormato, ListaEtiqueta);
    // The combo used with the result offers just the layouts that meet this condition, while the
    // filter combo above lists them unfiltered.
    PreencheComboDominioFiltro(ui->cbFormato, ListaEtiqueta, u"ETIATI = 'T'"_s);
}

// Fills the combos and price tables and sets the starting values: today for both dates, the
// informed quantity and mode 0. The last call applies the mode once more and repaints the fields.
void TfrmEtiquetasProd::FormShow()
{
    PreencheCombos();
    DefineValorComboDominio(ui->edFilial, FilialTrabalho);

    // Price tables, both placed on the configured one.
    TdmEtiquetasProd &d = Dados();
    for (Query *q : {d.qrConfig, d.qrTabelaPrecos, d.qrTabelaSegundoPreco, d.qrCabecGrid}) {
        // Closed first in case the shared data module still has the query open from another
        // screen, so the lists are read afresh.
        q->Close();
        q->Open();
    }
    const QString filialConfigurada = d.qrConfig->FieldByName(u"FILPRE"_s).AsString();
    // Trimmed here and in the item data below, because findData compares the whole pair; blanks on
    // one side alone would make the configured table go unfound.
    const QString tabelaConfigurada = d.qrConfig->FieldByName(u"CODPRE"_s).AsString().trimmed();
    for (QComboBox *c : {ui->luTabelaPreco, ui->luTabelaSegundoPreco}) {
        c->clear();
        Query *q = c == ui->luTabelaPreco ? d.qrTabelaPrecos : d.qrTabelaSegundoPreco;
        // Each item carries the pair of branch and table code, which Filtros takes apart again as
        // positions 0 and 1.
        for (q->First(); !q->Eof(); q->Next())
            c->addItem(q->FieldByName(u"DESPRE"_s).AsString().trimmed(),
                       QStringList{q->FieldByName(u"CODFIL"_s).AsString(),
                                   q->FieldByName(u"CODPRE"_s).AsString().trimmed()});
        // If the configured table is not in the list, the index is -1 and the combo stays empty;
        // Filtros then reads an empty branch and table 0.
        c->setCurrentIndex(c->findData(QStringList{filialConfigurada, tabelaConfigurada}));
        // The loop leaves the query past its last row, so it is moved back to the configured
        // table.
        q->Locate(u"CODFIL;CODPRE"_s, {filialConfigurada, tabelaConfigurada});
    }

    const QDate hoje = QDate::currentDate();
    ui->DateDe->setDate(hoje);
    ui->DateAte->setDate(hoje);
    // click() runs the handler that clears the other quantity buttons; setChecked would skip it.
    ui->rbQTDinformada->click();
    SetSelecao(0);
    Habilita(ui->edFilial, false);
    DesativaPesquisa(false);
}

// The data module can outlive the screen, so the queries are closed here and not left to its
// destruction.
void TfrmEtiquetasProd::closeEvent(QCloseEvent *event)
{
    Dados().qrConfig->Close();
    Dados().DinProduto->Close();
    LiberaCaracteristicas();
    QWidget::closeEvent(event);
}

// Pads on the left with blanks: "12" with width 3 becomes " 12". A blank field stays as it is, so
// that it still counts as no filter.
void TfrmEtiquetasProd::PreencheComPadding(QLineEdit *edit, int largura)
{
    if (!edit->text().trimmed().isEmpty())
        edit->setText(PreencheEsquerda(edit->text(), u' ', largura));
}

// Completes the typed product code, offers it to the lookup and shows the name of the product. The
// code is padded to 5 positions, "123" becoming "  123". It does nothing unless ch_CodPro is
// marked and the field is enabled.
void TfrmEtiquetasProd::CodigoProdutoExit()
{
    if (!ui->ch_CodPro->isChecked() || !ui->cd_CodPro->isEnabled())
        return;
    QString filmat = Valor(ui->cb_FilPro);
    QString codmat = PreencheEsquerda(ui->cd_CodPro->text().trimmed(), u' ', 5);
    ui->cd_CodPro->setText(codmat);
    // The lookup returns its choice through the two arguments, so the controls change only when it
    // reports success.
    if (LocalizaProduto(filmat, codmat)) {
        DefineValorComboDominio(ui->cb_FilPro, filmat);
        ui->cd_CodPro->setText(codmat);
    }
    Query *q = Dados().qr_Produto;
    // The key is read back from the controls, so the name shown belongs to what is on the screen,
    // whether it was typed or chosen. With no such product the label is emptied.
    const bool achou = AbrePorChave(q, u"FILMAT"_s, Valor(ui->cb_FilPro), u"CODMAT"_s, ui->cd_CodPro->text());
    ui->lbDESMAT->setText(achou ? q->FieldByName(u"DESMAT"_s).AsString().trimmed() : QString());
}

// Same path as for the product code, with a code of 6 positions and the producer's name in the
// label. comValores tells a typed key from a click on the button.
void TfrmEtiquetasProd::ProdutorExit(bool comValores)
{
    if (!ui->CheckBoxMarca->isChecked())
        return;
    QString filcli = comValores ? Valor(ui->edMarcaFil) : QString();
    QString codcli = comValores ? PreencheEsquerda(ui->ComboDlgMarca->text().trimmed(), u' ', 6) : QString();
    // Not done for the button, where codcli is empty: if that lookup is given up, the key already
    // on the screen stays.
    if (comValores)
        ui->ComboDlgMarca->setText(codcli);
    if (LocalizaProdutor(filcli, codcli)) {
        DefineValorComboDominio(ui->edMarcaFil, filcli);
        ui->ComboDlgMarca->setText(codcli);
    }
    Query *q = Dados().Marca;
    const bool achou = AbrePorChave(q, u"FILCLI"_s, Valor(ui->edMarcaFil), u"CODCLI"_s, ui->ComboDlgMarca->text());
    ui->lbNOMCLI->setText(achou ? q->FieldByName(u"NOMCLI"_s).AsString().trimmed() : QString());
}

// Unlike the producer, a supplier is first read directly by its key, and the lookup opens only if
// that finds no row. Leaving the field blank does nothing, while the button always goes on with an
// empty key.
void TfrmEtiquetasProd::FornecedorExit(bool comValores)
{
    if (comValores && ui->DB_com_codfor->text().trimmed().isEmpty())
        return;
    QString filcli = comValores ? Valor(ui->ed_com_filfor) : QString();
    QString codcli = comValores ? PreencheEsquerda(ui->DB_com_codfor->text().trimmed(), u' ', 6) : QString();
    Query *q = Dados().qrCliente;
    const auto le = [q](const QString &fil, const QString &cod) {
        return AbrePorChave(q, u"FILCLI"_s, fil, u"CODCLI"_s, cod);
    };
    bool achou = le(filcli, codcli);
    // The lookup puts the chosen key in the same two variables, and the second read confirms that
    // the row exists.
    if (!achou && LocalizaFornecedor(filcli, codcli))
        achou = le(filcli, codcli);
    // Both fields take the values stored in the row found. With no row they are emptied, so an
    // unknown supplier does not stay as a filter.
    DefineValorComboDominio(ui->ed_com_filfor, achou ? q->FieldByName(u"FILCLI"_s).AsString() : QString());
    ui->DB_com_codfor->setText(achou ? q->FieldByName(u"CODCLI"_s).AsString() : QString());
}

void TfrmEtiquetasProd::NumeroOrcamentoExit()
{
    const QString texto = ui->DBNUMORC->text();
    if (texto.trimmed().isEmpty())
        return;
    // Up to 8 characters are filled with zeros on the left: "123" becomes "00000123". A longer
    // text loses its first two characters and keeps the next eight: "0100001234" becomes
    // "00001234".
    ui->DBNUMORC->setText(texto.size() <= 8 ? PreencheEsquerda(texto, u'0', 8) : texto.mid(2, 8));
}

void TfrmEtiquetasProd::LocalizaOrcamentoClick()
{
    QString codfil, numped;
    // When the lookup is given up, the branch and number already on the screen stay.
    if (!LocalizaOrcamento(codfil, numped))
        return;
    DefineValorComboDominio(ui->cbFilOrc, codfil);
    ui->DBNUMORC->setText(numped);
}

bool TfrmEtiquetasProd::AlgumFiltroProduto() const
{
    return Filtros().anyProductFilter();
}

bool TfrmEtiquetasProd::AlgumFiltroCompra() const
{
    return Filtros().anyPurchaseDocumentFilter();
}

// Filtros reads the sale branch only while ed_CodFil is enabled, which DefineSelecao allows in
// mode 3, so this is false in the other modes.
bool TfrmEtiquetasProd::FiltroVendaFilial() const
{
    return !Filtros().saleBranch.isEmpty();
}

// Takes a snapshot of the controls without changing any. validityBlock is not filled here:
// btPesquisaClick adds it from ConfereFiltros. Fields left out keep the defaults of
// FiltrosEtiqueta.
FiltrosEtiqueta TfrmEtiquetasProd::Filtros() const
{
    // A text of blanks alone counts as empty, but any other text is returned with its blanks,
    // because the keys are padded on the left and trimming would change them.
    const auto texto = [](const QLineEdit *e) { return e->text().trimmed().isEmpty() ? QString() : e->text(); };
    FiltrosEtiqueta f;
    f.selecao = Selecao();
    f.quantityPurchased = ui->rbQTDcomprada->isChecked();
    f.quantityUpToStock = ui->rbQTDestoque->isChecked();
    f.quantityInformed = ui->rbQTDinformada->isChecked();
    f.quantitySmallest = ui->rbQTDmenorvalor->isChecked();
    f.informedQuantity = ui->QtdInformada->value();
    f.onlyBranch = ui->chkFilial->isChecked() ? Valor(ui->edFilial) : QString();
    f.dateFrom = ui->DateDe->date();
    f.dateTo = ui->DateAte->date();
    f.withHours = ui->chkHoras->isChecked();
    // A text that is not a time gives an invalid QTime; when the hours are in use, ConfereFiltros
    // has already refused it before a search.
    f.hourFrom = QTime::fromString(ui->HoraDe->text(), u"HH:mm"_s);
    f.hourTo = QTime::fromString(ui->HoraAte->text(), u"HH:mm"_s);
    const QStringList tabela = ui->luTabelaPreco->currentData().toStringList();
    const QStringList segunda = ui->luTabelaSegundoPreco->currentData().toStringList();
    // value() gives an empty text for a missing position, so a combo without a choice yields an
    // empty branch and table 0.
    f.priceBranch = tabela.value(0);
    f.priceTable = tabela.value(1).toInt();
    f.secondPriceBranch = segunda.value(0);
    f.secondPriceTable = segunda.value(1).toInt();
    // Without a choice the index is -1, which becomes 0, any size.
    f.referenceType = qMax(0, ui->cbReferencia->currentIndex());
    f.ordering = ui->cb_Ordena->currentIndex() < 0 ? 0 : ui->cb_Ordena->currentData().toInt();
    f.workBranch = FilialTrabalho;
    if (ui->ch_CodPro->isEnabled() && ui->ch_CodPro->isChecked() && !texto(ui->cd_CodPro).isEmpty()) {
        f.productBranch = Valor(ui->cb_FilPro);
        f.productCode = ui->cd_CodPro->text();
    }
    // The producer counts only with both parts of its key; a code without a branch, or the
    // reverse, is left out.
    if (ui->CheckBoxMarca->isChecked() && !Valor(ui->edMarcaFil).trimmed().isEmpty()
        && !texto(ui->ComboDlgMarca).isEmpty()) {
        f.producerBranch = Valor(ui->edMarcaFil);
        f.producerCode = ui->ComboDlgMarca->text();
    }
    if (ui->CheckBoxDepto->isChecked())
        f.department = Valor(ui->ComboDepto);
    for (int i = 0; i < 4; ++i)
        if (findChild<QCheckBox *>(u"CheckBoxClasse%1"_s.arg(i + 1))->isChecked())
            f.classLevels[i] = Valor(findChild<QComboBox *>(u"ComboClasse%1"_s.arg(i + 1)));
    f.basicReference = ui->edREFBAS->text().trimmed();
    f.nameStarts = ui->edProdutoInicia->text().trimmed();
    f.nameContains = ui->edProdutoContem->text().trimmed();
    f.specStarts = ui->edEspecificacaoInicia->text().trimmed();
    f.specContains = ui->edEspecificacaoContem->text().trimmed();
    f.brandStarts = ui->edMarIni->text().trimmed();
    f.brandContains = ui->edMarCon->text().trimmed();
    if (ui->ckFormato->isEnabled() && ui->ckFormato->isChecked())
        f.layout = Valor(ui->cbGridFormato);
    if (ui->ChkFilPromo->isChecked())
        f.promotionBranch = Valor(ui->DBFilialPromo);
    f.promotionWithoutBranch = ui->ck_PromoSemFilial->isChecked();
    // The enabled state stands for the mode here: DefineSelecao opens the sale fields in mode 3,
    // the purchase fields in modes 0 and 1 and the DAV fields in mode 4. Text left in them from an
    // earlier mode is therefore not used.
    if (ui->ed_CodFil->isEnabled()) {
        f.saleBranch = Valor(ui->ed_CodFil);
        f.saleSeries = texto(ui->ed_CodSer);
        f.saleEcf = texto(ui->ed_NumEcf);
        f.saleNumber = texto(ui->ed_NumNot);
    }
    if (ui->ch_Natureza->isEnabled() && ui->ch_Natureza->isChecked())
        f.nature = Valor(ui->cb_Nature);
    if (ui->ed_com_CodFil->isEnabled()) {
        f.purchaseBranch = Valor(ui->ed_com_CodFil);
        // The supplier's branch is passed on only together with a code.
        if (!texto(ui->DB_com_codfor).isEmpty()) {
            f.purchaseSupplierBranch = Valor(ui->ed_com_filfor);
            f.purchaseSupplier = ui->DB_com_codfor->text();
        }
        f.purchaseSeries = texto(ui->ed_com_CodSer);
        f.purchaseSubSeries = texto(ui->ed_com_SubSer);
        f.purchaseNumber = texto(ui->ed_com_NumNot);
    }
    if (ui->cbFilOrc->isEnabled()) {
        f.davBranch = Valor(ui->cbFilOrc);
        f.davNumber = texto(ui->DBNUMORC);
    }
    return f;
}

// Checks the filters before a search and returns the promotion validity through validade. A false
// result means the user has already seen a message. It also changes controls: the informed
// quantity goes back to 0 when "Comprada" is marked, or when neither "Informada" nor "Menor valor"
// is. The filters must therefore be gathered after this call.
bool TfrmEtiquetasProd::ConfereFiltros(QString &validade)
{
    // 1. Quantity.
    if (ui->rbQTDcomprada->isChecked() || (!ui->rbQTDinformada->isChecked() && !ui->rbQTDmenorvalor->isChecked()))
        ui->QtdInformada->setValue(0);
    if (!ui->chkFilial->isChecked())
        ui->edFilial->setCurrentIndex(-1);

    // 2. Hours.
    if (ui->chkHoras->isChecked()) {
        // The seconds are added to give a full time: "08:30" is read as 08:30:00. A text that is
        // incomplete or out of range, such as "25:00", gives an invalid time.
        const QTime de = QTime::fromString(ui->HoraDe->text() + u":00"_s, u"HH:mm:ss"_s);
        const QTime ate = QTime::fromString(ui->HoraAte->text() + u":00"_s, u"HH:mm:ss"_s);
        if (!de.isValid() || !ate.isValid()) {
            ExibeMensagem(u"Intervalo de Horas Inválido..."_s, u"Aviso !!!"_s, TipoMensagem::Aviso);
            ui->HoraDe->setFocus();
            return false;
        }
    }

    // 3. Validity of promotions.
    QStringList condicoes;
    try {
        // Throws when the dates typed do not form a condition, with a message meant for the user.
        ui->FiltroData->MontaCondicoes(condicoes);
    } catch (const Exception &e) {
        ExibeMensagem(e.Message(), u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    }
    validade = ValidityBlock(condicoes, ui->rgDataEntre_1->isChecked());
    // A promotion filter without any validity date is refused. ChkFilPromo counts only once a
    // branch is chosen, while ck_PromoSemFilial counts as soon as it is marked.
    if (condicoes.isEmpty() && ((ui->ChkFilPromo->isChecked() && !Valor(ui->DBFilialPromo).isEmpty())
                                 || ui->ck_PromoSemFilial->isChecked())) {
        ExibeMensagem(u"Para filtrar promoções é necessário informar o período da validade."_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        return false;
    }

    // 4. The catalogue needs a product filter.
    if (Selecao() == 5 && !AlgumFiltroProduto()) {
        ExibeMensagem(u"Para a seleção \"Cadastro\" deve ser informado pelo menos um filtro da aba Produtos"_s,
                      u"Aviso"_s, TipoMensagem::Erro);
        // Brings forward the tab the message speaks of. Mode 5 has no period, so a product filter
        // is what narrows the search.
        ui->nb_Filtros->setCurrentWidget(ui->pgProdutos);
        return false;
    }
    return true;
}

// Runs the search: check, gather, build, open. With rows, ExibeResultado locks the filters;
// without them, a message is shown and the filters stay open for another try.
void TfrmEtiquetasProd::btPesquisaClick()
{
    QString validade;
    if (!ConfereFiltros(validade))
        return;
    // Gathered after ConfereFiltros, which may have reset the quantity and the branch.
    FiltrosEtiqueta f = Filtros();
    f.validityBlock = validade;
    {
        // a search over a month of a large store takes a while
        const WaitCursor espera;
        // The enclosing block ends right after Open, so the normal cursor is back before a message
        // box waits for the user.
        Dados().BuildSearch(f);
        Dados().DinProduto->Open();
    }

    const int m = Selecao();
    // Mode 6 goes on even with no rows: the grid then opens empty and the references can be typed
    // in.
    if (m <= 5 && Dados().DinProduto->RecordCount() == 0) {
        ui->pnlGrid->setEnabled(false);
        Dados().DinProduto->Close();
        // The message depends on which document filter was used: the sale branch is tested first,
        // then the purchase documents, then the general text.
        const bool compra = AlgumFiltroCompra();
        if (FiltroVendaFilial())
            ExibeMensagem(u"Nenhuma situação foi encontrada. Verifique a data das vendas e se as mesmas possuem itens."_s,
                          u"Aviso"_s, TipoMensagem::Aviso);
        else if (compra)
            ExibeMensagem(u"Nenhuma situação foi encontrada. Verifique a data das compras e se a mesmas possuem itens."_s,
                          u"Aviso"_s, TipoMensagem::Aviso);
        else
            ExibeMensagem(u"Nenhuma situação foi encontrada."_s, u"Aviso"_s, TipoMensagem::Aviso);
        if (m == 1 && compra)
            ExibeMensagem(u"Verifique se os preços dos produtos das compras seleciondas foram programados."_s,
                          u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    ExibeResultado();
}

// Puts the screen in its result state. DinProduto must already be open, because its fields are
// formatted here.
void TfrmEtiquetasProd::ExibeResultado()
{
    Query *q = Dados().DinProduto;
    // FindField gives null for a column the search did not bring, and that column is skipped.
    for (int i = 1; i <= 4; ++i)
        if (Field *f = q->FindField(u"CLASS%1"_s.arg(i)))
            f->SetDisplayLabel(NomeClasse(i));
    for (const char *campo : {"PRECOV", "PRECOV2"})
        if (Field *f = q->FindField(QString::fromLatin1(campo)))
            FormataCampoNumerico(f, 12, 4, false, 0);
    // a count of labels is a whole number
    if (Field *f = q->FindField(u"QTDETI"_s))
        f->SetDisplayFormat(u"#,##0"_s);
    ui->grdProduto->SetDataSet(q);
    // The label on the field and the title in the grid are set separately, and both take the
    // configured class name.
    for (int i = 1; i <= 4; ++i)
        ui->grdProduto->SetColumnTitle(u"CLASS%1"_s.arg(i), NomeClasse(i));
    ui->pnlGrid->setEnabled(true);
    ui->btImprime->setEnabled(true);
    ui->btCancela->setEnabled(true);
    ui->tbDetalhe->setEnabled(true);
    ui->cbFormato->setEnabled(true);
    // Painted in the hint colour of the editable cells, since the label layout can still be
    // changed while the filters are locked.
    PintaFundo(ui->cbFormato, CorDica());
    // The disabled search button is also the sign that a result is on screen: EmResultado tests
    // it, and F4 switches to the reference lookup because of it.
    ui->btPesquisa->setEnabled(false);
    DesativaPesquisa(true);
    MostraDetalhe();
}

// Undoes ExibeResultado and drops the rows, changes typed in the grid included. The filters keep
// their values, so the search can be adjusted and run again.
void TfrmEtiquetasProd::btCancelaClick()
{
    Dados().DinProduto->Close();
    ui->grdProduto->SetDataSet(Dados().DinProduto);
    ui->btImprime->setEnabled(false);
    ui->btCancela->setEnabled(false);
    Habilita(ui->cbFormato, false);
    ui->tbDetalhe->setEnabled(false);
    ui->pnlGrid->setEnabled(false);
    ui->btPesquisa->setEnabled(true);
    DesativaPesquisa(false);
}

bool TfrmEtiquetasProd::EmResultado() const
{
    // An open DinProduto is not proof enough, because the data module may be shared with another
    // screen; this screen's own button settles it.
    return Dados().DinProduto->Active() && !ui->btPesquisa->isEnabled();
}

void TfrmEtiquetasProd::btnApagaRegistroClick()
{
    Query *q = Dados().DinProduto;
    // Without this test the button would try to delete from a closed or empty query.
    if (q->Active() && q->RecordCount() > 0)
        q->Delete();
}

// Shows or hides the detail panel and does the opposite with the four columns of ColunasDetalhe,
// so these texts are not shown twice. The panel is made visible before MostraDetalhe is called,
// since that method returns at once while it is hidden.
void TfrmEtiquetasProd::btZoomClick()
{
    const bool mostra = !ui->pnlZoom->isVisible();
    ui->pnlZoom->setVisible(mostra);
    for (const QString &campo : ColunasDetalhe()) {
        const int c = ui->grdProduto->ColumnIndex(campo);
        if (c >= 0)
            ui->grdProduto->setColumnHidden(c, mostra);
    }
    ui->btZoom->setToolTip(mostra ? u"Desativa exibição detalhada"_s : u"Ativa exibição detalhada"_s);
    MostraDetalhe();
}

// Redraws the one-row panel from the current row of DinProduto. It runs on each move of the grid's
// cursor and after a reference is resolved.
void TfrmEtiquetasProd::MostraDetalhe()
{
    if (!ui->pnlZoom->isVisible())
        return;
    Query *q = Dados().DinProduto;
    auto valor = [q](const char *campo) {
        // A closed query, an empty result and a missing column all give an empty text, so the
        // panel can be drawn in any state.
        Field *f = q->Active() && !q->IsEmpty() ? q->FindField(QString::fromLatin1(campo)) : nullptr;
        return f ? f->AsString().trimmed() : QString();
    };
    QTableWidget *t = ui->pnlZoom;
    t->setColumnCount(5);
    t->setRowCount(1);
    // The last two headings take the names stored with the item when it has them: if NOMDIV is
    // "Cor" and ITEDIV is "Azul", the heading reads "Cor" with "Azul" below it.
    t->setHorizontalHeaderLabels({u"Descrição"_s, u"Especificação"_s, u"Unidade"_s,
                                  valor("NOMDIV").isEmpty() ? u"Divisão"_s : valor("NOMDIV"),
                                  valor("NOMSUB").isEmpty() ? u"Subdivisão"_s : valor("NOMSUB")});
    const QString valores[] = {valor("DESMAT"), valor("ESPMAT"), valor("MEDUNI"), valor("ITEDIV"), valor("ITESUB")};
    for (int c = 0; c < 5; ++c)
        t->setItem(0, c, new QTableWidgetItem(valores[c]));
    t->verticalHeader()->hide();
    t->resizeColumnsToContents();
}

// An empty text means there is nothing to resolve, either because the query is closed or because
// the cell is blank.
QString TfrmEtiquetasProd::ReferenciaDaLinha() const
{
    Query *q = Dados().DinProduto;
    return q->Active() ? q->FieldByName(u"REFPRO"_s).AsString().trimmed() : QString();
}

// On success the item found stays open in the data module, where CopyReferenceToRow takes its
// columns from.
bool TfrmEtiquetasProd::ResolveReferencia(const QString &referencia)
{
    return Dados().AbreReferencia(referencia.trimmed());
}

// Turns the reference of the current row into an item and fills the row. The text is tried as it
// stands first; if that fails, the lookup opens with it and the choice is tried again. An empty
// reference, a closed query or a resolution already under way ends the method at once.
void TfrmEtiquetasProd::DBREFPROExit()
{
    Query *q = Dados().DinProduto;
    if (resolvendo_ || !q->Active())
        return;
    QString referencia = ReferenciaDaLinha();
    if (referencia.isEmpty())
        return;
    resolvendo_ = true;   // the lookup's write-back does not come here again
    // Lowers the flag on each way out, exceptions included; if it stayed up, later references
    // would be ignored.
    const auto fim = qScopeGuard([this] { resolvendo_ = false; });

    bool achou = ResolveReferencia(referencia);
    if (!achou) {
        QString escolhida = referencia;
        if (LocalizaGrade(escolhida, true) && !escolhida.trimmed().isEmpty()) {
            // A row that is already being edited or inserted stays in its state; Edit is called
            // only for a row at rest.
            if (q->State() != DataSetState::Edit && q->State() != DataSetState::Insert)
                q->Edit();
            q->FieldByName(u"REFPRO"_s).SetAsString(escolhida);
            achou = ResolveReferencia(escolhida);
        }
    }
    if (!achou) {
        // Still unresolved: the cursor goes back to the reference cell for another try, and no
        // item data or prices are written to the row.
        ui->grdProduto->setFocus();
        const int c = ui->grdProduto->ColumnIndex(u"REFPRO"_s);
        if (c >= 0 && q->RecNo() > 0)
            ui->grdProduto->setCurrentIndex(ui->grdProduto->model()->index(ui->grdProduto->CurrentLine(), c));
        return;
    }

    // Every column of the row that the resolved item also has takes its value.
    if (q->State() != DataSetState::Edit && q->State() != DataSetState::Insert)
        q->Edit();
    Dados().CopyReferenceToRow();
    // The filters are gathered again because they carry the price tables chosen on the screen.
    Dados().FillRowPrices(UsoGeral(), Filtros());
    // Still under the flag, so a cell write caused by the Post is not taken for a newly typed
    // reference.
    q->Post();
    MostraDetalhe();
}

// Opens the lookup with no starting text and writes the choice into the row. It neither copies the
// item's columns nor posts: the F4 handler calls DBREFPROExit next, which does both. Giving up the
// lookup leaves the row as it was.
void TfrmEtiquetasProd::DBREFPROCustomDlg()
{
    Query *q = Dados().DinProduto;
    if (!q->Active())
        return;
    QString referencia;
    if (!LocalizaGrade(referencia, false) || referencia.trimmed().isEmpty())
        return;
    resolvendo_ = true;
    // The flag comes down when this method returns, so the DBREFPROExit that follows is not turned
    // away.
    const auto fim = qScopeGuard([this] { resolvendo_ = false; });
    if (q->State() != DataSetState::Edit && q->State() != DataSetState::Insert)
        q->Edit();
    q->FieldByName(u"REFPRO"_s).SetAsString(referencia);
    ResolveReferencia(referencia);
}

// The filter sits on the application and sees the events of every window, so the first tests let
// through whatever is not a key press inside this visible screen. Returning true consumes the key.
bool TfrmEtiquetasProd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    // isAncestorOf holds only within the same window, so keys typed in a dialog opened over this
    // screen are left to that dialog.
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    const bool naGrade = w == ui->grdProduto || ui->grdProduto->isAncestorOf(w);
    switch (tecla->key()) {
    case Qt::Key_F4:
        // F4 has two jobs: it searches while the filters are open and looks up a reference while a
        // result is shown.
        if (ui->btPesquisa->isEnabled()) {
            btPesquisaClick();
        } else {
            DBREFPROCustomDlg();
            if (!ReferenciaDaLinha().isEmpty())
                DBREFPROExit();
        }
        return true;
    case Qt::Key_F8:
        if (ui->btImprime->isEnabled())
            btImprimeClick();
        return true;
    case Qt::Key_Escape:
        // The first Esc drops the result and returns to the filters; the next one closes the
        // screen.
        if (ui->btCancela->isEnabled())
            btCancelaClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the grid Enter keeps the grid's own behaviour; elsewhere it moves to the next field,
        // as Tab does.
        if (naGrade)
            break;
        focusNextChild();
        return true;
    case Qt::Key_Insert:
        // Inserts a row only with the focus in the grid and the query open; otherwise the key goes
        // on to the focused widget.
        if (naGrade && Dados().DinProduto->Active()) {
            Dados().DinProduto->Insert();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Must run before the screen is asked for by this name. The factory makes the screen with the
// shared data module, and the assignment connects label printing for a product to the function
// that does it.
void RegistraFormulariosEtiquetas()
{
    RegistraFormulario(u"frmEtiquetasProd"_s, [](QWidget *parent) { return new TfrmEtiquetasProd(parent); });
    ImprimeEtiquetasProduto = ImprimeEtiquetasDoProduto;
}
