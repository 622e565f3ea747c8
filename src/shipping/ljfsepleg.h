// "Legendas da Separação de Mercadorias": what the colours of the picking lines mean, one page
// for picking and one for goods checking. One instance serves the whole program.
#pragma once
#include <QDialog>
#include <QShowEvent>
#include <QWidget>

namespace Ui {
class TfrmSepLeg;
}

// The mode the legend explains: false picking, true goods checking (set by the picking screen).
extern bool ModoLegenda;

class TfrmSepLeg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSepLeg(QWidget *parent = nullptr);
    ~TfrmSepLeg() override;

    // The page of the mode in ModoLegenda ("Default" or "Conferencia").
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::TfrmSepLeg *ui;
};

// The program's legend: the one the start-up created, else one made now.
extern TfrmSepLeg *frmSepLeg;
TfrmSepLeg &Legenda();

// Registers the legend in the form factory under "frmSepLeg".
void RegistraFormularioLegenda();
