// Printer services.
#pragma once

class TFuncoesImpressora {
public:
    // True when the system has a usable default printer.
    static bool ExisteImpressoraPadrao();
};
