#include "documents/documents_forms.h"

#include "documents/ljdhiorc.h"
#include "documents/ljfimpaut.h"
#include "shell/ljfabricaformularios.h"

void RegisterDocumentsForms()
{
    RegistraFormularioImpressaoAutomatica();
    RegistraObjeto(QStringLiteral("dmHistoricoOrcamento"),
                   [](QObject *owner) { return new TdmHistoricoOrcamento(owner); });
}
