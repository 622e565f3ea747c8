#include "logistics/logistics_forms.h"

#include "logistics/ljdfilog.h"
#include "logistics/ljdlcvei.h"
#include "logistics/ljffilog.h"
#include "logistics/ljflcvei.h"
#include "logistics/ljflogen.h"
#include "logistics/ljfmsgcon.h"
#include "shell/ljfabricaformularios.h"

using namespace Qt::StringLiterals;

void RegisterLogisticsForms()
{
    RegistraFormularioLogistica();
    RegistraObjeto(u"dmLocalizaVeiculo"_s, [](QObject *owner) { return new TdmLocalizaVeiculo(owner); });
    RegistraFormulario(u"frmLocalizaVeiculo"_s, [](QWidget *parent) { return new TfrmLocalizaVeiculo(parent); });
    RegistraObjeto(u"dmFiltroLogistica"_s, [](QObject *owner) { return new TdmFiltroLogistica(owner); });
    RegistraFormulario(u"frmFiltroLogistica"_s, [](QWidget *parent) { return new TfrmFiltroLogistica(parent); });
    RegistraFormulario(u"frmMensagemConfirmacao"_s,
                       [](QWidget *parent) { return new TfrmMensagemConfirmacao(parent); });
}
