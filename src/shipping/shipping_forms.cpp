#include "shipping/shipping_forms.h"

#include "shell/ljfabricaformularios.h"
#include "shipping/ljdetqpr.h"
#include "shipping/ljfetqpr.h"
#include "shipping/ljfsepme.h"

void RegisterShippingForms()
{
    RegistraFormulariosEtiquetas();
    RegistraObjeto(QStringLiteral("dmEtiquetasProd"), [](QObject *owner) { return new TdmEtiquetasProd(owner); });
    RegistraFormulariosSeparacao();
}
