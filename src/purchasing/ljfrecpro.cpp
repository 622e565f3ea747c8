/*
 * Drives the screen for receiving products against a supplier's invoice, switching between typing
 * the key and editing the receipt found or started under it. LeRecepcao opens or creates the
 * receipt from the key, and HabilitaEdicao then sets buttons, fields and figure from the mode and
 * the state in the data module. Items are filled through ResolveItem, whether the code was typed,
 * picked or taken from an order. Saving goes through ConfereAntesDeSalvar and SalvaRecepcao, which
 * moves notes and volumes from the widgets to the row, writes, rereads and optionally prints.
 */
#include "purchasing/ljfrecpro.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcref.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/waitcursor.h"
#include "purchasing/ljfacharec.h"
#include "purchasing/ljfbuscaped.h"
#include "purchasing/ljrrecpro.h"
#include "shell/ljddomin.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/rbpopmen.h"
#include "ui_ljfrecpro.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QModelIndex>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int ListaFiliais = 31;
constexpr int PermissaoLibera = 47;
// botaoEncerra replaces the %s with "Encerra" or "Libera", so the hint stays in step with the
// caption of the button.
const QString kHintEncerra = u"%s os lançamentos de recepção. Via teclado use F6"_s;

QColor CorDica() { return QApplication::palette().color(QPalette::ToolTipBase); }
QColor CorBotao() { return QApplication::palette().color(QPalette::Button); }
QColor CorJanela() { return QApplication::palette().color(QPalette::Base); }

void Pinta(QWidget *w, const QColor &cor)
{
    // Both roles are set because some widgets draw their face with Base and others with Button.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    p.setColor(QPalette::Button, cor);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The item grid's columns: field, width in characters, title.
struct Coluna {
    const char *campo;
    int largura;
    const char *titulo;
};
const Coluna kColunas[] = {
    {"NUMITE", 4, "Nº"},
    {"CODBUS", 14, "Busca"},
    {"DESMAT", 18, "Descrição"},
    {"ESPMAT", 14, "Especificação"},
    {"UNIMED", 8, "Unidade"},
    {"NOMDIV", 9, "Divisão~(Nome)"},
    {"NOMITDIV", 8, "Divisão~(Item)"},
    {"NOMSUB", 9, "Subdivisão~(Nome)"},
    {"NOMITSUB", 8, "Subdivisão~(Item)"},
    {"QTDITE", 10, "Quantidade"},
    {"NOVAREF", 14, "Nova Referência"},
    {"REFPRO", 14, "Referência Antiga"},
};
// The fields that leave the grid while the detailed view is on; mostraDetalhe shows the same ones
// in the panel, so a change here needs one there.
const QStringList kColunasZoom = {u"DESMAT"_s, u"ESPMAT"_s, u"UNIMED"_s, u"NOMDIV"_s,
                                  u"NOMITDIV"_s, u"NOMSUB"_s, u"NOMITSUB"_s};

} // namespace

TfrmRecProduto::TfrmRecProduto(QWidget *parent, TdmRecProduto *dados)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmRecProduto>()), dm_(dados ? dados : dmRecProduto)
{
    if (!dm_) {
        dm_ = new TdmRecProduto(this);
        dmRecProduto = dm_;
    }
    setObjectName(u"frmRecProduto"_s);
    setWindowTitle(u"Recepção de Produtos"_s);
    // Closing the screen deletes it, so a pointer to it is invalid after an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("Tag", 239);
    criaTela();
    // A failure to fill the branches is told, and the screen still opens.
    try {
        PreencheComboDominio(ui->EditFilial, ListaFiliais);
    } catch (const std::exception &e) {
        ExibeMensagem(u"Falha na abertura da tabela "_s + QString::fromUtf8(e.what()), u"Erro"_s, TipoMensagem::Erro);
    }
    DefineValorComboDominio(ui->EditFilial, FilialTrabalho);
    CoresChave(false);
    HabilitaEdicao(false);
    itensHabilitados(false);
    // OK prints after saving until the menu says otherwise. Picture 6 is also what MenuPadraoClick
    // sets; MenuItemSalvaClick uses 5.
    ImprimeRecepcao = true;
    ui->OkBtn->setIcon(QIcon(SharedImages::Picture(6, 16)));
}

TfrmRecProduto::~TfrmRecProduto()
{
    // the widgets go away after this body: the window closing and its focus moving must
    // reach no handler of the screen any more
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The grid is detached before the queries are closed. They are closed here because the module
    // may be a shared one that outlives the screen.
    ui->gdItens->SetDataSet(nullptr);
    for (Query *q : {dm_->Item, dm_->qrDin_Recepcao, dm_->Fornecedor, dm_->ItensRelat})
        q->Close();
}

