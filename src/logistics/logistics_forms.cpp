#include "logistics/logistics_forms.h"

#include "logistics/ljdlcvei.h"
#include "logistics/ljflcvei.h"
#include "shell/ljfabricaformularios.h"

using namespace Qt::StringLiterals;

void RegisterLogisticsForms()
{
    RegistraObjeto(u"dmLocalizaVeiculo"_s, [](QObject *owner) { return new TdmLocalizaVeiculo(owner); });
    RegistraFormulario(u"frmLocalizaVeiculo"_s, [](QWidget *parent) { return new TfrmLocalizaVeiculo(parent); });
}
