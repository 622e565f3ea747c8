/*
 * Fills the form factory with the pricing data modules and forms, pairing each name with a lambda
 * that builds the object for a given owner or parent, so registering constructs none of them.
 */
#include "pricing/pricing_forms.h"

#include "pricing/ljdatuifc.h"
#include "pricing/ljfatuifc.h"
#include "pricing/ljdfmcpr.h"
#include "pricing/ljffmcpr.h"
#include "shell/ljfabricaformularios.h"
#include <QObject>
#include <QWidget>

using namespace Qt::StringLiterals;

void RegisterPricingForms()
{
    RegistraObjeto(u"dmAtualizaIFC"_s, [](QObject *owner) { return new TdmAtualizaIFC(owner); });
    RegistraFormulario(u"frmAtualizaIFC"_s, [](QWidget *parent) { return new TfrmAtualizaIFC(parent); });
    RegistraObjeto(u"dmFmcPre"_s, [](QObject *owner) { return new TdmFmcPre(owner); });
    RegistraFormulario(u"frmFmcPre"_s, [](QWidget *parent) { return new TfrmFmcPre(parent); });
}
