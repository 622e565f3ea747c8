/*
 * Dialog that opens, creates and edits one product batch, identified by branch, supplier, grade
 * reference and batch number. The key half of the screen feeds CarregaLote, which checks the key,
 * opens or starts the record in the data module and switches to edit mode; GravaLote then checks
 * the row and has the data module save it. The datasets belong to that module and are shared by
 * the steps, so the grade must be open before the batch, and the batch before its balances. Three
 * flags keep the handlers apart: editando_ (key locked), carregando_ (screen being filled) and
 * gravando_ (save running).
 */
#include "stock/ljflotes.h"
#include "ui_ljflotes.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljflclot.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "shell/ljddomin.h"
#include "stock/ljdlote.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
const QString kHintPercentual = u"Percentual de Abatimento"_s;
const QString kHintDesativa = u"Cancela o lote. Via teclado use F6."_s;
const QString kHintAtiva = u"Ativa o lote. Via teclado use F6."_s;

// Finds the reference of the grade item whose size holds the stock balance. If size 12 belongs to
// a TD_SUB row whose CODSAL is 10, and 10 exists in TT_SUB, the item of size 10 is returned.
// Without a CODSAL the left join yields null and 12 itself is used; if 12 is not in TT_SUB the
// subquery has no row and the outer COALESCE again falls back to 12.
const QString kSqlReferenciaSaldo =
    u"SELECT GRA.REFPRO FROM TT_GRA GRA"
    " WHERE GRA.FILMAT = CAST(:FILMAT AS TEXT) AND GRA.CODMAT = CAST(:CODMAT AS TEXT)"
    "   AND GRA.CODCOR = CAST(:CODCOR AS INTEGER)"
    "   AND GRA.CODTAM = COALESCE((SELECT COALESCE(SUBORI.CODITE, SUB.CODITE)"
    "                                FROM TT_SUB SUB"
    "                                JOIN TD_SUB DSUB ON SUB.CODSUB = DSUB.CODTAB"
    "                                LEFT JOIN TT_SUB SUBORI ON DSUB.CODSAL = SUBORI.CODITE"
    "                               WHERE SUB.CODITE = CAST(:CODTAM AS INTEGER)),"
    "                             CAST(:CODTAM AS INTEGER))"_s;

const QStringList kColunasSaldo = {
    u"CODFIL\t10\tFilial\tT"_s,          u"DESMUL\t15\tSubestoque\tT"_s,
    u"QTDEST\t15\tSaldo\tT"_s,           u"RESERV\t15\tReserva\tT"_s,
    u"SLT2_QTDEST\t15\tSaldo em~Outros Lotes\tT"_s, u"SAL_QTDEST\t15\tSaldo~Total\tT"_s,
    u"DIF_QTDEST\t15\tSem Lote~Definido\tT"_s,
};
const QStringList kColunasLog = {
    u"APEUSU\t12\tUsuário\tT"_s,   u"DATOPE\t18\tData de Alteração\tT"_s, u"MSGLOG_TEXTO\t40\tAlteração\tT"_s,
    u"NOMMAQ\t15\tEstação\tT"_s,   u"NOMSIS\t15\tMódulo\tT"_s,            u"USEROS\t15\tUsuário do SO\tT"_s,
    u"VERBAS\t15\tVersão da Base de Dados\tT"_s, u"VERSIS\t15\tVersão do Sistema\tT"_s,
};

// Text made only of blanks counts as empty, which matters for codes padded with spaces.
bool vazio(const QString &s)
{
    return s.trimmed().isEmpty();
}

}  // namespace

