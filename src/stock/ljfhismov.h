// "Movimentação de Produtos": every stock movement of one grade item in one branch and
// sub-stock over a period, with the balance before and after each one, and its print. Only
// reads. While a result shows the criteria are locked; Cancel (Esc) unlocks them, and any
// change of a criterion closes the result.
#pragma once
#include <QCloseEvent>
#include <QEvent>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>

namespace Ui {
class TFrmhismov;
}
class TDmHisMov;

class TFrmhismov : public QWidget {
    Q_OBJECT
public:
    explicit TFrmhismov(QWidget *parent = nullptr);
    ~TFrmhismov() override;

    static inline const QString Caption = QStringLiteral("Movimentação de Produtos");

    void btPesquisarClick();
    void btCancelarClick();
    void BtimprimirClick();
    // Leaving the reference box: the item and its product data, or "A Referência não existe!...".
    void EdrefproExit();
    // The lookup button: the grade-item lookup, then the leave step.
    void EdrefproCustomDlg();
    void EdfilialChange();
    // The grade-item lookup on the text; the chosen reference goes into the box.
    void LocalizaProduto(const QString &texto);
    // Locks (true) or frees the criteria.
    void TravaCriterios(bool trava);

    TDmHisMov &Dados() const { return *dm_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool Pesquisa();
    void FechaResultado();
    void LimpaProduto();
    void MostraProduto();
    bool TrataTecla(int tecla);

    Ui::TFrmhismov *ui;
    TDmHisMov *dm_ = nullptr;
    bool mostrada_ = false;
};

// The open screen ("Frmhismov"), null when none is.
extern TFrmhismov *Frmhismov;

// Registers the screen ("frmHisMov") and its data module ("DmHisMov") in the form factory.
void RegistraFormularioHistoricoMovimentacao();
