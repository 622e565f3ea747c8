// TdmGrupoNf: the data of the NF group dialog. The notes found (one row per sale, with its
// customer, delivery address, region and nature, and the mark the user ticks, held in memory
// and never written), the regions, series and natures the filters offer and the customer's
// name. On the shared database "Geral".
#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

class Connection;
class Query;

// The filters switched on in the dialog; a filter left off stays empty.
struct FiltrosGrupoNf {
    QString filial;                    // VEN.CODFIL
    bool regiao = false;               // REG.CODTAB = codigoRegiao (none found: no note)
    std::optional<int> codigoRegiao;
    QString filcli, codcli;            // the customer, both filled
    QString serie;                     // VEN.CODSER
    bool semRomaneio = false;          // no active manifest line holds the note
    QDate inicio, fim;                 // the day range of VEN.DATHOR, both valid
    QString cepInicial, cepFinal;      // postal code followed by its street suffix, as text
    std::optional<int> natureza;       // VEN.CODNAT
};

class TdmGrupoNf : public QObject {
    Q_OBJECT
public:
    explicit TdmGrupoNf(QObject *parent = nullptr);   // on the shared database
    TdmGrupoNf(Connection &connection, QObject *parent = nullptr);
    ~TdmGrupoNf() override;

    // The notes found: MARCADO ("F" as read, "T" when ticked), VEN.CODFIL, CODSER, NUMECF,
    // NUMNOT, VLRLIQ, CLI.NOMCLI, ENDE.CODCEP, CODLOG, REG.REGIAO, VEN.SEQUEN, NAT.NATURE,
    // CLI.FILCLI, CODCLI, ULTNOM, ENDE.ENDERE, NUMERO, BAIRRO, NOMCID, SIGEST, VEN.DATHOR.
    // The sales of the consumer partner of TT_CFG are never listed. Cached updates: the marks
    // stay in memory.
    Query *qr_DinGrupo;
    // REGIAO of the active regions by name; CODSER of the series; CODTAB and NATURE of the
    // natures by name; NOMCLI and ULTNOM of the customer (:FILCLI, :CODCLI).
    Query *qrRegiao;
    Query *qrSerie;
    Query *qrNatureza;
    Query *qrCliente;

    // Rebuilds the notes' statement for the filters (closed).
    void MontaPesquisa(const FiltrosGrupoNf &filtros);
    // CODTAB of the first region whose name is LIKE the text.
    std::optional<int> CodigoRegiao(const QString &texto) const;
    // "NOMCLI ULTNOM" of the customer, empty when there is none.
    QString NomeCliente(const QString &filcli, const QString &codcli);

private:
    Connection &connection_;
};
extern TdmGrupoNf *dmGrupoNf;
