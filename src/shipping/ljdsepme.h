// TdmSeparacaoMer: the data of the picking and goods-checking screen. It reads the document a
// picker asks for (a sales note, a DAV or a restock order), creates the document's delivery items
// the first time it is opened, and holds its picking lines: one cached query per document kind,
// all returning the same fields, whose changes reach TT_IVO only as the delivery item's state.
// Every typed key reaches the server as a bound parameter.
#pragma once
#include "platform/exception.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class Connection;

class Query;
class TLOJARAUpdateSQL;

// The document kinds of the picking screen.
enum class TipoDocumento { Nenhum, Nota, Pedido, Reposicao };

// The key of a sales note: branch, ECF, series and number as stored (number right-aligned with
// blanks to 6), and SEQUEN once the note was found.
struct ChaveNota {
    QString codfil, numecf, codser, numnot;
    QString sequen;
};
// The key of a DAV: branch, type and number zero-padded to 8.
struct ChavePedido {
    QString codfil, tipped, numped;
};
// The key of a restock order: branch and number right-aligned with blanks to 8.
struct ChaveReposicao {
    QString codfil, numped;
};

// What SituacaoDocumento finds of a loaded document.
enum class SituacaoDoc { Aberto, Parcial, Encerrado, Cancelado, Encaixotado, Separado, Faturado };
QString TextoSituacao(SituacaoDoc situacao);   // "Aberto", "Parcial", ... as the picker reads it

// Where a document's delivery items have gone beyond picking: the first load a row is on
// ("001/55", branch and number without blanks) and the first volume ("001/77"); empty when none.
struct VinculoDocumento {
    QString carga;
    QString volume;
    bool Vazio() const { return carga.isEmpty() && volume.isEmpty(); }
};

// The re-creation of a note's or a restock order's delivery items, or the cancellation of a
// document's picking, refused: a row is on a load or in a volume, and deleting it would lose
// that link. Nothing was changed.
class EDocumentoVinculado : public Exception {
public:
    explicit EDocumentoVinculado(const VinculoDocumento &v, bool cancelamento = false);
    QString ClassName() const override { return QStringLiteral("EDocumentoVinculado"); }
    VinculoDocumento vinculo;
};

// Restock orders are those of this supplier code.
inline const QString kFornecedorReposicao = QStringLiteral("     0");

// One line of a product as a scan spreads its quantity over it: the delivery item, the line's
// quantity, the quantity declared missing (kept by the screen until the save) and the count
// (CONTEM, or CONFERIDO in goods checking).
struct LinhaContagem {
    QString filvol, sequen;
    double quantidade = 0;
    double emFalta = 0;
    double contagem = 0;
};

// What one scan asks of the product's lines.
struct PedidoContagem {
    double quantidade = 0;     // n of "nX"; negative removes
    bool falta = false;        // the "F" form: declared missing
    bool conferencia = false;  // the count is CONFERIDO, else CONTEM
    bool zera = false;         // a recount: the stored counts start again from nothing
    bool limita = false;       // partial picking: a count above what is open is refused
};

// Spreads a scan over the lines in their order. Adding (or declaring missing) fills each line
// not yet full up to its quantity (count plus missing); removing takes from the lines that have
// a count; what is left when the lines are exhausted is dropped. Only the lines' counts and
// missing quantities change.
void EspalhaContagem(std::vector<LinhaContagem> &linhas, double quantidade, bool falta);
// The quantity still open over the lines: the sum of quantity less count less missing.
double SaldoAContar(const std::vector<LinhaContagem> &linhas);

class TdmSeparacaoMer : public QObject {
    Q_OBJECT
public:
    // The queries work on the shared database (SharedDatabase(), resolved at first use when it
    // does not exist yet), or on the connection given.
    explicit TdmSeparacaoMer(QObject *parent = nullptr);
    explicit TdmSeparacaoMer(Connection &connection, QObject *parent = nullptr);
    ~TdmSeparacaoMer() override;

