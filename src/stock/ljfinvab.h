// The open-inventory check: grade items already counted in an open inventory of the work branch
// are listed in "Inventários Abertos", or named in one message.
#pragma once
#include <QDialog>
#include <QString>
#include <QWidget>

class Query;

// True when no item of the condition is an item of an open inventory of the work branch. The
// condition is a one-row query "... FROM DUAL" of a grade key (FILMAT, CODMAT, CODCOR, CODTAM),
// or an SQL condition over the items checked (IIN) and the other inventories' headers (aINV).
// With lista the conflicts are shown in a list, else the first one in a message. limite > 0
// keeps that many rows.
bool VerificaInventarioAberto(const QString &condicao, bool lista, int limite = 0);

// "Inventários Abertos": the conflicts, and a way to close.
class TfrmInventarioAberto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInventarioAberto(Query *conflitos, QWidget *parent = nullptr);
};
