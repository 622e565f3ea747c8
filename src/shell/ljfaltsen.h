// The password-change dialog "Alteração de Senha" the login loop opens right after a login.
#pragma once
#include <QDialog>
#include <QString>

class TfrmAlterarSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAlterarSenha(QWidget *parent = nullptr);
    ~TfrmAlterarSenha() override;

    // Whether the user must or may change the password now (senha: the password typed at the
    // login, trimmed). True: the dialog is prepared and the caller shows it modally.
    bool AbreAlterarSenha(const QString &senha);
};
