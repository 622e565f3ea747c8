// The session connection's way in: after the login opened the shared database "Geral" and
// registered its access, ConectaSemBDE opens the session connection "Db" on the same database.
// The server and database come from the work branch's TD_FIL row; when those are missing or do
// not lead to the same database, from the shared database's own address (PostgreSQL), and at
// last from the user through the small dialog "Dados de Conexão". What worked is written back
// to TD_FIL, so the next login connects without asking.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmConexaoSemBde;
}

class TfrmConexaoSemBde : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConexaoSemBde(QWidget *parent = nullptr);
    ~TfrmConexaoSemBde() override;

    // Opens dmGeral->Db() on the database of the shared database. servidor and banco come in
    // with the caller's last known values and go out with those of the open connection;
    // tipoBanco 0 Oracle, 1 PostgreSQL; filial the branch whose TD_FIL row holds the
    // connection data (empty: the installation's branch, TT_IDF.CODLOJ). True when Db is open
    // on the same database and the connection data are stored; false when the user left the
    // dialog. Raises "Não existe no banco a funcionalidade SEM_BDE" when the database lacks the
    // feature, and the TD_FIL error when the connection data cannot be stored.
    bool ConectaSemBDE(QString &servidor, QString &banco, quint8 tipoBanco, const QString &usuario,
                       const QString &senha, const QString &filial);
    // One attempt: opens Db and proves that it reaches the database of the shared database (the
    // shared database's open access row, read through both, carries the same signature). erro
    // is empty on success, else the reason.
    void Conecta(const QString &servidor, const QString &banco, const QString &usuario, const QString &senha,
                 quint8 tipoBanco, QString &erro);

    // The dialog's actions.
    void FormShow();
    void btn_OkClick();
    void btn_SairClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmConexaoSemBde> ui;
};
extern TfrmConexaoSemBde *frmConexaoSemBde;
