// Registers the screens and data modules of the sales and fiscal documents in the program's
// form factory.
#pragma once

void RegisterDocumentsForms();
