// Row arrays: a list of rows, each row a list of values, held in one QVariant
// (an invalid QVariant is the empty matrix).
#pragma once
#include <QChar>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Appends a row of values and returns its index (0 for the first row of an empty matrix).
int AdicionaLinhaArrayVariant(QVariant &matriz, const QVariantList &valores);

// Clears the matrix and appends each piece of the text between delimiters as a one-value
// row, with its leading blanks removed (trailing blanks kept). An empty last piece is dropped.
void TextoParaArrayVariant(const QString &texto, QChar delimitador, QVariant &matriz);
