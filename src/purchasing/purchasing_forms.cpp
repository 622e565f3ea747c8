/*
 * Gives the form factory a creation function for each purchasing data module and screen, filed
 * under a name; every call of such a function makes a new object. RegistraFormulario entries
 * receive a QWidget parent and pass it straight on, while RegistraObjeto entries receive a plain
 * QObject owner, which the screens among them must first narrow to a widget. Some entries also
 * store the new object in a global pointer of the same name, and each further creation overwrites
 * it.
 */
#include "purchasing/purchasing_forms.h"

#include "purchasing/ljdcdped.h"
#include "purchasing/ljddigat.h"
#include "purchasing/ljdrecpro.h"
#include "purchasing/ljfacharec.h"
#include "purchasing/ljfbuscaped.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfdigat.h"
#include "purchasing/ljfclpar.h"
#include "purchasing/ljdlcped.h"
#include "purchasing/ljflcped.h"
#include "purchasing/ljfrecpro.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljfsgcom.h"
#include "shell/ljfabricaformularios.h"
#include <QObject>
#include <QWidget>

using namespace Qt::StringLiterals;

void RegisterPurchasingForms()
{
    RegistraObjeto(u"dmPedCompra"_s, [](QObject *owner) { return new TdmPedCompra(owner); });
    RegistraFormulario(u"frmPedCompra"_s, [](QWidget *parent) { return new TfrmPedCompra(parent); });
    // The global is set before the return, so a caller holding the module can already rely on
    // dmRecProduto; during the constructor it still has its earlier value.
    RegistraObjeto(u"dmRecProduto"_s, [](QObject *owner) {
        auto *dm = new TdmRecProduto(owner);
        dmRecProduto = dm;
        return dm;
    });
    RegistraObjeto(u"dmAchaRecProduto"_s, [](QObject *owner) {
        auto *dm = new TdmAchaRecProduto(owner);
        dmAchaRecProduto = dm;
        return dm;
    });
    // The screen needs a QWidget parent, so an owner that is null or not a widget becomes a null
    // parent. The isWidgetType test is what makes the static_cast valid; the other screens
    // registered through RegistraObjeto repeat it.
    RegistraObjeto(u"frmAchaRecProduto"_s, [](QObject *owner) {
        auto *f = new TfrmAchaRecProduto(owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr);
        frmAchaRecProduto = f;
        return f;
    });
    RegistraObjeto(u"frmBuscaPedidos"_s, [](QObject *owner) {
        auto *f = new TfrmBuscaPedidos(owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr);
        frmBuscaPedidos = f;
        return f;
    });
    RegistraObjeto(u"Dmsugcom"_s, [](QObject *owner) {
        auto *dm = new TDmsugcom(owner);
        Dmsugcom = dm;
        return dm;
    });
    RegistraObjeto(u"Frmsugcom"_s, [](QObject *owner) {
        auto *f = new TFrmsugcom(owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr);
        Frmsugcom = f;
        return f;
    });
    RegistraObjeto(u"dmDigitacaoAtacado"_s, [](QObject *owner) { return new TdmDigitacaoAtacado(owner); });
    RegistraObjeto(u"frmDigitacaoAtacado"_s, [](QObject *owner) {
        return new TfrmDigitacaoAtacado(owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr);
    });
    RegistraObjeto(u"frmParcela"_s, [](QObject *owner) {
        auto *f = new TfrmParcela(owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr);
        frmParcela = f;
        return f;
    });
    RegistraObjeto(u"dmAchaPed"_s, [](QObject *owner) {
        auto *dm = new TdmAchaPed(owner);
        dmAchaPed = dm;
        return dm;
    });
    RegistraObjeto(u"frmAchaPed"_s, [](QObject *owner) {
        auto *f = new TfrmAchaPed(owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr);
        frmAchaPed = f;
        return f;
    });
    RegistraFormulario(u"frmRecProduto"_s, [](QWidget *parent) { return new TfrmRecProduto(parent); });
}
