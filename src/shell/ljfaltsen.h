// The password-change dialog "Alteração de Senha" the login loop opens right after a login:
// a weak or expired password forces the change (Cancel then sends the user back to the
// login), a password about to expire leads to a question, a password kept only in the legacy
// digests is led to the dialog so that it gets the current digest.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmAlterarSenha;
}
class TdmAlterarSenha;

class TfrmAlterarSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAlterarSenha(QWidget *parent = nullptr);
    ~TfrmAlterarSenha() override;

    // Whether the user must or may change the password now (senha: the password typed at the
    // login, trimmed). True: the dialog is prepared and the caller shows it modally.
    // Closing a dialog prepared with a reason ("Senha insegura", "Senha expirada") sets
    // SessaoAberta: true after a successful change, false after Cancel. A dialog without a
    // reason leaves SessaoAberta as it was.
    bool AbreAlterarSenha(const QString &senha);

    // On show: the user list, the user chosen, the boxes shown, the focus on the first field.
    void FormShow();
    // OK: checks the old password, the new one against the old and the policy, and stores it.
    void bt_OkClick();
    void bt_CancelaClick();
    // The reason shown ("Senha insegura", "Senha expirada"); empty when none.
    QString Motivo() const { return motivo_; }

    void reject() override;
    void done(int resultado) override;

    // The Caps Lock state as the keys typed show it (a letter's case against Shift).
    static bool CapsLockAtivo();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TdmAlterarSenha &dm();
    void atualizaCapsLock();
    // The new password became the database password of the logged user: the session and the
    // connections opened later use it.
    void atualizaSenhaSessao(const QString &usuario, const QString &novaSenha);

    std::unique_ptr<Ui::TfrmAlterarSenha> ui;
    TdmAlterarSenha *dmProprio_ = nullptr;
    QString motivo_;
};

// Registers the dialog and its data module in the form factory under "frmAlterarSenha" and
// "dmAlterarSenha".
void RegistraFormulariosAlterarSenha();
