// TDmConsultaNota: the data of the sale-document maintenance screen, created once at start-up
// and shared with the correction-letter dialog. The header `Venda` (one document by branch,
// ECF, series, number and reduction counter, with the texts and figures the screen shows)
// keeps its changes in the cache until the save writes them through the header's statement;
// the customer's addresses feed the three address combos; the indicator's name, the cheques
// and the current-account postings of the sale; the sale's items are rebuilt at every load.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QVariant>

class Connection;
class Query;
class TLOJARAUpdateSQL;

class TDmConsultaNota : public QObject {
    Q_OBJECT
public:
    // On the session's shared database (DBGeral).
    explicit TDmConsultaNota(QObject *owner = nullptr);
    TDmConsultaNota(Connection &conexao, QObject *owner);
    ~TDmConsultaNota() override;

    Connection &Conexao() const { return *conexao_; }

    // The header: TT_VEN with its computed columns; cached updates through upVenda.
    Query *Venda;
    // The customer's addresses, one list per address combo (same statement).
    Query *qrEndEnt;
    Query *qrEndFat;
    Query *qrEndCob;
    // The indicator's names (TV_PAR).
    Query *qr_Parceiro;
    // A customer by its key (NOMCLI, ULTNOM), for the customer assignment.
    Query *qrBusca;
    // The cheques of the sale's receivables, read-only.
    Query *qrCheques;
    // The current-account postings of the sale; cached updates through upLanca.
    Query *qrLanca;
    // The sale's items; its statement is built at each load for the kit choice.
    Query *qrDin_Itens;

    TLOJARAUpdateSQL *upVenda;
    TLOJARAUpdateSQL *upLanca;
    TLOJARAUpdateSQL *upVendedores;
    TLOJARAUpdateSQL *upItens;

    // Opens the header of the document (series padded on the right with blanks to 2, number
    // on the left to 6, as stored) and sets the display formats. Empty when no document of that
    // key and counter has its operator, salesperson, payment plan, customer, nature, series and
    // business unit.
    void AbreVenda(const QString &codfil, const QString &numecf, const QString &codser, const QString &numnot,
                   int cntRo);
    // The display formats of the header's values.
    void FormataVenda();
    // Reopens an address list with the addresses of the customer.
    void AbreEnderecos(Query &lista, const QString &filcli, const QString &codcli);
    // Reopens the indicator's names for its key.
    void AbreIndicador(const QString &filgui, const QString &codgui);
    // Reopens the cheques and the postings of the sale in the header.
    void AbreCheques();
    void AbreLancamentos();
    // True when any posting of the sale is in state "P" (the filter switched off to look); the
    // filter is on again afterwards.
    bool ExisteLancamentoProcessado();
    // The columns of the postings the user may change, from the current posting: at a load
    // TIPCCC with permission 196, NUMDOC, VLRLAN, COMPLE and PLACAS with 196 or 197, neither
    // on a posting in "P"; on an instalment change only with at least one posting, TIPCCC with
    // 196 and the others without a permission, neither on a posting in "P". Every other
    // column is read-only.
    void DefineColunasEditaveisLancamento(bool mudancaParcela);
    // Reads the customer into qrBusca; true when it exists.
    bool BuscaCliente(const QString &filcli, const QString &codcli);
    // Every series (TD_SER.CODSER), upper case, in order.
    QStringList Series();
    // MULT_VENDEDORES ('T') and SISDFE of TT_CFG, read through the shared work query.
    void LeConfiguracao(bool &multiplosVendedores, QString &sisdfe);
    // Reopens the commissions of the sale (FLGEST 'C' where it is not); the rows changed.
    int ReabreComissoes(const QString &codfil, const QString &sequen);

    // What the user changed since the load: the header's values against those the load left
    // (the load itself may store an address), and pending or unposted changes of the postings
    // and the items.
    void GuardaEstadoCarregado();
    bool DocumentoAlterado() const;

private:
    Query *CriaQuery(const QString &nome, const QString &sql);

    Connection *conexao_;
    QVector<QVariant> carregado_;
};

// The program's instance (created at start-up; the screen creates one when none exists).
extern TDmConsultaNota *DmConsultaNota;
