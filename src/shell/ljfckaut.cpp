/*
 * Runs a modal name-and-password check and turns its outcome into one of three result codes. Each
 * public call goes through executa, which empties the state and blocks until the dialog closes;
 * btnOkClick accepts only after the credentials match, leaving the user's data in filusu_, codusu_
 * and permissoes_. The callers then copy those members to their outputs, and AutorizaComPermissoes
 * also weighs the permission. The instance is reusable, so nothing from one run may survive into
 * the next.
 */
#include "shell/ljfckaut.h"
#include "ui_ljfckaut.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_usuarios.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/uppercase.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"

#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

TfrmAutoriza *frmAutoriza = nullptr;

namespace {

const QString kMensagem = u"Mensagem"_s;
const QString kInformeSupervisor = u"Informe o supervisor!"_s;
const QString kInformeSenha = u"Informe a senha!"_s;
const QString kNaoConferem = u"Supervisor ou senha não conferem!"_s;
const QString kSemPrivilegios = u"Você não possui privilégios suficientes para esta operação."_s;
// The width of TT_USU.CODEXT.
constexpr int kLarguraCodigoExterno = 10;

// Accepts only the characters 0 to 9, not the other Unicode digits. An empty text gives false,
// which keeps edNomeExit from padding an empty name into ten zeros that would pass the empty test
// in btnOkClick.
bool somenteDigitos(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

TfrmAutoriza::TfrmAutoriza(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::TfrmAutoriza>())
{
    ui->setupUi(this);
    setObjectName(u"frmAutoriza"_s);
    // The first instance takes the global pointer; later ones leave it alone, and the destructor
    // clears it only for the instance it points to.
    if (!frmAutoriza)
        frmAutoriza = this;

    ui->edNome->setValidator(new UpperCaseValidator(ui->edNome));
    PintaFundo(ui->edNome, CorObrigatorio());
    PintaFundo(ui->edSenha, CorObrigatorio());
    CarregaGlyphBotao(ui->btnOk, 50, 16);
    CarregaGlyphBotao(ui->btnSai, 71, 16);

    connect(ui->btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(ui->btnSai, &QPushButton::clicked, this, [this] { btnSaiClick(); });

    installEventFilter(this);
    // The filter must sit on every child, because key and focus events go first to the widget that
    // has the focus. Only widgets that exist now are covered, so this has to come after setupUi.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TfrmAutoriza::~TfrmAutoriza()
{
    if (frmAutoriza == this)
        frmAutoriza = nullptr;
}

void TfrmAutoriza::showEvent(QShowEvent *event)
{
    setFixedSize(270, 158);
    ui->btnOk->move(34, ui->btnOk->y());
    ui->btnSai->move(127, ui->btnSai->y());
    QDialog::showEvent(event);
    ui->edNome->setFocus();
}

bool TfrmAutoriza::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        switch (tecla->key()) {
        case Qt::Key_Escape:
            // Returning true consumes the key, so neither the focused button nor QDialog's own
            // handling of Escape and Enter acts on it a second time.
            btnSaiClick();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            btnOkClick();
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut && watched == ui->edNome) {
        const auto *foco = static_cast<QFocusEvent *>(event);
        // Opening a popup such as a context menu, or switching windows, also takes the focus away,
        // but the user has not finished with the name, so it is not padded then.
        if (foco->reason() != Qt::PopupFocusReason && foco->reason() != Qt::ActiveWindowFocusReason)
            edNomeExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAutoriza::edNomeExit()
{
    const QString nome = ui->edNome->text();
    // With a width of 10, "123" becomes "0000000123", while "ANA1" stays as typed.
    if (somenteDigitos(nome))
        ui->edNome->setText(PreencheEsquerda(nome, u'0', kLarguraCodigoExterno));
}

void TfrmAutoriza::btnOkClick()
{
    // OK may run with the focus still in the name (Enter there): the name is taken as its
    // exit leaves it.
    edNomeExit();
    if (ui->edNome->text().isEmpty()) {
        ExibeMensagem(kInformeSupervisor, kMensagem, TipoMensagem::Aviso);
        ui->edNome->setFocus();
        return;
    }
    if (ui->edSenha->text().isEmpty()) {
        ExibeMensagem(kInformeSenha, kMensagem, TipoMensagem::Aviso);
        ui->edSenha->setFocus();
        return;
    }

    QString filusu, codusu, permissoes;
    int signat = 0;
    // the password and, of the same row, the state: a deactivated user authorises nothing
    const bool confere = ConfereUsuarioSenha(ui->edNome->text().trimmed().toUpper(), ui->edSenha->text(), filusu,
                                             codusu, permissoes, &signat)
                         && signat >= 0;
    if (!confere) {
        ExibeMensagem(kNaoConferem, kMensagem, TipoMensagem::Aviso);
        ui->edSenha->setFocus();
        return;
    }
    // The members are filled only after a match; a failed attempt leaves them empty, as executa
    // set them, and the dialog open for another try.
    filusu_ = filusu;
    codusu_ = codusu;
    permissoes_ = permissoes;
    accept();
}

void TfrmAutoriza::btnSaiClick() { reject(); }

bool TfrmAutoriza::executa(bool supervisor)
{
    filusu_.clear();
    codusu_.clear();
    permissoes_.clear();
    ui->edNome->clear();
    ui->edSenha->clear();
    ui->Label1->setText(supervisor ? u"Supervisor"_s : u"Usuário"_s);
    ui->edNome->setFocus();
    // The dialog is reused, so the result of the previous run is reset before the new one starts.
    setResult(QDialog::Rejected);
    return ExecModal(*this) == QDialog::Accepted;
}

bool TfrmAutoriza::codigoExternoDoDono(const QString &nome, const QString &dono)
{
    // one statement: the code names exactly one user, and that user is the owner
    Query &q = UsoGeral();
    q.Close();
    q.SQL().Clear();
    // The aggregates without GROUP BY always return one row, so the field can be read without
    // testing for an empty result. No match gives a count of 0 and two users sharing the code give
    // 2; both yield 'F'.
    q.SQL().Add(u"SELECT CASE WHEN COUNT(*) = 1 AND MAX(APEUSU) = CAST(:DONO AS TEXT) THEN 'T' ELSE 'F' END AS DONO"
                " FROM TT_USU WHERE CODEXT = :CODEXT"_s);
    q.ParamByName(u"DONO"_s).SetAsString(dono);
    q.ParamByName(u"CODEXT"_s).SetAsString(nome);
    q.Open();
    const bool dono_ = q.FieldByName(u"DONO"_s).AsString() == u"T"_s;
    // UsoGeral hands out a query that is not this dialog's own, so it is closed before returning.
    q.Close();
    return dono_;
}

quint8 TfrmAutoriza::AutorizaComPermissoes(QString &filusu, QString &codusu, QString &permissoes, int permissao,
                                            bool supervisor)
{
    if (!executa(supervisor))
        return Abandonado;
    // The outputs are set before the permission test, so a refusal also tells the caller who
    // tried.
    filusu = filusu_;
    codusu = codusu_;
    permissoes = permissoes_;

    // The name is read from the field after the dialog has closed; this works because the fields
    // are cleared at the start of a run, not at its end.
    const QString nome = ui->edNome->text().toUpper();
    const QString dono = DonoBanco(true);
    if (nome == dono)
        return Autorizado;
    // Permissions count from 1 and the text from 0: permission 3 in "NNS" reads position 2 and is
    // granted. A number below 1 or beyond the text grants nothing here, and the owner test by
    // external code still follows.
    if (permissao >= 1 && permissao <= permissoes_.size() && permissoes_.at(permissao - 1) == u'S')
        return Autorizado;
    if (codigoExternoDoDono(ui->edNome->text(), dono))
        return Autorizado;
    ShowMessageBox(kSemPrivilegios + u"\r\n"_s + u"Permissão: "_s + PreencheEsquerda(QString::number(permissao), u'0', 3),
                   u"Aviso"_s, mb::OK + mb::ICONWARNING);
    return SemPermissao;
}

quint8 TfrmAutoriza::Autoriza(QString &filusu, QString &codusu, int permissao, bool supervisor)
{
    QString permissoes;
    return AutorizaComPermissoes(filusu, codusu, permissoes, permissao, supervisor);
}

quint8 TfrmAutoriza::IdentificaUsuario(QString &filusu, QString &codusu, QString &permissoes, bool supervisor)
{
    if (!executa(supervisor))
        return Abandonado;
    filusu = filusu_;
    codusu = codusu_;
    permissoes = permissoes_;
    return Autorizado;
}

void RegistraFormularioAutoriza()
{
    RegistraFormulario(u"frmAutoriza"_s, [](QWidget *parent) { return new TfrmAutoriza(parent); });
}
