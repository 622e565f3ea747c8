/*
 * Finds one issued nota fiscal in TT_VEN and hands its branch, series, ECF, number and CNT_RO back
 * to the caller. AbreLocalizaNF answers at once when the given key names a single row; otherwise
 * AoMostrar prepares the filters and the modal dialog runs. ExecutaPesquisa checks the filters,
 * builds the SELECT from those in use and freezes them while a result is open, until Cancelar
 * frees them. The choice lives in codfil_, codser_, numecf_, numnot_ and cnt_ro_, which also carry
 * the key into a preset opening. That mode, marked by preset_, hides the filter pane and must be
 * undone by Restaura before the next opening.
 */
#include "lookups/ljflcnot.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljdlcnot.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljddomin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSplitterHandle>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmLocalizaNF *frmLocalizaNF = nullptr;

namespace {

// True when the trimmed text is a whole number that fits 64 bits. Blank text, "12,5" and a number
// too long for 64 bits all give false, so a later toLongLong on accepted text cannot fail.
bool Inteiro(const QString &texto)
{
    bool ok = false;
    texto.trimmed().toLongLong(&ok);
    return ok;
}

// A value typed into a filter, read as every typed number is read (Field::ReadNumber).
double Valor(const QString &texto, bool *ok)
{
    return Field::ReadNumber(texto, ok).toDouble();
}

}  // namespace

