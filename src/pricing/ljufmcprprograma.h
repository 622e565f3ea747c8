// Programming the prices formed on the price formation list: each accepted row becomes a
// pending price (TW_PRE) for the label printing, its grade item gets the formation date and,
// when asked, its price row (TT_PRE) the markup or profit used; all of a run or nothing.
#pragma once
#include <QString>
#include <QWidget>

class Connection;
class Query;
class QWidget;

// Programs the rows of `itens` marked ALTERADO = "A", in list order, in one unit of work on `cn`
// (a savepoint when a transaction is open already); the user is `filUsu`/`codUsu`. With
// `atualizaMarkup` the price row takes MARKUPCAL, with `atualizaLucro` EDPERLUC, each only
// while the price row still holds the value the list read (another station's change refuses
// the run). Shows its own warnings and errors on `parent`.
// Returns true when the run committed (also when nothing was marked): the caller then clears
// the screen. Returns false when refused or failed: nothing written, rows and marks kept and
// the cursor back on the row it was on.
bool ProgramaPrecosFPV(QWidget *parent, Connection &cn, Query &itens, const QString &filUsu,
                       const QString &codUsu, bool atualizaMarkup, bool atualizaLucro);
