#include "purchasing/purchasing_forms.h"

#include "purchasing/ljdcdped.h"
#include "shell/ljfabricaformularios.h"
#include <QObject>

using namespace Qt::StringLiterals;

void RegisterPurchasingForms()
{
    RegistraObjeto(u"dmPedCompra"_s, [](QObject *owner) { return new TdmPedCompra(owner); });
}