// Uses the shared data module when there is one, else creates its own as a child of the dialog.
// Each filter is then built in its own group box, because the wiring loop finds a filter's fields
// through the box's parent and Tag.
TfrmLocalizaNF::TfrmLocalizaNF(QWidget *parent)
    : TfrmLocalizador(u"frmLocalizaNF"_s, u"Busca de Notas Fiscais Emitidas"_s, parent), dm_(dmLocalizaNF)
{
    if (!dm_)
        dm_ = new TdmLocalizaNF(this);
    Grade()->setObjectName(u"gd_NF"_s);
    resize(1050, 640);
    btOK()->setText(u"    O&K"_s);
    btOK()->setToolTip(u"Seleciona a nota fiscal. Via teclado use F12"_s);
    btCancelar_ = BotaoCancelar(u"btCancelar"_s, u"Cancela a pesquisa. Via teclado use Esc."_s);
    // The enabled state of this button doubles as the sign that a result is open: ExecutaPesquisa
    // turns it on, Cancelar turns it off, and reject() reads it.
    btCancelar_->setEnabled(false);

    pn_Filtros_ = new QWidget;
    pn_Filtros_->setObjectName(u"pn_Filtros"_s);
    auto *l = new QVBoxLayout(pn_Filtros_);
    l->setSpacing(4);

    auto *gCli = new QGroupBox(u"Parceiro"_s, pn_Filtros_);
    auto *lc = new QGridLayout(gCli);
    // The last argument is the Tag that ties a check box to its fields: here 4 for the box, the
    // branch combo, the code and the lookup button. A new field needs the Tag of its box, or it
    // will not be switched with it. The name beneath carries none, as it is only displayed.
    ch_Cliente_ = CaixaMarcacao(u"ch_Cliente"_s, u"Código"_s, gCli, 4);
    cb_FilCli_ = ComTag(new QComboBox(gCli), u"cb_FilCli"_s, 4);
    cd_CodCli_ = CaixaTexto(u"cd_CodCli"_s, 6, Maiusculas::Nao, gCli, 4);
    btCliente_ = ComTag(new QToolButton(gCli), u"btcd_CodCli"_s, 4);
    btCliente_->setText(u"..."_s);
    ed_NomCli_ = CaixaLeitura(u"ed_NomCli"_s, gCli);
    lc->addWidget(ch_Cliente_, 0, 0);
    lc->addWidget(cb_FilCli_, 0, 1);
    lc->addWidget(cd_CodCli_, 0, 2);
    lc->addWidget(btCliente_, 0, 3);
    lc->addWidget(ed_NomCli_, 1, 0, 1, 4);
    l->addWidget(gCli);

    auto *gDoc = new QGroupBox(u"Documento"_s, pn_Filtros_);
    auto *ld = new QGridLayout(gDoc);
    ch_Documento_ = CaixaMarcacao(u"ch_Documento"_s, QString(), gDoc, 2);
    cb_FilDoc_ = ComTag(new QComboBox(gDoc), u"cb_FilDoc"_s, 2);
    ed_SerDoc_ = CaixaTexto(u"ed_SerDoc"_s, 2, Maiusculas::AoDigitar, gDoc, 2);
    ed_EcfDoc_ = ComTag(new MaskEdit(u"999;1; "_s, gDoc), u"ed_EcfDoc"_s, 2);
    ed_NumDoc_ = ComTag(new MaskEdit(u"999999;1; "_s, gDoc), u"ed_NumDoc"_s, 2);
    ld->addWidget(ch_Documento_, 0, 0);
    ld->addWidget(cb_FilDoc_, 0, 1, 1, 3);
    ld->addWidget(new QLabel(u"Série"_s, gDoc), 1, 1);
    ld->addWidget(new QLabel(u"ECF"_s, gDoc), 1, 2);
    ld->addWidget(new QLabel(u"Número"_s, gDoc), 1, 3);
    ld->addWidget(ed_SerDoc_, 2, 1);
    ld->addWidget(ed_EcfDoc_, 2, 2);
    ld->addWidget(ed_NumDoc_, 2, 3);
    l->addWidget(gDoc);

    auto *gPer = new QGroupBox(u"Período"_s, pn_Filtros_);
    auto *lp = new QHBoxLayout(gPer);
    ch_Periodo_ = CaixaMarcacao(u"ch_Periodo"_s, QString(), gPer, 1);
    dt_PerIni_ = CaixaData(u"dt_PerIni"_s, gPer, 1);
    dt_PerFim_ = CaixaData(u"dt_PerFim"_s, gPer, 1);
    lp->addWidget(ch_Periodo_);
    lp->addWidget(new QLabel(u"De"_s, gPer));
    lp->addWidget(dt_PerIni_, 1);
    lp->addWidget(new QLabel(u"Até"_s, gPer));
    lp->addWidget(dt_PerFim_, 1);
    l->addWidget(gPer);

    auto *gVen = new QGroupBox(u"Vendedor"_s, pn_Filtros_);
    auto *lv = new QHBoxLayout(gVen);
    ch_Vendedor_ = CaixaMarcacao(u"ch_Vendedor"_s, QString(), gVen, 5);
    cb_ApeVen_ = ComTag(new QComboBox(gVen), u"cb_ApeVen"_s, 5);
    lv->addWidget(ch_Vendedor_);
    lv->addWidget(cb_ApeVen_, 1);
    l->addWidget(gVen);

    auto *gNat = new QGroupBox(u"Natureza "_s, pn_Filtros_);
    auto *ln = new QHBoxLayout(gNat);
    ch_Natureza_ = CaixaMarcacao(u"ch_Natureza"_s, QString(), gNat, 3);
    cb_Nature_ = ComTag(new QComboBox(gNat), u"cb_Nature"_s, 3);
    ln->addWidget(ch_Natureza_);
    ln->addWidget(cb_Nature_, 1);
    l->addWidget(gNat);

    auto *gVal = new QGroupBox(u"Valor"_s, pn_Filtros_);
    auto *lva = new QHBoxLayout(gVal);
    ch_Valor_ = CaixaMarcacao(u"ch_Valor"_s, QString(), gVal, 6);
    ed_ValIni_ = ComTag(new QLineEdit(gVal), u"ed_ValIni"_s, 6);
    ed_ValFim_ = ComTag(new QLineEdit(gVal), u"ed_ValFim"_s, 6);
    lva->addWidget(ch_Valor_);
    lva->addWidget(new QLabel(u"De"_s, gVal));
    lva->addWidget(ed_ValIni_, 1);
    lva->addWidget(new QLabel(u"Até"_s, gVal));
    lva->addWidget(ed_ValFim_, 1);
    l->addWidget(gVal);

    auto *gOrd = new QGroupBox(u"Ordenação"_s, pn_Filtros_);
    auto *lo = new QHBoxLayout(gOrd);
    // Tag 0 belongs to no check box, so the order is not switched by a filter. ExecutaPesquisa
    // goes by the index: 1 sorts by document, anything else by date.
    cb_Ordem_ = ComTag(new QComboBox(gOrd), u"cb_Ordem"_s, 0);
    cb_Ordem_->addItems({u"Data da Venda"_s, u"Documento"_s});
    cb_Ordem_->setCurrentIndex(0);
    lo->addWidget(cb_Ordem_, 1);
    l->addWidget(gOrd);

    auto *gAvu = new QGroupBox(u"Título Avulso"_s, pn_Filtros_);
    auto *la = new QGridLayout(gAvu);
    ch_CodAvulsoIniCom_ = CaixaMarcacao(u"ch_CodAvulsoIniCom"_s, u"Inicia com"_s, gAvu, 9);
    ed_CODAVUIniCom_ = ComTag(new QLineEdit(gAvu), u"ed_CODAVUIniCom"_s, 9);
    ch_CodAvulsoContem_ = CaixaMarcacao(u"ch_CodAvulsoContem"_s, u"Contém"_s, gAvu, 10);
    ed_CODAVUContem_ = ComTag(new QLineEdit(gAvu), u"ed_CODAVUContem"_s, 10);
    la->addWidget(ch_CodAvulsoIniCom_, 0, 0);
    la->addWidget(ed_CODAVUIniCom_, 0, 1);
    la->addWidget(ch_CodAvulsoContem_, 1, 0);
    la->addWidget(ed_CODAVUContem_, 1, 1);
    l->addWidget(gAvu);

    auto *gCce = new QGroupBox(u"Ordenação"_s, pn_Filtros_);
    auto *lcc = new QHBoxLayout(gCce);
    // This filter has no field to fill in, so it is left out of the wiring loop below; being
    // checked is the whole condition.
    ch_CartaCorrecao_ =
        CaixaMarcacao(u"ch_CartaCorrecao"_s, u"Com carta de correção eletrônica"_s, gCce, 11);
    lcc->addWidget(ch_CartaCorrecao_);
    l->addWidget(gCce);

    auto *gEmi = new QGroupBox(u"Tipo de Emissão"_s, pn_Filtros_);
    auto *le = new QHBoxLayout(gEmi);
    ch_TipoEmissao_ = CaixaMarcacao(u"ch_TipoEmissao"_s, QString(), gEmi, 7);
    cb_TipoEmissao_ = ComTag(new QComboBox(gEmi), u"cb_TipoEmissao"_s, 7);
    // The item order matters: ExecutaPesquisa turns index 0 into FLGEXT 'F' and index 1 into
    // FLGEXT 'T'.
    cb_TipoEmissao_->addItems({u"Interna (Emissão pelo Sistema)"_s, u"Externa (Importação do XML)"_s});
    // Starts with no type chosen, so that checking the box without picking one is caught by the
    // search instead of silently meaning the first item.
    cb_TipoEmissao_->setCurrentIndex(-1);
    le->addWidget(ch_TipoEmissao_);
    le->addWidget(cb_TipoEmissao_, 1);
    l->addWidget(gEmi);

    auto *gSat = new QGroupBox(u"SAT"_s, pn_Filtros_);
    auto *ls = new QGridLayout(gSat);
    ck_FiltraSerieSat_ = CaixaMarcacao(u"ck_FiltraSerieSat"_s, u"Série SAT"_s, gSat, 12);
    ed_FiltraSerieSat_ = ComTag(new QLineEdit(gSat), u"ed_FiltraSerieSat"_s, 12);
    ck_FiltraNumeroCFeSat_ = CaixaMarcacao(u"ck_FiltraNumeroCFeSat"_s, u"Núm. CF-e"_s, gSat, 13);
    ed_FiltraNumeroCFeSat_ = ComTag(new QLineEdit(gSat), u"ed_FiltraNumeroCFeSat"_s, 13);
    ls->addWidget(ck_FiltraSerieSat_, 0, 0);
    ls->addWidget(ed_FiltraSerieSat_, 0, 1);
    ls->addWidget(ck_FiltraNumeroCFeSat_, 1, 0);
    ls->addWidget(ed_FiltraNumeroCFeSat_, 1, 1);
    l->addWidget(gSat);
    l->addStretch();

    auto *rolagem = new QScrollArea;
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidget(pn_Filtros_);
    Paginas()->addTab(rolagem, u"Filtros"_s);
    Paginas()->tabBar()->hide();
    // Lifts any explicit minimum width from the filter pane, since Recolhe gives it a width of 0.
    if (auto *divisor = qobject_cast<QSplitter *>(Grade()->parentWidget()))
        if (QWidget *filtros = divisor->widget(0))
            filtros->setMinimumWidth(0);

    // each box enables the fields of its Tag
    for (QCheckBox *caixa : {ch_Cliente_, ch_Documento_, ch_Periodo_, ch_Vendedor_, ch_Natureza_, ch_Valor_,
                             ch_CodAvulsoIniCom_, ch_CodAvulsoContem_, ch_TipoEmissao_, ck_FiltraSerieSat_,
                             ck_FiltraNumeroCFeSat_}) {
        auto *grupo = qobject_cast<QGroupBox *>(caixa->parentWidget());
        const int tag = TagControle(caixa);
        connect(caixa, &QCheckBox::clicked, this, [grupo, tag, caixa] { HabilitaFiltro(grupo, tag, caixa->isChecked()); });
        // toggled also fires when code calls setChecked, as AoMostrar and Restaura do, so the
        // fields follow the box without a click.
        connect(caixa, &QCheckBox::toggled, this, [grupo, tag](bool on) { HabilitaFiltro(grupo, tag, on); });
        // Brings the fields in line with the box from the start, before any signal has been sent.
        HabilitaFiltro(grupo, tag, caixa->isChecked());
    }
    // Pads the ECF on the left to three characters, so "7" becomes two blanks and 7, because the
    // search compares this text as it stands. An empty field becomes three blanks, which the
    // search trims and treats as no filter.
    connect(ed_EcfDoc_, &QLineEdit::editingFinished, this,
            [this] { ed_EcfDoc_->DefineTexto(ed_EcfDoc_->Texto().trimmed().rightJustified(3, u' ')); });
    // Same padding to six characters: "1234" becomes two blanks and 1234.
    connect(ed_NumDoc_, &QLineEdit::editingFinished, this,
            [this] { ed_NumDoc_->DefineTexto(ed_NumDoc_->Texto().trimmed().rightJustified(6, u' ')); });
    // Leaving the code field looks the client up with the code padded to six characters and the
    // branch now in the combo.
    connect(cd_CodCli_, &QLineEdit::editingFinished, this,
            [this] {
                SaiCliente(ValorComboDominio(cb_FilCli_), cd_CodCli_->text().trimmed().rightJustified(6, u' '));
            });
    // The button passes blanks, so the partner lookup starts without a key whatever the fields
    // hold.
    connect(btCliente_, &QToolButton::clicked, this, [this] { SaiCliente(QString(), QString()); });
    connect(btCancelar_, &QPushButton::clicked, this, [this] { Cancelar(); });

    LigaResultado(&dm_->qr_DinLocalizaNF());
    // FLGEST is shown as a picture instead of its letter; the column name goes through
    // AjustaNomeBanco to match the name used by the database in use.
    Grade()->SetPictureColumn(AjustaNomeBanco(u"FLGEST"_s),
                              [](const QVariant &valor) { return FiguraSituacao(valor.toString()); });
    Colunas();
    LigaTeclas();
    frmLocalizaNF = this;
    // Registers this instance as the program's nota fiscal lookup. The lambda holds a bare pointer
    // to the dialog, so the destructor has to withdraw it.
    LocalizadoresPrograma().AbreLocalizaNF = [this](QString &f, QString &s, QString &e, QString &n, int &c) {
        return AbreLocalizaNF(f, s, e, n, c);
    };
}

