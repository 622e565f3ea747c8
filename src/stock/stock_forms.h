// Registers the data modules of the stock in the program's form factory.
#pragma once

void RegisterStockForms();
