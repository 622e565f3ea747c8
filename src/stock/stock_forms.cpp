#include "stock/stock_forms.h"

#include "shell/ljfabricaformularios.h"
#include "stock/ljdlote.h"
#include "stock/ljflotes.h"

using namespace Qt::StringLiterals;

void RegisterStockForms()
{
    RegistraObjeto(u"dmLote"_s, [](QObject *owner) { return new TdmLote(owner); });
    RegistraFormulario(u"frmLotes"_s, [](QWidget *parent) { return new TfrmLotes(nullptr, parent); });
}