TfrmLocalizaNF::~TfrmLocalizaNF()
{
    // Withdraws the global pointer and the entry only while they still belong to this instance; a
    // dialog created later has already replaced both, and clearing them would disconnect it.
    if (frmLocalizaNF == this) {
        frmLocalizaNF = nullptr;
        LocalizadoresPrograma().AbreLocalizaNF = nullptr;
    }
}

// Picks the picture for FLGEST by exact comparison: "Q" gives 50, "C" gives 9, and everything
// else, blank and lower case included, gives 24.
int TfrmLocalizaNF::FiguraSituacao(const QString &flgest)
{
    if (flgest == u"Q"_s)
        return 50;
    if (flgest == u"C"_s)
        return 9;
    return 24;
}

// Each entry holds, separated by tabs, the field, the width, the title, a flag and the heading
// that groups neighbouring columns. AbreLocalizaNF calls this again, so each opening that gets
// past its Exibindo test starts from this layout.
void TfrmLocalizaNF::Colunas()
{
    Grade()->SetSelected({
        u"FLGEST\t3\t \tT"_s,
        u"CODFIL\t3\tFilial\tT\tNota Fiscal"_s, u"NUMECF\t3\tECF\tT\tNota Fiscal"_s,
        u"CODSER\t2\tSérie\tT\tNota Fiscal"_s, u"NUMNOT\t6\tNúmero\tT\tNota Fiscal"_s,
        u"CNT_RO\t3\tCRO\tT\tNota Fiscal"_s, u"DATHOR\t18\tData da Venda\tT\tNota Fiscal"_s,
        u"NATURE\t20\tNatureza\tT\tNota Fiscal"_s, u"VLRLIQ\t10\tValor Líquido\tT\tNota Fiscal"_s,
        u"VLRNOT\t10\tValor Total\tT\tNota Fiscal"_s,
        u"FILCLI\t10\tFilial\tT\tCliente"_s, u"CODCLI\t10\tCódigo\tT\tCliente"_s, u"NOMCLI\t10\tNome\tT\tCliente"_s,
        u"FILVEN\t10\tFilial\tT\tVendedor"_s, u"CODVEN\t10\tCódigo\tT\tVendedor"_s,
        u"APEUSU\t10\tApelido\tT\tVendedor"_s,
    });
}

