// "Descontos": the successive discount percentages of one order item, typed in a grid with
// their kinds; "O&K" is the only way out and gives the item's discount value.
#pragma once
#include "foundation/ljuclass.h"

#include <QCloseEvent>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

class DBGrid;
class Query;
class QCloseEvent;
class QPushButton;

class TFrmDescontos : public QDialog {
    Q_OBJECT
public:
    // On the item discount rows (already filtered to the item) and the item they belong to.
    TFrmDescontos(Query &descontos, Query &item, QWidget *parent = nullptr);
    // The rows' own check before posting is theirs again.
    ~TFrmDescontos() override;

    // The current discount row stamped with the item's branch and identifier and the next
    // position.
    void Inicializa();
    // Every row of the item numbered from 1 in its order, each stamped and posted.
    void Renumera();
    // "Incluir desconto": a row appended, stamped and shown, for its percentage and kind to be
    // typed cell by cell.
    void btIncluiClick();
    // "Excluir desconto": the current row deleted, when there is one.
    void btExcluiClick();
    // "Calcular descontos": a pending row posted, every row checked as the rows' own check
    // before posting does (a missing percentage or kind named in one box keeps the dialog
    // open), the rows renumbered, the discount value worked out, the dialog closed. A row the
    // data refuses keeps it open.
    void btOkClick();

    // The item's VLRDES once closed: 0 without rows, else the percentages applied one after
    // the other to VLRBRU, less VLRBRU.
    double ValorDesconto() const { return valorDesconto_; }
    // The percentages in their order, as closed.
    QList<double> Percentuais() const { return percentuais_; }

public Q_SLOTS:
    // Esc and the window's close command do nothing: only "O&K" closes.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Query &descontos_;
    Query &item_;
    TSequence posicao_{0};
    bool fechando_ = false;
    double valorDesconto_ = 0;
    QList<double> percentuais_;
    DBGrid *grade_ = nullptr;
    // The rows' check before posting, set aside while the dialog is open: the grid posts each
    // cell as it is typed, and a row is complete only once both its cells are.
    std::function<void(Query &)> conferencia_;
};
