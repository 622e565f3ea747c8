// "Conteúda de Carga": a load-content screen reached only by its name; it shows an empty print
// list and none of its filters or buttons does anything.
#pragma once
#include <QCloseEvent>
#include <QShowEvent>
#include <QWidget>

namespace Ui {
class TfrmConteudoCarga;
}
class TdmConteudoCarga;

class TfrmConteudoCarga : public QWidget {
    Q_OBJECT
public:
    explicit TfrmConteudoCarga(QWidget *parent = nullptr);
    ~TfrmConteudoCarga() override;

    TdmConteudoCarga &Dados() const { return *dm_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::TfrmConteudoCarga *ui;
    TdmConteudoCarga *dm_;
};
extern TfrmConteudoCarga *frmConteudoCarga;
