/*
 * Runs the password change dialog and decides at login whether it is needed. AbreAlterarSenha
 * judges the given password and returns true when the dialog should be shown, leaving a reason in
 * motivo_ when the change is forced. bt_OkClick then checks the old password, applies the policy,
 * stores the new password and brings the session's copies up to date. With a reason set, done()
 * writes the outcome to SessaoAberta; a dialog shown without one leaves the login state alone. The
 * nickname, the forced decision and the Caps Lock state are shared by all instances.
 */
#include "shell/ljfaltsen.h"
#include "ui_ljfaltsen.h"

#include "foundation/ljucrmd5.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_usuarios.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljdaltsen.h"
#include "shell/ljfprinc_sessao.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QTime>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kErro = u"Erro"_s;
const QString kQuebra = u"\r\n"_s;
// The codes of this list are compared with user nicknames, so its rows must carry the nickname as
// code.
constexpr int kListaUsuarios = 39;

// The logged user's trimmed nickname, kept by the last preparation or showing.
QString apelidoUnidade;
// The decision of a change forced by a reason: set by a successful forced change, cleared by
// its Cancel; kept for the whole run.
bool decisaoForcada = false;
// The Caps Lock state the last letter typed showed.
bool capsLigado = false;

// Only the ASCII ranges count: an accented letter is refused, though QChar::isLetter would accept
// it.
bool letraOuDigito(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Days (a fraction when the validity holds a time) from the start of today to the validity.
double diasRestantes(const QDateTime &validade, const QDate &hoje)
{
    // With today the 8th, a validity of the 10th at 12:00 gives 2.5; today at midnight gives 0 and
    // earlier dates give negative values.
    return double(QDateTime(hoje, QTime(0, 0)).msecsTo(validade)) / 86400000.0;
}

// A number as a general number: no decimals when whole, else the regional decimal comma.
QString numeroGeral(double valor)
{
    QString texto = QString::number(valor, 'g', 15);
    return texto.replace(u'.', u',');
}

} // namespace

