/*
 * Asks Qt for the system's default printer; one that is null or has an empty name counts as no
 * printer.
 */
#include "foundation/ljufuncoesimpressora.h"

#include <QPrinterInfo>

bool TFuncoesImpressora::ExisteImpressoraPadrao()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    return !printer.isNull() && !printer.printerName().isEmpty();
}
