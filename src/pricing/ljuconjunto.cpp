/*
 * Builds the set's key once, at construction; each piece is dereferenced, so none may be null.
 */
#include "pricing/ljuconjunto.h"
#include "pricing/ljuhardware.h"
#include "pricing/ljuitemfiscal.h"

#include <QString>
#include <QStringList>

TConjunto::TConjunto(std::initializer_list<const THardware *> pecas)
{
    QStringList chaves;
    for (const THardware *peca : pecas)
        chaves << peca->Item->Item;
    Chave = chaves.join(QLatin1Char('|'));
}
