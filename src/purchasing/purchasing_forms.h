// Registers the data modules and screens of purchasing in the program's form factory.
#pragma once

void RegisterPurchasingForms();
