// TdmRomaneio: the data of the load manifest screen. The manifest's header (TT_ROM, with its
// closing time DATFEC and the NOVO mark of a manifest being created), its note lines (TT_IRO
// with the sale, customer and address shown beside each line), the names of the driver, the
// carrier and the creating user, and the two update objects that write header and lines; the
// reads that verify a typed note, the change log of the lines and the rows of the printed
// manifest. All of it on the shared database "Geral"; header and lines hold their changes as
// cached updates until the save writes them.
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
    // document, date and net value, the customer's names, address 1 (of the customer's
    // branch) and its region: one row per stored line.
    Query *qrItem;
    // Names of the driver and the carrier (:FILCLI, :CODCLI) and the creator's nickname.
    Query *qrMotorista;
    Query *qrTransporte;
    Query *qrUsuario;
    TLOJARAUpdateSQL *upRomaneio;
    TLOJARAUpdateSQL *upItem;
    // The sale of a typed note: SEQUEN, CODFIL, CODSER, NUMECF, NUMNOT of TT_VEN for
    // (:FILVEN, :CODSER, :NUMECF, :NUMNOT).
    Query *qrVenda;
    // The manifests (CODFIL, SEQUEN, FLGEST) holding a line of the sale (:FILVEN, :SEQVEN).
    Query *qrBuscaRomaneio;
    // What a line shows of its sale (:FILVEN, :SEQVEN): the customer, the delivery address and
    // its region, the day, the net value, the document and its series, ECF and number.
    Query *qrBuscaVenda;
    // The change log of the manifest's lines (:CODFIL, :SEQUEN), newest first: DATOPE, the
    // first 255 characters of MSGLOG, the user's APEUSU, FILVEN, SEQVEN, SEQCAN.
    Query *qrLog;
    // One row per sale on the printed manifest (:codfil, :sequen): the sale's counted
    // quantity and value, the returned quantity, the line, the document, the delivery address,
    // the customer and the region; a sale with nothing left to deliver is left out.
    Query *qrRelatorio;

    // The statement of the lines for an order (OrdemItensRomaneio, -1 none chosen).
    void MontaItens(int ordem);
    static QString OrdenacaoItens(int ordem);
    // (Re)opens the header, the lines and the names for a key; the key is used as given.
    void AbreRomaneio(const QString &codfil, const QString &sequen);
    void AbreItens(const QString &codfil, const QString &sequen);
    void AbreMotorista(const QString &filcli, const QString &codcli);
    void AbreTransporte(const QString &filcli, const QString &codcli);
    void AbreUsuario(const QString &filusu, const QString &codusu);
    void AbreVenda(const QString &filven, const QString &codser, const QString &numecf, const QString &numnot);
    void AbreBuscaRomaneio(const QString &filven, const QString &seqven);
    void AbreBuscaVenda(const QString &filven, const QString &seqven);
    void AbreLog(const QString &codfil, const QString &sequen);
    // The statement of the printout for an order (OrdemItensRomaneio, -1 none chosen), opened
    // for a manifest.
    void MontaRelatorio(int ordem);
    static QString OrdenacaoRelatorio(int ordem);
    void AbreRelatorio(const QString &codfil, const QString &sequen);
    // Closes every query of the module.
    void FechaTudo();
    // The database the module reads and the save writes.
    Connection &Conexao() const { return connection_; }

    // The next manifest number: the next value of SQROM, read on the main window's scratch
    // query and right-aligned with blanks to 10 characters.
    static QString ProximoNumero();
    // True when TT_VEI holds the plate for the carrier (the codes compared trimmed).
    bool VeiculoDaTransportadora(const QString &placa, const QString &filtra, const QString &codtra) const;
    // The other manifest that holds the sale on an active line ("branch/number", both trimmed),
    // or an empty text.
    QString RomaneioDaVenda(const QString &filven, const QString &seqven, const QString &codfil,
                            const QString &sequen) const;

    // True when the manifest (codfil, sequen) holds a stored line of the sale, in any state.
    bool VendaGuardadaNoRomaneio(const QString &codfil, const QString &sequen, const QString &filven,
                                 const QString &seqven) const;

    // What another station changed since the manifest was opened, among the rows the save
    // writes: the stored header and every stored line the save changes are locked and compared
    // with the values read. Run inside the save's transaction, so nobody changes them until it
    // ends.
    struct Conflito {
        bool cabecalho = false;   // the header changed
        int linha = 0;            // else the line (1-based in qrItem) that changed or is gone; 0 none
        bool Existe() const { return cabecalho || linha > 0; }
    };
    Conflito ConfereOutrasEstacoes();

private:
    Connection &connection_;
};
extern TdmRomaneio *dmRomaneio;
