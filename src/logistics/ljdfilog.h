// The logistics filter's data: the names of the customer and of the driver typed as criteria,
// read on the session's shared database.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class Query;

class TdmFiltroLogistica : public QObject {
    Q_OBJECT
public:
    explicit TdmFiltroLogistica(QObject *parent = nullptr);
    ~TdmFiltroLogistica() override;

    // The statement of a name query: NOMCLI of the partner :FILCLI + :CODCLI.
    static const QStringList &SQLNome();
    // Reopens a name query for the partner FILCLI + CODCLI; its NOMCLI, empty when none.
    static QString AbreNome(Query &consulta, const QString &filcli, const QString &codcli);

    Query *qr_Par;   // the customer's NOMCLI
    Query *qr_Mot;   // the driver's NOMCLI
};
extern TdmFiltroLogistica *dmFiltroLogistica;
