#include "documents/documents_forms.h"

#include "documents/ljfconnot.h"

void RegisterDocumentsForms()
{
    RegistraFormulariosConsultaNota();
}
