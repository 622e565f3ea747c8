/*
 * Runs the modal search for a purchase order and hands one branch and number back. LocalizaPedido
 * is the way in: keys that name a stored order return without a window, otherwise preparaFiltros
 * readies the page and MostraModal shows it. Filtros turns the widgets into a FiltrosPedido,
 * ExecutaPesquisa checks the period and lets the data module build the query, and TomaEscolha
 * stores the current row as "branch;number". done keeps the period for the next opening and closes
 * the queries, but saves the choice so that LocalizaPedido can still split it.
 */
#include "purchasing/ljflcped.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/uppercase.h"
#include "purchasing/ljdlcped.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "ui_ljflcped.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTime>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmAchaPed *frmAchaPed = nullptr;

namespace {

constexpr int ListaFiliais = 31;
const QString kErro = u"Erro"_s;

// Trims first and then pads on the left, so "42" with width 6 becomes four blanks and 42. A text
// longer than the width stays whole, because rightJustified cuts only when asked to.
QString alinhaDireita(const QString &texto, int largura) { return texto.trimmed().rightJustified(largura, u' '); }

} // namespace

TfrmAchaPed::TfrmAchaPed(QWidget *parent, TdmAchaPed *dados)
    : TfrmLocalizador(u"frmAchaPed"_s, u"Pesquisa pedidos de compra"_s, parent), ui(new Ui::TfrmAchaPedFiltros),
      dm_(dados ? dados : dmAchaPed)
{
    // Without an argument or a global module the window makes its own, parented to it so that Qt
    // deletes it together with the window.
    if (!dm_)
        dm_ = new TdmAchaPed(this);
    auto *pagina = new QWidget;
    ui->setupUi(pagina);
    Paginas()->addTab(pagina, u"Filtros"_s);
    if (QWidget *lado = Paginas()->parentWidget())
        lado->setMinimumWidth(420);
    resize(1150, 580);
    btOK()->setText(u"   O&K"_s);
    Grade()->setObjectName(u"grdPedidos"_s);

    ui->cbFilFor->setEditable(true);
    ui->cbFilFor->lineEdit()->setMaxLength(3);
    UpperCaseOnTyping(ui->cbFilFor->lineEdit());
    UpperCaseOnTyping(ui->edPedFor);
    UpperCaseOnTyping(ui->edReferencia);
    PreparaDataEmBranco(ui->dtInicial);
    PreparaDataEmBranco(ui->dtFinal);

    // each box enables its fields
    auto liga = [this](QCheckBox *caixa, const QList<QWidget *> &campos) {
        // The list is captured by value: the connected copy of this lambda runs long after the
        // constructor has returned.
        auto aplica = [campos](bool ligado) {
            for (QWidget *w : campos)
                HabilitaCampo(w, ligado);
        };
        connect(caixa, &QCheckBox::toggled, this, aplica);
        // toggled fires on a change alone, so the starting state of the box is applied once by
        // hand.
        aplica(caixa->isChecked());
    };
    liga(ui->ckFornecedor, {ui->cbFilFor, ui->edCodFor, ui->btCodFor});
    liga(ui->ckPedFor, {ui->edPedFor});
    liga(ui->ckReferencia, {ui->edReferencia, ui->btReferencia});

    connect(ui->edCodFor, &QLineEdit::editingFinished, this, [this] { saiFornecedor(); });
    connect(ui->btCodFor, &QToolButton::clicked, this, [this] { escolheFornecedor(QString(), QString()); });
    connect(ui->edReferencia, &QLineEdit::editingFinished, this, [this] { saiReferencia(); });
    connect(ui->btReferencia, &QToolButton::clicked, this, [this] { escolheReferencia(); });

    LigaResultado(dm_->qrDin_Pedido);
    Grade()->SetPictureColumn(AjustaNomeBanco(u"FLGEST"_s),
                              [](const QVariant &valor) { return FiguraSituacao(valor.toString()); });
    LigaTeclas();
    // The first window built becomes the global one. A later one leaves it in place, and the
    // destructor clears the global only when it points to the window being destroyed.
    if (!frmAchaPed)
        frmAchaPed = this;
}