// With a null module the dialog creates its own, with itself as parent; a module passed in is only
// used here, and the destructor does not delete it.
TfrmLotes::TfrmLotes(TdmLote *dados, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmLotes), dm_(dados ? dados : new TdmLote(this))
{
    ui->setupUi(this);
    setObjectName(u"frmLotes"_s);
    Query &l = dm_->Lote();
    // These five controls are bound to the batch dataset and read and write it by themselves; the
    // expiry date is not, and is copied by hand in the handler below and in MostraLote.
    ui->TONALI->SetDataField(&l, u"TONALI"_s);
    ui->TAMANH->SetDataField(&l, u"TAMANH"_s);
    ui->NUMLOT->SetDataField(&l, u"NUMLOT"_s);
    ui->FLGPON->SetDataField(&l, u"FLGPON"_s);
    ui->PERABA->SetDataField(&l, u"PERABA"_s);
    PreparaDataEmBranco(ui->DATVAL);
    connect(ui->DATVAL, &QDateEdit::dateChanged, this, [this](const QDate &data) {
        Query &lote = dm_->Lote();
        // Without the carregando_ test, merely showing a batch would put its row into edit and
        // write the date back.
        if (carregando_ || !lote.Active() || lote.IsEmpty())
            return;
        // Only a browsing row needs Edit; a row already being inserted or edited keeps its state.
        if (lote.State() == DataSetState::Browse)
            lote.Edit();
        // The control has no empty state of its own, so its blank date is stored as null and a
        // real date as midnight of that day.
        lote.FieldByName(u"DATVAL"_s).SetValue(DataEmBranco(ui->DATVAL) ? QVariant() : QVariant(QDateTime(data, QTime(0, 0))));
    });

    ui->GridSaldo->SetDataSet(&dm_->qr_SaldoLote());
    ui->GridSaldo->SetSelected(kColunasSaldo);
    ui->GridSaldo->SetTitleLines(2);
    ui->GridSaldo->SetReadOnly(true);
    ui->GridLog->SetDataSet(&dm_->qr_Log());
    ui->GridLog->SetSelected(kColunasLog);
    ui->GridLog->SetReadOnly(true);
    // Shows the selected log entry as plain text: the stored RTF is converted and its CRLF pairs
    // become single line feeds. A closed or empty log clears the box, so no text of a previous
    // batch stays behind.
    auto mostraLog = [this] {
        Query &log = dm_->qr_Log();
        ui->MemoLog->setPlainText(log.Active() && !log.IsEmpty()
                                      ? ConverteRTFTexto(log.FieldByName(u"MSGLOG"_s).AsString()).replace(u"\r\n"_s, u"\n"_s)
                                      : QString());
    };
    // Both signals are needed for the text to follow a fresh opening of the log as well as a move
    // between its rows.
    connect(&dm_->qr_Log(), &Query::scrolled, this, mostraLog);
    connect(&dm_->qr_Log(), &Query::opened, this, mostraLog);

    connect(ui->btDesativa, &QPushButton::clicked, this, &TfrmLotes::btDesativaClick);
    connect(ui->btBusca, &QPushButton::clicked, this, &TfrmLotes::btBuscaClick);
    connect(ui->btDesfaz, &QPushButton::clicked, this, &TfrmLotes::btDesfazClick);
    connect(ui->btOK, &QPushButton::clicked, this, &TfrmLotes::btOKClick);
    connect(ui->btCODFOR, &QToolButton::clicked, this, [this] { SelecionaFornecedor(QString(), QString()); });
    connect(ui->btRefPro, &QToolButton::clicked, this, [this] {
        SelecionaReferencia(ui->cdRefPro->text().trimmed());
    });
    ui->PERABA->setToolTip(kHintPercentual);
    InstalaLimiteDigitos(ui->PERABA);
    // Installed on the application because keys and focus changes go to the child controls, not to
    // the dialog; eventFilter narrows them down to this window.
    qApp->installEventFilter(this);

    DefineCores(true);
    ModoEdicao(false);
}

TfrmLotes::~TfrmLotes()
{
    // Must come before ui is deleted, since eventFilter reads its controls and could otherwise
    // still be called with them gone.
    qApp->removeEventFilter(this);
    delete ui;
}

QString TfrmLotes::Filial() const { return ValorComboDominio(ui->EditFilial); }
QString TfrmLotes::FilialFornecedor() const { return ValorComboDominio(ui->EditFilialFor); }
// Returns the code as the queries take it, padded on the left with spaces to six characters: "123"
// becomes three spaces and "123". A blank field gives an empty string, not six spaces.
QString TfrmLotes::CodigoFornecedor() const
{
    const QString c = ui->DBCODFOR->text().trimmed();
    return c.isEmpty() ? QString() : PreencheEsquerda(c, u' ', 6);
}

