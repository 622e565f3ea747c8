// Registers the screens and data modules of sales and fiscal documents in the program's form factory.
#pragma once

void RegisterDocumentsForms();