TfrmAchaPed::~TfrmAchaPed()
{
    // The grid lets go of the query first, since the query may belong to a module that is a child
    // of this window and is deleted after this body.
    Grade()->SetDataSet(nullptr);
    if (frmAchaPed == this)
        frmAchaPed = nullptr;
}

// The states "2" and "0", which Filtros can also search for, and an empty state have no branch of
// their own and end at 83.
int TfrmAchaPed::FiguraSituacao(const QString &flgest)
{
    if (flgest == u"E"_s)
        return 50;
    if (flgest == u"C"_s)
        return 9;
    if (flgest == u"A"_s)
        return 24;
    return 83;
}

QString TfrmAchaPed::TextoNadaSelecionado() const { return u"Nenhum pedido foi selecionado"_s; }

Query *TfrmAchaPed::Resultado() const { return dm_->qrDin_Pedido; }

// Replaces the list with the current row, so it holds at most one order: branch 01 and number 123
// give "01;123". Without an open, filled result the earlier choice is dropped instead of kept.
void TfrmAchaPed::TomaEscolha()
{
    const Query &q = *dm_->qrDin_Pedido;
    if (!q.Active() || q.IsEmpty()) {
        LimpaEscolha();
        return;
    }
    escolhidos_ = {q.FieldByName(u"CODFIL"_s).AsString() + u";"_s + q.FieldByName(u"NUMPED"_s).AsString()};
}

void TfrmAchaPed::LimpaEscolha() { escolhidos_.clear(); }

bool TfrmAchaPed::TemEscolha() const { return !escolhidos_.isEmpty(); }

// The two references are written only after an order was chosen; when the result is false they
// keep what the caller passed.
bool TfrmAchaPed::LocalizaPedido(QString &codfil, QString &numped)
{
    if (Exibindo())
        return false;
    // One filled key is enough to try the stored order; two blank ones go straight to the dialog.
    if (!QString(codfil + numped).trimmed().isEmpty() && dm_->ExistePedido(codfil, numped))
        return true;
    // A choice left from an earlier run would otherwise pass the test below and be returned as if
    // it were new.
    escolhidos_.clear();
    preparaFiltros();
    const int resultado = MostraModal();
    if (resultado != QDialog::Accepted || escolhidos_.isEmpty())
        return false;
    const QString primeiro = escolhidos_.first();
    // TomaEscolha puts the semicolon between the keys: "01;123" is split into "01" and "123".
    const qsizetype ponto = primeiro.indexOf(u';');
    codfil = primeiro.left(ponto);
    numped = primeiro.mid(ponto + 1);
    return true;
}

void TfrmAchaPed::preparaFiltros()
{
    setWindowTitle(u"Pesquisa pedidos de compra"_s);
    ui->ckFornecedor->setText(u"Fornecedor:"_s);
    // The branch is read before the combo is refilled and set again afterwards, so reopening the
    // search keeps it.
    const QString filial = ValorComboDominio(ui->cbFilFor);
    try {
        PreencheComboDominio(ui->cbFilFor, ListaFiliais);
    } catch (const std::exception &) {
        // the branch still comes from the supplier lookup
    }
    if (!filial.isEmpty())
        DefineValorComboDominio(ui->cbFilFor, filial);
    // No valid date stored means no period yet; the blank day is shown, which Filtros reads as no
    // date.
    ui->dtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo : DiaEmBranco());
    ui->dtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo : DiaEmBranco());
    ResultadoFechado();
    btOK()->setEnabled(false);
}

void TfrmAchaPed::showEvent(QShowEvent *evento)
{
    TfrmLocalizador::showEvent(evento);
    if (ui->ckFornecedor->isEnabled())
        ui->ckFornecedor->setFocus();
    else
        ui->dtInicial->setFocus();
    // done closed the supplier query and preparaFiltros may have set the branch anew, so the names
    // are read again for what the fields hold now.
    mostraFornecedor();
}

