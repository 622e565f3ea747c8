// What the two source files of the load distribution screen share.
#pragma once
#include "logistics/ljflogen.h"

#include <QApplication>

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
