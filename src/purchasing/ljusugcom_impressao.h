// The suggestion's printed filter text: one line per filter the buyer set on the dialog.
#pragma once
#include <QString>

class TFrmsugcom;

// The lines, separated by carriage returns: the comparison always, then each filter that is
// set (the stock date, growth, balance, branches, evaluation period or the server's date,
// ordering, department, class levels, producer, supplier, ABC, XYZ).
QString MontaTextoFiltros(const TFrmsugcom &dialogo);