void TfrmRecProduto::criaTela()
{
    ui->setupUi(this);
    // The validator is parented to its field and goes away with it. The patterns end in * and so
    // accept an empty field.
    const auto mascara = [](QLineEdit *campo, const QString &padrao) {
        campo->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), campo));
    };
    // Blanks are allowed beside the digits because the code is padded with them on the left; a
    // digits-only pattern would refuse the padded text.
    mascara(ui->ComboDlgFor, u"[0-9 ]*"_s);
    mascara(ui->edNroSerie, u"[A-Za-z0-9]*"_s);
    mascara(ui->edSubserie, u"[0-9 ]*"_s);
    mascara(ui->edNroNota, u"[0-9 ]*"_s);

    // the OK button's menu: "Salva", "Salva e Imprime" and its layouts of the folder "Recepcao"
    pmOk = new TRBPopupMenu(this);
    pmOk->setObjectName(u"pmOk"_s);
    pmOk->SetRBIniVar(u"RecepcaoProdutos"_s);
    pmOk->RBList = {u"MenuPadrao=\\Recepcao"_s};
    // The main window may be absent; the menu then gets no data source.
    if (frmMenu)
        pmOk->SetDataSource(&frmMenu->SrcConfiguracao());
    pmOk->DataField = u"RBPATH"_s;
    QAction *salva = pmOk->addAction(u"Salva"_s);
    salva->setObjectName(u"MenuItemSalva"_s);
    connect(salva, &QAction::triggered, this, [this] { MenuItemSalvaClick(); });
    QAction *imprime = pmOk->addAction(u"Salva e Imprime"_s);
    imprime->setObjectName(u"MenuPadrao"_s);
    // The plain entry clears the layout name, so a layout picked earlier is not used again by
    // mistake. The event below stores the chosen file before it saves.
    connect(imprime, &QAction::triggered, this, [this] {
        LayoutEscolhido.clear();
        MenuPadraoClick();
    });
    pmOk->OnRBEventItem = [this](TRBMenuItem *) {
        LayoutEscolhido = pmOk->ArquivoSelecionado;
        MenuPadraoClick();
    };
    ui->OkBtn->setMenu(pmOk);
    // The face of the button still runs OkBtnClick; the menu opens from its arrow alone.
    ui->OkBtn->setPopupMode(QToolButton::MenuButtonPopup);

    QStringList colunas;
    for (const Coluna &c : kColunas)
        colunas << GridColumn{QString::fromLatin1(c.campo), c.largura, QString::fromUtf8(c.titulo), false, QString()}.ToText();
    ui->gdItens->SetSelected(colunas);
    ui->gdItens->SetTitleLines(2);
    ui->gdItens->SetSortOnTitleClick(false);
    // The grid itself neither adds nor removes lines: that is left to the item buttons and the
    // code handlers, which keep the numbering and the search in step.
    ui->gdItens->SetAllowInsert(false);
    ui->gdItens->SetAllowDelete(false);
    ui->gdItens->SetDataSet(dm_->Item);
    // The order of the tests matters: a closed receipt or a read-only field takes the button face
    // first, and only then are the search code and the quantity highlighted. Other cells keep the
    // grid's own colours.
    ui->gdItens->SetOnCellColor([this](const GridCellInfo &celula, GridCellColors &cores) {
        const bool fechada = dm_->Estado() == u"E"_s;
        const bool chaveItem = celula.fieldName.compare(u"CODBUS"_s, Qt::CaseInsensitive) == 0 ||
                               celula.fieldName.compare(u"QTDITE"_s, Qt::CaseInsensitive) == 0;
        const Field *f = dm_->Item->FindField(celula.fieldName);
        if (fechada || (f && f->ReadOnly())) {
            // the current cell keeps its text readable on the button face
            cores.background = CorBotao();
            cores.foreground = QApplication::palette().color(QPalette::ButtonText);
        } else if (chaveItem) {
            cores.background = CorDica();
            cores.foreground = Qt::black;
        }
    });
    ui->gdItens->SetOnCellEditable([this](const GridCellInfo &) { return dm_->Estado() != u"E"_s; });
    // a search code is resolved once, when its cell is left with the text typed
    ui->gdItens->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        // While ResolveItem fills the row, a cell write must not start a second resolution of the
        // same line.
        if (resolvendo_)
            return false;
        if (campo.compare(u"CODBUS"_s, Qt::CaseInsensitive) == 0) {
            DBCODBUSExit(valor.toString());
            return true;
        }
        if (campo.compare(u"NOVAREF"_s, Qt::CaseInsensitive) == 0)
            return RecusaNovaReferencia(valor.toString());
        // An emptied quantity is stored as 0 and not left to the grid as blank text.
        if (campo.compare(u"QTDITE"_s, Qt::CaseInsensitive) == 0 && valor.toString().trimmed().isEmpty()) {
            Query &q = *dm_->Item;
            if (!q.Editing())
                q.Edit();
            q.FieldByName(u"QTDITE"_s).SetValue(0);
            q.Post();
            return true;
        }
        return false;
    };
    ui->gdItens->SetEditButton(u"CODBUS"_s, [this] { DBCODBUSCustomDlg(); });
    ui->pnZoom->hide();

    connect(ui->btnBusca, &QToolButton::clicked, this, [this] { btnBuscaClick(); });
    connect(ui->btnPedidos, &QToolButton::clicked, this, [this] { btnPedidosClick(); });
    connect(ui->BtnDesfaz, &QToolButton::clicked, this, [this] { BtnDesfazClick(); });
    connect(ui->BtnExcluir, &QToolButton::clicked, this, [this] { BtnExcluirClick(); });
    connect(ui->BtnEncerra, &QToolButton::clicked, this, [this] { BtnEncerraClick(); });
    connect(ui->OkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    connect(ui->btIncluiItem, &QToolButton::clicked, this, [this] { btIncluiItemClick(); });
    connect(ui->btExcluiItem, &QToolButton::clicked, this, [this] { btExcluiItemClick(); });
    connect(ui->btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(ui->btFornecedor, &QToolButton::clicked, this, [this] {
        SelecionaFornecedor(ValorComboDominio(ui->EditFilial), ui->ComboDlgFor->text());
    });
    // isModified is true for typed text and reset by setText, so a code written by the program
    // opens no look-up. The flag is cleared before the look-up because its window takes the focus,
    // which may end the editing a second time.
    connect(ui->ComboDlgFor, &QLineEdit::editingFinished, this, [this] {
        if (!editando_ && !ui->ComboDlgFor->text().trimmed().isEmpty() && ui->ComboDlgFor->isModified()) {
            ui->ComboDlgFor->setModified(false);
            SelecionaFornecedor(ValorComboDominio(ui->EditFilial), ui->ComboDlgFor->text());
        }
    });
    connect(ui->edNroSerie, &QLineEdit::editingFinished, this, [this] { ui->edNroSerie->setText(ui->edNroSerie->text().trimmed().toUpper()); });
    // "7" becomes two blanks and 7; an empty sub-series stays empty and is not turned into three
    // blanks.
    connect(ui->edSubserie, &QLineEdit::editingFinished, this, [this] {
        const QString t = ui->edSubserie->text().trimmed();
        ui->edSubserie->setText(t.isEmpty() ? QString() : t.rightJustified(3, u' '));
    });
    // The number is the last part of the key: it is padded to 9, so "1234" gets five blanks in
    // front, and the receipt is read unless one is already being edited.
    connect(ui->edNroNota, &QLineEdit::editingFinished, this, [this] {
        const QString t = ui->edNroNota->text().trimmed();
        if (t.isEmpty())
            return;
        ui->edNroNota->setText(t.rightJustified(9, u' '));
        if (!ui->OkBtn->isEnabled() && !editando_)
            LeRecepcao();
    });
    connect(ui->gdItens->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { mostraDetalhe(); });
    // leaving the grid for another field of the screen puts the cursor on the first item
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *agora) {
        // The new focus is null when the application loses it; the cursor then stays on its line,
        // as it does when the focus goes to another window.
        const auto naGrade = [this](QWidget *w) { return w && (w == ui->gdItens || ui->gdItens->isAncestorOf(w)); };
        if (naGrade(antes) && agora && !naGrade(agora) && isAncestorOf(agora))
            vaiParaPrimeiroItem();
    });

    // The filter goes on the screen and on its children so the keys work wherever the focus is.
    // The list is taken at this moment, so the loop has to come after the widgets are made.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TfrmRecProduto::vaiParaPrimeiroItem()
{
    const Query &q = *dm_->Item;
    if (!q.Active() || q.IsEmpty())
        return;
    // The column is kept and only the line changes; without a current cell the first column is
    // used.
    const QModelIndex atual = ui->gdItens->currentIndex();
    ui->gdItens->setCurrentIndex(ui->gdItens->model()->index(0, atual.isValid() ? atual.column() : 0));
}

