/*
 * Lets the user write a correction letter for the NF-e of the current sale, sends it, records it
 * and prints it. btOkClick drives the whole path: it cleans and checks the text, asks for
 * confirmation, sends inside Aguarda, saves through Registra and prints inside a second Aguarda.
 * While a wait runs, espera_ points to it, and the key, button and closing handlers test it so
 * that nothing else starts. A failed send keeps the dialog open, but after a successful one the
 * dialog closes even if recording or printing fails, so the letter isn't sent twice.
 */
#include "documents/ljfcdcee.h"
#include "ui_ljfcdcee.h"

#include "documents/answerwait.h"
#include "documents/ljdconnot.h"
#include "documents/ljucartacorrecaodfe.h"
#include "foundation/ljuenumeradores.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shell/ljfprinc_sessao.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QPair>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>
#include <QTextCursor>
#include <QWidget>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

TfrmCartaCorrecao *frmCartaCorrecao = nullptr;

namespace {

constexpr int kTamanhoTexto = 1000;
// The message in btOkClick spells out the 15, so both have to change together.
constexpr int kTamanhoMinimo = 15;
const QString kAviso = u"Aviso"_s;
const QString kPergunta = u"Pergunta"_s;
// Giving up ends only the wait, and the outcome of the transmission stays unknown; hence the
// advice to check before sending again.
const QString kEsperaInterrompida =
    u"A espera pelo retorno foi interrompida e a carta de correção não foi registrada.\r\n"
    "Ela pode ter sido transmitida mesmo assim: confira a situação da NF-e antes de enviá-la de novo."_s;

// Each accented letter and the plain letter it becomes.
const std::pair<const char *, char> kAcentos[] = {
    {"ÁÃÀÄÂ", 'A'}, {"ÉÈËÊ", 'E'}, {"ÍÌÏÎ", 'I'}, {"ÓÕÔ", 'O'}, {"ÚÙÜÛ", 'U'}, {"Ç", 'C'}, {"Ñ", 'N'},
    {"áãàäâ", 'a'}, {"éèëê", 'e'}, {"íìïî", 'i'}, {"óõô", 'o'}, {"úùüû", 'u'}, {"ç", 'c'}, {"ñ", 'n'},
};

QString Campo(const Query &q, const char *nome) { return q.FieldByName(QLatin1String(nome)).AsString(); }

} // namespace

// Line breaks are dropped with nothing put in their place and characters outside the table pass
// unchanged, so "Ação" followed by a break and "1" becomes "Acao1". The result can be shorter than
// the input, which is why btOkClick measures the length afterwards.
QString RemoveAcentos(const QString &texto)
{
    // each accented letter and its plain one, read from the table once
    static const QHash<QChar, QChar> trocas = [] {
        QHash<QChar, QChar> t;
        // The accented letters take several bytes each in UTF-8, so the string is decoded first
        // and then walked by character.
        for (const auto &[acentuadas, simples] : kAcentos)
            for (const QChar c : QString::fromUtf8(acentuadas))
                t.insert(c, QLatin1Char(simples));
        return t;
    }();
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == u'\n' || c == u'\r')
            continue;
        limpo += trocas.value(c, c);
    }
    return limpo;
}

// Builds the sender from the login's connection settings, with host and port joined as
// "host:port". The object has its own connection, which Registra later passes on to save the
// letter.
std::unique_ptr<TCartaCorrecaoDFe> CriaCartaCorrecaoDaSessao()
{
    const ConnectionParams p = ParametrosConexaoLogin();
    return std::make_unique<TCartaCorrecaoDFe>(p.host + u':' + QString::number(p.port), p.database, p.user, p.password,
                                               TipoBancoLogin);
}

