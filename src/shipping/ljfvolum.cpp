/*
 * Runs the screen that packs the items of an invoice, order or replenishment order into numbered
 * volumes, or undoes a packing already recorded. Typed characters are steered by an
 * application-wide key filter into one entry field, and Enter hands the text to Interpreta, which
 * runs a command or takes it as a product reference. Opening passes through PreparaAbertura, the
 * data module and DecideAbertura, which sets refazer_ before DefineEstado(true) builds the open
 * state from it. The tab bar holds the current volume: a tab change updates volumeAtual_, draws a
 * number when needed and filters the lines. Saving either writes the assembly and returns to idle,
 * or undoes it and opens the same document again.
 */
#include "shipping/ljfvolum.h"
#include "ui_ljfvolum.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/storedpicture.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfabricaformularios.h"
#include "shipping/ljdvolum.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QString>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

// May be empty: GravaVolumes tests it before calling and shows a notice instead of printing when
// nothing has been assigned.
std::function<void(TdmVolume &, const DocumentoEtiquetaVolume &)> ImprimeEtiquetasCaixas;
// Shared by all instances of the screen and kept after they close, so bt_Salva repeats the choice
// last made in its menu.
bool ImprimeEtiquetasVolume = false;

namespace {

// The masks the first key of an empty entry chooses. The leading "!" (blanks of optional
// positions kept leading) changes nothing here, as every part of an entry is cut by position
// and trimmed or padded; the edit never shows it.
const QString kMascaraNota = u"!cccc cc/999-999999;0;_"_s;
// Without its literals an order entry is cut as letter 0, branch 1-3, one character at 4 and
// number 5-12; bt_PedidoClick relies on these positions, so mask and cuts must change together.
const QString kMascaraPedido = u"!cccc c/99999999;0;_"_s;
// The replenishment entry has one position fewer before the number: letter 0, branch 1-3, number
// 4-11.
const QString kMascaraReposicao = u"!cccc 99999999;0;_"_s;

// The text shown through the mask: its literal characters (blank, slash, dash) put back.
QString FormataComMascara(const QString &mascara, const QString &texto)
{
    // The part before the first semicolon is the mask itself; the two fields after it are settings
    // and must not reach the shown text.
    const QString corpo = mascara.section(u';', 0, 0);
    // Mask characters that stand for one typed character; anything else in the mask body is copied
    // as it is.
    static const QString entradas = u"90cCaAlL#"_s;
    QString saida;
    int j = 0;
    for (int i = 0; i < corpo.size(); ++i) {
        const QChar c = corpo.at(i);
        if (c == u'>' || c == u'<' || c == u'!')
            continue;
        // A backslash makes the next mask character literal, so that character takes nothing from
        // the text.
        if (c == u'\\' && i + 1 < corpo.size()) {
            saida += corpo.at(++i);
        } else if (entradas.contains(c)) {
            // Text shorter than the mask is filled with blanks, which keeps the literals in place.
            // With the order mask, "P001100001234" becomes "P001 1/00001234".
            saida += j < texto.size() ? texto.at(j) : QChar(u' ');
            ++j;
        } else {
            saida += c;
        }
    }
    return saida;
}

// The values index the table in Textos, so their order must match the order of its rows.
enum Tipo { kNota = 0, kPedido = 1, kReposicao = 2 };

// What each kind of document says when refused.
struct TextosTipo {
    QString mascara, cabecalho, naoEncontrado, naoEncaixotado, jaEncaixotado, primeiroSalve, falhaAbertura;
};
// The index is not checked: callers pass a Tipo value, or tipoAberto_, which PreparaAbertura sets
// from one.
const TextosTipo &Textos(int tipo)
{
    // Built once, on the first call, so the returned reference stays valid for the whole run. The
    // order's row has no opening-failure text because bt_PedidoClick shows the text of the
    // exception itself.
    static const TextosTipo textos[] = {
        {kMascaraNota, u"Nota Fiscal: "_s, u"Nota Fiscal não encontrada!"_s, u"A Nota Fiscal não foi totalmente encaixotada!"_s,
         u"Esta NF/Pedido já foi encaixotada!"_s, u"Primeiro salve a Nota Fiscal ou Pedido!"_s,
         u"Falha na abertura da tabela de Notas!"_s},
        {kMascaraPedido, u"Pedido:"_s, u"Pedido não encontrado!"_s, u"Este pedido não foi totalmente encaixotado!"_s,
         u"Esta NF/Pedido já foi encaixotada!"_s, u"Primeiro salve a Nota Fiscal ou Pedido!"_s, QString()},
        {kMascaraReposicao, u"Pedido de Reposição: "_s, u"Pedido de Reposição não encontrado!"_s,
         u"O Pedido de Reposição não foi totalmente encaixotado!"_s, u"Este Pedido de Reposição já foi encaixotado!"_s,
         u"Primeiro salve o Pedido de Reposição!"_s, u"Falha na abertura da tabela de Pedidos de Reposição!"_s},
    };
    return textos[tipo];
}

const QString kRefazerVolume = u"Deseja refazer o volume?"_s;
const QString kInformeDocumento = u"Informe o número da NF/Pedido!"_s;
const QString kEtiquetasIndisponiveis = u"Volumes gravados!"_s;
const QString kEtiquetasIndisponiveis2 = u"As etiquetas de caixa ainda não estão disponíveis nesta versão."_s;
const QString kEtiquetasFalharam = u"Volumes gravados; etiquetas não impressas: "_s;

// The product area's row-change events wait while a command moves the sets' cursors.
class Suspende {
public:
    // The earlier value is kept so that guards can nest. DefineEstado holds one while
    // TabControlChange takes another; when the inner one ends, the flag is still true for the rest
    // of DefineEstado.
    explicit Suspende(bool &flag) : flag_(flag), antes_(flag) { flag_ = true; }
    ~Suspende() { flag_ = antes_; }

private:
    bool &flag_;
    bool antes_;
};

} // namespace