// ---------------------------------------------------------------- key and modes

ChaveRecepcao TfrmRecProduto::chaveDigitada() const
{
    // This is the key as typed. Callers test Completa and use Normalizada before they search with
    // it.
    return ChaveRecepcao{ValorComboDominio(ui->EditFilial), ui->ComboDlgFor->text(), ui->edNroSerie->text(), ui->edSubserie->text(),
                         ui->edNroNota->text()};
}

// Tells whether a supplier was settled. The fields are written after the look-up succeeds, so
// cancelling leaves them as they were. The code is padded to 6: "42" is looked up as four blanks
// and 42, and an empty one as six blanks.
bool TfrmRecProduto::SelecionaFornecedor(const QString &filial, const QString &codigo)
{
    QString f = filial, c = codigo.trimmed().rightJustified(6, u' ');
    if (!LocalizaFornecedor(f, c))
        return false;
    DefineValorComboDominio(ui->EditFilial, f);
    ui->ComboDlgFor->setText(c);
    dm_->AbreFornecedor(f, c);
    // A supplier that gives no row shows empty names instead of those of the one before.
    ui->DBNOMCLI->setText(dm_->Fornecedor->IsEmpty() ? QString() : dm_->Fornecedor->FieldByName(u"NOMCLI"_s).AsString());
    ui->DBULTNOM->setText(dm_->Fornecedor->IsEmpty() ? QString() : dm_->Fornecedor->FieldByName(u"ULTNOM"_s).AsString());
    return true;
}

// Takes the screen from key to editing. An incomplete key is refused before a query is opened;
// otherwise the supplier comes first, since a new receipt needs its type, then the receipt, and
// its items last.
void TfrmRecProduto::LeRecepcao()
{
    const ChaveRecepcao digitada = chaveDigitada();
    if (!digitada.Completa()) {
        ExibeMensagem(u"Dados incompletos."_s, u"Erro"_s, TipoMensagem::Erro);
        ui->EditFilial->setFocus();
        return;
    }
    const ChaveRecepcao k = digitada.Normalizada();
    // The normalised key goes back into the fields, so SalvaRecepcao, which reads them again after
    // the save, finds the same receipt.
    ui->ComboDlgFor->setText(k.codfor);
    ui->edNroSerie->setText(k.codser);
    ui->edSubserie->setText(k.subser);
    ui->edNroNota->setText(k.numnot);
    dm_->AbreFornecedor(k.filfor, k.codfor);
    const bool temFornecedor = !dm_->Fornecedor->IsEmpty();
    ui->DBNOMCLI->setText(temFornecedor ? dm_->Fornecedor->FieldByName(u"NOMCLI"_s).AsString() : QString());
    ui->DBULTNOM->setText(temFornecedor ? dm_->Fornecedor->FieldByName(u"ULTNOM"_s).AsString() : QString());
    dm_->AbreRecepcao(k);
    Query &r = *dm_->qrDin_Recepcao;
    // No receipt under this key: one is started with the supplier's type, the working branch, the
    // user and the present time, and is marked as new.
    if (r.IsEmpty()) {
        dm_->NovaRecepcao(k, temFornecedor ? dm_->Fornecedor->FieldByName(u"TIPPAR"_s).AsString() : QString(),
                          FilialTrabalho, UsuarioFilial, UsuarioCodigo, Relogio());
        mostraFigura(u"novo"_s);
        botaoEncerra(false);
    } else {
        mostraFigura(QString());
    }
    // Has to follow AbreRecepcao and NovaRecepcao, because the row they leave gives the branch and
    // the sequence the items are opened with.
    dm_->AbreItens(r.FieldByName(u"CODFIL"_s).AsString(), r.FieldByName(u"SEQUEN"_s).AsString().isEmpty()
                                                              ? QString()
                                                              : r.FieldByName(u"SEQUEN"_s).AsString());
    dm_->Item->FieldByName(u"QTDITE"_s).SetDisplayFormat(u"#######0.00"_s);
    ProtegeCamposItem(true);
    // A receipt opens with the detailed view off. setChecked does not emit clicked, so the handler
    // is called by hand to show the columns again and hide the panel.
    if (ui->btZoom->isChecked()) {
        ui->btZoom->setChecked(false);
        btZoomClick();
    }
    ui->DBNUMVOL->setValue(r.FieldByName(u"NUMVOL"_s).AsInteger());
    // The notes are stored as RTF and edited as plain text; gravaCampos converts them back.
    ui->DBOBSERV->setPlainText(RTFParaTextoEdicao(r.FieldByName(u"OBSERV"_s).AsString()));
    // Comes after both queries are open, since the mode is worked out from the state of the
    // receipt just read.
    HabilitaEdicao(true);
    CoresChave(true);
}

