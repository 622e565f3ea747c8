#include "stock/stock_forms.h"

#include "shell/ljfabricaformularios.h"
#include "stock/ljdlote.h"
#include "stock/ljfhismov.h"
#include "stock/ljfsalest.h"

using namespace Qt::StringLiterals;

void RegisterStockForms()
{
    RegistraObjeto(u"dmLote"_s, [](QObject *owner) { return new TdmLote(owner); });
    RegistraFormularioSaldoEstoque();
    RegistraFormularioHistoricoMovimentacao();
}