// ---------------------------------------------------------------- creation

TfrmVolume::TfrmVolume(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmVolume)
{
    // The data module belongs to the application and is shared by the screens made this way, so
    // the rows and filters of its sets are shared as well.
    if (!dmVolume)
        dmVolume = new TdmVolume(qApp);
    dados_ = dmVolume;
    Inicializa();
}

// Works on a data module supplied by the caller, which keeps ownership and must keep it alive
// longer than the screen, since the destructor still uses it.
TfrmVolume::TfrmVolume(TdmVolume &dados, QWidget *parent) : QWidget(parent), ui(new Ui::TfrmVolume), dados_(&dados)
{
    Inicializa();
}

TfrmVolume::~TfrmVolume()
{
    // The filter reads ui on each key press, so it is taken off the application before ui goes
    // away.
    qApp->removeEventFilter(this);
    // the grids let go of the data module's sets, which outlive the screen
    ui->gd_ItemPed->SetDataSet(nullptr);
    ui->gd_ItemVol->SetDataSet(nullptr);
    // The handlers of scrolled also use ui, and the sets can still move after this point.
    for (Query *q : {dados_->qr_ItemPedido, dados_->qr_ItemVolume})
        disconnect(q, nullptr, this, nullptr);
    // Frees just the structure of pointers; the widgets are children of the screen and are deleted
    // afterwards by the QWidget destructor.
    delete ui;
}

// The quantity column is a parameter because the two sets name it differently: CONTEM in the
// document's items, QTDADE in the volume's.
void TfrmVolume::ConfiguraGrade(DBGrid *grade, const QString &quantidade)
{
    grade->SetSelected({GridColumn{u"REFPRO"_s, 13, u"Referência"_s, true, QString()}.ToText(),
                        GridColumn{u"PRODUTO"_s, 30, u"Produto"_s, true, QString()}.ToText(),
                        GridColumn{quantidade, 7, u"Qtdade"_s, true, QString()}.ToText()});
    grade->SetReadOnly(true);
    // Sorting by title stays off, so a click on a column title does not reorder the rows.
    grade->SetSortOnTitleClick(false);
    grade->setWordWrap(true);
    // the product text runs over three lines
    grade->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed height for three text lines plus 8 pixels: with a line spacing of 16 each row is 16 *
    // 3 + 8 = 56 pixels high.
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().lineSpacing() * 3 + 8);
}

void TfrmVolume::Inicializa()
{
    ui->setupUi(this);
    setObjectName(u"frmVolume"_s);
    // Closing the screen deletes it, so nothing may keep a pointer to it after close().
    setAttribute(Qt::WA_DeleteOnClose);

    ui->ed_EntradaDado->setStyleSheet(u"lineedit-password-character: 42"_s);   // "*"

    auto *menu = new QMenu(ui->bt_Salva);
    MenuItemSalva = menu->addAction(u"Confirma"_s);
    MenuItemSalva->setObjectName(u"MenuItemSalva"_s);
    MenuItemSalvaImprime = menu->addAction(u"Confirma e Imprime Etiquetas"_s);
    MenuItemSalvaImprime->setObjectName(u"MenuItemSalvaImprime"_s);
    for (QAction *item : {MenuItemSalva, MenuItemSalvaImprime})
        item->setCheckable(true);
    ui->bt_Salva->setMenu(menu);
    MostraEscolhaConfirmacao();
    // The signal used is triggered, which setChecked does not emit; MostraEscolhaConfirmacao can
    // therefore change the check marks without starting a save.
    connect(MenuItemSalva, &QAction::triggered, this, [this] { MenuItemSalvaClick(); });
    connect(MenuItemSalvaImprime, &QAction::triggered, this, [this] { MenuItemSalvaImprimeClick(); });
    connect(ui->bt_Salva, &QToolButton::clicked, this, [this] { bt_SalvaClick(); });

    connect(ui->bt_NtFiscal, &QPushButton::clicked, this, [this] { bt_NtFiscalClick(); });
    connect(ui->bt_Pedido, &QPushButton::clicked, this, [this] { bt_PedidoClick(); });
    connect(ui->bt_Reposicao, &QPushButton::clicked, this, [this] { bt_ReposicaoClick(); });
    connect(ui->bt_Desiste, &QPushButton::clicked, this, [this] { bt_DesisteClick(); });
    connect(ui->bt_Enche, &QPushButton::clicked, this, [this] { bt_EncheClick(); });
    connect(ui->bt_Retira, &QPushButton::clicked, this, [this] { bt_RetiraClick(); });
    connect(ui->bt_Gera, &QPushButton::clicked, this, [this] { bt_GeraClick(); });
    connect(ui->bt_Inicio, &QPushButton::clicked, this, [this] { bt_InicioClick(); });
    connect(ui->bt_Volta, &QPushButton::clicked, this, [this] { bt_VoltaClick(); });
    connect(ui->bt_Avanca, &QPushButton::clicked, this, [this] { bt_AvancaClick(); });
    connect(ui->bt_Fim, &QPushButton::clicked, this, [this] { bt_FimClick(); });
    connect(ui->TabControl, &QTabBar::currentChanged, this, [this](int) { TabControlChange(); });

    TdmVolume &dm = Dados();
    // The data module may have served an earlier screen, so its sets are closed before the grids
    // are attached to them.
    FechaLinhas();
    ConfiguraGrade(ui->gd_ItemPed, u"CONTEM"_s);
    ConfiguraGrade(ui->gd_ItemVol, u"QTDADE"_s);
    ui->gd_ItemPed->SetDataSet(dm.qr_ItemPedido);
    ui->gd_ItemVol->SetDataSet(dm.qr_ItemVolume);
    // The product area follows the grid of the current mode as the user moves in it (the grid
    // has the focus then); the moves of the commands and of the grids' own refresh leave it.
    connect(dm.qr_ItemPedido, &Query::scrolled, this, [this] {
        if (modoEnche_ && !exibicaoSuspensa_ && ui->gd_ItemPed->hasFocus())
            gd_ItemPedRowChanged(false);
    });
    connect(dm.qr_ItemVolume, &Query::scrolled, this, [this] {
        if (!modoEnche_ && !exibicaoSuspensa_ && ui->gd_ItemVol->hasFocus())
            gd_ItemPedRowChanged(false);
    });

    // The first tab of an empty bar becomes current and emits currentChanged, so TabControlChange
    // already runs here; the sets are closed by then, and DefineEstado sets the full idle state
    // right after.
    ui->TabControl->addTab(u"1"_s);
    DefineEstado(false);
    // Installed on the application rather than on the screen, because keys must be caught before
    // whichever child widget has the focus handles them.
    qApp->installEventFilter(this);
}

