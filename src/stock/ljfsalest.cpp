/*
 * Drives the balance screen of one grade item, which is either in search mode or showing a result.
 * LocalizaProduto resolves a reference and shows the item's data; btPesquisarClick runs Pesquisa,
 * which checks the input, opens the data module's datasets and switches to the result;
 * sbDesfazClick goes back. The enabled state of the search and undo buttons serves as the mode
 * flag that other handlers read. The branch under the grid's cursor is kept in filialSelecionada_,
 * saved to the ini file on close and used to place the cursor after a search.
 */
#include "stock/ljfsalest.h"
#include "ui_ljfsalest.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdsalest.h"
#include "stock/ljfresaldonatureza.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmSalEst *frmSalEst = nullptr;

namespace {

constexpr int ListaFiliais = 31;
// Counted from 1 in the permission string, so RecalculaSaldoClick reads index 149.
constexpr int PermissaoRecalculo = 150;
const QString kAviso = u"Aviso"_s;
const QString kErro = u"Erro"_s;
const QString kFormatoRodape = u"###,###,##0.0000"_s;

// A function rather than a constant, so the section follows the value UsuarioApelido has at the
// moment of the call: for "ANA" it is "_frmSalEstANA".
QString SecaoFilial() { return u"_frmSalEst"_s + UsuarioApelido; }

} // namespace

TfrmSalEst::TfrmSalEst(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmSalEst)
{
    ui->setupUi(this);
    setObjectName(u"frmSalEst"_s);
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    frmSalEst = this;
    // A module already registered in dmSalEst is shared; otherwise the window creates its own as a
    // child, and Qt deletes it together with the window.
    dm_ = dmSalEst ? dmSalEst : new TdmSalEst(this);
    // Equal minimum and maximum widths fix the left panel at 257, so the splitter cannot resize
    // it.
    ui->pnlEsquerda->setMinimumWidth(257);
    ui->pnlEsquerda->setMaximumWidth(257);
    ui->Splitter1->setSizes({257, 640});
    PreparaDataEmBranco(ui->edFinal);

    freSaldoNatureza_ = new TfreSaldoNatureza(ui->tsNatureza);
    ui->layNatureza->addWidget(freSaldoNatureza_);

    ui->griditens->SetDataSet(dm_->qrDin_Saldo);
    ui->griditens->SetReadOnly(true);
    ui->griditens->SetTitleLines(3);
    ui->griditens->SetShowFooter(true);

    ui->gd_EntregasPendentes->SetDataSet(dm_->qr_EntregasPendentes);
    // Each entry is tab-separated, starting with field, width and title. The fifth part, absent
    // from the promotions grid below, repeats over neighbouring columns as their group.
    ui->gd_EntregasPendentes->SetSelected(
        {u"CODFIL\t4\tFilial\tF\tPedido"_s, u"NUMPED\t10\tNúmero\tF\tPedido"_s, u"DATPED\t12\tData\tF\tPedido"_s,
         u"DATENT\t12\tData Prevista\tF\tPedido"_s, u"QTDITE\t10\tQuantidade\tF\tPedido"_s,
         u"SITUACAO\t10\tSituacao\tF\tPedido"_s, u"FILFOR\t4\tFilial\tF\tFornecedor"_s,
         u"CODFOR\t8\tCódigo\tF\tFornecedor"_s, u"NOMCLI\t30\tNome\tF\tFornecedor"_s});
    ui->gd_EntregasPendentes->SetReadOnly(true);
    ui->gd_EntregasPendentes->SetTitleLines(2);

    ui->gd_Promocoes->SetDataSet(dm_->qrDin_Promocoes);
    ui->gd_Promocoes->SetSelected({u"TABELA\t20\tTabela\tF"_s, u"PLANO\t12\tPlano\tF"_s,
                                   u"PROMOCAO\t12\tPromoção\tF"_s, u"DATINI\t12\tData Inicial\tF"_s,
                                   u"VALIDADE\t12\tData Final\tF"_s, u"FILPRO\t20\tFilial\tF"_s});
    ui->gd_Promocoes->SetReadOnly(true);

    connect(ui->btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(ui->sbDesfaz, &QPushButton::clicked, this, [this] { sbDesfazClick(); });
    connect(ui->RecalculaSaldo, &QPushButton::clicked, this, [this] { RecalculaSaldoClick(); });
    connect(ui->btComboDlgProduto, &QToolButton::clicked, this, [this] { ComboDlgProdutoCustomDlg(); });
    // the user leaving the box (not the box disabled by a search it started)
    connect(ui->ComboDlgProduto, &QLineEdit::editingFinished, this, [this] {
        if (ui->ComboDlgProduto->isEnabled() && !pesquisando_)
            ComboDlgProdutoExit();
    });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int p) { PageControl1Change(p); });
    // Moving in the balance grid moves the dataset, and this signal is how the branch last chosen
    // gets recorded.
    connect(dm_->qrDin_Saldo, &Query::scrolled, this, [this] { griditensRowChanged(); });

    installEventFilter(this);
    // Key presses go to the focused child, not to the window, so each child needs the filter for
    // F4, Esc and Enter to work everywhere. The loop must stay after the creation of
    // freSaldoNatureza_, or the frame's own widgets would be missed.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    HabilitaPesquisa(true);
}

