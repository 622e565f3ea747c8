// What the two source files of the load distribution screen share.
#pragma once
#include "logistics/ljflogen.h"

#include <QApplication>

class Query;

// Writes a field of the current row in edit, its read-only mark (the cell's, for the user)
// lifted for the write.
void DefineCampo(Query *q, const char *campo, const QVariant &valor);
// A weight, volume or value cut to two decimals as the database cuts its exact numbers: the
// noise of binary fractions (2.4 held as 2.39999...) is rounded away before the cut.
double TruncaValor(double valor);
// Moves the load list to the load whose text (CARGAS, compared without the blanks that pad it)
// is the one given; false when none has it.
bool LocalizaCargaLista(Query *lista, const QString &cargas);

// Painting suspended and the screen's dataset events ignored while a rebuild runs, with the
// hourglass; a rebuild started inside another runs in it.
class TfrmLogisticaEntrega::Reconstrucao {
public:
    explicit Reconstrucao(TfrmLogisticaEntrega &tela);
    ~Reconstrucao();
    Reconstrucao(const Reconstrucao &) = delete;
    Reconstrucao &operator=(const Reconstrucao &) = delete;

private:
    TfrmLogisticaEntrega &tela_;
};
