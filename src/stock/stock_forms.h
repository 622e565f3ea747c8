// Registers the data modules and dialogs of the stock in the program's form factory.
#pragma once

void RegisterStockForms();
