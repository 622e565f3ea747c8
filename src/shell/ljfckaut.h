// The authorisation dialog "Autorização": when the logged user lacks a permission, somebody
// else types a user name (nickname or external code) and system password on the spot; the
// screen learns whether that user may do the operation and who it was. It also identifies a
// user without a permission test. One instance, created at start-up, serves every call.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmAutoriza;
}

class TfrmAutoriza : public QDialog {
    Q_OBJECT
public:
    // Results of the three calls.
    static constexpr quint8 Autorizado = 0;
    static constexpr quint8 SemPermissao = 1;
    static constexpr quint8 Abandonado = 2;

    explicit TfrmAutoriza(QWidget *parent = nullptr);
    ~TfrmAutoriza() override;

    // Shows the dialog; 0 when the user typed may do the operation (permission number
    // permissao), 1 when not (after a warning), 2 when the dialog was left. With 0 or 1 the
    // outputs hold the user's branch, code and permission text; with 2 they are unchanged.
    // supervisor chooses the caption over the name: "Supervisor" or "Usuário".
    quint8 AutorizaComPermissoes(QString &filusu, QString &codusu, QString &permissoes, int permissao,
                                 bool supervisor);
    quint8 Autoriza(QString &filusu, QString &codusu, int permissao, bool supervisor);
    // Checks name and password only: 0 with the outputs set, 2 when left.
    quint8 IdentificaUsuario(QString &filusu, QString &codusu, QString &permissoes, bool supervisor);

    // OK: the name and password checked; a match closes the dialog accepted.
    void btnOkClick();
    void btnSaiClick();
    // Leaving the name: a name of digits only is padded with zeros to the external code's width.
    void edNomeExit();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Clears fields and outputs, sets the caption over the name and runs the dialog modally.
    bool executa(bool supervisor);
    // The user identified by the code typed as name is the database owner's user.
    bool codigoExternoDoDono(const QString &nome, const QString &dono);

    std::unique_ptr<Ui::TfrmAutoriza> ui;
    QString filusu_, codusu_, permissoes_;
};
extern TfrmAutoriza *frmAutoriza;

// Registers the dialog in the form factory under "frmAutoriza".
void RegistraFormularioAutoriza();