// The one place that sets the mode. The key fields and the search are enabled exactly when the
// editing side is not, so the key cannot change under an open receipt.
void TfrmRecProduto::HabilitaEdicao(bool editando)
{
    editando_ = editando;
    const QString estado = dm_->Estado();
    ui->pnFornecedor->setEnabled(editando);
    for (QWidget *w : {static_cast<QWidget *>(ui->btnPedidos), static_cast<QWidget *>(ui->BtnDesfaz),
                       static_cast<QWidget *>(ui->BtnEncerra), static_cast<QWidget *>(ui->btZoom)})
        w->setEnabled(editando);
    itensHabilitados(editando);
    for (QWidget *w : {static_cast<QWidget *>(ui->EditFilial), static_cast<QWidget *>(ui->ComboDlgFor),
                       static_cast<QWidget *>(ui->btFornecedor), static_cast<QWidget *>(ui->edNroSerie),
                       static_cast<QWidget *>(ui->edSubserie), static_cast<QWidget *>(ui->edNroNota),
                       static_cast<QWidget *>(ui->btnBusca)})
        w->setEnabled(!editando);
    // In state E the receipt can still be looked at, released or left, but OK, delete, notes,
    // volumes and grid typing are off.
    const bool aberta = editando && estado != u"E"_s;
    ui->OkBtn->setEnabled(aberta);
    ui->BtnExcluir->setEnabled(aberta);
    ui->DBOBSERV->setEnabled(aberta);
    ui->DBNUMVOL->setEnabled(aberta);
    ui->gdItens->SetAllowEditing(aberta);
    // Runs after the item buttons were set above and turns them off again for a closed receipt;
    // moved before that step it would have no effect on them.
    if (estado == u"E"_s && (dm_->Armazenada() || editando)) {
        botaoEncerra(true);
        itensHabilitados(false);
        mostraFigura(u"encerrado"_s);
    } else if (estado == u"A"_s || !editando) {
        botaoEncerra(false);
        if (estado == u"A"_s)
            mostraFigura(QString());
    }
    if (editando)
        ui->gdItens->setFocus();
    else
        ui->EditFilial->setFocus();
    // With printing on the queries stay open, because SalvaRecepcao calls this first and imprime
    // then reads the receipt's row. Callers that must have them closed do it themselves.
    if (!editando && !ImprimeRecepcao) {
        dm_->Item->Close();
        dm_->qrDin_Recepcao->Close();
    }
}

// Key fields and receipt fields take opposite colours, so the side that cannot be typed into shows
// the button face.
void TfrmRecProduto::CoresChave(bool editando)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->EditFilial), static_cast<QWidget *>(ui->ComboDlgFor),
                       static_cast<QWidget *>(ui->edNroSerie), static_cast<QWidget *>(ui->edSubserie),
                       static_cast<QWidget *>(ui->edNroNota)})
        Pinta(w, editando ? CorBotao() : CorJanela());
    for (QWidget *w : {static_cast<QWidget *>(ui->DBOBSERV), static_cast<QWidget *>(ui->DBNUMVOL)})
        Pinta(w, editando ? CorJanela() : CorBotao());
}

void TfrmRecProduto::botaoEncerra(bool libera)
{
    ui->BtnEncerra->setIcon(QIcon(SharedImages::Picture(libera ? 16 : 15, 16)));
    ui->BtnEncerra->setText(libera ? u"&Libera"_s : u"E&ncerra"_s);
    ui->BtnEncerra->setToolTip(QString(kHintEncerra).replace(u"%s"_s, libera ? u"Libera"_s : u"Encerra"_s));
}

void TfrmRecProduto::itensHabilitados(bool on)
{
    ui->btIncluiItem->setEnabled(on);
    ui->btExcluiItem->setEnabled(on);
}

// The empty name clears the picture, "novo" gives 24, and other names draw 50 with the hint of a
// closed receipt. The name is kept for Figura.
void TfrmRecProduto::mostraFigura(const QString &figura)
{
    figura_ = figura;
    ui->imgEstado->setPixmap(figura.isEmpty() ? QPixmap() : SharedImages::Picture(figura == u"novo"_s ? 24 : 50, 32));
    ui->imgEstado->setToolTip(figura == u"novo"_s ? u"Nova recepção"_s : figura.isEmpty() ? QString() : u"Recepção encerrada"_s);
}

QString TfrmRecProduto::Figura() const { return figura_; }

// The branch and the supplier stay, so the next invoice of the same supplier needs only series,
// sub-series and number.
void TfrmRecProduto::limpaChave()
{
    ui->edNroSerie->clear();
    ui->edNroNota->clear();
    ui->edSubserie->clear();
}

// ---------------------------------------------------------------- items

void TfrmRecProduto::ProtegeCamposItem(bool proteger) { dm_->ProtegeCamposItem(proteger); }

// The item is given the branch and sequence of the open receipt, so the receipt must have its row
// before a line is completed.
void TfrmRecProduto::CompletaItem()
{
    const Query &r = *dm_->qrDin_Recepcao;
    dm_->CompletaItem(r.FieldByName(u"CODFIL"_s).AsString(), r.FieldByName(u"SEQUEN"_s).AsString());
}

void TfrmRecProduto::RenumeraItens()
{
    const Query &r = *dm_->qrDin_Recepcao;
    dm_->RenumeraItens(r.FieldByName(u"CODFIL"_s).AsString(), r.FieldByName(u"SEQUEN"_s).AsString());
}

// Turns a reference, or a choice made in the look-up when it is empty, into the product of the
// current line. False means that nothing was written: both look-up steps come before the first
// change to the row.
bool TfrmRecProduto::ResolveItem(const QString &codigo, const QString &textoBusca)
{
    QString referencia = codigo;
    if (!frmAchaGra || !frmAchaGra->LocalizaGrade(referencia))
        return false;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    if (!frmAchaGra->ObtemChaveGrade(referencia, filmat, codmat, codcor, codtam))
        return false;
    Query &q = *dm_->Item;
    // The guard lowers the flag on each way out, exceptions included; left raised, it would stop
    // the grid from resolving codes.
    resolvendo_ = true;
    const auto fim = qScopeGuard([this] { resolvendo_ = false; });
    // The product fields are read-only for the user. They are opened for these writes and
    // protected again after the Post.
    ProtegeCamposItem(false);
    if (!q.Editing())
        q.Edit();
    // No number means a line still new, as btIncluiItemClick leaves it; an existing line keeps its
    // number when its product changes.
    if (q.FieldByName(u"NUMITE"_s).IsNull())
        CompletaItem();
    // The line keeps the code the user typed; a product picked in the look-up has none, so its
    // reference is stored.
    q.FieldByName(u"CODBUS"_s).SetValue(textoBusca.trimmed().isEmpty() ? referencia : textoBusca);
    q.FieldByName(u"FILMAT"_s).SetValue(filmat);
    q.FieldByName(u"CODMAT"_s).SetValue(codmat);
    q.FieldByName(u"CODCOR"_s).SetValue(codcor);
    q.FieldByName(u"CODTAM"_s).SetValue(codtam);
    // The quantity belonged to the former product, so it starts again from 0 and has to be typed
    // anew.
    q.FieldByName(u"QTDITE"_s).SetValue(0);
    dm_->AbreDetalhe(filmat, codmat, codcor, codtam);
    // Without a detail row the fields are set to null, so no description of the former product
    // remains on the line.
    for (const QString &campo : {u"DESMAT"_s, u"ESPMAT"_s, u"UNIMED"_s, u"DECIMA"_s, u"NOMDIV"_s, u"NOMITDIV"_s,
                                 u"NOMSUB"_s, u"NOMITSUB"_s, u"REFPRO"_s})
        q.FieldByName(campo).SetValue(dm_->Detalhe->IsEmpty() ? QVariant() : dm_->Detalhe->FieldByName(campo).Value());
    q.Post();
    ProtegeCamposItem(true);
    return true;
}

