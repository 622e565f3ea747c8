// "Visualiza Romaneio de Cargas": the items of one load (their product, division, subdivision
// and quantity) in a grid, closed by "O&K". Nothing in the program opens it; the load is set by
// MostraCarga.
#pragma once
#include <QCloseEvent>
#include <QDialog>
#include <QString>
#include <QWidget>

namespace Ui {
class TfrmVisualizaRomaneio;
}
class Connection;
class Query;

class TfrmVisualizaRomaneio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVisualizaRomaneio(QWidget *parent = nullptr);
    ~TfrmVisualizaRomaneio() override;

    // Lists the items of the load (branch and sequence as stored), read on the connection (the
    // shared database by default).
    void MostraCarga(const QString &codfil, const QString &sequen, Connection *conexao = nullptr);

    Query *qrRomaneio() const { return qrRomaneio_; }

    void btOkClick();
    void FormClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::TfrmVisualizaRomaneio *ui;
    Query *qrRomaneio_;
};

extern TfrmVisualizaRomaneio *frmVisualizaRomaneio;