// These window hints leave out the title bar's close button, so the user leaves through the
// buttons or their keys.
TfrmAlterarSenha::TfrmAlterarSenha(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::TfrmAlterarSenha>())
{
    ui->setupUi(this);
    setObjectName(u"frmAlterarSenha"_s);
    // Everything starts hidden: FormShow reveals gb_Lojara and the buttons, AbreAlterarSenha
    // decides on the reason, and atualizaCapsLock on the warning.
    ui->gb_Motivo->hide();
    ui->gb_Lojara->hide();
    ui->pn_Botoes->hide();
    ui->pn_CapsLock->hide();
    QPalette p = ui->pn_CapsLock->palette();
    p.setColor(QPalette::Window, CorObrigatorio());
    ui->pn_CapsLock->setPalette(p);
    CarregaGlyphBotao(ui->bt_Ok, 50, 16);
    CarregaGlyphBotao(ui->bt_Cancela, 12, 16);

    connect(ui->bt_Ok, &QPushButton::clicked, this, [this] { bt_OkClick(); });
    connect(ui->bt_Cancela, &QPushButton::clicked, this, [this] { bt_CancelaClick(); });

    // The filter sits on the dialog and on each child widget existing now, so the shortcuts work
    // wherever the focus is. A widget added later needs its own installation.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TfrmAlterarSenha::~TfrmAlterarSenha() = default;

bool TfrmAlterarSenha::CapsLockAtivo() { return capsLigado; }

TdmAlterarSenha &TfrmAlterarSenha::dm()
{
    // dmAlterarSenha is preferred when set. Otherwise one module is created on first need, owned
    // by the dialog and reused by later calls.
    if (dmAlterarSenha)
        return *dmAlterarSenha;
    if (!dmProprio_)
        dmProprio_ = new TdmAlterarSenha(this);
    return *dmProprio_;
}

// Returns true when the caller should show the dialog. A user with a blank CSENHA gets true
// without a reason, while a failed policy or an expired password gives true with one.
bool TfrmAlterarSenha::AbreAlterarSenha(const QString &senha)
{
    apelidoUnidade = UsuarioApelido.trimmed();
    Query &usuario = dm().qr_Usuario();
    dm().AbreUsuario(apelidoUnidade);
    // Closes the query on each way out, including the early return and exceptions.
    struct Fecha {
        Query &q;
        ~Fecha() { q.Close(); }
    } fecha{usuario};

    const QString apeusu = usuario.IsEmpty() ? apelidoUnidade : usuario.FieldByName(u"APEUSU"_s).AsString();
    // Only the nickname is put in upper case, so the comparison relies on DonoBanco() returning
    // upper case.
    const bool dono = apelidoUnidade.toUpper() == DonoBanco();
    bool resultado = true;
    QString politica;
    bool expirada = false;

    if (!dono) {
        // nobody of that nickname (the session has no user): nothing to change
        if (usuario.IsEmpty())
            return false;
        if (!usuario.FieldByName(u"CSENHA"_s).AsString().trimmed().isEmpty()) {
            // An empty result means the password passed. It is given twice because there is no
            // separate confirmation at this point.
            politica = ValidaPoliticaSenha(apeusu, senha, senha);
            // Expiry is asked only for a password that passed the policy, so an insecure password
            // is reported as such even if it has also expired.
            expirada = politica.isEmpty() && SenhaExpirada(apeusu);
            if (politica.isEmpty() && !expirada) {
                const QDate hoje = dm().DataHoje();
                const Field &valsen = usuario.FieldByName(u"VALSEN"_s);
                const double dias = valsen.IsNull() ? 0.0 : diasRestantes(valsen.AsDateTime(), hoje);
                // Above 7 days nothing is asked, and from 1 to 7 the user chooses: 7 and 2.5 both
                // ask, the latter shown as "2,5". Below 1, which includes a null validity counted
                // as 0, the dialog is not requested.
                if (dias > 7)
                    resultado = false;
                else if (dias >= 1)
                    resultado = ExibeMensagem(u"Senha expira em "_s + numeroGeral(dias) + u" dia(s)"_s + kQuebra
                                                  + u"Deseja alterá-la agora?"_s,
                                              u"Confirmação"_s, TipoMensagem::Pergunta)
                                == mb::IDYES;
                else
                    resultado = false;
            }
        }
    } else {
        politica = ValidaPoliticaSenha(apeusu, senha, senha);
        if (politica.isEmpty()) {
            // The owner's sound password is stored again: current digest, new validity.
            QString erro;
            AlteraSenha(apeusu, senha, erro);
            if (!erro.isEmpty())
                ExibeMensagem(erro, kErro, TipoMensagem::Erro);
            // Reached whether or not the storing failed: an error is shown, but the dialog is not
            // requested.
            resultado = false;
        }
    }

    // Clears the reason of an earlier call, which would otherwise make this dialog act as a forced
    // change.
    motivo_.clear();
    if (resultado) {
        if (dono)
            ui->cb_Usuario->setEnabled(false);
        if (!politica.isEmpty())
            motivo_ = u"Senha insegura"_s;
        else if (expirada)
            motivo_ = u"Senha expirada"_s;
        ui->lb_Motivo->setText(motivo_);
        ui->gb_Motivo->setVisible(!motivo_.isEmpty());
    }
    return resultado;
}

void TfrmAlterarSenha::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAlterarSenha::FormShow()
{
    apelidoUnidade = UsuarioApelido.trimmed();
    PreencheComboDominio(ui->cb_Usuario, kListaUsuarios);
    DefineValorComboDominio(ui->cb_Usuario, apelidoUnidade);
    // When the logged nickname is not in the list, the first user is selected.
    if (ui->cb_Usuario->currentIndex() < 0 && ui->cb_Usuario->count() > 0)
        ui->cb_Usuario->setCurrentIndex(0);
    // Only the owner may pick whose password changes. Nothing here enables the box again, so the
    // lock AbreAlterarSenha sets for a forced owner change remains.
    if (ValorComboDominio(ui->cb_Usuario).trimmed().toUpper() != DonoBanco())
        ui->cb_Usuario->setEnabled(false);
    ui->gb_Lojara->show();
    ui->pn_Botoes->show();
    atualizaCapsLock();
    (ui->cb_Usuario->isEnabled() ? static_cast<QWidget *>(ui->cb_Usuario) : ui->ed_SenhaAntiga)->setFocus();
}

// The steps share erro and each runs only while it is empty, so the first failure is the one
// shown. On failure the dialog stays open with the typed text.
void TfrmAlterarSenha::bt_OkClick()
{
    QString erro;
    const QString usuario = ValorComboDominio(ui->cb_Usuario).trimmed();
    const QString antiga = ui->ed_SenhaAntiga->text().trimmed();
    const QString nova = ui->ed_SenhaNova->text().trimmed();
    const QString confirmacao = ui->ed_ConfirmaSenha->text().trimmed();

    // 1. The old password (not asked of the database owner).
    {
        // The inner scope closes the user query before the policy check and the change run.
        Query &q = dm().qr_Usuario();
        dm().AbreUsuario(usuario);
        struct Fecha {
            Query &q;
            ~Fecha() { q.Close(); }
        } fecha{q};
        if (usuario.toUpper() != DonoBanco()) {
            const QString csenha = q.IsEmpty() ? QString() : q.FieldByName(u"CSENHA"_s).AsString().trimmed();
            if (!csenha.isEmpty()) {
                // The comparison is case-sensitive, so CSENHA must hold its hex digits in the same
                // letter case as DigestParaHex produces.
                if (csenha != DigestParaHex(MD5Texto(antiga)))
                    erro = u"Senha do sistema inválida!"_s;
            } else {
                const QString fil = q.IsEmpty() ? QString() : q.FieldByName(u"FILUSU"_s).AsString();
                const QString cod = q.IsEmpty() ? QString() : q.FieldByName(u"CODUSU"_s).AsString();
                // With CSENHA blank, the typed password is encoded in two forms using the user's
                // FILUSU and CODUSU, and both must match the stored pair.
                const QString senha1 = CodificaSenha(fil, cod, 1, antiga);
                const QString senha2 = CodificaSenha(fil, cod, 2, antiga);
                // An empty digest (no old password, or a user without digests) matches nothing.
                if (senha1.isEmpty() || senha2.isEmpty() || senha1 != q.FieldByName(u"SENHA1"_s).AsString().trimmed()
                    || senha2 != q.FieldByName(u"SENHA2"_s).AsString().trimmed())
                    erro = u"Senha de acesso ao sistema não confere com a do banco de dados!"_s;
            }
        }
    }
    // 2-4. Another password, the policy, the change.
    if (erro.isEmpty() && antiga == nova)
        erro = u"Senha nova deve ser diferente da senha antiga!"_s;
    if (erro.isEmpty())
        erro = ValidaPoliticaSenha(usuario, nova, confirmacao);
    // AlteraSenha reports failure through erro, which is why it is tested again right after.
    if (erro.isEmpty())
        AlteraSenha(usuario, nova, erro);
    if (!erro.isEmpty()) {
        ExibeMensagem(erro, kErro, TipoMensagem::Erro);
        return;
    }

    const bool usuarioBanco = ExisteUsuarioBanco(usuario);
    if (!motivo_.isEmpty()) {
        // Must be set before accept(), which calls done(), where the decision is copied to
        // SessaoAberta.
        decisaoForcada = true;
        if (usuarioBanco)
            atualizaSenhaSessao(usuario, nova);
        accept();
        return;
    }
    if (usuarioBanco)
        ExibeMensagem(u"Senha alterada com sucesso!"_s, u"Atenção"_s, TipoMensagem::Aviso);
    else
        ExibeMensagem(u"Apenas a senha do sistema foi alterada!"_s + kQuebra
                          + u"Para criar um usuário de banco é preciso alterar a senha através do cadastro de usuários"_s,
                      u"Aviso"_s, TipoMensagem::Informacao);
    // The session keeps the password the server now has (the trimmed one stored above).
    if (usuarioBanco)
        atualizaSenhaSessao(usuario, nova);
    else if (usuario.compare(apelidoUnidade, Qt::CaseInsensitive) == 0)
        UsuarioSenha = nova;
    accept();
}

// Applies only when the changed user is the logged one; changing another user's password leaves
// the session as it is. The login parameters and the shared connection are updated only if they
// log in under that same user, so a connection with a different login keeps its own password.
void TfrmAlterarSenha::atualizaSenhaSessao(const QString &usuario, const QString &novaSenha)
{
    if (usuario.compare(UsuarioApelido.trimmed(), Qt::CaseInsensitive) != 0)
        return;
    UsuarioSenha = novaSenha;
    ConnectionParams login = ParametrosConexaoLogin();
    if (login.user.compare(usuario, Qt::CaseInsensitive) == 0) {
        login.password = novaSenha;
        DefineParametrosConexaoLogin(login);
    }
    // Find gives null when no shared connection exists yet, and then there is nothing to update.
    if (Connection *geral = Connection::Find(kSharedDatabaseName)) {
        ConnectionParams params = geral->Params();
        if (params.user.compare(usuario, Qt::CaseInsensitive) == 0) {
            params.password = novaSenha;
            geral->SetParams(params);
        }
    }
}

void TfrmAlterarSenha::bt_CancelaClick() { reject(); }

void TfrmAlterarSenha::reject()
{
    // The decision outlives the dialog, so a success from an earlier forced change would otherwise
    // still open the session after this cancel. It is cleared before QDialog::reject, which calls
    // done().
    if (!motivo_.isEmpty())
        decisaoForcada = false;
    QDialog::reject();
}

void TfrmAlterarSenha::done(int resultado)
{
    // Only a dialog with a reason decides the login.
    if (!motivo_.isEmpty())
        SessaoAberta = decisaoForcada;
    QDialog::done(resultado);
}

void TfrmAlterarSenha::atualizaCapsLock() { ui->pn_CapsLock->setVisible(capsLigado); }

// Handles keys in order: Caps Lock state, shortcuts, then the character limit of two password
// fields. Returning true swallows the key, so the widget never receives it.
bool TfrmAlterarSenha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);

    // A letter shows the Caps Lock state: upper case without Shift, or lower case with it.
    if (tecla->key() >= Qt::Key_A && tecla->key() <= Qt::Key_Z && tecla->text().size() == 1) {
        const QChar c = tecla->text().at(0);
        const bool shift = tecla->modifiers().testFlag(Qt::ShiftModifier);
        // "A" without Shift or "a" with Shift means Caps Lock is on; "A" with Shift means it is
        // off. Other keys leave the last known state.
        if (c.isLetter())
            capsLigado = c.isUpper() != shift;
    }
    atualizaCapsLock();

    switch (tecla->key()) {
    case Qt::Key_F12:
        if (ui->bt_Ok->isEnabled() && ui->bt_Ok->isVisible())
            bt_OkClick();
        // F12 is swallowed even when the OK button is hidden or disabled.
        return true;
    case Qt::Key_Escape:
        bt_CancelaClick();
        // Swallowing Escape keeps QDialog from handling the same key and rejecting a second time.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == ui->ed_ConfirmaSenha) {
            // Enter in the confirmation submits only when a user is chosen and the three passwords
            // are filled; otherwise it moves the focus on.
            if (!ValorComboDominio(ui->cb_Usuario).isEmpty() && !ui->ed_SenhaAntiga->text().isEmpty()
                && !ui->ed_SenhaNova->text().isEmpty() && !ui->ed_ConfirmaSenha->text().isEmpty())
                bt_OkClick();
            else
                focusNextChild();
            return true;
        }
        if (watched == ui->cb_Usuario || watched == ui->ed_SenhaAntiga || watched == ui->ed_SenhaNova) {
            focusNextChild();
            return true;
        }
        // Enter presses the focused button itself, so Enter on Cancel cancels instead of
        // triggering a default button.
        if (auto *botao = qobject_cast<QPushButton *>(watched)) {
            botao->click();
            return true;
        }
        break;
    default:
        break;
    }

    // The old and new passwords take letters and digits only.
    if (watched == ui->ed_SenhaAntiga || watched == ui->ed_SenhaNova) {
        const QString texto = tecla->text();
        // Only printable characters are stopped, so Backspace and the arrow keys still work.
        if (!texto.isEmpty() && texto.at(0).isPrint() && !letraOuDigito(texto.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RegistraFormulariosAlterarSenha()
{
    // Until this has run, CriaFormulario returns null for this name.
    RegistraFormulario(u"frmAlterarSenha"_s, [](QWidget *parent) { return new TfrmAlterarSenha(parent); });
    RegistraModuloAlterarSenha();
}