void TfrmRecProduto::DBCODBUSExit(const QString &codigo)
{
    if (dm_->Estado() == u"E"_s)
        return;
    Query &q = *dm_->Item;
    // Decided before the look-ups: a line is new while it is being inserted or has no number yet,
    // and only such a line is removed when nothing is found.
    const bool nova = q.State() == DataSetState::Insert || q.FieldByName(u"NUMITE"_s).IsNull();
    // A blank code is taken as a request to choose, so the look-up opens.
    if (codigo.trimmed().isEmpty()) {
        ResolveItem(QString(), QString());
        return;
    }
    const Query &r = *dm_->qrDin_Recepcao;
    QString referencia = codigo.trimmed();
    // The typed code is first turned into a reference, with the receipt's supplier to narrow it,
    // and the reference then into a product. If either step fails the code counts as not found,
    // and so does an absent look-up window.
    bool achou = frmAchaRef && frmAchaRef->LocalizaReferencia(referencia, r.FieldByName(u"FILFOR"_s).AsString(),
                                                              r.FieldByName(u"CODFOR"_s).AsString(),
                                                              r.FieldByName(u"TIPFOR"_s).AsString());
    if (achou)
        achou = ResolveItem(referencia, codigo.trimmed());
    if (achou)
        return;
    if (nova) {
        // a line that found nothing goes away
        if (q.Editing())
            q.Cancel();
        if (!q.IsEmpty() && q.FieldByName(u"NUMITE"_s).IsNull())
            q.Delete();
    }
    // an existing line keeps its search code: nothing was written to it
}

void TfrmRecProduto::DBCODBUSCustomDlg()
{
    if (dm_->Estado() == u"E"_s)
        return;
    ResolveItem(QString(), QString());
}

void TfrmRecProduto::btIncluiItemClick()
{
    Query &q = *dm_->Item;
    // A line being edited is posted first, so its typing is not mixed with the new line.
    if (q.Editing())
        q.Post();
    // Posted at once, the line exists without number or product until ResolveItem completes it or
    // DBCODBUSExit removes it.
    q.Append();
    q.Post();
    ui->gdItens->setFocus();
    // The cursor goes to the search code, the first thing a new line needs.
    const int coluna = ui->gdItens->ColumnIndex(u"CODBUS"_s);
    ui->gdItens->setCurrentIndex(ui->gdItens->model()->index(ui->gdItens->CurrentLine(), coluna));
}

void TfrmRecProduto::btExcluiItemClick()
{
    Query &q = *dm_->Item;
    if (!q.IsEmpty())
        q.Delete();
}

void TfrmRecProduto::btZoomClick()
{
    const bool detalhado = ui->btZoom->isChecked();
    // With the items closed there is no field to hide, and the loop does nothing; the panel and
    // the hint still change.
    for (const QString &campo : kColunasZoom)
        if (Field *f = dm_->Item->Active() ? dm_->Item->FindField(campo) : nullptr)
            f->SetVisible(!detalhado);
    if (dm_->Item->Active())
        ui->gdItens->RefreshColumns();
    // The panel is shown before mostraDetalhe is called, as that method returns at once while the
    // panel is hidden.
    ui->pnZoom->setVisible(detalhado);
    ui->btZoom->setToolTip(detalhado ? u"Desativa exibição detalhada"_s : u"Ativa exibição detalhada"_s);
    mostraDetalhe();
}

// Copies the current line into the panel. It also runs on each move of the grid's cursor, hence
// the early return when there is nothing to show.
void TfrmRecProduto::mostraDetalhe()
{
    if (!ui->pnZoom->isVisible() || !dm_->Item->Active() || dm_->Item->IsEmpty())
        return;
    const Query &q = *dm_->Item;
    const auto v = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    ui->lbZoomDesc->setText(v("DESMAT"));
    ui->lbZoomEsp->setText(v("ESPMAT"));
    ui->lbZoomUni->setText(v("UNIMED"));
    ui->lbZoomDivTit->setText(v("NOMDIV"));
    ui->lbZoomDiv->setText(v("NOMITDIV"));
    ui->lbZoomSubTit->setText(v("NOMSUB"));
    ui->lbZoomSub->setText(v("NOMITSUB"));
}

// ---------------------------------------------------------------- close, release, delete, undo

void TfrmRecProduto::BtnEncerraClick()
{
    // The button works both ways: an open or blank state is closed, state E is released, and
    // another state is ignored.
    Query &r = *dm_->qrDin_Recepcao;
    const QString estado = dm_->Estado();
    if (estado == u"A"_s || estado.isEmpty()) {
        // The missing quantities are gathered into one message, so with items 2 and 5 empty both
        // are named at once and the state stays as it is.
        QString texto;
        for (int n : dm_->ItensSemQuantidade())
            texto += u"\n\rInforme a quantidade para o item nº "_s + QString::number(n) + u"!"_s;
        if (!texto.isEmpty()) {
            ExibeMensagem(texto, u"Erro"_s, TipoMensagem::Erro);
            return;
        }
        if (!r.Editing())
            r.Edit();
        r.FieldByName(u"FLGEST"_s).SetValue(u"E"_s);
        r.Post();
        // Called again in the same mode so that buttons, figure and caption follow the state just
        // posted.
        HabilitaEdicao(true);
        return;
    }
    if (estado != u"E"_s)
        return;
    TfrmAutoriza *autoriza = frmAutoriza;
    // Holds a form made here when there is no global one, and destroys it when the method returns.
    std::unique_ptr<TfrmAutoriza> proprio;
    if (!autoriza) {
        proprio = std::make_unique<TfrmAutoriza>(this);
        autoriza = proprio.get();
    }
    QString filsup, codsup;
    // A release needs a person with permission 47; the keys returned are stored with the receipt
    // as FILSUP and CODSUP.
    const quint8 r2 = autoriza->Autoriza(filsup, codsup, PermissaoLibera, true);
    if (r2 == TfrmAutoriza::Autorizado) {
        if (!r.Editing())
            r.Edit();
        r.FieldByName(u"FLGEST"_s).SetValue(u"A"_s);
        r.FieldByName(u"FILSUP"_s).SetValue(filsup);
        r.FieldByName(u"CODSUP"_s).SetValue(codsup);
        r.Post();
        HabilitaEdicao(true);
        // HabilitaEdicao clears the figure for state A, so the mark of a receipt not yet stored
        // has to be set after it.
        mostraFigura(dm_->Armazenada() ? QString() : u"novo"_s);
    } else if (r2 == TfrmAutoriza::SemPermissao) {
        ExibeMensagem(u"Desbloqueio não autorizado!"_s, u"Mensagem"_s, TipoMensagem::Aviso);
    }
}

