// Registers the product registration's screens and data modules in the form factory.
#pragma once

void RegisterProductsForms();
