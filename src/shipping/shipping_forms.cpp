/*
 * Runs the registration routine of each shipping screen in turn, installs the box label print and
 * registers the product label data module by name.
 */
#include "shipping/shipping_forms.h"

#include "shell/ljfabricaformularios.h"
#include "shipping/ljdetqpr.h"
#include "shipping/ljfctmon.h"
#include "shipping/ljfetqpr.h"
#include "shipping/ljfgrpnf.h"
#include "shipping/ljflcven.h"
#include "shipping/ljflcrom.h"
#include "shipping/ljfroman.h"
#include "shipping/ljfvolum.h"
#include "shipping/ljfsepme.h"
#include "shipping/ljrvolum.h"
#include <QObject>
#include <QString>

void RegisterShippingForms()
{
    RegistraFormulariosEtiquetas();
    RegistraFormulariosVolume();
    RegistraEtiquetasCaixas();
    // The factory builds the module anew at each call and hands it the owner it was called with.
    RegistraObjeto(QStringLiteral("dmEtiquetasProd"), [](QObject *owner) { return new TdmEtiquetasProd(owner); });
    RegistraFormulariosRomaneio();
    RegistraFormulariosAchaRomaneio();
    RegistraFormulariosGrupoNf();
    RegistraFormulariosSeparacao();
    RegistraFormulariosAchaVen();
    RegistraFormulariosMontagem();
}
