// TdmRomaneio: the data of the load manifest screen. The manifest's header (TT_ROM, with its
// closing time DATFEC and the NOVO mark of a manifest being created), its note lines (TT_IRO
// with the sale, customer and address shown beside each line), the names of the driver, the
// carrier and the creating user, and the two update objects that write header and lines. All
// of it on the shared database "Geral"; header and lines hold their changes as cached updates
// until the save writes them.
#pragma once
#include <QObject>
#include <QString>

class Connection;
class Query;
class TLOJARAUpdateSQL;

// The orders of the lines ("Ordem (Notas Fiscais):"); -1 when none is chosen.
enum OrdemItensRomaneio {
    kOrdemRegiaoFilialDocumento = 0,   // "Região, Filial, Documento"
    kOrdemRegiaoCliente = 1,           // "Região, Cliente"
    kOrdemCliente = 2,                 // "Cliente"
    kOrdemDataFilialDocumento = 3,     // "Data Venda, Filial, Documento"
};

class TdmRomaneio : public QObject {
    Q_OBJECT
public:
    explicit TdmRomaneio(QObject *parent = nullptr);   // on the shared database
    TdmRomaneio(Connection &connection, QObject *parent = nullptr);
    ~TdmRomaneio() override;

    // Every column of the TT_ROM row of (:CODFIL, :SEQUEN), NOVO ("F" as read) and DATFEC: the
    // latest "STATUS: DE A PARA F" / "STATUS: DE E PARA F" message of TL_ROM, else DATOPE.
    Query *qrRomaneio;
    // The lines of (:CODFIL, :SEQUEN): every TT_IRO column, the sale's series, ECF, number,
    // document, date and net value, the customer's names, address 1 and its region.
    Query *qrItem;
    // Names of the driver and the carrier (:FILCLI, :CODCLI) and the creator's nickname.
    Query *qrMotorista;
    Query *qrTransporte;
    Query *qrUsuario;
    TLOJARAUpdateSQL *upRomaneio;
    TLOJARAUpdateSQL *upItem;

    // The statement of the lines for an order (OrdemItensRomaneio, -1 none chosen).
    void MontaItens(int ordem);
    static QString OrdenacaoItens(int ordem);
    // (Re)opens the header, the lines and the names for a key; the key is used as given.
    void AbreRomaneio(const QString &codfil, const QString &sequen);
    void AbreItens(const QString &codfil, const QString &sequen);
    void AbreMotorista(const QString &filcli, const QString &codcli);
    void AbreTransporte(const QString &filcli, const QString &codcli);
    void AbreUsuario(const QString &filusu, const QString &codusu);
    // Closes every query of the module.
    void FechaTudo();

    // The next manifest number: the next value of SQROM, read on the main window's scratch
    // query and right-aligned with blanks to 10 characters.
    static QString ProximoNumero();
    // True when TT_VEI holds the plate for the carrier (the codes compared trimmed).
    bool VeiculoDaTransportadora(const QString &placa, const QString &filtra, const QString &codtra) const;
    // The other manifest that holds the sale on an active line ("branch/number", both trimmed),
    // or an empty text.
    QString RomaneioDaVenda(const QString &filven, const QString &seqven, const QString &codfil,
                            const QString &sequen) const;

private:
    Connection &connection_;
};
extern TdmRomaneio *dmRomaneio;
