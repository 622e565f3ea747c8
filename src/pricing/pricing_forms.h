// Registers the pricing subsystem's screens and data modules in the form factory.
#pragma once

void RegisterPricingForms();
