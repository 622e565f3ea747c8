// The data module of the supplier-tax recalculation: the queue groups, the TT_IFC rows a
// queued change reaches (text built by the screen), the simulated supplier price of a grade
// item and the work query of look-ups and statements, all on the session connection.
#pragma once
#include <QObject>

class Query;

class TdmAtualizaIFC : public QObject {
    Q_OBJECT
public:
    explicit TdmAtualizaIFC(QObject *owner = nullptr);
    ~TdmAtualizaIFC() override;

    Query *qr_IFC;        // TT_IFC rows with their supplier taxes, branch, product and supplier
    Query *qr_MIFC;       // queue groups (ORIGEM, REGIST)
    Query *qr_Auxiliar;   // look-ups and statements
    Query *qr_PXF;        // simulated supplier price of a grade item and supplier (the row query
                          // carries it as PXF_*: a run does not ask it row by row)
    Query *qr_DFRE;       // a freight table (CODTAB)
};

// The fixed lines the row query of the recalculation is built from.
extern const char *const kSqlIFCSelecao;
