/*
 * Grows a matrix held in a QVariant row by row, and splits delimited text into one-value rows
 * through the same append.
 */
#include "foundation/ulvariant.h"
#include <QString>
#include <QVariant>

int AdicionaLinhaArrayVariant(QVariant &matriz, const QVariantList &valores)
{
    QVariantList linhas = matriz.isValid() ? matriz.toList() : QVariantList();
    // Wrapped in a QVariant to stay one nested row; a bare list would have its values appended
    // separately.
    linhas.append(QVariant(valores));
    matriz = linhas;
    return int(linhas.size()) - 1;
}

void TextoParaArrayVariant(const QString &texto, QChar delimitador, QVariant &matriz)
{
    matriz = QVariant();
    QString copia = texto;
    while (!copia.isEmpty()) {
        // With ';', " a; b;" gives the rows "a" and "b".
        const int pos = copia.indexOf(delimitador);
        QString parte;
        if (pos < 0) {
            parte = copia;
            copia.clear();
        } else {
            parte = copia.left(pos);
            copia.remove(0, pos + 1);
        }
        int inicio = 0;
        while (inicio < parte.size() && parte.at(inicio).unicode() <= ' ')
            ++inicio;
        AdicionaLinhaArrayVariant(matriz, {parte.mid(inicio)});
    }
}