// Only stores the key; nothing is looked up until FormShow reads it, so this has to be called
// before the dialog is first shown. The caller's object name, compared without regard to case,
// decides whether SelecionaFornecedor insists on a supplier; a null caller does not.
void TfrmLotes::PreparaCadastro(QWidget *chamador, const QString &codfil, const QString &filfor, const QString &codfor,
                                const QString &numlot, const QString &filmat, const QString &codmat, int codcor,
                                int codtam)
{
    codfil_ = codfil;
    filfor_ = filfor;
    codfor_ = codfor;
    numlot_ = numlot;
    filmat_ = filmat;
    codmat_ = codmat;
    codcor_ = codcor;
    codtam_ = codtam;
    chamadoLcto_ = chamador && chamador->objectName().compare(u"FrmLcto"_s, Qt::CaseInsensitive) == 0;
    ui->GridSaldo->SetReadOnly(true);
}

void TfrmLotes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come again, for instance when a minimised window is restored, and a second
    // FormShow would overwrite what the user has typed.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

// Fills the key from the values kept by PreparaCadastro and tries to load the batch at once. The
// combos get their lists first, as a value can only be selected from a filled list. When no
// supplier results, the load is skipped and the user completes the key by hand.
void TfrmLotes::FormShow()
{
    PreencheComboDominio(ui->EditFilialFor, 31);
    PreencheComboDominio(ui->EditFilial, 31);
    DefineValorComboDominio(ui->EditFilial, codfil_);
    if (!vazio(codmat_)) {
        ui->cdRefPro->setText(ReferenciaSaldo());
        if (!vazio(ui->cdRefPro->text()))
            SelecionaReferencia(ui->cdRefPro->text().trimmed());
    }
    SelecionaFornecedor(QString(), QString());
    ui->EditLote->setText(numlot_);
    if (!vazio(ui->DBCODFOR->text())) {
        CarregaLote();
        // CarregaLote returns nothing, so editando_ tells whether it got through. On this path the
        // batch number is fixed by the opening key: it is locked and repainted after the load,
        // because DefineCores has just given it the colour of a mandatory field.
        if (editando_) {
            ModoEdicao(true);
            ui->NUMLOT->setEnabled(false);
            PintaFundo(ui->NUMLOT, CorDesabilitado());
        }
    }
}

// Turns the stored material, colour and size into the reference to show, taking the size that
// holds the balance; gives an empty string when no grade item matches.
QString TfrmLotes::ReferenciaSaldo()
{
    Query q(&dm_->Conexao());
    q.SQL().SetText(kSqlReferenciaSaldo);
    q.ParamByName(u"FILMAT"_s).SetAsString(filmat_);
    q.ParamByName(u"CODMAT"_s).SetAsString(codmat_);
    q.ParamByName(u"CODCOR"_s).SetAsInteger(codcor_);
    q.ParamByName(u"CODTAM"_s).SetAsInteger(codtam_);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
}

// Opens the supplier by its key and, when that finds nothing, lets the lookup replace the key and
// opens again. Called from the stock entry screen it repeats until a supplier is found or the user
// declines to go on; for other callers one round is enough.
void TfrmLotes::SelecionaFornecedor(const QString &filfor, const QString &codfor)
{
    QString filial = filfor, codigo = codfor;
    Query &f = dm_->qr_Fornecedor();
    auto abre = [&](const QString &fil, const QString &cod) {
        f.Close();
        f.ParamByName(u"PFILCLI"_s).SetAsString(fil);
        f.ParamByName(u"PCODCLI"_s).SetAsString(cod);
        f.Open();
    };
    for (;;) {
        abre(filial, codigo);
        if (f.IsEmpty() && LocalizaFornecedor(filial, codigo))
            abre(filial, codigo);
        const bool achou = !f.IsEmpty();
        // On failure the branch goes back to the one passed in, not to what the lookup may have
        // left in the local copy, while code and names are blanked. FormShow relies on the blank
        // code to skip the load.
        DefineValorComboDominio(ui->EditFilialFor, achou ? f.FieldByName(u"FILCLI"_s).AsString() : filfor);
        ui->DBCODFOR->setText(achou ? f.FieldByName(u"CODCLI"_s).AsString().trimmed() : QString());
        ui->DBNOMCLI->setText(achou ? f.FieldByName(u"NOMCLI"_s).AsString() : QString());
        ui->DBULTNOM->setText(achou ? f.FieldByName(u"ULTNOM"_s).AsString() : QString());
        if (achou || !chamadoLcto_)
            return;
        if (ExibeMensagem(u"É necessário selecionar o Fornecedor para continuar. Deseja Continuar?"_s, kAviso,
                          TipoMensagem::PerguntaCancelar)
            != 6)
            return;
        // The next round must not repeat the key that has just found nothing.
        filial.clear();
        codigo.clear();
    }
}

