/*
 * Ties the names of the stock's data modules and dialogs to lambdas that build them, so that no
 * object is made here: each is constructed when its lambda is called, with the owner or parent the
 * caller gives.
 */
#include "stock/stock_forms.h"

#include "shell/ljfabricaformularios.h"
#include "stock/ljdacpro.h"
#include "stock/ljdinvab.h"
#include "stock/ljdinven.h"
#include "stock/ljdlcinv.h"
#include "stock/ljflcinv.h"
#include "stock/ljdlote.h"
#include "stock/ljfcoletor.h"
#include "stock/ljfhismov.h"
#include "stock/ljfhispro.h"
#include "stock/ljfinven.h"
#include "stock/ljflcto.h"
#include "stock/ljflotes.h"
#include "stock/ljfsalest.h"
#include <QObject>
#include <QWidget>

using namespace Qt::StringLiterals;

void RegisterStockForms()
{
    // The lambdas capture nothing and return a new object at each call; the name string is the
    // key, so it must match what callers ask for.
    RegistraObjeto(u"dmLote"_s, [](QObject *owner) { return new TdmLote(owner); });
    RegistraFormulario(u"frmLotes"_s, [](QWidget *parent) { return new TfrmLotes(nullptr, parent); });
    RegistraObjeto(u"dmInventario"_s, [](QObject *owner) { return new TdmInventario(owner); });
    RegistraObjeto(u"dmAcaoProd"_s, [](QObject *owner) { return new TdmAcaoProd(owner); });
    RegistraObjeto(u"dmInventarioAberto"_s, [](QObject *owner) { return new TdmInventarioAberto(owner); });
    RegistraFormulario(u"frmInventario"_s, [](QWidget *parent) { return new TfrmInventario(parent); });
    RegistraObjeto(u"dmAchaInv"_s, [](QObject *owner) { return new TdmAchaInv(owner); });
    RegistraFormulario(u"frmAchaInv"_s, [](QWidget *parent) { return new TfrmAchaInv(parent); });
    // These five forms register through functions of their own, with no lambda here.
    RegistraFormularioSaldoEstoque();
    RegistraFormularioHistoricoMovimentacao();
    RegistraFormularioHistoricoProduto();
    RegistraFormularioLancamento();
    RegistraFormularioColetor();
}
