/*
 * Sets up the shared chart page with the caption and flag of the line version.
 */
#include "stock/ljfimplin.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TFrmimpLin::TFrmimpLin(TDmhispro &dados, const QString &referencia, QObject *parent)
    : TFrmimpGrafico(dados, referencia, true, Caption, parent)
{
    setObjectName(u"FrmimpLin"_s);
}
