// A date-range filter: each top-level row is one date column with two sub-rows, the start and
// the end bound (TljItemFiltroData editors). The row shows a summary of the chosen bounds, and
// MontaCondicoes turns the ticked bounds into SQL conditions.
#pragma once
#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

class TljItemFiltroData;

class TljFiltroData : public QTreeWidget {
    Q_OBJECT
public:
    explicit TljFiltroData(QWidget *parent = nullptr);

    // Adds a row for one date column; the filter takes the two editors.
    QTreeWidgetItem *AddRow(const QString &caption, TljItemFiltroData *inicio, TljItemFiltroData *fim,
                            const QString &captionInicio = QStringLiteral("Desde"),
                            const QString &captionFim = QStringLiteral("Até"));
    int RowCount() const { return topLevelItemCount(); }
    TljItemFiltroData *StartItem(int row) const;
    TljItemFiltroData *EndItem(int row) const;
    // The row's summary text ("<Sem Filtro>", "Igual a Nulo", "Desde ... Até ...").
    QString Summary(int row) const;

    // Rebuilds the summary of the row that holds `item`.
    void UpdateSummary(const TljItemFiltroData *item);
    void UpdateRowSummary(QTreeWidgetItem *row);

    // Appends one condition per row that has a bound in use; raises an Exception when a row's
    // end date comes before its start date (conditions of earlier rows stay appended).
    void MontaCondicoes(QStringList &condicoes) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TljItemFiltroData *ItemOf(const QTreeWidgetItem *row, int sub) const;
};