void TfrmAchaPed::done(int resultado)
{
    // Stored for an accepted and for a cancelled dialog alike, so the next opening starts with the
    // same period.
    DataInicialPeriodo = ui->dtInicial->date();
    DataFinalPeriodo = ui->dtFinal->date();
    TfrmLocalizador::done(resultado);
    // the choice outlives the closed result: the call hands it back
    const QStringList escolha = escolhidos_;
    dm_->qrDin_Pedido->Close();
    dm_->Fornecedor->Close();
    ResultadoFechado();
    btOK()->setEnabled(false);
    // Restored last, after the clearing above: LocalizaPedido reads this list once MostraModal has
    // returned.
    escolhidos_ = escolha;
}

// ---------------------------------------------------------------- the supplier filter

void TfrmAchaPed::mostraFornecedor()
{
    const QString filial = ValorComboDominio(ui->cbFilFor), codigo = ui->edCodFor->text();
    // The names are emptied before the look-up, so an unknown supplier or a half-filled key shows
    // blanks and not the previous name.
    ui->edNomCli->clear();
    ui->edUltNom->clear();
    if (filial.trimmed().isEmpty() || codigo.trimmed().isEmpty()) {
        dm_->Fornecedor->Close();
        return;
    }
    dm_->AbreFornecedor(filial, alinhaDireita(codigo, 6));
    const Query &f = *dm_->Fornecedor;
    if (!f.IsEmpty()) {
        ui->edNomCli->setText(f.FieldByName(u"NOMCLI"_s).AsString());
        ui->edUltNom->setText(f.FieldByName(u"ULTNOM"_s).AsString());
    }
}

// Leaving the code field confirms the code through the supplier look-up. An empty code or an
// unticked box is no error and leaves the fields alone.
void TfrmAchaPed::saiFornecedor()
{
    if (!ui->ckFornecedor->isChecked() || ui->edCodFor->text().trimmed().isEmpty())
        return;
    escolheFornecedor(ValorComboDominio(ui->cbFilFor), alinhaDireita(ui->edCodFor->text(), 6));
}

void TfrmAchaPed::escolheFornecedor(const QString &filial, const QString &codigo)
{
    // Working copies, because the look-up takes both by reference. When it fails, the fields keep
    // what was typed and the names are refreshed for that text.
    QString f = filial, c = codigo;
    if (LocalizaFornecedor(f, c)) {
        DefineValorComboDominio(ui->cbFilFor, f);
        const QSignalBlocker bloqueio(ui->edCodFor);
        ui->edCodFor->setText(c);
    }
    mostraFornecedor();
}

// ---------------------------------------------------------------- the product filter

bool TfrmAchaPed::mostraReferencia()
{
    // The result tells whether the reference exists; when it does not, both description fields are
    // blanked.
    const bool achou = dm_->AbreGrade(ui->edReferencia->text().trimmed());
    const Query &g = *dm_->LocalizaGrade;
    ui->edDesMat->setText(achou ? g.FieldByName(u"DESMAT"_s).AsString() : QString());
    ui->edEspMat->setText(achou ? g.FieldByName(u"ESPMAT"_s).AsString() : QString());
    return achou;
}

void TfrmAchaPed::saiReferencia()
{
    if (ui->edReferencia->text().trimmed().isEmpty()) {
        ui->edDesMat->clear();
        ui->edEspMat->clear();
        return;
    }
    if (mostraReferencia())
        return;
    ExibeMensagem(u"A Referência não existe!..."_s, u"Aviso"_s, TipoMensagem::Aviso);
    // Signals stay blocked until the method ends, so emptying the field and giving it the focus
    // back start no handler of it.
    const QSignalBlocker bloqueio(ui->edReferencia);
    ui->edReferencia->clear();
    ui->edReferencia->setFocus();
}

