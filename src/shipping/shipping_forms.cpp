#include "shipping/shipping_forms.h"

#include "shipping/ljfetqpr.h"

void RegisterShippingForms()
{
    RegistraFormulariosEtiquetas();
}
