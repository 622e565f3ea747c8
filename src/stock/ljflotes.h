// "Cadastro de Lotes": registers a supplier's batch of a grade item, or opens the one stored
// with that supplier, item and number, lets the user complete it and (de)activate it, and
// shows its balances per branch and sub-stock and its change log. The stock entry screen opens
// it for a batch number it does not know; a new batch exists only on screen until "O&K".
#pragma once
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>

namespace Ui {
class TfrmLotes;
}
class TdmLote;
class QWidget;

class TfrmLotes : public QDialog {
    Q_OBJECT
public:
    // On the data module given, or on one of its own (on the session connection).
    explicit TfrmLotes(TdmLote *dados = nullptr, QWidget *parent = nullptr);
    ~TfrmLotes() override;

    // What the caller hands over before showing the dialog; a caller named "FrmLcto" (the stock
    // entry screen) makes the supplier choice insist.
    void PreparaCadastro(QWidget *chamador, const QString &codfil, const QString &filfor, const QString &codfor,
                         const QString &numlot, const QString &filmat, const QString &codmat, int codcor, int codtam);
    // Run when the dialog is first shown.
    void FormShow();

    // The supplier of that key; with none, the supplier lookup. Called from the stock entry
    // screen, a choice left empty asks whether to choose again.
    void SelecionaFornecedor(const QString &filfor, const QString &codfor);
    // The grade item of the reference (through the grade lookup) shown in the header.
    void SelecionaReferencia(const QString &referencia);
    // Loads the batch of the key fields, or prepares a new one.
    void CarregaLote();
    // Checks and saves the batch and its new balance rows; true when written.
    bool GravaLote();
    void ModoEdicao(bool editando);
    void DefineCores(bool navegando);
    // The grade reference of the handed item, on the size that holds its stock balance.
    QString ReferenciaSaldo();
    void AdicionaPendencia(const QString &campo);

    void btDesativaClick();
    void btBuscaClick();
    void btDesfazClick();
    void btOKClick();

    bool Editando() const { return editando_; }
    TdmLote &Dados() { return *dm_; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int resultado) override;

private:
    void MostraGrade();
    void MostraLote();
    void SaiCodigoFornecedor();
    bool SaiPercentual();
    QString Filial() const;
    QString FilialFornecedor() const;
    QString CodigoFornecedor() const;

    Ui::TfrmLotes *ui;
    TdmLote *dm_;
    bool mostrado_ = false;
    bool editando_ = false;
    bool chamadoLcto_ = false;
    bool carregando_ = false;
    bool gravando_ = false;
    QString codfil_, filfor_, codfor_, numlot_, filmat_, codmat_;
    int codcor_ = 0, codtam_ = 0;
    QString pendencias_;
};
