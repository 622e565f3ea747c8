// "Filtros para Logistica de Entrega": the criteria of the load distribution on four tabs. The
// dialog checks what was ticked and returns one text of three client-side filter expressions
// (delivery items; loads; documents) and a summary in words, each followed by ";". It reads
// nothing for the filter itself and keeps its entries from one call to the next.
#pragma once
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>

namespace Ui {
class TfrmFiltroLogistica;
}
class QCheckBox;
class QLineEdit;
class TdmFiltroLogistica;

class TfrmFiltroLogistica : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFiltroLogistica(QWidget *parent = nullptr);
    ~TfrmFiltroLogistica() override;

    // Clears the text, shows the dialog modally and, after OK, writes the result into it:
    // items ";" loads ";" documents ";" summary ";", or nothing when the three filters are
    // blank. Cancel leaves it empty.
    void SelecionaFiltros(QString &filtro);

    // The result of the entries as they stand (what SelecionaFiltros writes after OK).
    QString MontaFiltro() const;
    // Every message of the ticked criteria that fail, each followed by "\n\r"; empty when all
    // pass.
    QString Validacao() const;

    // OK: the field being left is normalised, then the checks; all failures in one warning.
    void bt_OkClick();
    // The document kind chosen (on closing the list): which groups it allows.
    void cb_TipChange();

    // Normalising the field the user leaves.
    void cb_CodOrcExit();
    void ed_NumDocExit();
    void cb_CodParExit();
    void cb_CodMotExit();
    void cb_RefProExit();
    void DecimalExit(QLineEdit *campo);
    // The search buttons beside the codes.
    void bt_CodOrcClick();
    void bt_CodParClick();
    void bt_CodMotClick();
    void bt_RefProClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    TdmFiltroLogistica &Dados() const;
    void FormShow();
    void Marcacao(QCheckBox *caixa);
    void LocalizaParceiro(bool motorista, bool comChave);

    Ui::TfrmFiltroLogistica *ui;
};
extern TfrmFiltroLogistica *frmFiltroLogistica;