    // The picking lines of each document kind (cached updates). Fields: the document
    // (CODFIL, NUMNOT, NUMECF, CODSER, FILPAR, CODPAR, DATOPE, the document's state as
    // ORC_FLGEST, VEN_FLGEST or PED_FLGEST, ESTADO), the grade item (DESMAT, ESPMAT, REFPRO,
    // ITEDIV, ITESUB, NOMDIV, NOMSUB, NOMIMG, LOCALI), the stock QTDEST of the work branch, every
    // column of the delivery item with OLD_CONTEM, QTDITE, VLRITE, VLRTOT, VLRSEP, ORDEM,
    // BOOSEPARADO, BUSCAR, BUSCAR_CNF, PRODUTOR, MARCA, IVO_DUPLICADA and, for DAVs, BOOVEN.
    Query *qr_ItemVolumePed;
    Query *qr_ItemVolumeNota;
    Query *qr_ItemVolumeRep;
    // Their update objects: a change writes only FLGEST; an insert writes the delivery item's
    // origin group, counts, user, state, signature, load and missing quantity; a delete by key.
    TLOJARAUpdateSQL *upd_ItemVolumePed;
    TLOJARAUpdateSQL *upd_ItemVolumeNota;
    TLOJARAUpdateSQL *upd_ItemVolumeRep;

    Query *qr_ItemPedido;      // count of the DAV's items of product type 0
    Query *qr_ItemNota;        // count of the note's items of product type 0
    Query *qr_ItemReposicao;   // count of the restock order's items of product type 0
    Query *qr_PedFaturado;     // the DAV, when its state is "E"
    Query *qr_PedSeparado;     // the DAV's delivery items in state "E"
    Query *qr_RepSeparado;     // a delivery item (FILVOL, SEQUEN) when its state is "E"
    Query *qr_cli;             // the DAV's client: NOMCLI
    Query *qr_NomeUsu;         // TT_USU by CODEXT: FILUSU, CODUSU, APEUSU, NOMUSU
    Query *qrConfig;           // TT_CFG.MASK_LOCALI
    Query *qr_atualiza;        // CONTEM of a delivery item (0 stored as NULL)
    Query *qr_atualiza_conferido;   // CONFERIDO of a delivery item (0 stored as NULL)
    Query *qrEstadoPedido;     // TT_ORC.FLGEST of a DAV
    Query *qrNota;             // TT_VEN by its document key: SEQUEN
    Query *qrItensPedidoSemEntrega;   // count of the DAV's items without a delivery item
    Query *qr_Separador;       // the picker by external code and password digests, with PERMIS
    Query *qr_Referencia;      // the grade reference of a barcode, grade or basic reference
    Query *qr_TravaContagem;   // a product's delivery items, locked, with their counts
    Query *qr_Contagens;       // delivery items' counts, read
    Query *qrCaminhoRelatorios;   // TT_CFG.RBPATH, the folder of the report layouts

    // The line query of a kind (null for Nenhum).
    Query *Linhas(TipoDocumento tipo) const;
    // Opens the lines of a document; the stock is that of the branch given.
    void AbreLinhasPedido(const ChavePedido &chave, const QString &filialEstoque);
    void AbreLinhasNota(const ChaveNota &chave, const QString &filialEstoque);
    void AbreLinhasReposicao(const ChaveReposicao &chave, const QString &filialEstoque);
    // Opens the three line queries without rows.
    void AbreLinhasVazias();
    // The number of lines of a kind whatever the query's filter shows.
    int TotalLinhas(TipoDocumento tipo) const;
    // The lines of the kind as stored now differ from those loaded: a delivery item added,
    // removed, its state or its document item's quantity changed (another station saved the
    // document since it was loaded).
    bool LinhasMudaram(TipoDocumento tipo);
    // "Somente Em Aberto": the line queries show only the lines with nothing picked or less
    // picked than their quantity (switched off before another filter of the lines is set).
    void FiltraEmAberto(bool ligado);
    bool FiltroEmAberto() const { return emAberto_; }

