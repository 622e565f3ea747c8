/*
 * Provides one query with typed columns and no rows, and publishes the first living instance
 * through a global pointer.
 */
#include "logistics/ljdconca.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>

using namespace Qt::StringLiterals;

TdmConteudoCarga *dmConteudoCarga = nullptr;

TdmConteudoCarga::TdmConteudoCarga(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmConteudoCarga"_s);
    qr_Imprimir = new Query(nullptr, this);
    qr_Imprimir->setObjectName(u"qr_Imprimir"_s);
    // The casts fix each column's type and width, which no row could supply because the condition
    // is never true.
    qr_Imprimir->SQL().Assign({
        u"SELECT CAST('F' AS CHAR(1)) AS \"Imprimir\", CAST(NULL AS VARCHAR(14)) AS \"Nº Carga\","_s,
        u"       CAST(NULL AS VARCHAR(7)) AS \"Placa\", CAST(NULL AS VARCHAR(64)) AS \"Motorista\","_s,
        u"       CAST(NULL AS NUMERIC(15,2)) AS \"Volume\", CAST(NULL AS NUMERIC(15,4)) AS \"Peso\""_s,
        u"  FROM TT_USU"_s,
        u" WHERE 1 = 0"_s,
    });
    if (!dmConteudoCarga)
        dmConteudoCarga = this;
}

TdmConteudoCarga::~TdmConteudoCarga()
{
    if (dmConteudoCarga == this)
        dmConteudoCarga = nullptr;
}

void TdmConteudoCarga::AbreLista()
{
    // Closed first, so the connection is not changed under an open query and Open runs the SQL
    // again.
    qr_Imprimir->Close();
    qr_Imprimir->SetConnection(&SharedDatabase());
    qr_Imprimir->Open();
}