// The lookup may replace the text by the full reference it found. If it fails, the typed text
// stays as it is, and CarregaLote tests it again before opening a batch.
void TfrmLotes::SelecionaReferencia(const QString &referencia)
{
    QString ref = referencia;
    if (!LocalizaGrade(ref, false))
        return;
    ui->cdRefPro->setText(ref.trimmed());
    dm_->AbreGrade(ref.trimmed());
    MostraGrade();
}

// The description fields are not bound to the grade dataset, so this has to follow each opening of
// it; a closed or empty grade blanks them.
void TfrmLotes::MostraGrade()
{
    Query &g = dm_->qr_Grade();
    const bool tem = g.Active() && !g.IsEmpty();
    auto texto = [&](const char *campo) { return tem ? g.FieldByName(QString::fromLatin1(campo)).AsString() : QString(); };
    ui->DBDESMAT->setText(texto("DESMAT"));
    ui->DBESPMAT->setText(texto("ESPMAT"));
    ui->DBNOMDIV->setText(texto("NOMDIV"));
    ui->DBNOMSUB->setText(texto("NOMSUB"));
}

// Copies the current batch to the screen. The flag is raised around the date alone because setDate
// triggers the dateChanged handler; a null date is shown as the blank day.
void TfrmLotes::MostraLote()
{
    Query &l = dm_->Lote();
    carregando_ = true;
    if (l.Active() && !l.IsEmpty() && !l.FieldByName(u"DATVAL"_s).IsNull())
        ui->DATVAL->setDate(l.FieldByName(u"DATVAL"_s).AsDate());
    else
        ui->DATVAL->setDate(DiaEmBranco());
    carregando_ = false;
    ui->TONALI->Refresh();
    ui->TAMANH->Refresh();
    ui->NUMLOT->Refresh();
    ui->FLGPON->Refresh();
    ui->PERABA->Refresh();
}