TfrmSalEst::~TfrmSalEst()
{
    // the window going away takes the focus from its boxes and closes its pages: none of that
    // may reach the handlers, whose widgets are going away too
    for (QObject *emissor : std::initializer_list<QObject *>{ui->ComboDlgProduto, ui->PageControl1, dm_->qrDin_Saldo})
        disconnect(emissor, nullptr, this, nullptr);
    // A shared module outlives the window, so its datasets are closed here. A module owned by the
    // window is destroyed as its child after this body.
    if (dm_ == dmSalEst)
        dm_->FechaTudo();
    // A newer window may have taken over the global pointer in its constructor; then it must be
    // left alone.
    if (frmSalEst == this)
        frmSalEst = nullptr;
    delete ui;
}

QLineEdit *TfrmSalEst::ComboDlgProduto() const { return ui->ComboDlgProduto; }

// Columns come from the data module and vary with the active sub-stocks, so both callers run this
// after AbreEstoques and after opening the balance.
void TfrmSalEst::MontaColunas()
{
    ui->griditens->SetSelected(dm_->ColunasSaldo());
}

void TfrmSalEst::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window is shown again; the set-up below must run once,
    // or it would reset the day and the search. The flag is set before the try, so a database
    // error does not cause a second run either.
    if (mostrada_)
        return;
    mostrada_ = true;
    try {
        // 1. the server's day; the promotions hidden
        ui->edFinal->setDate(DataHoraServidor().date());
        ui->gbPromocoes->hide();
        ui->splPromocoes->setSizes({1, 0});
        // 2. the empty balance grid of the active sub-stocks
        dm_->AbreEstoques();
        dm_->AbreSaldoVazio();
        MontaColunas();
        // 3.
        if (ui->ComboDlgProduto->isEnabled())
            ui->ComboDlgProduto->setFocus();
        // 4. a reference handed over by the caller: searched at once
        const QString referencia = ReferenciaHistorico();
        if (!referencia.trimmed().isEmpty()) {
            // setText does not emit editingFinished, so the leave step has to be called explicitly
            // before the search.
            ui->ComboDlgProduto->setText(referencia);
            ComboDlgProdutoExit();
            btPesquisarClick();
            ui->griditens->setFocus();
        } else {
            HabilitaPesquisa(true);
        }
        // 5.
        LembraFilial(false);
        dm_->qr_CFG->Close();
        dm_->qr_CFG->Open();
        // The class captions are found by object name, so the boxes must stay named edNomeClass1
        // to edNomeClass4 in the form. Without a configuration row the captions are blank.
        for (int i = 1; i <= 4; ++i)
            findChild<QLineEdit *>(u"edNomeClass%1"_s.arg(i))
                ->setText(dm_->qr_CFG->IsEmpty() ? QString()
                                                 : dm_->qr_CFG->FieldByName(u"CLASS%1"_s.arg(i)).AsString());
        ui->gd_Promocoes->SetComboColumn(u"FILPRO"_s, ItensListaDominio(ListaFiliais));
    } catch (const EDatabaseError &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

// Closing the datasets first does not lose the branch: griditensRowChanged ignores an inactive
// dataset, so filialSelecionada_ still holds the last choice when it is written. WA_DeleteOnClose
// then destroys the window once the close is accepted.
void TfrmSalEst::closeEvent(QCloseEvent *event)
{
    dm_->qrDin_Saldo->Close();
    dm_->Detalhe->Close();
    dm_->qr_Estoques->Close();
    LembraFilial(true);
    QWidget::closeEvent(event);
}

// Keeps the two groups of controls opposite: either the inputs and the search button are enabled,
// or undo and recalculation are. griditensRowChanged and eventFilter test these buttons to learn
// the mode, so enabling one of them elsewhere would change their behaviour.
void TfrmSalEst::HabilitaPesquisa(bool habilita)
{
    ui->btPesquisar->setEnabled(habilita);
    ui->ComboDlgProduto->setEnabled(habilita);
    ui->btComboDlgProduto->setEnabled(habilita);
    ui->edFinal->setEnabled(habilita);
    ui->sbDesfaz->setEnabled(!habilita);
    ui->RecalculaSaldo->setEnabled(!habilita);
    for (QWidget *c : std::initializer_list<QWidget *>{ui->ComboDlgProduto, ui->edFinal})
        PintaFundo(c, habilita ? CorObrigatorio() : CorDesabilitado());
    if (!habilita)
        ui->ComboDlgProduto->setCursorPosition(0);   // the reference searched shows from its start
}

void TfrmSalEst::LembraFilial(bool gravar)
{
    IniFile ini(ArquivoIni());
    const QString secao = SecaoFilial();
    if (gravar) {
        ini.EraseSection(secao);
        ini.WriteString(secao, u"Filial"_s, filialSelecionada_);
        return;
    }
    // Without a section for this user the branch stays empty and a search starts on the first row.
    // A section lacking the key falls back to FilialInstalacao.
    filialSelecionada_ = ini.SectionExists(secao) ? ini.ReadString(secao, u"Filial"_s, FilialInstalacao) : QString();
}

// Shared by LimpaDetalhe and MostraDetalhe. A new detail box must be added here as well as filled
// in MostraDetalhe, or it would keep the previous item's text.
QList<QLineEdit *> TfrmSalEst::CamposDetalhe() const
{
    return {ui->edDesmat, ui->edEspmat, ui->edNomdiv, ui->edItediv, ui->edNomsub, ui->edItesub,
            ui->edDesdep, ui->edClass1, ui->edClass2, ui->edClass3, ui->edClass4};
}

void TfrmSalEst::LimpaDetalhe()
{
    for (QLineEdit *e : CamposDetalhe())
        e->clear();
}

void TfrmSalEst::MostraDetalhe()
{
    // Clearing first means a closed or empty detail dataset leaves blank boxes instead of the
    // previous item's data.
    LimpaDetalhe();
    Query *d = dm_->Detalhe;
    if (!d->Active() || d->IsEmpty())
        return;
    auto texto = [d](const char *c) { return d->FieldByName(QString::fromLatin1(c)).AsString(); };
    ui->edDesmat->setText(texto("DESMAT"));
    ui->edEspmat->setText(texto("ESPMAT"));
    ui->edNomdiv->setText(texto("NOMDIV"));
    ui->edItediv->setText(texto("ITEDIV"));
    ui->edNomsub->setText(texto("NOMSUB"));
    ui->edItesub->setText(texto("ITESUB"));
    ui->edDesdep->setText(texto("DESDEP"));
    ui->edClass1->setText(texto("CLASS1"));
    ui->edClass2->setText(texto("CLASS2"));
    ui->edClass3->setText(texto("CLASS3"));
    ui->edClass4->setText(texto("CLASS4"));
    // a text longer than its box shows its beginning
    for (QLineEdit *e : CamposDetalhe())
        e->setCursorPosition(0);
}

void TfrmSalEst::ComboDlgProdutoExit()
{
    const QString texto = ui->ComboDlgProduto->text();
    if (!texto.trimmed().isEmpty())
        LocalizaProduto(texto);
}

void TfrmSalEst::ComboDlgProdutoCustomDlg()
{
    // Undo leaves the product box as it is, so a lookup that is cancelled still shows the former
    // reference, now back in search mode.
    sbDesfazClick();
    LocalizaProduto(QString());
}

void TfrmSalEst::LocalizaProduto(const QString &texto)
{
    QString referencia = texto;
    // The reference is passed in and comes back replaced by the chosen one. A cancelled lookup or
    // a blank result leaves the box and the item data untouched. The leading :: selects the free
    // function.
    if (!::LocalizaGrade(referencia, true) || referencia.trimmed().isEmpty())
        return;
    ui->ComboDlgProduto->setText(referencia);
    try {
        dm_->AbreDetalhe(referencia);
        MostraDetalhe();
    } catch (const EDatabaseError &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

void TfrmSalEst::btPesquisarClick()
{
    // Message boxes and focus changes inside Pesquisa can trigger handlers again while it runs.
    // The flag stops a nested search and also keeps editingFinished from starting a lookup; the
    // scope guard clears it on every way out, exceptions included.
    if (pesquisando_)
        return;
    pesquisando_ = true;
    const auto fim = qScopeGuard([this] { pesquisando_ = false; });
    try {
        Pesquisa();
    } catch (const EAbort &) {
    } catch (const EDatabaseError &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

// Returns true when a result is shown, false when the input is refused or no row is found. The
// checks come before the balance is closed, so a refused search leaves a result already on screen
// intact.
bool TfrmSalEst::Pesquisa()
{
    const QString texto = ui->ComboDlgProduto->text();
    const QString t = texto.trimmed();
    // Returns false after showing the message and moving the focus, so each check can end the
    // search in one return statement.
    auto para = [](const QString &mensagem, QWidget *foco, const QString &titulo, int tipo) {
        ExibeMensagem(mensagem, titulo, tipo);
        foco->setFocus();
        return false;
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack in Qt, so each set needs one restore; the guard provides it for the
    // early returns and for exceptions.
    const auto volta = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // 1. a product with a grade is searched by its grade references only
    if (!t.isEmpty() && dm_->GradeDaReferenciaBasica(t) >= 1)
        return para(u"Não são permitidas pesquisas pela referência básica com produtos que usam grade. "
                    "Por favor, refaça sua pesquisa."_s,
                    ui->ComboDlgProduto, kAviso, TipoMensagem::Informacao);
    // 2.
    const bool kit = !t.isEmpty() && dm_->EhKit(t);
    // 3.
    if (t.isEmpty())
        return para(u"Preencha o Campo Produto!"_s, ui->ComboDlgProduto, kErro, TipoMensagem::Erro);
    if (DataEmBranco(ui->edFinal))
        return para(u"Preencha o Campo Data!"_s, ui->edFinal, kErro, TipoMensagem::Erro);
    const QDate dia = ui->edFinal->date();
    // The server's day is the limit and is itself allowed: with the server on the 10th, the 10th
    // passes and the 11th is refused.
    if (DataHoraServidor().date() < dia)
        return para(u"Data não pode ser maior que hoje!"_s, ui->edFinal, kErro, TipoMensagem::Erro);
    // 4.-7. the balances: a past day from the day summaries, else the balance rows
    dm_->qrDin_Saldo->Close();
    dm_->AbreEstoques();
    const bool passado = QDate::currentDate() > dia;
    {
        // Holds back the dataset's signals while it opens. In a search over a result already
        // shown, the search button is disabled, so griditensRowChanged would otherwise take the
        // first row for a choice of the user and overwrite the remembered branch.
        const QSignalBlocker bloqueio(dm_->qrDin_Saldo);
        dm_->AbreSaldo(t, dia, passado, kit);
    }
    MontaColunas();
    // Returning here skips HabilitaPesquisa(false), so a first search without rows stays in search
    // mode, ready for another reference.
    if (dm_->qrDin_Saldo->IsEmpty()) {
        ExibeMensagem(u"A pesquisa não retornou nenhum resultado"_s, kAviso, TipoMensagem::Aviso);
        return false;
    }
    // 8.
    Query *s = dm_->qrDin_Saldo;
    s->First();
    // The first row supplies the four-part item key used below for promotions, retail price and
    // pending deliveries.
    const QString filmat = s->FieldByName(u"FILMAT"_s).AsString();
    const QString codmat = s->FieldByName(u"CODMAT"_s).AsString();
    const int codcor = s->FieldByName(u"CODCOR"_s).AsInteger();
    const int codtam = s->FieldByName(u"CODTAM"_s).AsInteger();
    // 9. promotions
    dm_->AbrePromocoes(filmat, codmat, codcor, codtam);
    if (Field *p = dm_->qrDin_Promocoes->FindField(u"PROMOCAO"_s))
        FormataCampoNumerico(p, 10, 2, true, 2);
    ui->gd_Promocoes->RefreshColumns();
    if (dm_->qrDin_Promocoes->IsEmpty()) {
        ui->gbPromocoes->hide();
        ui->splPromocoes->setSizes({1, 0});
    } else {
        ui->gbPromocoes->show();
        ui->gbPromocoes->setMinimumHeight(200);
        // The promotions get 200 and the grid the rest, at least 1: a height of 500 gives 300 and
        // 200, while 150 gives 1 and 200 instead of a negative size.
        ui->splPromocoes->setSizes({qMax(1, ui->splPromocoes->height() - 200), 200});
    }
    // 10. retail price
    ui->lb_PrecoVarejo->setText(FormatFloat(u"###,###,##0.00"_s, dm_->PrecoVarejo(filmat, codmat, codcor, codtam)));
    ui->lb_PrecoVarejo->show();
    // 11. formats and footers over every row
    AplicaFormatos();
    // 12.-13.
    HabilitaPesquisa(false);
    // Enter and F4 can start a search without the leave step having run, so the item's data is
    // loaded again for the reference actually searched.
    dm_->AbreDetalhe(t);
    MostraDetalhe();
    // 14. the branch last chosen
    if (filialSelecionada_.isEmpty() || !s->Locate(u"CODFIL"_s, filialSelecionada_))
        s->First();
    // 15.
    dm_->AbreEntregasPendentes(filmat, codmat, codcor, codtam);
    return true;
}

void TfrmSalEst::AplicaFormatos()
{
    Query *s = dm_->qrDin_Saldo;
    QStringList somadas{u"QTDPED"_s};
    // Columns are numbered from 1 by active sub-stock. Two of them give QTDPED, then QTD1, RES1,
    // SLD1, QTD2, RES2 and SLD2.
    for (int n = 1; n <= dm_->Ativos().size(); ++n)
        somadas << u"QTD%1"_s.arg(n) << u"RES%1"_s.arg(n) << u"SLD%1"_s.arg(n);
    for (const QString &coluna : somadas) {
        // A column absent from the opened balance skips the field format, while its footer is
        // still set from Soma.
        if (Field *f = s->FindField(coluna))
            FormataCampoNumerico(f, 7, 4, true, 4);
        ui->griditens->SetFooterValue(coluna, FormatFloat(kFormatoRodape, dm_->Soma(coluna)));
    }
    ui->griditens->RefreshColumns();
}

// The product, the day and the remembered branch are kept, so the user can adjust the search and
// land on the same branch again.
void TfrmSalEst::sbDesfazClick()
{
    dm_->qrDin_Saldo->Close();
    ui->lb_PrecoVarejo->hide();
    dm_->qrDin_Promocoes->Close();
    ui->gbPromocoes->hide();
    ui->splPromocoes->setSizes({1, 0});
    HabilitaPesquisa(true);
    dm_->Detalhe->Close();
    LimpaDetalhe();
    ui->PageControl1->setCurrentIndex(0);
    freSaldoNatureza_->Fecha();
}

void TfrmSalEst::PageControl1Change(int pagina)
{
    // The balance per nature is loaded on demand, when its tab (index 1) is opened. The return to
    // tab 0 made by sbDesfazClick therefore loads nothing.
    if (pagina != 1)
        return;
    try {
        freSaldoNatureza_->Fecha();
        freSaldoNatureza_->CarregaSaldoNatureza(ui->ComboDlgProduto->text().trimmed());
    } catch (const EDatabaseError &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    }
}

void TfrmSalEst::griditensRowChanged()
{
    Query *s = dm_->qrDin_Saldo;
    // An enabled search button means no result is on show; moves made then, or on a closed or
    // empty dataset, are not a choice of branch.
    if (ui->btPesquisar->isEnabled() || !s->Active() || s->IsEmpty())
        return;
    if (Field *f = s->FindField(u"CODFIL"_s))
        filialSelecionada_ = f->AsString();
}

void TfrmSalEst::RecalculaSaldoClick()
{
    if (!ui->RecalculaSaldo->isEnabled() || !frmAutoriza)
        return;
    QString filusu, codusu, permissoes;
    if (frmAutoriza->IdentificaUsuario(filusu, codusu, permissoes, true) != TfrmAutoriza::Autorizado)
        return;
    // mid takes one character at index 149. A permission string shorter than 150 yields an empty
    // text, which differs from "S" and is refused.
    if (permissoes.mid(PermissaoRecalculo - 1, 1) != u"S"_s) {
        ExibeMensagem(u"Usuário não tem permissão para recalcular saldo."_s, kErro, TipoMensagem::Erro);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto volta = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        dm_->Recalcula();
    } catch (const EDatabaseError &erro) {
        // nothing was written: the grid keeps the figures it showed
        QApplication::restoreOverrideCursor();
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
        // The wait cursor was lifted so the error dialog shows a normal one. It is set again
        // because the scope guard will restore once more on return, and sets and restores must
        // pair up.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    const int linha = dm_->qrDin_Saldo->RecNo();
    dm_->ReabreSaldo();
    AplicaFormatos();
    // Reopening can return fewer rows. The old position is restored if it still exists: row 5 of a
    // balance that now has 4 is dropped.
    if (linha > 0 && linha <= dm_->qrDin_Saldo->RecordCount())
        dm_->qrDin_Saldo->SetRecNo(linha);
}

bool TfrmSalEst::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    switch (tecla->key()) {
    case Qt::Key_F4:
        if (ui->btPesquisar->isEnabled()) {
            btPesquisarClick();
            if (tecla->modifiers() & Qt::ControlModifier)
                ComboDlgProdutoCustomDlg();
        }
        // F4 is consumed even while a result is shown, so it never reaches the focused widget.
        return true;
    case Qt::Key_Escape:
        // Esc works in two steps: with a result on show it returns to the search, and from there
        // the next press closes the window.
        if (ui->sbDesfaz->isEnabled()) {
            sbDesfazClick();
            ui->ComboDlgProduto->setFocus();
        } else {
            close();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (objeto == ui->ComboDlgProduto) {
            btPesquisarClick();
            return true;
        }
        // Text editors and grids need Enter for themselves. The parent is tested too because the
        // key may arrive at a widget inside the grid. Elsewhere Enter moves the focus on, like
        // Tab.
        if (qobject_cast<QPlainTextEdit *>(objeto) || qobject_cast<QTextEdit *>(objeto)
            || qobject_cast<DBGrid *>(objeto) || qobject_cast<DBGrid *>(objeto ? objeto->parent() : nullptr))
            return QWidget::eventFilter(objeto, evento);
        focusNextChild();
        return true;
    default:
        return QWidget::eventFilter(objeto, evento);
    }
}

void RegistraFormularioSaldoEstoque()
{
    RegistraFormulario(u"frmSalEst"_s, [](QWidget *parent) { return new TfrmSalEst(parent); });
    RegistraObjeto(u"dmSalEst"_s, [](QObject *owner) {
        auto *dm = new TdmSalEst(owner);
        // Publishing the module here is what lets a TfrmSalEst created afterwards share it instead
        // of making its own.
        dmSalEst = dm;
        QObject::connect(dm, &QObject::destroyed, [dm] {
            // The captured pointer is compared, not dereferenced, as the object is already being
            // destroyed. If a newer module has replaced it, the global stays.
            if (dmSalEst == dm)
                dmSalEst = nullptr;
        });
        return dm;
    });
}
