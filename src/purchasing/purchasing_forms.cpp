#include "purchasing/purchasing_forms.h"

#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"
#include "shell/ljfabricaformularios.h"
#include <QObject>

using namespace Qt::StringLiterals;

void RegisterPurchasingForms()
{
    RegistraObjeto(u"dmPedCompra"_s, [](QObject *owner) { return new TdmPedCompra(owner); });
    RegistraFormulario(u"frmPedCompra"_s, [](QWidget *parent) { return new TfrmPedCompra(parent); });
}