// Takes the key from the controls, not from the stored fields, so callers fill the screen first.
// Each failed check shows its message, moves the focus and returns before ModoEdicao, leaving the
// key open for correction.
void TfrmLotes::CarregaLote()
{
    const QString codfil = Filial(), filfor = FilialFornecedor(), codfor = CodigoFornecedor();
    const QString numlot = ui->EditLote->text().trimmed();
    // 1. the whole key
    if (vazio(codfil) || vazio(filfor) || vazio(codfor) || vazio(ui->cdRefPro->text()) || vazio(numlot)) {
        ExibeMensagem(u"Dados incompletos."_s, kAviso, TipoMensagem::Aviso);
        ui->EditFilial->setFocus();
        return;
    }
    // 2. a grade item kept by batch
    if (!dm_->AbreGrade(ui->cdRefPro->text().trimmed())) {
        ExibeMensagem(u"Referência de Grade inexistente."_s, kAviso, TipoMensagem::Aviso);
        ui->cdRefPro->setFocus();
        return;
    }
    MostraGrade();
    Query &g = dm_->qr_Grade();
    // Anything but "T", null included, stops the load.
    if (g.FieldByName(u"USALOT"_s).AsString() != u"T"_s) {
        ExibeMensagem(u"Produto informado não está configurado para usar lote.\r\nPara configurar acesse:\r\n"
                      "Principal >>> Produtos >>> Cadastro >>> Guia Produto >> Aba Complementos >> Campo \"Usa lote?\"."_s,
                      kAviso, TipoMensagem::Aviso);
        ui->cdRefPro->setFocus();
        return;
    }
    // This and the next helper read the grade row at the moment they are called. After AbreGrade
    // has moved to another reference, the same call therefore addresses the batch of that other
    // size.
    auto abreLote = [&] {
        dm_->AbreLote(filfor, codfor, g.FieldByName(u"FILMAT"_s).AsString(), g.FieldByName(u"CODMAT"_s).AsString(),
                      g.FieldByName(u"CODCOR"_s).AsInteger(), g.FieldByName(u"CODTAM"_s).AsInteger(), numlot);
    };
    auto existe = [&] {
        return dm_->ExisteLote(filfor, codfor, g.FieldByName(u"FILMAT"_s).AsString(),
                               g.FieldByName(u"CODMAT"_s).AsString(), g.FieldByName(u"CODCOR"_s).AsInteger(),
                               g.FieldByName(u"CODTAM"_s).AsInteger(), numlot);
    };
    // 3.
    abreLote();
    bool novo = false;
    // 4. a packaging size: the batch belongs to the size that holds the stock balance
    const QString refsal = g.FieldByName(u"REFSAL"_s).AsString().trimmed();
    // An item is a packaging size when its balance reference differs from its own: REFPRO "100-6"
    // with REFSAL "100-1" is one, while "100-1" with REFSAL "100-1" holds its own balance and goes
    // to step 5.
    if (!g.FieldByName(u"CODSAL"_s).IsNull() && !refsal.isEmpty()
        && refsal != g.FieldByName(u"REFPRO"_s).AsString().trimmed()) {
        dm_->AbreGrade(refsal);
        // Tested with the balance size already open. If the batch is missing there, the user is
        // only told that it will be created under that reference; if it exists, loading it needs
        // consent.
        if (!existe()) {
            ExibeMensagem(u"Não é permitido inserir lotes em itens de grade configurados como embalagem.\r\n"
                          "Será utilizada a referência de grade que controla o saldo de estoque.\r\nRef: "_s
                              + refsal,
                          kAviso, TipoMensagem::Aviso);
            novo = true;
        } else if (ExibeMensagem(u"Não é permitido inserir lotes em itens de grade configurados como embalagem.\r\n"
                                 "Deseja carregar o lote da referência de grade que controla o saldo de estoque?"_s,
                                 kAviso, TipoMensagem::Pergunta)
                   != 6) {
            ui->EditLote->setFocus();
            return;
        }
        ui->cdRefPro->setText(refsal);
        MostraGrade();
        // The batch opened in step 3 was that of the packaging size, so it is opened again for the
        // balance size.
        abreLote();
    } else {
        // 5.
        novo = !existe();
    }
    Query &l = dm_->Lote();
    if (novo) {
        // 6.
        dm_->NovoLote(codfil, filfor, codfor, numlot);
    } else {
        // 7. the batch of the chosen branch, or of the branch it belongs to
        l.SetFilter(u"CODFIL = "_s + QuotedStr(codfil));
        l.SetFiltered(true);
        if (l.IsEmpty()) {
            if (ExibeMensagem(u"Lote já cadastrado em outra filial. Deseja abri-lo?"_s, kAviso, TipoMensagem::Pergunta)
                != 6) {
                // The filter is lifted on refusal too, so that it does not stay on the dataset.
                l.SetFiltered(false);
                ui->EditLote->setFocus();
                return;
            }
            l.SetFiltered(false);
            l.First();
            const QString outra = l.FieldByName(u"CODFIL"_s).AsString();
            DefineValorComboDominio(ui->EditFilial, outra);
            l.SetFilter(u"CODFIL = "_s + QuotedStr(outra));
            l.SetFiltered(true);
        }
    }
    // 8.
    dm_->AbreSaldos();
    MostraLote();
    DefineCores(false);
    ModoEdicao(true);
}