// ---------------------------------------------------------------- messages and product area

void TfrmVolume::MostraMensagem(const QString &texto, const QString &segunda, bool erro)
{
    ui->gb_Produto->setTitle(erro ? u"Mensagem de Erro"_s : u"Mensagem"_s);
    const QColor cor = erro ? QColor(Qt::red) : QColor(Qt::blue);
    for (QLabel *rotulo : {ui->lb_DESMAT, ui->lb_ESPMAT}) {
        QPalette p = rotulo->palette();
        p.setColor(QPalette::WindowText, cor);
        rotulo->setPalette(p);
    }
    ui->lb_DESMAT->setText(texto);
    ui->lb_ESPMAT->setText(segunda);
    // A message uses two of the four product labels; the other two are hidden so that they show no
    // remains of the last product. MostraProduto brings them back.
    ui->lb_ITEDIV->hide();
    ui->lb_ITESUB->hide();
    if (erro)
        QApplication::beep();
}

// Blue marks a product just packed or removed by an entry, black one that is merely shown for the
// current row.
void TfrmVolume::MostraProduto(const ProdutoVolume &produto, bool aposLeitura)
{
    ui->gb_Produto->setTitle(u"Produto"_s);
    const QColor cor = aposLeitura ? QColor(Qt::blue) : QColor(Qt::black);
    for (QLabel *rotulo : {ui->lb_DESMAT, ui->lb_ESPMAT, ui->lb_ITEDIV, ui->lb_ITESUB}) {
        QPalette p = rotulo->palette();
        p.setColor(QPalette::WindowText, cor);
        rotulo->setPalette(p);
        rotulo->show();
    }
    ui->lb_DESMAT->setText(produto.desmat);
    ui->lb_ESPMAT->setText(produto.espmat);
    ui->lb_ITEDIV->setText(produto.itediv);
    ui->lb_ITESUB->setText(produto.itesub);
    // the picture named by the item, when its file is there; nothing else when it cannot be read
    const QString arquivo = MapStoredPathOrEmpty(produto.nomimg);
    const QPixmap imagem = QPixmap::fromImage(storedpicture::ReadFile(arquivo));
    // The picture is shrunk or enlarged to fit the label without distortion; a null image clears
    // it, so the previous product's picture never stays beside another name.
    if (!imagem.isNull())
        ui->IMGPRO->setPixmap(imagem.scaled(ui->IMGPRO->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        ui->IMGPRO->clear();
}

// Serves both grids, reading from the one that belongs to the current mode. A closed or empty set
// gives a blank product, which is how DefineEstado empties the area.
void TfrmVolume::gd_ItemPedRowChanged(bool aposLeitura)
{
    // While a redo is pending, the question takes the place of the product, so it comes back after
    // any passing message.
    if (refazer_) {
        MostraMensagem(Textos(tipoAberto_).jaEncaixotado, kRefazerVolume, true);
        return;
    }
    const Query *q = modoEnche_ ? Dados().qr_ItemPedido : Dados().qr_ItemVolume;
    MostraProduto(q->Active() && !q->IsEmpty() ? ProdutoDaLinha(*q) : ProdutoVolume{}, aposLeitura);
}

// ---------------------------------------------------------------- states

void TfrmVolume::DefineEstado(bool aberto)
{
    // The new state is recorded first because the methods called below, such as AjustaNavegacao
    // and TabControlChange, read aberto_.
    aberto_ = aberto;
    // The supervisor's identification lasts for one document state: it is dropped on opening as
    // well as on closing, so user and password have to be entered after the document is open.
    codigoSupervisor_.clear();
    filialSupervisor_.clear();
    usuarioSupervisor_.clear();
    senhaSupervisor_.clear();
    TdmVolume &dm = Dados();
    Suspende suspende(exibicaoSuspensa_);

    for (QPushButton *b : {ui->bt_NtFiscal, ui->bt_Pedido, ui->bt_Reposicao})
        b->setEnabled(!aberto);
    ui->bt_Desiste->setEnabled(aberto);
    ui->bt_Salva->setEnabled(aberto);
    // Reads refazer_, so the caller must set it before opening. In a redo these three stay off,
    // leaving saving or giving up.
    for (QPushButton *b : {ui->bt_Enche, ui->bt_Retira, ui->bt_Gera})
        b->setEnabled(aberto && !refazer_);
    ui->gd_ItemPed->setEnabled(aberto);
    ui->gd_ItemVol->setEnabled(aberto);

    if (!aberto) {
        refazer_ = false;
        for (QPushButton *b : {ui->bt_Inicio, ui->bt_Volta, ui->bt_Avanca, ui->bt_Fim})
            b->setEnabled(false);
        ui->bt_Enche->setChecked(false);
        ui->bt_Retira->setChecked(false);
        ui->IMGPRO->clear();
        ui->lb_NumDocumento->clear();
        FechaLinhas();
        {
            // Removing tabs or selecting the first would otherwise run TabControlChange in the
            // middle of the reset; the counters and the filter are set by hand below instead.
            const QSignalBlocker bloqueio(ui->TabControl);
            while (ui->TabControl->count() > 1)
                ui->TabControl->removeTab(ui->TabControl->count() - 1);
            ui->TabControl->setTabText(0, u"1"_s);
            ui->TabControl->setCurrentIndex(0);
        }
        volumeAtual_ = 1;
        quantidadeVolumes_ = 1;
        dm.FiltraVolume(volumeAtual_);
        // Shows a blank product, as the sets were closed above. Any message for the user must
        // therefore be shown after DefineEstado(false), or it would be overwritten here.
        gd_ItemPedRowChanged(false);
        ui->ed_EntradaDado->setFocus();
        return;
    }

    // A newly opened document starts in filling mode, without the notice a user's own change would
    // give.
    SelecionaModo(true, false);
    // A redo concerns the whole document, so it uses its own filter and navigation between volumes
    // is switched off.
    if (refazer_) {
        dm.FiltraRefazer();
        AjustaNavegacao();
    } else {
        dm.FiltraVolume(volumeAtual_);
    }
    // With no volume started yet, this selects volume 1 and draws its number. In a redo bt_Gera is
    // disabled and the call returns at once.
    bt_GeraClick();
}

// ---------------------------------------------------------------- opening a document

void TfrmVolume::FechaLinhas()
{
    try {
        Dados().FechaDocumento();
    } catch (const std::exception &) {
        // the sets stay closed and the grids empty; opening a document reports the failure
    }
}

// Closes whatever the attempt may have opened before showing the reason, so a refused document
// leaves no rows in the grids.
void TfrmVolume::RecusaAbertura(const QString &texto, const QString &segunda)
{
    ui->lb_NumDocumento->clear();
    FechaLinhas();
    MostraMensagem(texto, segunda, true);
}

bool TfrmVolume::PreparaAbertura(int tipo, QString &texto)
{
    // The refusal comes before any label or field is touched, so the open document keeps its
    // heading and its stored entry.
    if (aberto_) {
        MostraMensagem(Textos(tipo).primeiroSalve, QString(), true);
        return false;
    }
    texto = EntradaTexto();
    ui->lb_Documento->setText(Textos(tipo).cabecalho);
    // The leading command letter is dropped from the display: "P001100001234" is shown as "001
    // 1/00001234".
    ui->lb_NumDocumento->setText(FormataComMascara(Textos(tipo).mascara, texto).mid(1));
    // Kept for ReabreDocumento, which enters the same text again after a packing has been undone.
    entradaDocumento_ = texto;
    tipoAberto_ = tipo;
    return true;
}

void TfrmVolume::bt_NtFiscalClick()
{
    QString texto;
    if (!PreparaAbertura(kNota, texto))
        return;
    // Cut by position after the letter: "N00101001000123" gives branch "001", series "01", "001"
    // for ecf and number "000123".
    const QString filial = texto.mid(1, 3), serie = texto.mid(4, 2), ecf = texto.mid(6, 3);
    QString numero;
    try {
        // Passing through an integer drops leading zeros before the number is padded with blanks
        // to six places, so "000123" is searched as "   123". Text that cannot be converted throws
        // and is refused before any query runs.
        numero = PreencheEsquerda(QString::number(ConverteInteiro(texto.mid(9, 6).trimmed())), u' ', 6);
    } catch (const std::exception &) {
        RecusaAbertura(u"Número da NF inválido!"_s);
        return;
    }
    try {
        // An invoice is opened by its sequence, not by the number typed, so the sequence is looked
        // up first. A failure in either call gives the same message.
        const QString sequen = Dados().SequenciaNota(filial, serie, ecf, numero);
        Dados().AbreDocumento({TipoDocumentoVolume::Nota, filial, QString(), sequen});
    } catch (const std::exception &) {
        RecusaAbertura(Textos(kNota).falhaAbertura);
        return;
    }
    DecideAbertura(kNota);
}

void TfrmVolume::bt_PedidoClick()
{
    QString texto;
    if (!PreparaAbertura(kPedido, texto))
        return;
    try {
        // The parts are passed on exactly as cut, without trimming or conversion.
        Dados().AbreDocumento({TipoDocumentoVolume::Pedido, texto.mid(1, 3), texto.mid(4, 1), texto.mid(5, 8)});
    } catch (const std::exception &erro) {
        RecusaAbertura(ExceptionText(erro));
        return;
    }
    DecideAbertura(kPedido);
}

void TfrmVolume::bt_ReposicaoClick()
{
    QString texto;
    if (!PreparaAbertura(kReposicao, texto))
        return;
    try {
        // The number is padded on the left to eight places, so a short entry still has the full
        // width.
        const QString numero = PreencheEsquerda(texto.mid(4, 8), u' ', 8);
        Dados().AbreDocumento({TipoDocumentoVolume::Reposicao, texto.mid(1, 3), QString(), numero});
    } catch (const std::exception &) {
        RecusaAbertura(u"Número do Pedido de Reposição inválido!"_s);
        return;
    }
    DecideAbertura(kReposicao);
}

// Judges the document by its first row, in this order: no rows means not found, FLGEST other than
// "E" means refused, a blank SEQVOL means new packing, a filled SEQCAR means already loaded and
// refused, and what remains is a redo.
void TfrmVolume::DecideAbertura(int tipo)
{
    TdmVolume &dm = Dados();
    Query &doc = *dm.qr_ItemPedido;
    if (doc.IsEmpty()) {
        RecusaAbertura(Textos(tipo).naoEncontrado);
        return;
    }
    doc.First();
    if (doc.FieldByName(u"FLGEST"_s).AsString().trimmed() != u"E"_s) {
        RecusaAbertura(Textos(tipo).naoEncaixotado);
        return;
    }
    if (doc.FieldByName(u"SEQVOL"_s).AsString().trimmed().isEmpty()) {
        // the new volumes take the branch of the document's delivery items
        dm.qr_ItemVolume->First();
        // Must be set before DefineEstado(true), which draws the number of volume 1 with this
        // branch.
        filialVolume_ = dm.qr_ItemVolume->FieldByName(u"FILVOL"_s).AsString();
        refazer_ = false;
        DefineEstado(true);
        gd_ItemPedRowChanged(false);
        return;
    }
    if (!doc.FieldByName(u"SEQCAR"_s).AsString().trimmed().isEmpty()) {
        RecusaAbertura(u"Este volume já foi carregado!"_s, u"Não pode ser alterado!"_s);
        return;
    }
    // Set before DefineEstado so that it disables the packing buttons, applies the redo filter and
    // starts no volume.
    refazer_ = true;
    DefineEstado(true);
    MostraMensagem(Textos(tipo).jaEncaixotado, kRefazerVolume, true);
}

// ---------------------------------------------------------------- the entry field

QString TfrmVolume::EntradaTexto() const
{
    // Under a mask the text is taken without the literal characters, so positions are the same
    // whether the entry was typed through a mask or set directly by ReabreDocumento.
    return ui->ed_EntradaDado->EditMask().isEmpty() ? ui->ed_EntradaDado->text() : ui->ed_EntradaDado->Texto();
}

void TfrmVolume::LimpaEntrada()
{
    // The mask goes before the text, so that clearing works on a plain field, and the echo returns
    // to normal for the entry after a password.
    ui->ed_EntradaDado->SetEditMask(QString());
    ui->ed_EntradaDado->clear();
    ui->ed_EntradaDado->setEchoMode(QLineEdit::Normal);
}

void TfrmVolume::PrimeiraTecla(QChar tecla)
{
    MaskEdit *entrada = ui->ed_EntradaDado;
    QString mascara;
    // Masks apply while a document is still to be opened. Once one is open, entries are product
    // references and commands, which have no fixed shape.
    if (!aberto_) {
        if (tecla == u'N')
            mascara = kMascaraNota;
        else if (tecla == u'P')
            mascara = kMascaraPedido;
        else if (tecla == u'R')
            mascara = kMascaraReposicao;
    }
    entrada->SetEditMask(mascara);
    // With a document open, an entry beginning with S is a password and is hidden from its first
    // character.
    entrada->setEchoMode(aberto_ && tecla == u'S' ? QLineEdit::Password : QLineEdit::Normal);
    entrada->setCursorPosition(0);
}

void TfrmVolume::ed_EntradaDadoKeyPress()
{
    const QString texto = EntradaTexto();
    if (!texto.trimmed().isEmpty()) {
        // Puts the product or the redo question back first, so an old message does not stay if the
        // entry produces none.
        gd_ItemPedRowChanged(false);
        Interpreta(texto);
    }
    // Clearing comes last because the opening commands read the field again through
    // PreparaAbertura.
    LimpaEntrada();
}

void TfrmVolume::Interpreta(const QString &texto)
{
    // Needs a text that is not empty, which ed_EntradaDadoKeyPress has checked.
    const QChar primeira = texto.at(0);
    // The first character decides: an entry beginning with N, P, R, S or U is a command
    // whatever follows.
    switch (primeira.unicode()) {
    case 'N': bt_NtFiscalClick(); return;
    case 'P': bt_PedidoClick(); return;
    case 'R': bt_ReposicaoClick(); return;
    case 'S':
        // The password is just stored here; ConfereSupervisor checks it together with the user
        // when the document is saved or undone.
        senhaSupervisor_ = texto.mid(1);
        MostraMensagem(u"Senha Armazenada!"_s, QString(), false);
        return;
    case 'U': {
        if (!aberto_) {
            MostraMensagem(kInformeDocumento, QString(), true);
            return;
        }
        codigoSupervisor_ = texto.mid(1);
        QString nome;
        // The previous user's keys are cleared before the search, so they cannot be paired with
        // the new code when nobody is found.
        filialSupervisor_.clear();
        usuarioSupervisor_.clear();
        try {
            if (Dados().LocalizaUsuario(codigoSupervisor_, nome, filialSupervisor_, usuarioSupervisor_))
                MostraMensagem(nome, QString(), false);
            else
                MostraMensagem(u"Usuário não encontrado!"_s, QString(), true);
        } catch (const std::exception &erro) {
            MostraMensagem(ExceptionText(erro), QString(), true);
        }
        return;
    }
    default:
        break;
    }
    // These letters are commands only when they stand alone: "A" moves to the next volume, while
    // "A10" goes on to ReferenciaProduto.
    if (texto.size() == 1) {
        switch (primeira.unicode()) {
        case 'A': bt_AvancaClick(); return;
        case 'C': MenuItemSalvaClick(); return;
        case 'D': bt_DesisteClick(); return;
        case 'F': bt_FimClick(); return;
        case 'G': bt_GeraClick(); return;
        case 'I': bt_InicioClick(); return;
        case 'Q': MenuItemSalvaImprimeClick(); return;
        case 'V': bt_VoltaClick(); return;
        case 'E':
        case 'T':
            // Checked here so that the user is told why nothing happens; with the buttons disabled
            // the click methods would return without a message.
            if (!aberto_)
                MostraMensagem(kInformeDocumento, QString(), true);
            else if (primeira == u'E')
                bt_EncheClick();
            else
                bt_RetiraClick();
            return;
        default:
            break;
        }
    }
    ReferenciaProduto(texto);
}

void TfrmVolume::ReferenciaProduto(const QString &referencia)
{
    if (!aberto_) {
        MostraMensagem(kInformeDocumento, QString(), true);
        return;
    }
    // No message is needed, because ed_EntradaDadoKeyPress has just shown the redo question again.
    if (refazer_)
        return;
    TdmVolume &dm = Dados();
    ProdutoVolume produto;
    RecusaVolume recusa;
    {
        // Held for the data calls alone: packing and removing move the cursors, and the resulting
        // product or refusal is shown once the guard has ended.
        Suspende suspende(exibicaoSuspensa_);
        try {
            if (modoEnche_) {
                // a volume whose number could not be drawn gets another try before it is filled
                if (!dm.VolumeIniciado(volumeAtual_)
                    && !dm.IniciaVolume(volumeAtual_, filialVolume_, DataHoraServidor().date()))
                    return;
                recusa = dm.Empacota(referencia, volumeAtual_, produto);
            } else {
                recusa = dm.Retira(referencia, volumeAtual_, produto);
            }
        } catch (const std::exception &erro) {
            // An exception becomes a refusal, so both kinds of failure are shown in one place.
            recusa = {ExceptionText(erro), QString()};
        }
    }
    if (recusa.Recusou())
        MostraMensagem(recusa.texto, recusa.segunda, true);
    else
        MostraProduto(produto, true);
}

// ---------------------------------------------------------------- modes and volumes

void TfrmVolume::SelecionaModo(bool enche, bool avisa)
{
    // Compared before anything is changed. The button is looked at too, because the idle state
    // unchecks both buttons while modoEnche_ keeps its value.
    const bool mudou = enche != modoEnche_ || !(enche ? ui->bt_Enche : ui->bt_Retira)->isChecked();
    modoEnche_ = enche;
    ui->bt_Enche->setChecked(enche);
    ui->bt_Retira->setChecked(!enche);
    const QColor dica = palette().color(QPalette::ToolTipBase);
    const QColor janela = palette().color(QPalette::Base);
    const auto pinta = [](DBGrid *grade, const QColor &cor) {
        QPalette p = grade->palette();
        p.setColor(QPalette::Base, cor);
        grade->setPalette(p);
    };
    // The tooltip colour marks the grid that the current mode works from: the document's items
    // when filling, the volume's when removing.
    pinta(ui->gd_ItemPed, enche ? dica : janela);
    pinta(ui->gd_ItemVol, enche ? janela : dica);
    if (avisa && mudou)
        MostraMensagem(u"Ativado a opção: "_s + (enche ? ui->bt_Enche : ui->bt_Retira)->toolTip(), QString(), false);
}

void TfrmVolume::bt_EncheClick()
{
    // Typed commands come here as well, so the button's state decides. When it is disabled, its
    // check mark is put back in line with the mode.
    if (ui->bt_Enche->isEnabled())
        SelecionaModo(true, true);
    else
        ui->bt_Enche->setChecked(modoEnche_ && aberto_);
}

void TfrmVolume::bt_RetiraClick()
{
    if (ui->bt_Retira->isEnabled())
        SelecionaModo(false, true);
    else
        ui->bt_Retira->setChecked(!modoEnche_ && aberto_);
}

void TfrmVolume::AjustaNavegacao()
{
    // On volume 1 of 3, first and previous are off while next and last are on; with a single
    // volume all four are off.
    const bool navega = aberto_ && !refazer_;
    ui->bt_Inicio->setEnabled(navega && volumeAtual_ != 1);
    ui->bt_Volta->setEnabled(navega && volumeAtual_ != 1);
    ui->bt_Avanca->setEnabled(navega && volumeAtual_ != quantidadeVolumes_);
    ui->bt_Fim->setEnabled(navega && volumeAtual_ != quantidadeVolumes_);
}

void TfrmVolume::TabControlChange()
{
    TdmVolume &dm = Dados();
    // Tabs count from 0 and volumes from 1.
    volumeAtual_ = ui->TabControl->currentIndex() + 1;
    // In a redo the filter over the whole document must stay, so no volume is started or filtered.
    if (!refazer_) {
        Suspende suspende(exibicaoSuspensa_);
        // the volume's number is drawn the first time it is shown with a document open (the
        // branch of its delivery items known), and never given back; the idle screen's tab
        // draws none
        if (aberto_ && !dm.VolumeIniciado(volumeAtual_))
            dm.IniciaVolume(volumeAtual_, filialVolume_, DataHoraServidor().date());
        dm.FiltraVolume(volumeAtual_);
    }
    AjustaNavegacao();
}

void TfrmVolume::SelecionaVolume(int volume)
{
    // Selecting the tab that is already current emits no signal, so the handler is called directly
    // to start and filter the volume all the same.
    if (ui->TabControl->currentIndex() == volume - 1)
        TabControlChange();
    else
        ui->TabControl->setCurrentIndex(volume - 1);
}

void TfrmVolume::Navega(QPushButton *botao, int volume)
{
    // This check also guards the range: on volume 1 bt_VoltaClick passes 0, but its button is
    // disabled and the value is never used.
    if (!botao->isEnabled())
        return;
    SelecionaVolume(volume);
    // volumeAtual_ already holds the new volume, as TabControlChange ran inside SelecionaVolume.
    MostraMensagem(u"Volume atual: "_s + QString::number(volumeAtual_), QString(), false);
}

void TfrmVolume::bt_InicioClick() { Navega(ui->bt_Inicio, 1); }
void TfrmVolume::bt_VoltaClick() { Navega(ui->bt_Volta, volumeAtual_ - 1); }
void TfrmVolume::bt_AvancaClick() { Navega(ui->bt_Avanca, volumeAtual_ + 1); }
void TfrmVolume::bt_FimClick() { Navega(ui->bt_Fim, quantidadeVolumes_); }

void TfrmVolume::bt_GeraClick()
{
    if (!ui->bt_Gera->isEnabled())
        return;
    TdmVolume &dm = Dados();
    // No volume has been started yet, so the current one is started instead of adding a tab;
    // opening a document takes this path.
    if (dm.qr_Volume->IsEmpty()) {
        SelecionaVolume(volumeAtual_);
        return;
    }
    // A new volume needs lines in all the existing ones. With volumes 1 to 3 and the second empty,
    // the message names 2 and nothing is created.
    for (int volume = 1; volume <= quantidadeVolumes_; ++volume) {
        if (!dm.VolumeTemLinhas(volume)) {
            MostraMensagem(u"O Volume "_s + QString::number(volume) + u" está vazio!"_s,
                           u" Novo volume não pode ser criado!"_s, true);
            return;
        }
    }
    // Raised before the tab is selected, because AjustaNavegacao compares against it: going from 2
    // to 3, the new volume must count as the last one.
    ++quantidadeVolumes_;
    {
        const QSignalBlocker bloqueio(ui->TabControl);
        ui->TabControl->addTab(QString::number(quantidadeVolumes_));
    }
    SelecionaVolume(quantidadeVolumes_);
    MostraMensagem(u"Gerado o volume "_s + QString::number(quantidadeVolumes_) + u"!"_s, QString(), false);
}

void TfrmVolume::bt_DesisteClick()
{
    if (!aberto_) {
        MostraMensagem(u"Não há dado a ser cancelado!"_s, QString(), true);
        return;
    }
    // Goes back to idle without calling GravaMontagem or DesfazMontagem.
    DefineEstado(false);
}

// ---------------------------------------------------------------- confirmation

void TfrmVolume::MostraEscolhaConfirmacao()
{
    // A click toggles a checkable item by itself, so both marks are set again from the flag to
    // keep exactly one of them checked.
    MenuItemSalva->setChecked(!ImprimeEtiquetasVolume);
    MenuItemSalvaImprime->setChecked(ImprimeEtiquetasVolume);
    ui->bt_Salva->setIcon(QIcon::fromTheme(ImprimeEtiquetasVolume ? u"document-print"_s : u"dialog-ok-apply"_s));
}

void TfrmVolume::MenuItemSalvaClick()
{
    ImprimeEtiquetasVolume = false;
    MostraEscolhaConfirmacao();
    bt_SalvaClick();
}

void TfrmVolume::MenuItemSalvaImprimeClick()
{
    // In a redo the save undoes the packing and prints nothing, so the choice falls back to plain
    // confirmation, and stays so afterwards.
    ImprimeEtiquetasVolume = !refazer_;
    MostraEscolhaConfirmacao();
    bt_SalvaClick();
}

void TfrmVolume::bt_SalvaClick()
{
    if (!aberto_) {
        MostraMensagem(u"Não há dado a ser salvo!"_s, QString(), true);
        return;
    }
    QString mensagem;
    // An empty message is the sign of success for both branches. On a refusal the document stays
    // open, with the supervisor's data kept for another try.
    if (refazer_) {
        DesfazVolumes(mensagem);
        if (!mensagem.isEmpty()) {
            // The first line goes to the upper label and the rest to the lower one, the reverse of
            // the joining done in GravaVolumes.
            MostraMensagem(mensagem.section(u'\n', 0, 0), mensagem.section(u'\n', 1), true);
            return;
        }
        ReabreDocumento();
        return;
    }
    GravaVolumes(mensagem);
    if (!mensagem.isEmpty()) {
        MostraMensagem(mensagem.section(u'\n', 0, 0), mensagem.section(u'\n', 1), true);
        return;
    }
    // Closing resets the product area, so the outcome of the labels is shown after it.
    DefineEstado(false);
    if (!etiquetasTexto_.isEmpty())
        MostraMensagem(etiquetasTexto_, etiquetasSegunda_, etiquetasErro_);
}

void TfrmVolume::ReabreDocumento()
{
    // Copied because the opening methods store the entry again in entradaDocumento_.
    const QString entrada = entradaDocumento_;
    // The document must be closed first, as PreparaAbertura refuses while one is open.
    DefineEstado(false);
    LimpaEntrada();
    // The opening methods read the entry field, so the saved text is put back there, without a
    // mask. If the undo succeeded, the document can now open for new packing.
    ui->ed_EntradaDado->setText(entrada);
    ui->ed_EntradaDado->setFocus();
    if (entrada.startsWith(u'P'))
        bt_PedidoClick();
    else if (entrada.startsWith(u'R'))
        bt_ReposicaoClick();
    else if (entrada.startsWith(u'N'))
        bt_NtFiscalClick();
}

void TfrmVolume::GravaVolumes(QString &mensagem)
{
    mensagem.clear();
    // Cleared at the start so that label messages from an earlier save are not shown again.
    etiquetasTexto_.clear();
    etiquetasSegunda_.clear();
    etiquetasErro_ = false;
    TdmVolume &dm = Dados();
    Suspende suspende(exibicaoSuspensa_);
    DocumentoEtiquetaVolume documento;
    bool gravado = false;
    try {
        QString filSup, codSup;
        // Supervisor, completeness and writing follow one another, and each step runs only if the
        // one before did not refuse.
        RecusaVolume recusa = dm.ConfereSupervisor(codigoSupervisor_, filialSupervisor_, usuarioSupervisor_,
                                                   senhaSupervisor_, 84, filSup, codSup);
        if (!recusa.Recusou() && !dm.DocumentoCompleto())
            recusa = {u"Faltam produtos a serem encaixotados!"_s, QString()};
        if (!recusa.Recusou())
            recusa = dm.GravaMontagem(filSup, codSup);
        if (recusa.Recusou()) {
            mensagem = recusa.segunda.isEmpty() ? recusa.texto : recusa.texto + u'\n' + recusa.segunda;
        } else {
            gravado = true;
            // the document of the last volume line: every line belongs to the one document
            Query &linhas = *dm.qr_ItemVolume;
            // The filter may be showing a single volume, even an empty one; it is removed so that
            // Last reaches a line of the document.
            linhas.SetFiltered(false);
            linhas.Last();
            documento = {linhas.FieldByName(u"FILPED"_s).AsString(), linhas.FieldByName(u"NUMPED"_s).AsString(),
                         linhas.FieldByName(u"TIPPED"_s).AsString(), linhas.FieldByName(u"FILIVE"_s).AsString(),
                         linhas.FieldByName(u"SEQIVE"_s).AsString()};
        }
    } catch (const std::exception &erro) {
        mensagem = ExceptionText(erro);
    }
    // Runs after success, refusal and exception alike, since the filters may have been changed on
    // the way and the document may stay open.
    dm.RestauraFiltros(volumeAtual_, refazer_);

    // The labels come after the commit: whatever happens to them, the assembly is written.
    if (gravado && ImprimeEtiquetasVolume) {
        // Calling an empty std::function would throw, so this case gets its own notice, shown as
        // information and not as an error.
        if (!ImprimeEtiquetasCaixas) {
            etiquetasTexto_ = kEtiquetasIndisponiveis;
            etiquetasSegunda_ = kEtiquetasIndisponiveis2;
        } else {
            try {
                ImprimeEtiquetasCaixas(dm, documento);
            } catch (const std::exception &erro) {
                // The failure goes to the label texts and not to mensagem, so bt_SalvaClick still
                // closes the document as saved.
                const QString texto = ExceptionText(erro);
                etiquetasTexto_ = kEtiquetasFalharam + texto.section(u'\n', 0, 0);
                etiquetasSegunda_ = texto.section(u'\n', 1);
                etiquetasErro_ = true;
            }
        }
    }
}

void TfrmVolume::DesfazVolumes(QString &mensagem)
{
    mensagem.clear();
    TdmVolume &dm = Dados();
    Suspende suspende(exibicaoSuspensa_);
    try {
        QString filSup, codSup;
        // The same check as in GravaVolumes, but with 85 in place of 84.
        const RecusaVolume recusa = dm.ConfereSupervisor(codigoSupervisor_, filialSupervisor_, usuarioSupervisor_,
                                                         senhaSupervisor_, 85, filSup, codSup);
        if (recusa.Recusou())
            mensagem = recusa.texto;
        else
            dm.DesfazMontagem();
    } catch (const std::exception &erro) {
        // the document is opened again, still packed, hence again for a redo
        ExibeMensagem(u"Não foi possível completar a Transação. Erro: "_s + ExceptionText(erro), u"Erro"_s,
                      TipoMensagem::Aviso);
    }
    // Needed on a refusal, when the document stays open for redo; otherwise ReabreDocumento closes
    // the sets right after.
    dm.RestauraFiltros(volumeAtual_, refazer_);
}

// ---------------------------------------------------------------- keys

bool TfrmVolume::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees events for every object of the application, so anything but a key press on a
    // visible screen is passed on at once.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    // isAncestorOf stops at window borders, so dialogs and menus opened from here keep their own
    // keys.
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    auto *tecla = static_cast<QKeyEvent *>(event);
    MaskEdit *entrada = ui->ed_EntradaDado;

    // The key counts as handled even when the button is disabled, so it does not go on to the
    // focused widget.
    const auto aciona = [](QPushButton *botao, auto acao) {
        if (botao->isEnabled())
            acao();
        return true;
    };
    switch (tecla->key()) {
    case Qt::Key_F1: return aciona(ui->bt_Pedido, [this] { bt_PedidoClick(); });
    case Qt::Key_F2: return aciona(ui->bt_NtFiscal, [this] { bt_NtFiscalClick(); });
    case Qt::Key_F6: return aciona(ui->bt_Reposicao, [this] { bt_ReposicaoClick(); });
    case Qt::Key_F12:
        if (ui->bt_Salva->isEnabled())
            bt_SalvaClick();
        return true;
    // The first Escape gives up the open document; pressed again, with nothing open, it closes the
    // screen.
    case Qt::Key_Escape:
        if (ui->bt_Desiste->isEnabled())
            bt_DesisteClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Outside the entry field Enter keeps its usual effect on the focused widget.
        if (w == entrada) {
            ed_EntradaDadoKeyPress();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    default:
        break;
    }

    const QString texto = tecla->text();
    // Keys without printable text, such as arrows, Backspace or Ctrl+C, go their normal way.
    if (texto.isEmpty() || !texto.at(0).isPrint())
        return QWidget::eventFilter(watched, event);
    // Everything typed goes to the entry field, in upper case.
    if (w != entrada || texto != texto.toUpper()) {
        // A key the field ignores travels to its parent and passes this filter again. Sending it
        // back to the field would repeat that without end.
        if (w != entrada && QApplication::focusWidget() == entrada)
            return QWidget::eventFilter(watched, event);   // the entry let it pass on to its parent
        entrada->setFocus();
        // The copy passes through this filter too, now aimed at the field and in upper case, so it
        // goes on to the check below. Typing "n" in a grid thus moves the focus, sends "N" and
        // selects the invoice mask.
        QKeyEvent maiuscula(QEvent::KeyPress, tecla->key(), tecla->modifiers(), texto.toUpper(),
                            tecla->isAutoRepeat(), ushort(tecla->count()));
        QApplication::sendEvent(entrada, &maiuscula);
        return true;
    }
    // Done before the field receives the character, so the first one is already typed through its
    // mask or hidden.
    if (EntradaTexto().trimmed().isEmpty())
        PrimeiraTecla(texto.at(0));
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- registration

void RegistraFormulariosVolume()
{
    // Screens made through the factory use the shared data module, as this constructor takes no
    // other.
    RegistraFormulario(u"frmVolume"_s, [](QWidget *parent) { return new TfrmVolume(parent); });
    RegistraObjetosVolume();
}