void TfrmRecProduto::BtnExcluirClick()
{
    // 6 is the yes answer of the message box; with another one nothing is deleted.
    if (ExibeMensagem(u"Confirma a exclusão desta recepção?"_s, u"Exclusão"_s, TipoMensagem::Pergunta) != 6)
        return;
    if (!chaveDigitada().Completa()) {
        ExibeMensagem(u"Dados incompletos."_s, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    try {
        // The wait cursor lasts as long as the try block, so it is gone before a handler shows its
        // message.
        const WaitCursor espera;
        dm_->ExcluiRecepcao();
    } catch (const ERecepcaoAlterada &e) {
        ExibeMensagem(u"Não foi possível excluir!\r\n"_s + e.Message(), u"Erro"_s, TipoMensagem::Erro);
        return;
    } catch (const EDatabaseError &e) {
        QString texto = e.Message(), traduzida;
        // The server's text is shown when there is no translator or it knows no translation.
        if (TfrmMsgDBError *f = TfrmMsgDBError::Instancia(); f && f->Traduz(e, traduzida))
            texto = traduzida;
        ExibeMensagem(u"Não foi possível excluir!\r\n"_s + texto, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    // Edits still held for the deleted receipt are thrown away before closing, so none of them
    // counts as pending afterwards.
    dm_->Item->CancelUpdates();
    dm_->qrDin_Recepcao->CancelUpdates();
    dm_->Item->Close();
    dm_->qrDin_Recepcao->Close();
    limpaChave();
    HabilitaEdicao(false);
    itensHabilitados(false);
    CoresChave(false);
    mostraFigura(QString());
}

// A receipt open for editing counts as changed even when its queries hold no change: notes and
// volumes live in the widgets until gravaCampos, so the queries alone cannot tell.
bool TfrmRecProduto::AlteracoesPendentes() const
{
    const Query &r = *dm_->qrDin_Recepcao, &i = *dm_->Item;
    return (r.Active() && (r.UpdatesPending() || r.Editing())) || (i.Active() && (i.UpdatesPending() || i.Editing())) ||
           (editando_ && r.Active());
}

void TfrmRecProduto::BtnDesfazClick()
{
    if (AlteracoesPendentes() &&
        ExibeMensagem(u"Foram alterados dados da recepção. Deseja abandonar as alterações?"_s,
                      u"Abandono de alteração"_s, TipoMensagem::Pergunta) != 6)
        return;
    CoresChave(false);
    // Cleared, with both queries closed, ahead of HabilitaEdicao, which closes them itself only
    // when printing is off.
    editando_ = false;
    dm_->Item->Close();
    dm_->qrDin_Recepcao->Close();
    HabilitaEdicao(false);
    mostraFigura(QString());
    itensHabilitados(false);
}

// Answers whether the screen may close. 6 closes if the checks and the save both succeed, 7 closes
// and drops the changes, and another answer keeps the screen open.
bool TfrmRecProduto::FormCloseQuery()
{
    if (!AlteracoesPendentes())
        return true;
    const int r = ExibeMensagem(u"Dados alterados. Salvar alterações antes de fechar ?"_s, u"Aviso"_s,
                                TipoMensagem::PerguntaCancelar);
    if (r == 6)
        return ConfereAntesDeSalvar() && SalvaRecepcao();
    return r == 7;
}

void TfrmRecProduto::closeEvent(QCloseEvent *evento)
{
    if (!FormCloseQuery()) {
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

// ---------------------------------------------------------------- save

void TfrmRecProduto::MenuItemSalvaClick()
{
    // The choice lasts: later uses of OK and F12 also save without printing until the other entry
    // is taken, and the icon shows which one holds.
    ImprimeRecepcao = false;
    ui->OkBtn->setIcon(QIcon(SharedImages::Picture(5, 16)));
    OkBtnClick();
}

void TfrmRecProduto::MenuPadraoClick()
{
    ImprimeRecepcao = true;
    ui->OkBtn->setIcon(QIcon(SharedImages::Picture(6, 16)));
    OkBtnClick();
}

// Reads the current item line, so the caller must have placed the cursor on the line that the
// reference belongs to.
bool TfrmRecProduto::ValidaNovaReferencia(const QString &referencia)
{
    const Query &q = *dm_->Item;
    // A new reference equal to the item's old one would be found in use by the item itself, so it
    // is accepted without a search.
    if (referencia.trimmed() == q.FieldByName(u"REFPRO"_s).AsString().trimmed())
        return true;
    const QString usado = dm_->ReferenciaEmUso(referencia);
    if (usado.isEmpty())
        return true;
    ExibeMensagem(u"Referência repetida: \r\n"_s + usado, u"Aviso"_s, TipoMensagem::Aviso);
    return false;
}

// The checks of OK before the save, also run when the closing question is answered "Sim":
// each new reference against the references and barcodes in use, one new reference for two
// items, two new references for one grade item, and the quantities of a closed receipt. False
// (the message shown) when one refuses.
bool TfrmRecProduto::ConfereAntesDeSalvar()
{
    Query &q = *dm_->Item;
    if (!q.Active())
        return true;
    // A line still being edited is posted first, so that the walk sees its last values.
    if (q.Editing())
        q.Post();
    const int atual = q.RecNo();
    QStringList pares;
    // the grade item of each new reference typed: its first new reference and item number
    QHash<QString, std::pair<QString, QString>> novaDoItem;
    QString duasNoItem;
    bool valido = true;
    for (q.First(); !q.Eof() && valido; q.Next()) {
        const QString nova = q.FieldByName(u"NOVAREF"_s).AsString().trimmed();
        // A pair is new reference plus old one and is kept once. N1 typed on two lines of old
        // reference A gives the single pair "N1;A"; typed also on a line of B it gives "N1;B", and
        // the loop further down refuses N1.
        const QString par = nova + u';' + q.FieldByName(u"REFPRO"_s).AsString().trimmed();
        if (!pares.contains(par))
            pares << par;
        if (nova.isEmpty())
            continue;
        // The first refusal ends the walk, its message already shown by ValidaNovaReferencia.
        valido = ValidaNovaReferencia(nova);
        // The four parts of the grade key joined by bars, so that lines of the same product can be
        // recognised.
        const QString grade = QStringList{q.FieldByName(u"FILMAT"_s).AsString(), q.FieldByName(u"CODMAT"_s).AsString(),
                                          q.FieldByName(u"CODCOR"_s).AsString(), q.FieldByName(u"CODTAM"_s).AsString()}
                                  .join(u'|');
        const QString numite = q.FieldByName(u"NUMITE"_s).AsString();
        const auto primeira = novaDoItem.constFind(grade);
        if (primeira == novaDoItem.constEnd())
            novaDoItem.insert(grade, {nova, numite});
        else if (primeira->first != nova && duasNoItem.isEmpty())
            duasNoItem = u"Foram informadas duas novas referências para o mesmo produto: "_s + primeira->first
                         + u" no item nº "_s + primeira->second + u" e "_s + nova + u" no item nº "_s + numite
                         + u". Informe apenas uma."_s;
    }
    // The cursor returns to the user's line before the first refusal can leave the method.
    if (atual > 0)
        q.SetRecNo(atual);
    if (!valido)
        return false;
    QStringList novas;
    for (const QString &par : pares) {
        const QString nova = par.section(u';', 0, 0);
        if (nova.isEmpty())
            continue;
        if (novas.contains(nova)) {
            ExibeMensagem(u"A Nova referência "_s + nova + u" está repetida para itens diferentes!"_s, u"Aviso"_s,
                          TipoMensagem::Aviso);
            return false;
        }
        novas << nova;
    }
    if (!duasNoItem.isEmpty()) {
        ExibeMensagem(duasNoItem, u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    }
    // An open receipt skips this check, so its quantities may still be filled in later.
    if (dm_->Estado() == u"E"_s) {
        QString texto;
        for (int n : dm_->ItensSemQuantidade())
            texto += u"\r\nInforme a quantidade para o item nº "_s + QString::number(n) + u"!"_s;
        if (!texto.isEmpty()) {
            ExibeMensagem(texto, u"Aviso"_s, TipoMensagem::Aviso);
            return false;
        }
    }
    return true;
}

void TfrmRecProduto::OkBtnClick()
{
    // The menu entries call this method directly, so the button's state is tested here and not
    // left to the click.
    if (!ui->OkBtn->isEnabled())
        return;
    if (!ConfereAntesDeSalvar())
        return;
    if (!SalvaRecepcao())
        return;
    // The screen returns to typing a key: the items are reopened without a sequence and an empty
    // receipt is opened, so the grid and its columns stay in place with no old lines.
    dm_->Item->Close();
    dm_->AbreItens(FilialTrabalho, QString());
    dm_->AbreRecepcaoVazia();
    itensHabilitados(false);
    limpaChave();
    mostraFigura(QString());
    CoresChave(false);
}

// A new reference typed longer than a grade reference holds is refused at once; true when
// the typing was dealt with (refused).
bool TfrmRecProduto::RecusaNovaReferencia(const QString &texto)
{
    const int tamanho = dm_->TamanhoReferencia();
    const QString nova = texto.trimmed();
    // A size of 0 or less means no known limit and refuses nothing. Blanks at the ends do not
    // count: with a limit of 14, 14 characters between blanks pass and 15 are refused.
    if (tamanho <= 0 || nova.size() <= tamanho)
        return false;
    ExibeMensagem(u"A \"Nova Referência\" aceita no máximo "_s + QString::number(tamanho)
                      + u" caracteres; foram digitados "_s + QString::number(nova.size()) + u"."_s,
                  u"Aviso"_s, TipoMensagem::Aviso);
    return true;
}

void TfrmRecProduto::gravaCampos()
{
    Query &r = *dm_->qrDin_Recepcao;
    const int volumes = ui->DBNUMVOL->value();
    const QString observacao = ui->DBOBSERV->toPlainText();
    // Converted just as LeRecepcao did for the widget, so like is compared with like and notes
    // nobody touched do not look changed.
    const QString armazenada = RTFParaTextoEdicao(r.FieldByName(u"OBSERV"_s).AsString());
    // The spin box shows 0 for a null: null against 0 is no change, null against 3 is.
    const bool mudouVolumes = r.FieldByName(u"NUMVOL"_s).IsNull() ? volumes != 0
                                                                   : r.FieldByName(u"NUMVOL"_s).AsInteger() != volumes;
    // Unchanged fields leave the row out of edit mode, so no update is made for it.
    if (!mudouVolumes && observacao == armazenada)
        return;
    if (!r.Editing())
        r.Edit();
    if (mudouVolumes)
        r.FieldByName(u"NUMVOL"_s).SetValue(volumes);
    // Notes with nothing but blanks are stored as null, not as an empty RTF text.
    if (observacao != armazenada)
        r.FieldByName(u"OBSERV"_s).SetValue(observacao.trimmed().isEmpty() ? QVariant() : QVariant(TextoParaRTF(observacao)));
    r.Post();
}

bool TfrmRecProduto::SalvaRecepcao()
{
    Query &r = *dm_->qrDin_Recepcao;
    if (!r.Active() || r.IsEmpty())
        return false;
    // The widgets go to the row before the validation and the write, which work on the queries; in
    // the other order the last typing would be missing.
    gravaCampos();
    const QStringList linhas = dm_->ValidaItens();
    if (!linhas.isEmpty()) {
        ExibeMensagem(linhas.join(u"\n\r"_s), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    // The handlers run from the particular to the general: a receipt changed meanwhile, a
    // reference in use, then other database errors. Each returns false with the screen still in
    // editing, so the user can correct and save again.
    try {
        const WaitCursor espera;
        dm_->GravaRecepcao(Relogio());
    } catch (const ERecepcaoAlterada &e) {
        ExibeMensagem(e.Message(), u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    } catch (const EReferenciaEmUso &e) {
        ExibeMensagem(e.Message(), u"Erro"_s, TipoMensagem::Erro);
        return false;
    } catch (const EDatabaseError &e) {
        if (TfrmMsgDBError *f = TfrmMsgDBError::Instancia())
            f->TrataExcecao(this, e, u"Erro ao gravar a recepção!\r\nErro: "_s);
        else
            ExibeMensagem(u"Erro ao gravar a recepção!\r\nErro: "_s + e.Message(), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    // Read again by its key, so that what is printed is the stored receipt. This has to come
    // before the printing and while the key fields are still filled.
    dm_->AbreRecepcao(chaveDigitada().Normalizada());
    HabilitaEdicao(false);
    if (ImprimeRecepcao && !dm_->qrDin_Recepcao->IsEmpty())
        imprime();
    return true;
}

void TfrmRecProduto::imprime()
{
    const Query &r = *dm_->qrDin_Recepcao;
    // The receipt is already stored when this runs, so a printing error is told as a warning and
    // goes no further; SalvaRecepcao still returns true.
    try {
        const WaitCursor espera;
        dm_->AbreItensRelat(r.FieldByName(u"CODFIL"_s).AsString(), r.FieldByName(u"SEQUEN"_s).AsString());
        ImprimeRecepcaoProdutos(*dm_, LayoutEscolhido);
    } catch (const Exception &e) {
        ExibeMensagem(u"A recepção foi gravada, mas não pôde ser impressa.\r\n"_s + e.Message(), u"Aviso"_s,
                      TipoMensagem::Aviso);
    }
}

// ---------------------------------------------------------------- search and import

void TfrmRecProduto::btnBuscaClick()
{
    // Off while the search is open, so F4 cannot start another. The early returns turn it on
    // again; after a receipt is read it stays off, because editing disables it.
    ui->btnBusca->setEnabled(false);
    TfrmAchaRecProduto *acha = frmAchaRecProduto;
    std::unique_ptr<TfrmAchaRecProduto> proprio;
    if (!acha) {
        proprio = std::make_unique<TfrmAchaRecProduto>(this);
        acha = proprio.get();
    }
    QString codfil, sequen;
    if (!acha->LocalizaRecepcao(codfil, sequen)) {
        ui->btnBusca->setEnabled(true);
        return;
    }
    QString filfor, codfor, codser, subser, numnot;
    if (!acha->ObtemChaveRecepcao(codfil, sequen, filfor, codfor, codser, subser, numnot)) {
        ExibeMensagem(u"Dados perdidos! Tente novamente."_s, u"Erro"_s, TipoMensagem::Erro);
        ui->btnBusca->setEnabled(true);
        return;
    }
    // Text set by the program ends no editing, so filling the key does not read the receipt by
    // itself and LeRecepcao is called below.
    DefineValorComboDominio(ui->EditFilial, filfor);
    ui->ComboDlgFor->setText(codfor);
    ui->edNroSerie->setText(codser);
    ui->edSubserie->setText(subser);
    ui->edNroNota->setText(numnot);
    LeRecepcao();
    CoresChave(true);
    itensHabilitados(dm_->Estado() != u"E"_s);
}

void TfrmRecProduto::btnPedidosClick()
{
    const Query &r = *dm_->qrDin_Recepcao;
    // The supplier comes from the receipt's row and not from the key fields; without an open
    // receipt both stay empty and the message follows.
    const QString filfor = r.Active() && !r.IsEmpty() ? r.FieldByName(u"FILFOR"_s).AsString() : QString();
    const QString codfor = r.Active() && !r.IsEmpty() ? r.FieldByName(u"CODFOR"_s).AsString() : QString();
    if (filfor.trimmed().isEmpty() || codfor.trimmed().isEmpty()) {
        ShowMessageBox(u"Código da filial ou Código do Fornecedor\rnão foram informados. Verifique."_s, QString(), 0);
        return;
    }
    TfrmBuscaPedidos *busca = frmBuscaPedidos;
    std::unique_ptr<TfrmBuscaPedidos> proprio;
    if (!busca) {
        proprio = std::make_unique<TfrmBuscaPedidos>(this);
        busca = proprio.get();
    }
    // The form works on this screen's data module and calls back ResolveItem, so items taken from
    // an order are filled by the same steps as typed ones.
    busca->Dados = dm_;
    busca->ResolveItem = [this](const QString &codigo, const QString &textoBusca) {
        return ResolveItem(codigo, textoBusca);
    };
    busca->AposConfirmar = [this] { ui->gdItens->setEnabled(true); };
    busca->AbreForm(codfor, filfor);
}

// ---------------------------------------------------------------- keys

bool TfrmRecProduto::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    // Keys with Shift, Ctrl or Alt pass on, so Alt+F4 does not start the search that F4 opens.
    if (tecla->modifiers() != Qt::NoModifier && tecla->modifiers() != Qt::KeypadModifier)
        return QWidget::eventFilter(objeto, evento);
    // Returns true even when the button is disabled: the key is used up and reaches no other
    // widget.
    const auto botao = [](QToolButton *b, const std::function<void()> &acao) {
        if (b->isEnabled())
            acao();
        return true;
    };
    switch (tecla->key()) {
    case Qt::Key_F4:
        return botao(ui->btnBusca, [this] { btnBuscaClick(); });
    case Qt::Key_F12:
        return botao(ui->OkBtn, [this] { OkBtnClick(); });
    case Qt::Key_F6:
        return botao(ui->BtnEncerra, [this] { BtnEncerraClick(); });
    case Qt::Key_Escape: {
        // the search code's editor takes its own Esc
        QWidget *foco = QApplication::focusWidget();
        if (foco && ui->gdItens->isAncestorOf(foco) && foco != ui->gdItens)
            return false;
        // Esc first leaves the receipt and, with nothing open, closes the screen. Inside an MDI
        // window the frame is closed, so that no empty frame remains.
        if (ui->BtnDesfaz->isEnabled())
            BtnDesfazClick();
        else if (auto *moldura = qobject_cast<QMdiSubWindow *>(parentWidget()))
            moldura->close();
        else
            close();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget *foco = QApplication::focusWidget();
        bool fica = false;
        // Climbs from the focused widget to the screen: inside the notes or the grid, Enter keeps
        // its own meaning.
        for (QWidget *w = foco; w && w != this; w = w->parentWidget())
            fica = fica || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractItemView *>(w);
        if (!fica && foco && isAncestorOf(foco)) {
            // The filter uses up the key, so the field cannot report the end of editing itself.
            // The signal is sent by hand to read the receipt; in other fields Enter moves on to
            // the next one.
            if (foco == ui->edNroNota)
                Q_EMIT ui->edNroNota->editingFinished();
            else
                focusNextChild();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(objeto, evento);
}
