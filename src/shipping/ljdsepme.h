// TdmSeparacaoMer: the data of the picking and goods-checking screen. It reads the document a
// picker asks for (a sales note, a DAV or a restock order), creates the document's delivery items
// the first time it is opened, and holds its picking lines: one cached query per document kind,
// all returning the same fields, whose changes reach TT_IVO only as the delivery item's state.
// Every typed key reaches the server as a bound parameter.
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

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

// Restock orders are those of this supplier code.
inline const QString kFornecedorReposicao = QStringLiteral("     0");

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
    // The number of the DAV's items that have no delivery item.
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
    // deleted and each item found in TV_IPR without one gets one; the others are kept. A note
    // or a restock order: every row is deleted and one is created per item found in TV_IPR
    // (a note's item by its packaging size when it has one). Raise EDatabaseError on failure,
    // with nothing written. Return the number of rows inserted.
    int CriaItensPedido(const ChavePedido &chave, const QString &filialTrabalho, const QString &filialUsuario,
                        const QString &codigoUsuario);
    int CriaItensNota(const ChaveNota &chave, const QString &filialTrabalho, const QString &filialUsuario,
                      const QString &codigoUsuario, Recriacao recriacao = Recriacao::SeNaoHouver);
    int CriaItensReposicao(const ChaveReposicao &chave, const QString &filialTrabalho, const QString &filialUsuario,
                           const QString &codigoUsuario, Recriacao recriacao = Recriacao::SeNaoHouver);

    // The state of the document whose lines are open: a DAV is "Faturado" when its state is
    // "E"; then any line with a volume makes it "Encaixotado"; a DAV with a delivery item in
    // "E", or any document whose first line's delivery item is "E", is "Separado"; otherwise
    // the lines' states make it "Parcial", "Encerrado" or "Cancelado", else "Aberto". Every line
    // counts, whatever the line query's filter shows.
    SituacaoDoc SituacaoDocumento(TipoDocumento tipo, const ChavePedido &pedido);

    // Closes every query.
    void FechaTudo();

    // The connection the queries work on.
    Connection &Conexao();

private:
    void cria();
    void ligaConexao();
    int totalLinhas(Query *q) const;

    QPointer<Connection> connection_;
    bool emAberto_ = false;
};

// The picking data module created at start-up (null until then); the picking screen creates it
// on the shared database when the start-up did not.
extern TdmSeparacaoMer *dmSeparacaoMer;
