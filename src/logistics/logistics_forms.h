// Registers the screens, dialogs and data modules of the delivery logistics in the program's
// form factory.
#pragma once

void RegisterLogisticsForms();
