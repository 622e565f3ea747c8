#include "pricing/pricing_forms.h"

#include "pricing/ljdatuifc.h"
#include "pricing/ljfatuifc.h"
#include "shell/ljfabricaformularios.h"

using namespace Qt::StringLiterals;

void RegisterPricingForms()
{
    RegistraObjeto(u"dmAtualizaIFC"_s, [](QObject *owner) { return new TdmAtualizaIFC(owner); });
    RegistraFormulario(u"frmAtualizaIFC"_s, [](QWidget *parent) { return new TfrmAtualizaIFC(parent); });
}
