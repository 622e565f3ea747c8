// Registers the screens of picking, labels and shipping in the program's form factory.
#pragma once

void RegisterShippingForms();