    // TT_ORC.FLGEST of the DAV; empty when the DAV does not exist.
    QString EstadoPedido(const ChavePedido &chave);
    // Finds the note by its key and fills chave.sequen; false when there is none.
    bool LocalizaNota(ChaveNota &chave);
    // True when the document has items of product type 0 (for a restock order: of an order of
    // the restock supplier).
    bool ExisteItemPedido(const ChavePedido &chave);
    bool ExisteItemNota(const ChaveNota &chave);
    bool ExisteItemReposicao(const ChaveReposicao &chave);
    // The number of the DAV's items that have no delivery item and are to get one (an item
    // invoiced into a sale item that has delivery items was picked under the note).
    int ItensPedidoSemEntrega(const ChavePedido &chave);
    // The name of the DAV's client: NOMCLI and ULTNOM joined by a blank for a person
    // (FLGTIP 0), NOMCLI alone otherwise; empty when the DAV has no client.
    QString NomeClientePedido(const ChavePedido &chave);
    // TT_CFG.MASK_LOCALI (empty when none).
    QString MascaraLocalizacao();

    // How a note's or restock order's delivery items are created.
    enum class Recriacao {
        SeNaoHouver,   // only when the document has none (a station opening it)
        Sempre,        // every row deleted and created again (a redo of the picking)
    };
    // Create the document's delivery items in one transaction on the connection (started here,
    // or a savepoint of the one open), rows of the work branch and the user given, state "A".
    // The document's header row is locked first, so two stations opening one document at once
    // create its items once. A DAV: the delivery items of items no longer in the DAV are
    // deleted and each item found in TV_IPR without one gets one, except an item invoiced into
    // a sale item that has delivery items (its goods were picked under the note); the others
    // are kept. A note
    // or a restock order: every row is deleted and one is created per item found in TV_IPR
    // (a note's item by its packaging size when it has one), except a note's item invoiced from
    // a DAV item that has delivery items (its goods were picked under the DAV); a re-creation
    // (Sempre) whose rows are on a load or in a volume raises EDocumentoVinculado and changes
    // nothing. Raise EDatabaseError on failure, with nothing written. Return the number of rows
    // inserted.
    int CriaItensPedido(const ChavePedido &chave, const QString &filialTrabalho, const QString &filialUsuario,
                        const QString &codigoUsuario);
    int CriaItensNota(const ChaveNota &chave, const QString &filialTrabalho, const QString &filialUsuario,
                      const QString &codigoUsuario, Recriacao recriacao = Recriacao::SeNaoHouver);
    int CriaItensReposicao(const ChaveReposicao &chave, const QString &filialTrabalho, const QString &filialUsuario,
                           const QString &codigoUsuario, Recriacao recriacao = Recriacao::SeNaoHouver);

    // The first load and volume the delivery items of a document are on (every row of the
    // document, those no picking line shows too).
    VinculoDocumento Vinculos(TipoDocumento tipo, const ChavePedido &pedido, const ChaveNota &nota,
                              const ChaveReposicao &reposicao);
    // The DAV ("001 O/00000125") whose delivery items hold goods of the note: a DAV item invoiced
    // into one of the note's items has delivery items. Empty when none.
    QString PedidoDaNota(const ChaveNota &chave);
    // The note ("001 1/001-2002") whose delivery items hold goods of the DAV: a DAV item invoiced
    // into a sale item that has delivery items. Empty when none.
    QString NotaDoPedido(const ChavePedido &chave);

    // The state of the document whose lines are open: a DAV is "Faturado" when its state is
    // "E"; then any line with a volume makes it "Encaixotado"; a DAV with a delivery item in
    // "E", or any document whose first line's delivery item is "E", is "Separado"; otherwise
    // the lines' states make it "Parcial", "Encerrado" or "Cancelado", else "Aberto". Every line
    // counts, whatever the line query's filter shows.
    SituacaoDoc SituacaoDocumento(TipoDocumento tipo, const ChavePedido &pedido);

    // ---- the picker at the scanner
    // The user of that external code (TT_USU.CODEXT): true with the branch and code.
    bool LocalizaUsuario(const QString &codigoExterno, QString &filusu, QString &codusu);
    // The picker's code and password checked against TT_USU: the legacy digests of the branch and
    // code given, or the MD5 digest of the trimmed password. True with the user's permission text.
    bool ConfereSeparador(const QString &codigoExterno, const QString &filusu, const QString &codusu,
                          const QString &senha, QString &permissoes);
    // The grade reference (REFPRO) of a barcode, a grade reference or a basic reference of a
    // grade item that owns a barcode; empty when none is found.
    QString ReferenciaDoCodigo(const QString &codigo);