TfrmCartaCorrecao::TfrmCartaCorrecao(TDmConsultaNota &dados, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmCartaCorrecao), dm_(dados)
{
    ui->setupUi(this);
    connect(ui->btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(ui->btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    // The button only asks the wait to stop; btOkClick deals with the outcome once the call inside
    // Aguarda ends.
    connect(ui->btDesistir, &QPushButton::clicked, this, [this] {
        if (espera_)
            espera_->GiveUp();
    });
    // The text holds at most 1000 characters.
    connect(ui->mmTEXTOC, &QPlainTextEdit::textChanged, this, [this] {
        const QString texto = ui->mmTEXTOC->toPlainText();
        if (texto.size() > kTamanhoTexto) {
            // Replacing the text would fire textChanged again from within its own handler. Pasting
            // 1200 characters keeps the first 1000, and the cursor goes to the end because
            // setPlainText moves it to the start.
            const QSignalBlocker bloqueio(ui->mmTEXTOC);
            ui->mmTEXTOC->setPlainText(texto.left(kTamanhoTexto));
            ui->mmTEXTOC->moveCursor(QTextCursor::End);
        }
        AtualizaContador();
    });
    AtualizaContador();
}

TfrmCartaCorrecao::~TfrmCartaCorrecao()
{
    if (frmCartaCorrecao == this)
        frmCartaCorrecao = nullptr;
    delete ui;
}

void TfrmCartaCorrecao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event whenever it is shown again, but the preparation must run only
    // once.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

void TfrmCartaCorrecao::FormShow()
{
    const QString sisdfe = Campo(*dm_.Venda, "SISDFE").trimmed();
    // A blank or non-numeric SISDFE counts as false, which hides the choice and doesn't stop the
    // dialog from opening. Hiding affects only the display: btOkClick reads rgSEFAZ_0 either way.
    try {
        programaNFe_ = !sisdfe.isEmpty() && TEnum::MensageriaParaBoolean(ConverteInteiro(sisdfe));
    } catch (const std::exception &) {
        programaNFe_ = false;
    }
    ui->rgSEFAZ->setVisible(programaNFe_);
    Query &cartas = *dm_.qrCartaConsulta;
    // A row already being inserted or edited is kept; otherwise a new one is started, and done()
    // cancels it if it is still pending.
    if (cartas.State() != DataSetState::Insert && cartas.State() != DataSetState::Edit)
        cartas.Append();
    ui->mmTEXTOC->setFocus();
}

// Must be called by hand wherever the text is replaced with signals blocked, since textChanged
// doesn't arrive then.
void TfrmCartaCorrecao::AtualizaContador()
{
    const int tamanho = ui->mmTEXTOC->toPlainText().size();
    ui->lblChar->setVisible(tamanho > 0);
    ui->lblChar->setText(u"Caracteres = "_s + QString::number(tamanho));
    QPalette p = ui->lblChar->palette();
    p.setColor(QPalette::WindowText, tamanho > kTamanhoMinimo ? palette().color(QPalette::WindowText) : QColor(Qt::red));
    ui->lblChar->setPalette(p);
}

void TfrmCartaCorrecao::keyPressEvent(QKeyEvent *event)
{
    if (espera_) {
        // while waiting, Esc gives the wait up and nothing else runs
        if (event->key() == Qt::Key_Escape)
            espera_->GiveUp();
        return;
    }
    switch (event->key()) {
    // Handled here because QDialog would reject at once on Esc, without asking about the typed
    // text.
    case Qt::Key_Escape:
        btDesfazClick();
        return;
    case Qt::Key_F12:
        btOkClick();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfrmCartaCorrecao::btDesfazClick()
{
    if (espera_)
        return;
    // Asks only when there is something to lose. reject() then passes through done(), which
    // discards the pending row.
    if (!ui->mmTEXTOC->toPlainText().isEmpty()
        && ExibeMensagem(u"Deseja abandonar alterações?"_s, kPergunta, TipoMensagem::Pergunta) != mb::IDYES)
        return;
    reject();
}

// accept(), reject() and the window's close button all end up here, so the wait and the pending
// row are dealt with in one place.
void TfrmCartaCorrecao::done(int resultado)
{
    if (espera_) {
        // closing while waiting gives the wait up; its outcome is then shown
        espera_->GiveUp();
        return;
    }
    Query &cartas = *dm_.qrCartaConsulta;
    if (cartas.Editing())
        cartas.Cancel();
    QDialog::done(resultado);
}

// Runs a blocking call with the form locked and only btDesistir usable. Exceptions from the call
// pass through to the caller.
void TfrmCartaCorrecao::Aguarda(const std::function<void()> &chamada)
{
    QWidget *const controles[] = {ui->mmTEXTOC, ui->rgSEFAZ, ui->btOk, ui->btDesfaz};
    // The destructor unlocks the form on normal return and on an exception alike, so the caller's
    // messages appear over a usable form. Each control returns to the state it had before, so one
    // that was already disabled stays disabled.
    struct Restaura {
        TfrmCartaCorrecao &d;
        QList<QPair<QWidget *, bool>> estados;
        ~Restaura()
        {
            d.espera_ = nullptr;
            d.ui->btDesistir->hide();
            for (const auto &[w, habilitado] : estados)
                w->setEnabled(habilitado);
        }
    } restaura{*this, {}};
    for (QWidget *w : controles) {
        restaura.estados.append({w, w->isEnabled()});
        w->setEnabled(false);
    }
    // The wait reports its progress as text; an empty text hides the label.
    AnswerWait espera([this](const QString &texto) {
        ui->lbEspera->setText(texto);
        ui->lbEspera->setVisible(!texto.isEmpty());
    });
    // Set before the call starts, because keys and clicks can still arrive while it runs and the
    // handlers rely on this pointer.
    espera_ = &espera;
    ui->btDesistir->show();
    ui->btDesistir->setFocus();
    chamada();
}

void TfrmCartaCorrecao::btOkClick()
{
    if (espera_)
        return;
    if (ui->mmTEXTOC->toPlainText().trimmed().isEmpty()) {
        ExibeMensagem(u"Justifique a correção!"_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    const QString texto = RemoveAcentos(ConverteRTFTexto(ui->mmTEXTOC->toPlainText(), this));
    {
        // The field now shows exactly the text that will be sent and recorded. With signals
        // blocked, the counter needs the explicit update below.
        const QSignalBlocker bloqueio(ui->mmTEXTOC);
        ui->mmTEXTOC->setPlainText(texto);
    }
    AtualizaContador();
    // Measured on the cleaned, trimmed text: 14 characters are refused, 15 pass.
    if (texto.trimmed().size() < kTamanhoMinimo) {
        ExibeMensagem(u"Justificativa da correção de NF-e precisa ter no mínimo 15 caracteres!"_s, kAviso,
                      TipoMensagem::Aviso);
        return;
    }
    if (ExibeMensagem(u"Deseja enviar a carta de correção?"_s, kPergunta, TipoMensagem::Pergunta) != mb::IDYES)
        return;

    const Query &venda = *dm_.Venda;
    const bool sefaz = ui->rgSEFAZ_0->isChecked();
    // Declared outside the try because the same object, holding the protocol and date of the
    // event, is needed for recording and printing.
    std::unique_ptr<TCartaCorrecaoDFe> carta;
    // The interrupted wait is caught before the general handler, as its outcome is unknown and not
    // a refusal. Both handlers return without accept(), so the text stays for another attempt.
    try {
        Aguarda([&] {
            carta = CriaCartaCorrecaoDaSessao();
            carta->EnviaCartaCorrecao(Campo(venda, "CODFIL"), Campo(venda, "NUMECF"), RetornoCartaCorrecao, sefaz,
                                      texto, Campo(venda, "NUMNOT"), Campo(venda, "MODNOT"), Campo(venda, "CODSER"));
        });
    } catch (const EEsperaInterrompida &) {
        // nothing recorded: the answer never came
        GravaLog(u"Carta de correção não registrada: espera interrompida pelo usuário. Nota: "_s + Campo(venda, "CODFIL")
                     + u"-"_s + Campo(venda, "NUMECF") + u"/"_s + Campo(venda, "CODSER") + Campo(venda, "NUMNOT")
                     + u"\r\nTexto: "_s + texto,
                 true);
        ExibeMensagem(kEsperaInterrompida, kAviso, TipoMensagem::Aviso);
        return;
    } catch (const std::exception &erro) {
        ExibeMensagem(u"Não foi possível corrigir a NF-e no SEFAZ.\r\nMotivo: "_s + ExceptionText(erro), kAviso,
                      TipoMensagem::Aviso);
        return;
    }

    // Sent: from here on the letter exists at the tax authority and is never sent again.
    if (!Registra(*carta, texto)) {
        // Registra has already logged and shown the error; closing keeps the user from pressing OK
        // again for a letter that was sent.
        accept();
        return;
    }
    // Printing has its own try because the letter is already sent and recorded: an error here is
    // still reported as a success, with a hint to reprint.
    try {
        Aguarda([&] {
            carta->ImprimeEvento(Campo(venda, "CODFIL"), Campo(venda, "NUMECF"), RetornoCartaCorrecao,
                                 carta->ProtocoloEvento(), Campo(venda, "NUMNOT"), Campo(venda, "CODSER"));
        });
        ExibeMensagem(u"Operação realizada com sucesso."_s, kAviso, TipoMensagem::Informacao);
    } catch (const std::exception &erro) {
        ExibeMensagem(u"Operação realizada com sucesso, mas ocorreu um erro ao tentar realizar a impressão.\r\n\r\nErro: "_s
                          + ExceptionText(erro) + u"\r\n"_s + u"\r\n"_s
                          + u"Tente utilizar a opção de reimpressão ou entre em contato com o suporte técnico."_s,
                      kAviso, TipoMensagem::Informacao);
    }
    accept();
}

// Writes the sent letter to the database, with the date and protocol taken from the sender.
// Returns false on an error instead of raising, after logging and showing the data.
bool TfrmCartaCorrecao::Registra(TCartaCorrecaoDFe &carta, const QString &texto)
{
    const Query &venda = *dm_.Venda;
    Query &cartas = *dm_.qrCartaConsulta;
    try {
        // Repeats the check of FormShow, so the fields are written to an editable row even if the
        // earlier one is no longer pending.
        if (cartas.State() != DataSetState::Insert && cartas.State() != DataSetState::Edit)
            cartas.Append();
        cartas.FieldByName(u"CODFIL"_s).SetAsString(Campo(venda, "CODFIL"));
        cartas.FieldByName(u"INDEMI"_s).SetAsString(ui->rgSEFAZ_0->isChecked() ? u"S"_s : u"R"_s);
        cartas.FieldByName(u"TEXTOC"_s).SetAsString(texto);
        cartas.FieldByName(u"DATREG"_s).SetValue(carta.DataEvento());
        cartas.FieldByName(u"PROTOC"_s).SetAsString(carta.ProtocoloEvento());
        cartas.FieldByName(u"FILVEN"_s).SetAsString(Campo(venda, "CODFIL"));
        cartas.FieldByName(u"SEQVEN"_s).SetAsString(Campo(venda, "SEQUEN"));
        dm_.GravaCarta(carta.Conexao());
        return true;
    } catch (const std::exception &erro) {
        // Collects what is needed to enter the letter by hand, since the protocol would otherwise
        // be lost with the dialog. The log is written first, before the reload and the message.
        const QString dados = u"Carta de correção transmitida e não registrada. Nota: "_s + Campo(venda, "CODFIL") + u"-"_s
                              + Campo(venda, "NUMECF") + u"/"_s + Campo(venda, "CODSER") + Campo(venda, "NUMNOT")
                              + u"\r\nProtocolo: "_s + carta.ProtocoloEvento() + u"\r\nData: "_s
                              + carta.DataEvento().toString(u"dd/MM/yyyy hh:mm:ss"_s) + u"\r\nTexto: "_s + texto;
        GravaLog(dados + u"\r\nErro: "_s + ExceptionText(erro), true);
        // An error while reloading the list is swallowed so that the message about the original
        // one still appears.
        try {
            dm_.AbreCartas();
        } catch (const std::exception &) {
        }
        ExibeMensagem(u"Erro ao efetuar operação!\r\n"_s + ExceptionText(erro) + u"\r\n\r\n"_s + dados, u"Erro"_s,
                      TipoMensagem::Erro);
        return false;
    }
}
