/*
 * Enters the delivery logistics windows and their data modules in the form factory, each under its
 * class name without the leading T. Every entry pairs that name with a lambda that creates the
 * object when it is called and hands it the owner or parent received at that moment. The names are
 * plain strings, so the compiler does not notice when a class is renamed and its key is not.
 */
#include "logistics/logistics_forms.h"

#include "logistics/ljdconca.h"
#include "logistics/ljdeffut.h"
#include "logistics/ljdfilog.h"
#include "logistics/ljdimpcar.h"
#include "logistics/ljdlcvei.h"
#include "logistics/ljdlogen.h"
#include "logistics/ljfconca.h"
#include "logistics/ljfeffut.h"
#include "logistics/ljffilog.h"
#include "logistics/ljfimpcar.h"
#include "logistics/ljflcvei.h"
#include "logistics/ljflogen.h"
#include "logistics/ljfmsgcon.h"
#include "logistics/ljfvirom.h"
#include "shell/ljfabricaformularios.h"
#include <QObject>
#include <QWidget>

using namespace Qt::StringLiterals;

void RegisterLogisticsForms()
{
    // A data module is registered with a QObject owner and its window with a QWidget parent. They
    // are two separate entries, and nothing here makes one create the other.
    RegistraObjeto(u"dmLogisticaEntrega"_s, [](QObject *owner) { return new TdmLogisticaEntrega(owner); });
    RegistraFormulario(u"frmLogisticaEntrega"_s, [](QWidget *parent) { return new TfrmLogisticaEntrega(parent); });
    RegistraObjeto(u"dmLocalizaVeiculo"_s, [](QObject *owner) { return new TdmLocalizaVeiculo(owner); });
    RegistraFormulario(u"frmLocalizaVeiculo"_s, [](QWidget *parent) { return new TfrmLocalizaVeiculo(parent); });
    RegistraObjeto(u"dmFiltroLogistica"_s, [](QObject *owner) { return new TdmFiltroLogistica(owner); });
    RegistraFormulario(u"frmFiltroLogistica"_s, [](QWidget *parent) { return new TfrmFiltroLogistica(parent); });
    RegistraObjeto(u"dmIMPCAR"_s, [](QObject *owner) { return new TdmIMPCAR(owner); });
    RegistraFormulario(u"frmIMPCAR"_s, [](QWidget *parent) { return new TfrmIMPCAR(parent); });
    RegistraObjeto(u"dmConteudoCarga"_s, [](QObject *owner) { return new TdmConteudoCarga(owner); });
    RegistraFormulario(u"frmConteudoCarga"_s, [](QWidget *parent) { return new TfrmConteudoCarga(parent); });
    RegistraObjeto(u"dmEfetivaEntregaFutura"_s, [](QObject *owner) { return new TdmEfetivaEntregaFutura(owner); });
    RegistraFormulario(u"frmEfetivaEntregaFutura"_s,
                       [](QWidget *parent) { return new TfrmEfetivaEntregaFutura(parent); });
    // This window and the next have no data module registered beside them.
    RegistraFormulario(u"frmVisualizaRomaneio"_s, [](QWidget *parent) { return new TfrmVisualizaRomaneio(parent); });
    RegistraFormulario(u"frmMensagemConfirmacao"_s,
                       [](QWidget *parent) { return new TfrmMensagemConfirmacao(parent); });
}