// Switches between typing the key and editing the batch: the two halves of the screen are enabled
// in opposition, so the key cannot change under a loaded row.
void TfrmLotes::ModoEdicao(bool editando)
{
    // Set before any control is disabled: disabling the focused one moves the focus, and
    // eventFilter would take that as the user leaving a key field and search or load again.
    editando_ = editando;
    for (QWidget *w : {static_cast<QWidget *>(ui->gbDados), static_cast<QWidget *>(ui->gbLote),
                       static_cast<QWidget *>(ui->gbSaldo)})
        w->setEnabled(editando);
    for (QWidget *w : {static_cast<QWidget *>(ui->EditFilialFor), static_cast<QWidget *>(ui->DBCODFOR),
                       static_cast<QWidget *>(ui->btCODFOR), static_cast<QWidget *>(ui->cdRefPro),
                       static_cast<QWidget *>(ui->btRefPro), static_cast<QWidget *>(ui->EditLote),
                       static_cast<QWidget *>(ui->EditFilial), static_cast<QWidget *>(ui->btBusca)})
        w->setEnabled(!editando);
    ui->btDesfaz->setEnabled(editando);
    ui->btOK->setEnabled(editando);
    Query &l = dm_->Lote();
    // Only a row with a SEQUEN counts as loaded; without one there is nothing to deactivate and
    // the button stays off.
    const bool carregado = editando && l.Active() && !l.IsEmpty() && !l.FieldByName(u"SEQUEN"_s).IsNull()
                           && !vazio(l.FieldByName(u"SEQUEN"_s).AsString());
    if (carregado && l.FieldByName(u"LOTATI"_s).AsString() == u"F"_s) {
        ui->btDesativa->setText(u"&Ativa"_s);
        ui->btDesativa->setToolTip(kHintAtiva);
    } else {
        ui->btDesativa->setText(u"D&esativa"_s);
        ui->btDesativa->setToolTip(kHintDesativa);
    }
    ui->btDesativa->setEnabled(carregado);
    ui->PageControl->setCurrentIndex(0);
    if (editando)
        ui->DATVAL->setFocus();
    else
        ui->EditFilialFor->setFocus();
}

// Handles the colours and the page control as a whole; enabling the single groups and fields is
// left to ModoEdicao. NUMLOT is painted apart because it is mandatory while editing.
void TfrmLotes::DefineCores(bool navegando)
{
    ui->PageControl->setEnabled(!navegando);
    const QColor chaves = navegando ? CorHabilitado() : CorDesabilitado();
    const QColor dados = navegando ? CorDesabilitado() : CorHabilitado();
    for (QWidget *w : {static_cast<QWidget *>(ui->EditFilialFor), static_cast<QWidget *>(ui->DBCODFOR),
                       static_cast<QWidget *>(ui->cdRefPro), static_cast<QWidget *>(ui->EditLote),
                       static_cast<QWidget *>(ui->EditFilial)})
        PintaFundo(w, chaves);
    for (QWidget *w : {static_cast<QWidget *>(ui->DATVAL), static_cast<QWidget *>(ui->TONALI),
                       static_cast<QWidget *>(ui->TAMANH), static_cast<QWidget *>(ui->PERABA)})
        PintaFundo(w, dados);
    PintaFundo(ui->NUMLOT, navegando ? CorDesabilitado() : CorObrigatorio());
}

void TfrmLotes::AdicionaPendencia(const QString &campo)
{
    // Each entry starts with a line break, so entries simply add up; GravaLote drops the two
    // characters of the first break with mid(2) before showing the list.
    pendencias_ += u"\r\n"_s + u"Preencha o campo "_s + campo + u"."_s;
}

// Checks the typed text and, when it is refused, brings the focus back; the result lets the Enter
// key stay on the field.
bool TfrmLotes::SaiPercentual()
{
    if (TdmLote::PercentualValido(ui->PERABA->text()))
        return true;
    ExibeMensagem(u"O \""_s + kHintPercentual + u"\" deve ter um valor entre 0 e 100 com até duas casas decimais."_s,
                  kAviso, TipoMensagem::Informacao);
    ui->PERABA->setFocus();
    return false;
}

