// TDmConsultaNota: the data of the sale-document maintenance screen, created once at start-up
// and shared with the correction-letter dialog. The header `Venda` (one document by branch,
// ECF, series, number and reduction counter, with the texts and figures the screen shows)
// keeps its changes in the cache until the save writes them through the header's statement;
// the customer's addresses feed the three address combos; the indicator's name; the detail
// tabs (items, instalments with their cheques and current-account postings, custom fields,
// change log, authorisations, card operations, salespeople, billed sales, correction letters);
// the checks and the one transaction of the save; the data of the second copy's print.
#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;
class Query;
class TLOJARAUpdateSQL;

// The kit choice of the items: "Itens", "Headers", "Impresso".
enum class EscolhaKit { Itens = 0, Headers = 1, Impresso = 2 };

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
    // The sale's instalments: the readable listing of the receivables from the data dictionary.
    Query *qrDin_Parcelas;
    // The custom fields of the sale (TP_VEN), read-only.
    Query *qrNotaTP;
    // The change log (TL_VEN) with the user and the access row.
    Query *qr_Log;
    // The supervisor authorisations of the sale and of the DAVs of its items; rebuilt at each load.
    Query *qr_Aut;
    // The card operations received for the sale.
    Query *qr_Ope;
    // The additional salespeople (TT_VDD rows of kind 'O'); cached updates through upVendedores.
    Query *qrVendedores;
    // The sales whose postings a billing document (series "CC") invoiced.
    Query *qrVendasFaturadas;
    // The correction letters of the sale; a new letter is appended by the letter dialog.
    Query *qrCartaConsulta;
    // The cheque of an instalment, as the dictionary describes it.
    Query *qrDetalheCheque;

    // The second copy's print.
    Query *qr_fil;            // the issuer: the branch and its own partner's address
    Query *qr_Consulta_SAV;   // additional services sold (for layout files)
    Query *qrCliente;         // the recipient with its addresses
    Query *qrRec1;            // the live instalments
    Query *qrRec2;            // instalments 2, 5, 8, ..., 29 (for layout files)
    Query *qrRec3;            // instalments 3, 6, 9, ..., 30 (for layout files)
    Query *qrBaseICMS;        // the ICMS base of the goods
    Query *qrTra;             // the carrier
    Query *qrItensPedido;     // the printed items; rebuilt for the order

    TLOJARAUpdateSQL *upVenda;
    TLOJARAUpdateSQL *upLanca;
    TLOJARAUpdateSQL *upVendedores;
    TLOJARAUpdateSQL *upItens;
    TLOJARAUpdateSQL *upCarta;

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
    // Whether the vehicle of that plate (the first TT_VEI row with it) is the customer's.
    bool PlacaDoCliente(const QString &placa, const QString &filcli, const QString &codcli);
    // Reads the customer into qrBusca; true when it exists.
    bool BuscaCliente(const QString &filcli, const QString &codcli);
    // Every series (TD_SER.CODSER), upper case, in order.
    QStringList Series();
    // MULT_VENDEDORES ('T') and SISDFE of TT_CFG, read through the shared work query.
    void LeConfiguracao(bool &multiplosVendedores, QString &sisdfe);
    // Reopens the commissions of the sale (FLGEST 'C' where it is not); the rows changed.
    int ReabreComissoes(const QString &codfil, const QString &sequen);

    // ---- detail tabs (ljdconnot_abas.cpp); each for the sale in the header

    // Builds the items' statement for the kit choice and opens it; the columns the screen may
    // change are CODENQ, CODCES and the salesperson USUVDD, every other is read-only.
    void MontaItens(EscolhaKit kit);
    // The display formats of the items' values.
    void FormataItens();
    // The instalments (the statement replaced only when it changed) and their formats.
    void AbreParcelas();
    void AbreOperacoes();
    void AbreVendedores();
    void AbrePersonalizados();
    void AbreVendasFaturadas();
    void AbreLog();
    void MontaAutorizacoes();
    void AbreCartas();
    // "Nota Fiscal <ECF> - <series>/<number> emitida na filial <branch> está relacionada a esta"
    // for the related billing document (SEQFAT), empty when the sale has none or it is missing.
    QString TextoNotaRelacionada();
    // The current instalment's postings (by instalment, or by sale when the instalment or its
    // sub-instalment is blank) or cheques; true when it has a cheque.
    bool FiltraParcela();
    // Opens the cheque of the current instalment in qrDetalheCheque; false when it has none.
    bool AbreDetalheCheque();
    // A salesperson of domain list 55 (branch 3 characters + code) into the row's FILVDD/CODVDD.
    static void DefineVendedor(Query &q, const QString &chave, const char *filial, const char *codigo);

    // ---- save (ljdconnot.cpp)

    // Whether the salespeople, the indicator or its commission changed since the load.
    bool ComissaoAlterada() const;
    // Commissions of the sale already paid or authorised (FLGEST 'P' or '2').
    int ComissoesPagas();
    // The first postings' fault (no document, no account type, no value), empty when none.
    QString LancamentoIncompleto();
    // The items whose IPI legal framework contradicts their IPI tax situation, one line each.
    QString InconsistenciaIPI();
    // Writes everything in one transaction on the module's connection: the commissions
    // reopened (when asked), then the header, the postings, the salespeople and the items
    // through their statements, each row only while it still holds what was read (a row
    // another station changed or removed raises ENotaAlterada). Any error rolls everything
    // back and is raised; the changes stay in the caches for another try.
    void Grava(bool reabreComissoes);
    // Records the letter appended to qrCartaConsulta through the connection given, in a
    // transaction of its own; the appended row is then dropped and the letters reopened.
    void GravaCarta(Connection &conexao);

    // ---- second copy (ljdconnot_impressao.cpp)

    // Opens the issuer of the branch and the additional services of the sale.
    void AbreEmitente(const QString &filial);
    // Prepares the print's data of the sale in the header; alphabetical orders the items by name.
    void ConfigRelatorio(bool alfabetica);

    // What the user changed since the load: the header's values against those the load left
    // (the load itself may store an address), and pending or unposted changes of the postings,
    // the items and the salespeople.
    void GuardaEstadoCarregado();
    bool DocumentoAlterado() const;
    // A header column's value as the load left it (null before a load).
    QVariant ValorCarregado(const QString &campo) const;

private:
    Query *CriaQuery(const QString &nome, const QString &sql);
    void CriaQueriesAbas();
    void CriaQueriesImpressao();
    QString Chave(const char *campo) const;
    // Reopens a query for a two-part key; the sale's key as :CODFIL and :SEQUEN.
    static void Reabre(Query &q, const QString &nome1, const QString &valor1, const QString &nome2,
                       const QString &valor2);
    static void Reabre(Query &q, const QString &codfil, const QString &sequen);

    Connection *conexao_;
    QVector<QVariant> carregado_;
};

// The program's instance (created at start-up; the screen creates one when none exists).
extern TDmConsultaNota *DmConsultaNota;