// The field is emptied before the look-up opens, so cancelling leaves no product filter text. A
// chosen reference then goes through saiReferencia, the same path as a typed one, which fills the
// descriptions.
void TfrmAchaPed::escolheReferencia()
{
    {
        const QSignalBlocker bloqueio(ui->edReferencia);
        ui->edReferencia->clear();
    }
    ui->edDesMat->clear();
    ui->edEspMat->clear();
    QString referencia;
    if (!LocalizaGrade(referencia, false))
        return;
    const QSignalBlocker bloqueio(ui->edReferencia);
    ui->edReferencia->setText(referencia);
    saiReferencia();
}

// ---------------------------------------------------------------- the search

FiltrosPedido TfrmAchaPed::Filtros() const
{
    FiltrosPedido f;
    f.porFornecedor = ui->ckFornecedor->isChecked();
    if (f.porFornecedor) {
        f.filfor = ValorComboDominio(ui->cbFilFor);
        // a code typed and never confirmed by the look-up is searched as stored, right-aligned
        const QString codigo = ui->edCodFor->text();
        f.codfor = codigo.trimmed().isEmpty() ? codigo : alinhaDireita(codigo, 6);
    }
    // This filter has no flag beside it: with the box off, pedfor simply stays empty.
    if (ui->ckPedFor->isChecked())
        f.pedfor = ui->edPedFor->text().trimmed();
    f.porReferencia = ui->ckReferencia->isChecked();
    if (f.porReferencia)
        f.refpro = ui->edReferencia->text();
    // Ticked boxes add their codes in this order: delivered and open give E, A. With none ticked
    // the list stays empty.
    const std::pair<QCheckBox *, QString> estados[] = {{ui->ckEntregue, u"E"_s},
                                                        {ui->ckAberto, u"A"_s},
                                                        {ui->ckCancelado, u"C"_s},
                                                        {ui->ckAutorizado, u"2"_s},
                                                        {ui->ckReprovado, u"0"_s}};
    for (const auto &[caixa, estado] : estados)
        if (caixa->isChecked())
            f.estados << estado;
    const QDate inicio = ui->dtInicial->date(), fim = ui->dtFinal->date();
    // The period needs both ends. With one of them blank neither is copied, and the date checks of
    // ExecutaPesquisa are skipped.
    if (inicio.isValid() && fim.isValid() && inicio != DiaEmBranco() && fim != DiaEmBranco()) {
        f.inicio = inicio;
        f.fim = fim;
    }
    return f;
}

void TfrmAchaPed::ExecutaPesquisa()
{
    const FiltrosPedido filtros = Filtros();
    // The end date counts from midnight, so today passes at whatever hour the server has, while
    // tomorrow at 00:00 is already later than its clock.
    if (filtros.fim.isValid() && QDateTime(filtros.fim, QTime(0, 0)) > DataHoraServidor()) {
        ExibeMensagem(u"Data final não pode ser maior que a de hoje"_s, kErro, TipoMensagem::Erro);
        return;
    }
    if (filtros.inicio.isValid() && filtros.inicio > filtros.fim) {
        ExibeMensagem(u"Data inicial não pode ser maior que a data final"_s, kErro, TipoMensagem::Erro);
        return;
    }
    Query &q = *dm_->qrDin_Pedido;
    // The old result is closed before MontaPesquisa prepares the query again; a period refused
    // above leaves that result on the screen.
    q.Close();
    ResultadoFechado();
    dm_->MontaPesquisa(filtros);
    Grade()->SetSelected({
        u"FLGEST\t3\t \tT"_s,
        u"CODFIL\t4\tFilial\tT"_s,
        u"NUMPED\t9\tNúmero~do Pedido\tT"_s,
        u"PEDFOR\t12\tNº do Pedido ~ do Fornecedor\tT"_s,
        u"DATPED\t18\tData\tT"_s,
        u"DATENT\t10\tEntrega\tT"_s,
        u"NOMCLI\t30\tFornecedor\tT"_s,
        u"ULTNOM\t20\tNome Fantasia\tT"_s,
        u"APEUSU\t12\tAutorizado Por\tT"_s,
        u"SOLICITANTE\t12\tSolicitado Por\tT"_s,
    });
    AbreResultado(q, u"Nenhum pedido satisfaz a condição"_s);
}