// Collects the missing or invalid fields and shows them in one message, but returns at once on a
// duplicate number. True means that the data module reported the save as done, and only then does
// btOKClick close the dialog.
bool TfrmLotes::GravaLote()
{
    Query &l = dm_->Lote();
    if (!l.Active() || l.IsEmpty())
        return false;
    // What is still being edited is posted first, so that the checks below work on the row as it
    // will be saved.
    if (l.Editing())
        l.Post();
    // The focus moved to an error below is not a user leaving the percentage.
    gravando_ = true;
    // The guard lowers the flag on every return below; left raised, it would switch off the
    // percentage check on leaving the field.
    const auto fim = qScopeGuard([this] { gravando_ = false; });
    pendencias_.clear();
    QWidget *primeiro = nullptr;
    auto foca = [&](QWidget *w) {
        // The focus goes to the first error only; later ones just add to the message.
        if (!primeiro) {
            primeiro = w;
            ui->PageControl->setCurrentIndex(0);
            w->setFocus();
        }
    };
    const QString numlot = l.FieldByName(u"NUMLOT"_s).AsString();
    if (vazio(numlot)) {
        AdicionaPendencia(u"Número do lote"_s);
        foca(ui->NUMLOT);
    }
    if (numlot != l.FieldByName(u"OLD_NUMLOT"_s).AsString()) {
        if (ExibeMensagem(u"Número do lote foi alterado. Deseja realmente alterar essa informação?"_s,
                          u"Alteração de lote"_s, TipoMensagem::Pergunta)
            != 6) {
            // Declining restores the old number and the save goes on with the other changes; it
            // does not cancel the save.
            l.Edit();
            l.FieldByName(u"NUMLOT"_s).SetValue(l.FieldByName(u"OLD_NUMLOT"_s).Value());
            l.Post();
        } else {
            // A renumbered batch must not meet another one of the same supplier and grade item, as
            // those fields and the number form its key.
            if (dm_->ExisteLote(l.FieldByName(u"FILFOR"_s).AsString(), l.FieldByName(u"CODFOR"_s).AsString(),
                                l.FieldByName(u"FILMAT"_s).AsString(), l.FieldByName(u"CODMAT"_s).AsString(),
                                l.FieldByName(u"CODCOR"_s).AsInteger(), l.FieldByName(u"CODTAM"_s).AsInteger(), numlot)) {
                ExibeMensagem(u"Número de lote já cadastrado."_s, kAviso, TipoMensagem::Aviso);
                ui->NUMLOT->setFocus();
                return false;
            }
            ui->EditLote->setText(numlot);
        }
    }
    Field &peraba = l.FieldByName(u"PERABA"_s);
    // The percentage is optional: null passes without a check.
    if (!peraba.IsNull()) {
        QLocale br(QLocale::Portuguese, QLocale::Brazil);
        br.setNumberOptions(QLocale::OmitGroupSeparator);
        // The validator takes text as typed in Brazilian format, so 1234.5 is passed as
        // "1234,500000", without a thousands separator. Six decimals keep the third digit of
        // 12.345 visible to the check, which formatting with two would round away.
        if (!TdmLote::PercentualValido(br.toString(peraba.AsFloat(), 'f', 6))) {
            AdicionaPendencia(u"\""_s + kHintPercentual + u"\" com um valor entre 0 e 100, com até duas casas decimais"_s);
            foca(ui->PERABA);
        }
    }
    if (!pendencias_.isEmpty()) {
        ExibeMensagem(pendencias_.mid(2), kAviso, TipoMensagem::Aviso);
        return false;
    }
    return dm_->GravaLote();
}

void TfrmLotes::btDesativaClick()
{
    Query &l = dm_->Lote();
    if (!l.Active() || l.IsEmpty())
        return;
    l.Edit();
    const bool ativo = l.FieldByName(u"LOTATI"_s).AsString() == u"T"_s;
    l.FieldByName(u"LOTATI"_s).SetAsString(ativo ? u"F"_s : u"T"_s);
    l.Post();
    // The caption and hint are changed directly, as calling ModoEdicao for them would also switch
    // the page and move the focus.
    ui->btDesativa->setText(ativo ? u"&Ativa"_s : u"D&esativa"_s);
    ui->btDesativa->setToolTip(ativo ? kHintAtiva : kHintDesativa);
}