    // ---- counts
    enum class ResultadoContagem {
        Gravada,       // the counts are stored and the lines hold them
        Ultrapassou,   // more than is open: nothing written; the lines hold the stored counts
    };
    // One scan in one short transaction on the connection: the product's delivery items locked,
    // the scan spread over their stored counts (zeroed first for a recount), the counts that
    // changed written (0 as NULL), committed. Afterwards the lines' counts are what the database
    // holds. A database error rolls everything back and propagates (the lines as given).
    ResultadoContagem GravaContagem(std::vector<LinhaContagem> &linhas, const PedidoContagem &pedido);
    // The stored counts of the lines (CONTEM, or CONFERIDO), without locking; lines whose delivery
    // item is gone keep theirs.
    void LeContagens(std::vector<LinhaContagem> &linhas, bool conferencia);

    // ---- closing a picking
    // Every delivery item of the document deleted, in a transaction of its own; the rows are
    // locked first, and when one is on a load or in a volume nothing is deleted and
    // EDocumentoVinculado (a cancellation) is raised.
    void ExcluiItensPedido(const ChavePedido &chave);
    void ExcluiItensNota(const ChaveNota &chave);
    void ExcluiItensReposicao(const ChaveReposicao &chave);
    // The document's open delivery items that no picking line shows (its items that are not
    // goods of product type 0, a service sold with them) closed ("E"), in the open transaction:
    // a complete picking leaves nothing open behind.
    void FechaItensForaDaSeparacao(TipoDocumento tipo, const ChavePedido &pedido, const ChaveNota &nota,
                                   const ChaveReposicao &reposicao);
    // The document's header locked for the rest of the open transaction: saves of one document
    // (and the numbers of its new items) follow one another.
    void TravaDocumento(TipoDocumento tipo, const ChavePedido &pedido, const ChaveNota &nota,
                        const ChaveReposicao &reposicao);
    // Before a DAV's items are split, in the open transaction that holds the DAV (TravaDocumento):
    // the sales its reserving items were invoiced into, their balance rows and batches, each in
    // key order as the stock triggers take them, so that the splits, each moving its item's
    // reservation, never hold one balance row while another station holds the next.
    void TravaEstoqueDivisoes(const ChavePedido &pedido);
    // Splits quantity q off a DAV item (CODFIL, TIPPED, NUMPED, NUMITE) into a new item of the
    // DAV, in the open transaction; returns the new item's number. The new item copies the
    // item, with its own number and order, the server's time, q, nothing delivered, open, its
    // cost and payment shares and the split item as its origin; the item keeps the rest.
    int DuplicaItemOrcamento(const ChavePedido &pedido, int numite, double quantidade);
    // Likewise for a restock order item (CODFIL, NUMPED, NUMITE), with its value, ICMS base,
    // ICMS value, exempt and other ICMS and ordered quantity in proportion.
    int DuplicaItemReposicao(const ChaveReposicao &reposicao, int numite, double quantidade);
    // The order export file of a DAV: the folder of its branch's TD_FIL.PATPED and NUMPED
    // ".txt", or with a price table that has a CODCTR, the folder, "UNIDAD", CODCTR, "\",
    // NUMPED ".txt"; as stored (Windows way). Empty when the DAV or the folder is not found.
    QString ArquivoPedido(const ChavePedido &chave);

    // Closes every query.
    void FechaTudo();

    // The connection the queries work on.
    Connection &Conexao();

private:
    void cria();
    void criaLeitor();
    void ligaConexao();
    int totalLinhas(Query *q) const;

    QPointer<Connection> connection_;
    bool emAberto_ = false;
};

// The picking data module created at start-up (null until then); the picking screen creates it
// on the shared database when the start-up did not.
extern TdmSeparacaoMer *dmSeparacaoMer;
