/*
 * Calls three registration functions in turn, then registers TdmHistoricoOrcamento by its text
 * name, with a lambda that builds a new instance for the owner it is given.
 */
#include "documents/documents_forms.h"

#include "documents/ljdhiorc.h"
#include "documents/ljfconnot.h"
#include "documents/ljfhiorc.h"
#include "documents/ljfimpaut.h"
#include "shell/ljfabricaformularios.h"
#include <QObject>
#include <QString>

void RegisterDocumentsForms()
{
    RegistraFormulariosConsultaNota();
    RegistraFormularioImpressaoAutomatica();
    RegistraFormularioHistoricoOrcamento();
    RegistraObjeto(QStringLiteral("dmHistoricoOrcamento"),
                   [](QObject *owner) { return new TdmHistoricoOrcamento(owner); });
}