// The search changes the key variables in place, and the batch is loaded only if they lead to an
// existing key. CarregaLote reads the controls again, so all of them are filled before it is
// called.
void TfrmLotes::btBuscaClick()
{
    // The search form is a global that may be null; the rest of the dialog works without it.
    if (!frmAchaLot) {
        ExibeMensagem(u"A pesquisa de lotes não está disponível."_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    QString codfil = Filial(), filfor = FilialFornecedor(), codfor = CodigoFornecedor();
    QString refpro = ui->cdRefPro->text().trimmed(), numlot = ui->EditLote->text().trimmed();
    if (!frmAchaLot->SelecionaLote(codfil, filfor, codfor, refpro, numlot))
        return;
    QString codfilLote, sequenLote;
    if (!frmAchaLot->ObtemChaveLote(codfil, filfor, codfor, refpro, numlot, codfilLote, sequenLote))
        return;
    DefineValorComboDominio(ui->EditFilial, codfil);
    SelecionaFornecedor(filfor, codfor);
    ui->cdRefPro->setText(refpro);
    dm_->AbreGrade(refpro);
    MostraGrade();
    ui->EditLote->setText(numlot);
    CarregaLote();
    DefineCores(false);
}

void TfrmLotes::btDesfazClick()
{
    reject();
}

void TfrmLotes::btOKClick()
{
    if (GravaLote())
        accept();
}

// Both accept and reject end here, so the datasets are closed whichever way the dialog ends. The
// base call comes first and emits the finished signals while they are still open; code running
// after exec returns finds them closed.
void TfrmLotes::done(int resultado)
{
    QDialog::done(resultado);
    dm_->Lote().Close();
    dm_->qr_SaldoLote().Close();
    dm_->qr_Log().Close();
    dm_->qr_Grade().Close();
    dm_->qr_Fornecedor().Close();
}

bool TfrmLotes::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter sees the events of the whole application. Only this dialog and the controls
    // within its window go on; isAncestorOf stops at window borders, so a message box opened over
    // it keeps its own keys.
    if (!w || (w != this && !isAncestorOf(w)) || !isVisible())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *tecla = static_cast<QKeyEvent *>(event);
        switch (tecla->key()) {
        case Qt::Key_F4:
            if (ui->btBusca->isEnabled())
                btBuscaClick();
            // The shortcut keys are consumed even while their button is disabled, so they do
            // nothing else in the dialog.
            return true;
        case Qt::Key_F6:
            if (ui->btDesativa->isEnabled())
                btDesativaClick();
            return true;
        case Qt::Key_F12:
            if (ui->btOK->isEnabled())
                btOKClick();
            return true;
        case Qt::Key_Escape:
            // While a key is being typed the undo button is disabled, and Escape closes the window
            // instead; both ways lead to done.
            if (ui->btDesfaz->isEnabled())
                btDesfazClick();
            else
                close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // In entry fields Enter moves on instead of pressing a default button. The move raises
            // the FocusOut handled below, so Enter on the batch number also loads the batch. On
            // other controls, such as buttons, the key keeps its usual effect.
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                || qobject_cast<QCheckBox *>(w)) {
                // An invalid percentage swallows the key, so the focus stays on the field.
                if (w == ui->PERABA && !SaiPercentual())
                    return true;
                focusNextChild();
                return true;
            }
            break;
        default:
            break;
        }
        break;
    }
    case QEvent::FocusOut: {
        // Leaving a field for another control of the dialog (not for a message or another window).
        QWidget *destino = QApplication::focusWidget();
        // Qt has already set the new focus widget when FocusOut arrives. It is null when the
        // application loses the focus, and still the same control when only the window was
        // deactivated; neither counts as leaving the field.
        if (!destino || destino == w || !isAncestorOf(destino))
            break;
        // The key fields react only while the key is open; once a batch is loaded, the focus
        // changes caused by locking them must not start a search.
        if (w == ui->DBCODFOR && !editando_) {
            if (!vazio(ui->DBCODFOR->text()))
                SelecionaFornecedor(FilialFornecedor(), CodigoFornecedor());
        } else if (w == ui->cdRefPro && !editando_) {
            if (!vazio(ui->cdRefPro->text()))
                SelecionaReferencia(ui->cdRefPro->text().trimmed());
        } else if (w == ui->EditLote && !editando_) {
            CarregaLote();
        } else if (w == ui->PERABA && !gravando_) {
            SaiPercentual();
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
