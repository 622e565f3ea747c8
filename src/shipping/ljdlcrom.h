// TdmAchaRomaneio: the data of the manifest search. The result (its statement built by the
// dialog at each search), the names of the driver, carrier and customer chosen in the filters,
// the grade item of the product filter and a query for one-off reads.
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmAchaRomaneio : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaRomaneio(QObject *parent = nullptr);   // on the shared database
    TdmAchaRomaneio(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaRomaneio() override;

    // The manifests found (every TT_ROM column and the observation as plain text).
    Query *qu_DinAchaRom;
    // FILCLI, CODCLI, NOMCLI, ULTNOM of the partner (:FILCLI, :CODCLI).
    Query *qu_Motorista;
    Query *qu_Transport;
    Query *qu_Parceiro;
    // The TT_GRA row of the reference :REFPRO.
    Query *qu_Grade;
    Query *qu_Rascunho;
};
extern TdmAchaRomaneio *dmAchaRomaneio;