Query *TfrmLocalizaNF::Resultado() const { return &dm_->qr_DinLocalizaNF(); }

// Leaves the four key texts empty, which is what done() recognises as nothing chosen; CNT_RO goes
// to 0 but takes no part in that test.
void TfrmLocalizaNF::LimpaEscolha()
{
    codfil_.clear();
    codser_.clear();
    numecf_.clear();
    numnot_.clear();
    cnt_ro_ = 0;
}

// Copies the key from the query's current row, so the choice follows the row the cursor is on.
// With the query closed or empty the choice is cleared, so that a key from an earlier result
// cannot be returned.
void TfrmLocalizaNF::TomaEscolha()
{
    Query &q = dm_->qr_DinLocalizaNF();
    if (!q.Active() || q.IsEmpty()) {
        LimpaEscolha();
        return;
    }
    codfil_ = q.FieldByName(u"CODFIL"_s).AsString();
    codser_ = q.FieldByName(u"CODSER"_s).AsString();
    numecf_ = q.FieldByName(u"NUMECF"_s).AsString();
    numnot_ = q.FieldByName(u"NUMNOT"_s).AsString();
    cnt_ro_ = q.FieldByName(u"CNT_RO"_s).AsInteger();
}

// An OK with no key warns and returns without calling the base, which keeps the dialog open. The
// four parts are joined before trimming, so one filled part is enough to pass.
void TfrmLocalizaNF::done(int resultado)
{
    if (resultado == QDialog::Accepted && QString(codfil_ + codser_ + numecf_ + numnot_).trimmed().isEmpty()) {
        ExibeMensagem(TextoNadaSelecionado(), u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    TfrmLocalizador::done(resultado);
}

// Works in two steps: with a result open, the first Esc only closes it and gives the filters back,
// and the next one leaves the dialog. In a preset opening the filters are hidden and there is
// nothing to go back to, so it leaves at once.
void TfrmLocalizaNF::reject()
{
    if (btCancelar_->isEnabled() && !preset_) {
        Cancelar();
        return;
    }
    done(QDialog::Rejected);
}

// Returns the dialog from showing a result to editing filters: closes the query, tells the base,
// and swaps the buttons back. It leaves the contents of the filters alone, so the user can adjust
// the last search.
void TfrmLocalizaNF::Cancelar()
{
    Query &q = dm_->qr_DinLocalizaNF();
    if (q.Active())
        q.Close();
    ResultadoFechado();
    btPesquisar()->setEnabled(true);
    btCancelar_->setEnabled(false);
    btOK()->setEnabled(false);
    ColoreControles(pn_Filtros_);
    // Enables every control in the pane, even the fields of unchecked boxes, so the loop after it
    // must run to disable those again.
    HabilitaControles(pn_Filtros_, true);
    // the boxes enable their own fields again
    for (QCheckBox *caixa : pn_Filtros_->findChildren<QCheckBox *>())
        if (auto *grupo = qobject_cast<QGroupBox *>(caixa->parentWidget()))
            HabilitaFiltro(grupo, TagControle(caixa), caixa->isChecked());
    // No check box repaints the order combo, so its background is set back here.
    PintaFundo(cb_Ordem_, CorHabilitado());
}

// Hides the filter pane (true) or shows it 330 wide (false). Does nothing when the grid does not
// sit directly in a splitter.
void TfrmLocalizaNF::Recolhe(bool recolhido)
{
    auto *divisor = qobject_cast<QSplitter *>(Grade()->parentWidget());
    if (!divisor)
        return;
    // Handle 1 is the one between the filters and the result; hidden, it cannot be dragged to
    // bring the filters back.
    if (QSplitterHandle *alca = divisor->handle(1))
        alca->setVisible(!recolhido);
    // The splitter may still be narrow before it is laid out, so at least 900 is assumed. A width
    // of 600 gives 330 and 570, and without the floor would leave the grid only 270; QSplitter
    // then scales the sizes to its real width.
    const int total = qMax(divisor->width(), 900);
    divisor->setSizes(recolhido ? QList<int>{0, total} : QList<int>{330, total - 330});
}

// Works on copies because LocalizaParceiro takes its arguments by reference and returns the
// partner in them. When it finds nothing, or there is no partner dialog, the fields keep what they
// had and the name is still refreshed from them.
void TfrmLocalizaNF::SaiCliente(const QString &filial, const QString &codigo)
{
    QString f = filial, c = codigo;
    if (frmAchaPar && frmAchaPar->LocalizaParceiro(f, c)) {
        DefineValorComboDominio(cb_FilCli_, f);
        const QSignalBlocker bloqueio(cd_CodCli_);
        cd_CodCli_->setText(c);
    }
    AbreParceiro();
}

// Reads the key from the controls, not from arguments, so they must be filled before the call. An
// unknown client leaves the name blank.
void TfrmLocalizaNF::AbreParceiro()
{
    Query &p = dm_->qr_Parceiro();
    p.Close();
    p.ParamByName(u"FILCLI"_s).SetAsString(ValorComboDominio(cb_FilCli_));
    p.ParamByName(u"CODCLI"_s).SetAsString(cd_CodCli_->text());
    p.Open();
    ed_NomCli_->setText(p.IsEmpty() ? QString() : p.FieldByName(u"NOMCLI"_s).AsString());
}

// Prepares the dialog before each modal run: reloads the lists, closes a result left from the last
// run and, in a preset opening, fills the document filter and searches.
void TfrmLocalizaNF::AoMostrar()
{
    for (QCheckBox *caixa : {ch_CodAvulsoIniCom_, ch_CodAvulsoContem_, ck_FiltraSerieSat_, ck_FiltraNumeroCFeSat_})
        HabilitaFiltro(qobject_cast<QGroupBox *>(caixa->parentWidget()), TagControle(caixa), caixa->isChecked());
    RepreencheComboDominio(cb_FilCli_, 31);
    RepreencheComboDominio(cb_FilDoc_, 31);
    RepreencheComboDominio(cb_ApeVen_, 55);
    {
        // The list is rebuilt from the table, so the chosen text is kept and looked up again
        // afterwards. If that nature is gone, findText gives -1 and nothing is selected.
        const QString natureza = cb_Nature_->currentText();
        cb_Nature_->clear();
        Query &r = dm_->Rascunho();
        r.Close();
        r.SQL().SetText(u"SELECT CODTAB, NATURE FROM TD_NAT ORDER BY NATURE"_s);
        r.Open();
        for (r.First(); !r.Eof(); r.Next())
            cb_Nature_->addItem(r.FieldByName(u"NATURE"_s).AsString());
        r.Close();
        cb_Nature_->setCurrentIndex(cb_Nature_->findText(natureza));
    }
    Query &var = dm_->qr_Var();
    var.Close();
    var.Open();
    // An earlier run may have ended with its result open and the filters frozen; this frees them
    // before they are used again.
    if (dm_->qr_DinLocalizaNF().Active())
        Cancelar();
    // The key comes from the choice fields that AbreLocalizaNF has just filled. It must be copied
    // into the filters before ExecutaPesquisa, which clears those fields once its query is open.
    if (preset_) {
        Recolhe(true);
        ch_Documento_->setChecked(true);
        DefineValorComboDominio(cb_FilDoc_, codfil_);
        ed_SerDoc_->setText(codser_);
        ed_EcfDoc_->DefineTexto(numecf_);
        ed_NumDoc_->DefineTexto(numnot_);
        ExecutaPesquisa();
    } else {
        Recolhe(false);
    }
}

// Undoes a preset opening, so that the next ordinary one does not show the caller's document as a
// filter. Unchecking the boxes also disables their fields through toggled. The Título Avulso,
// carta de correção, emission type and SAT filters keep their state.
void TfrmLocalizaNF::Restaura()
{
    Recolhe(false);
    Cancelar();
    for (QCheckBox *c : {ch_Periodo_, ch_Documento_, ch_Natureza_, ch_Cliente_, ch_Vendedor_, ch_Valor_})
        c->setChecked(false);
    dt_PerIni_->setDate(DiaEmBranco());
    dt_PerFim_->setDate(DiaEmBranco());
    cb_FilDoc_->setCurrentIndex(-1);
    ed_SerDoc_->clear();
    ed_EcfDoc_->DefineTexto(QString());
    ed_NumDoc_->DefineTexto(QString());
    cb_Nature_->setCurrentIndex(-1);
    cb_FilCli_->setCurrentIndex(-1);
    cd_CodCli_->clear();
    ed_NomCli_->clear();
    cb_ApeVen_->setCurrentIndex(-1);
    ed_ValIni_->clear();
    ed_ValFim_->clear();
    cb_Ordem_->setCurrentIndex(0);
}

// The arguments are both the key to look for and the place for the answer. With a full key, one
// match returns true with just cnt_ro filled, and several open the dialog on those matches. No
// match or a blank part opens the dialog with its filters. On cancel the arguments stay as they
// were.
bool TfrmLocalizaNF::AbreLocalizaNF(QString &codfil, QString &codser, QString &numecf, QString &numnot, int &cnt_ro)
{
    // The dialog keeps one choice and one preset_ flag, so a second call while it is showing is
    // refused before it can overwrite them.
    if (Exibindo())
        return false;
    Colunas();
    int quantos = 0;
    int contador = 0;
    if (!codfil.trimmed().isEmpty() && !codser.trimmed().isEmpty() && !numecf.trimmed().isEmpty() &&
        !numnot.trimmed().isEmpty()) {
        // A query of its own on the same connection, so counting does not disturb the result query
        // behind the grid.
        Query conta(dm_->qr_DinLocalizaNF().GetConnection());
        // MIN and COUNT without grouping return exactly one row, even with no match, so the fields
        // can be read without testing for empty. When the count is 1, MIN is simply that row's
        // CNT_RO.
        conta.SQL().Assign({u"SELECT MIN(CNT_RO) AS CNT_RO, COUNT(*) AS QUANTI"_s, u"  FROM TT_VEN            "_s,
                            u" WHERE CODFIL = :CODFIL   "_s, u"   AND CODSER = :CODSER   "_s,
                            u"   AND NUMECF = :NUMECF   "_s, u"   AND NUMNOT = :NUMNOT   "_s});
        conta.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        conta.ParamByName(u"CODSER"_s).SetAsString(codser);
        conta.ParamByName(u"NUMECF"_s).SetAsString(numecf);
        conta.ParamByName(u"NUMNOT"_s).SetAsString(numnot);
        conta.Open();
        quantos = int(conta.FieldByName(u"QUANTI"_s).AsString().toLongLong());
        contador = conta.FieldByName(u"CNT_RO"_s).AsInteger();
        conta.Close();
    }
    if (quantos == 1) {
        cnt_ro = contador;
        return true;
    }
    // The four parts do not have to be unique: rows with CNT_RO 1 and 2 under the same key give 2
    // here, and the user has to pick one.
    if (quantos > 1) {
        preset_ = true;
        codfil_ = codfil;
        codser_ = codser;
        numecf_ = numecf;
        numnot_ = numnot;
        cnt_ro_ = cnt_ro;
    }
    int resultado = QDialog::Rejected;
    try {
        AoMostrar();
        resultado = MostraModal();
    } catch (...) {
        // An exception must not leave preset_ on, or the next opening would run as a preset one
        // with an old key. The state is restored first and the error then goes on to the caller.
        if (preset_) {
            preset_ = false;
            Restaura();
        }
        throw;
    }
    // The choice is copied before Restaura resets the dialog, so the answer does not depend on
    // what the reset does to these fields.
    const QString f = codfil_, s = codser_, e = numecf_, n = numnot_;
    const int c = cnt_ro_;
    if (preset_) {
        Restaura();
        preset_ = false;
    }
    if (resultado != QDialog::Accepted)
        return false;
    codfil = f;
    codser = s;
    numecf = e;
    numnot = n;
    cnt_ro = c;
    return true;
}

// Validates the filters in turn, stopping at the first problem with a message and the dialog
// unchanged, and touches the result query only when all have passed. It then builds the SELECT,
// opens it and freezes the filters.
void TfrmLocalizaNF::ExecutaPesquisa()
{
    // Moves the focus off the field being edited, so its editingFinished runs and the ECF, number
    // or client code is padded before it is read below.
    focusNextChild();
    bool algumMarcado = false;
    for (QCheckBox *c : pn_Filtros_->findChildren<QCheckBox *>())
        algumMarcado = algumMarcado || c->isChecked();
    auto aviso = [](const QString &texto) { ExibeMensagem(texto, u"Aviso"_s, TipoMensagem::Aviso); };

    if (ch_Periodo_->isChecked()) {
        // A blank final date becomes today, while the initial one is required. Filling it first
        // means the comparison below has two real dates.
        if (DataEmBranco(dt_PerFim_))
            dt_PerFim_->setDate(QDate::currentDate());
        if (DataEmBranco(dt_PerIni_)) {
            aviso(u"Selecione a data inicial do campo período!"_s);
            return;
        }
        if (dt_PerIni_->date() > dt_PerFim_->date()) {
            aviso(u"Data inicial do campo período não pode ser maior que a final!"_s);
            return;
        }
    }
    // The combo's value joins branch and code in one text, three characters and then six; it is
    // split again when the condition is added.
    const QString vendedor = ValorComboDominio(cb_ApeVen_);
    if (ch_Vendedor_->isChecked() && vendedor.trimmed().isEmpty()) {
        aviso(u"Selecione um vendedor."_s);
        return;
    }
    const QString avuInicio = ed_CODAVUIniCom_->text().trimmed(), avuContem = ed_CODAVUContem_->text().trimmed();
    // With both boxes checked, one filled text is enough; with a single box checked, its own text
    // is required. If "Inicia com" is blank and "Contém" has AB, only the second becomes a
    // condition.
    if ((ch_CodAvulsoIniCom_->isChecked() && ch_CodAvulsoContem_->isChecked() && avuInicio.isEmpty() &&
         avuContem.isEmpty()) ||
        (ch_CodAvulsoIniCom_->isChecked() && !ch_CodAvulsoContem_->isChecked() && avuInicio.isEmpty()) ||
        (!ch_CodAvulsoIniCom_->isChecked() && ch_CodAvulsoContem_->isChecked() && avuContem.isEmpty())) {
        aviso(u"Informe o código do Título Avulso!"_s);
        return;
    }
    const QString serieSat = ed_FiltraSerieSat_->text().trimmed(), numeroSat = ed_FiltraNumeroCFeSat_->text().trimmed();
    if (ck_FiltraSerieSat_->isChecked()) {
        if (serieSat.isEmpty()) {
            aviso(u"Informe a série do SAT."_s);
            return;
        }
        // The value goes into the SQL as a bare number, so it must be known to convert; toLongLong
        // also drops leading zeros, turning 000123 into 123.
        if (!Inteiro(serieSat)) {
            aviso(u"Série do SAT deve conter apenas números."_s);
            return;
        }
    }
    if (ck_FiltraNumeroCFeSat_->isChecked()) {
        if (numeroSat.isEmpty()) {
            aviso(u"Informe o número do CF-e-SAT."_s);
            return;
        }
        if (!Inteiro(numeroSat)) {
            aviso(u"Número do CF-e-SAT deve conter apenas números."_s);
            return;
        }
    }
    double valor1 = 0, valor2 = 0;
    if (ch_Valor_->isChecked()) {
        bool ok1 = false, ok2 = false;
        valor1 = Valor(ed_ValIni_->text(), &ok1);
        valor2 = Valor(ed_ValFim_->text(), &ok2);
        // Blank limits are tested on the text itself, so the refusal does not rest on how blank is
        // read as a number. Equal limits are allowed and search for that exact value.
        if (ed_ValIni_->text().trimmed().isEmpty() || ed_ValFim_->text().trimmed().isEmpty() || !ok1 || !ok2) {
            aviso(u"Preencha corretamente os valores!"_s);
            return;
        }
        if (valor1 > valor2) {
            aviso(u"O Valor inicial não pode ser maior que o final!"_s);
            return;
        }
    }
    if (ch_Natureza_->isChecked() && cb_Nature_->currentText().isEmpty()) {
        aviso(u"Selecione uma natureza."_s);
        return;
    }
    if (ch_TipoEmissao_->isChecked() && cb_TipoEmissao_->currentIndex() < 0) {
        aviso(u"Selecione o tipo de emissão."_s);
        return;
    }
    if (!algumMarcado) {
        aviso(u"É necessário pelo menos um filtro para a pesquisa."_s);
        return;
    }
    const bool doc = ch_Documento_->isChecked();
    const QString filDoc = ValorComboDominio(cb_FilDoc_), serDoc = ed_SerDoc_->text(), ecfDoc = ed_EcfDoc_->Texto(),
                  numDoc = ed_NumDoc_->Texto();
    // Each part of the document narrows the search only when it is filled, so a branch and a
    // number alone are a valid filter.
    const bool porFilDoc = doc && !filDoc.trimmed().isEmpty();
    const bool porSerDoc = doc && !serDoc.trimmed().isEmpty();
    const bool porEcfDoc = doc && !ecfDoc.trimmed().isEmpty();
    const bool porNumDoc = doc && !numDoc.trimmed().isEmpty();
    // Branch, series and ECF without a number can match a great many documents, so the user is
    // asked first. Any reply but 6 stops here, before the result query is closed.
    if (porFilDoc && porSerDoc && porEcfDoc && !porNumDoc &&
        ExibeMensagem(u"Essa pesquisa fará uma busca demorada. Deseja continuar?"_s, u"Aviso"_s,
                      TipoMensagem::Pergunta) != 6)
        return;

    QString natureza;
    // The combo holds only names, so the nature's code is fetched here. If the table cannot be
    // read, the error is shown and the search goes on with an empty code, which then matches no
    // row.
    if (ch_Natureza_->isChecked()) {
        try {
            Query &r = dm_->Rascunho();
            r.Close();
            r.SQL().SetText(u"SELECT "_s + AjustaNomeBanco(u"CODTAB"_s) + u" FROM "_s + AjustaNomeBanco(u"TD_NAT"_s) +
                            u" WHERE "_s + AjustaNomeBanco(u"NATURE"_s) + u" = :NATURE"_s);
            r.ParamByName(u"NATURE"_s).SetAsString(cb_Nature_->currentText());
            r.Open();
            if (!r.IsEmpty())
                natureza = r.Fields(0).AsString();
            r.Close();
        } catch (const std::exception &) {
            ExibeMensagem(u"Não foi possível obter a chave primária da tabela."_s, u"Erro"_s, TipoMensagem::Erro);
        }
    }
    // A client is identified by branch and code together; with either one blank the condition is
    // left out.
    const bool porCliente =
        ch_Cliente_->isChecked() && !ValorComboDominio(cb_FilCli_).trimmed().isEmpty()
        && !cd_CodCli_->text().trimmed().isEmpty();

    Query &q = dm_->qr_DinLocalizaNF();
    q.Close();
    TSqlAdd sql(q);
    sql.Add(u"SELECT VEN.*, USU.APEUSU, CLI.NOMCLI, NAT.NATURE"_s);
    // The inner joins bring in the names for the grid, and so a sale appears only if its seller,
    // client and nature all exist.
    sql.Add(u"  FROM TT_VEN VEN INNER JOIN TT_USU USU ON VEN.FILVEN = USU.FILUSU AND VEN.CODVEN = USU.CODUSU"_s);
    sql.Add(u"                  INNER JOIN TT_CLI CLI ON VEN.FILCLI = CLI.FILCLI AND VEN.CODCLI = CLI.CODCLI"_s);
    sql.Add(u"                  INNER JOIN TD_NAT NAT ON VEN.CODNAT = NAT.CODTAB"_s);
    // An always true condition, so that each filter can start with AND whether or not another
    // comes before it.
    sql.Add(u" WHERE 1=1           "_s);
    sql.AddIf(u" AND VEN.CODFIL = "_s + QuotedStr(filDoc), porFilDoc);
    sql.AddIf(u" AND VEN.CODSER = "_s + QuotedStr(serDoc), porSerDoc);
    sql.AddIf(u" AND VEN.NUMECF = "_s + QuotedStr(ecfDoc), porEcfDoc);
    sql.AddIf(u" AND VEN.NUMNOT = "_s + QuotedStr(numDoc), porNumDoc);
    sql.AddIf(u" AND "_s + FiltroPeriodo(u"VEN.DATHOR"_s, dt_PerIni_->date(), dt_PerFim_->date()) + u"                 "_s,
              ch_Periodo_->isChecked());
    if (ch_TipoEmissao_->isChecked()) {
        sql.AddIf(u" AND VEN.FLGEXT = 'F'"_s, cb_TipoEmissao_->currentIndex() == 0);
        sql.AddIf(u" AND VEN.FLGEXT = 'T'"_s, cb_TipoEmissao_->currentIndex() == 1);
    }
    // a nature without a code matches no document
    sql.AddIf(u" AND VEN.CODNAT = "_s + (natureza.isEmpty() ? u"NULL"_s : QuotedStr(natureza)), ch_Natureza_->isChecked());
    if (ch_Vendedor_->isChecked() && !vendedor.trimmed().isEmpty()) {
        // For example, "001000012" gives branch 001 and code 000012.
        sql.Add(u" AND VEN.FILVEN = "_s + QuotedStr(vendedor.mid(0, 3)));
        sql.Add(u" AND VEN.CODVEN = "_s + QuotedStr(vendedor.mid(3, 6)));
    }
    if (porCliente) {
        sql.Add(u" AND VEN.FILCLI = "_s + QuotedStr(ValorComboDominio(cb_FilCli_)));
        sql.Add(u" AND VEN.CODCLI = "_s + QuotedStr(cd_CodCli_->text()));
    }
    if (ch_Valor_->isChecked()) {
        // Seventeen significant digits carry a double without loss, and QString::number writes a
        // point whatever the locale: 1500,50 typed as a limit reaches the SQL as 1500.5.
        sql.Add(u" AND VEN.VLRLIQ >= "_s + QString::number(valor1, 'g', 17) + u"     "_s);
        sql.Add(u" AND VEN.VLRLIQ <= "_s + QString::number(valor2, 'g', 17) + u"     "_s);
    }
    // The typed text is put in upper case before matching, so "ab1" searches for AB1%. The next
    // condition does the same with a % on both sides.
    sql.AddIf(u" AND VEN.CODAVU like "_s + QuotedStr(avuInicio.toUpper() + u"%"_s) + u"  "_s,
              ch_CodAvulsoIniCom_->isChecked() && !avuInicio.isEmpty());
    sql.AddIf(u" AND VEN.CODAVU like "_s + QuotedStr(u"%"_s + avuContem + u"%"_s).toUpper() + u"  "_s,
              ch_CodAvulsoContem_->isChecked() && !avuContem.isEmpty());
    if (ch_CartaCorrecao_->isChecked()) {
        sql.Add(u" AND VEN.FLGNFE = '1'                                  "_s);
        // EXISTS only asks whether the sale has a row in TT_CEE; a join would repeat the sale once
        // for each such row.
        sql.Add(u" AND EXISTS (SELECT 1 AS OK                              "_s);
        sql.Add(u"               FROM TT_CEE CEE                           "_s);
        sql.Add(u"              WHERE CEE.FILVEN = VEN.CODFIL              "_s);
        sql.Add(u"                AND CEE.SEQVEN = VEN.SEQUEN)             "_s);
    }
    const bool porSerieSat = ck_FiltraSerieSat_->isChecked() && !serieSat.isEmpty();
    const bool porNumeroSat = ck_FiltraNumeroCFeSat_->isChecked() && !numeroSat.isEmpty();
    sql.AddIf(u" AND VEN.SATSER = "_s + QString::number(serieSat.toLongLong()) + u"      "_s, porSerieSat);
    sql.AddIf(u" AND VEN.SATCFE = "_s + QString::number(numeroSat.toLongLong()) + u"      "_s, porNumeroSat);
    // Either SAT filter also limits the search to MODNOT '59', and the line is added once even
    // when both are used.
    sql.AddIf(u" AND VEN.MODNOT = '59'  "_s, porSerieSat || porNumeroSat);
    if (cb_Ordem_->currentIndex() == 1)
        sql.Add(u" ORDER BY VEN.CODFIL, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT "_s);
    else
        sql.Add(u" ORDER BY VEN.DATHOR DESC                                "_s);

    Grade()->setEnabled(true);
    q.Open();
    // Drops the choice of the previous result, so that it cannot be returned if this one turns out
    // empty.
    LimpaEscolha();
    for (const char *nome : {"VLRNOT", "VLRLIQ"})
        if (Field *f = q.FindField(QString::fromLatin1(nome)))
            FormataCampoNumerico(f, 12, 2, true, 2);
    // With nothing found there is no row to choose, so Cancelar closes the empty result and frees
    // the filters for another try.
    if (q.IsEmpty()) {
        ExibeMensagem(u"Nenhum registro satisfaz a condição"_s, u"Erro"_s, TipoMensagem::Erro);
        Cancelar();
        return;
    }
    // From here the filters stay frozen, so what they show remains what the grid was searched
    // with. The enabled btCancelar_ also makes the next Esc go back to the filters, except in a
    // preset opening.
    btPesquisar()->setEnabled(false);
    btCancelar_->setEnabled(true);
    HabilitaControles(pn_Filtros_, false);
    ColoreControles(pn_Filtros_);
    // a fresh result offers its first row as the choice
    ResultadoAberto();
}
