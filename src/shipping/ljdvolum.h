// TdmVolume: the data of the volume assembly. It reads the delivery items of one sale note,
// order (DAV) or restock order twice into cached working sets (the lines still to pack, and the
// lines as they sit in the volumes of this assembly), keeps the volumes started meanwhile, packs
// and takes out units by product reference, and writes the whole assembly, or undoes a former
// one, only when a supervisor confirms. Nothing reaches the database before that, except the
// volume numbers drawn from the code table.
#pragma once
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class Connection;
class Query;
class TLOJARAUpdateSQL;

// The three kinds of document packed into volumes.
enum class TipoDocumentoVolume { Nota, Pedido, Reposicao };

// The key of a document as its delivery items carry it: FILIVE + SEQIVE of a sale note,
// FILPED + TIPPED + NUMPED of an order, FILIPE + NUMIPE of a restock order.
struct ChaveDocumentoVolume {
    TipoDocumentoVolume tipo = TipoDocumentoVolume::Nota;
    QString filial;
    QString tipoPedido;   // orders only
    QString numero;
};

// What a refused step tells the packer: two lines, shown as an error.
struct RecusaVolume {
    QString texto;
    QString segunda;
    bool Recusou() const { return !texto.isEmpty(); }
};

// The product of a line, as the screen's product area shows it.
struct ProdutoVolume {
    QString desmat, espmat, itediv, itesub, nomimg;
};
// The product of the current row of a line set (document or volume lines).
ProdutoVolume ProdutoDaLinha(const Query &linhas);

class TdmVolume : public QObject {
    Q_OBJECT
public:
    // The queries work on the shared database (SharedDatabase()), or on the connection given.
    explicit TdmVolume(QObject *parent = nullptr);
    explicit TdmVolume(Connection &connection, QObject *parent = nullptr);
    ~TdmVolume() override;

    Connection &Conexao() const { return *conexao_; }

    Query *qr_Nota;          // TT_VEN.SEQUEN of a note by CODFIL, CODSER, NUMECF, NUMNOT
    Query *qr_ItemPedido;    // document lines, cached and never written, filtered "CONTEM > 0"
    Query *qr_ItemVolume;    // volume lines with QTDADE, SEQTAB and BooOriginal, written at the confirmation
    Query *qr_Volume;        // the volumes started ("SELECT VOL.*, 0 as SEQTAB"), inserted at the confirmation
    Query *qr_NomeUsu;       // NOMUSU, FILUSU, CODUSU of a user by CODEXT
    Query *qr_NullSeqVol;    // detaches a document's delivery items from their volumes
    TLOJARAUpdateSQL *UpdateVolume;
    TLOJARAUpdateSQL *UpdateItemVolume;

    // --- opening
    // The note's SEQUEN, or an empty text when no note has that key.
    QString SequenciaNota(const QString &filial, const QString &serie, const QString &ecf, const QString &numero);
    // Reads the document lines (filtered "CONTEM > 0") and the volume lines of the document
    // (or of nothing, when no document line came back), and reopens the volume set empty.
    // Database errors reach the caller.
    void AbreDocumento(const ChaveDocumentoVolume &chave);
    // All three sets reopened on empty keys.
    void FechaDocumento();
    const ChaveDocumentoVolume &Documento() const { return documento_; }

    // --- volumes
    // The volume lines shown: those of volume n ("SEQTAB = n"), or none in redo mode
    // ("QTDADE <> 0" holds for no line read).
    void FiltraVolume(int volume);
    void FiltraRefazer();
    bool VolumeIniciado(int volume) const;
    // Starts volume n: a row with the next code "VOL" of the branch, drawn and committed at
    // once, the day of the server's clock and the tab number. False (after the code table's
    // own message) when no code could be had: the volume then has no row.
    bool IniciaVolume(int volume, const QString &filial, const QDate &dia);
    bool VolumeTemLinhas(int volume);

    // --- packing
    // One unit of the reference into volume n: the document line with units left loses one,
    // the item's line in that volume (or its line read from the database while in no volume,
    // or a new line) gains one. The packed product comes back in produto.
    RecusaVolume Empacota(const QString &referencia, int volume, ProdutoVolume &produto);
    // One unit of the reference out of volume n, back to its document line.
    RecusaVolume Retira(const QString &referencia, int volume, ProdutoVolume &produto);

    // --- supervisor
    // The user whose external code is the text: name, branch and code.
    bool LocalizaUsuario(const QString &codigo, QString &nome, QString &filusu, QString &codusu);
    // The supervisor's code and password checked against TT_USU (legacy digests of the branch
    // and code found for the code, or the MD5 text), then permission n of the user found.
    // An empty refusal: the supervisor's branch and code are in filSup, codSup.
    RecusaVolume ConfereSupervisor(const QString &codigo, const QString &filusu, const QString &codusu,
                                   const QString &senha, int permissao, QString &filSup, QString &codSup);

    // --- confirmation
    // True when every picked unit of the document is in a volume.
    bool DocumentoCompleto();
    // Writes the assembly in one transaction on the connection (a savepoint of the one already
    // open): volumes with lines, then the delivery items, after locking the document's delivery
    // items and checking that no other station changed them since the document was read. An
    // empty refusal: written. A refusal or a database error writes nothing; the working sets
    // then stay as the packer left them.
    RecusaVolume GravaMontagem(const QString &filSup, const QString &codSup);
    // Detaches every delivery item of the document of the document line under the cursor from
    // its volume and removes the volumes that held them when no delivery item refers to them
    // any more and they are on no load; one transaction. Database errors reach the caller.
    void DesfazMontagem();

    // The switches of the line sets after a confirmation: filters on, first rows.
    void RestauraFiltros(int volume, bool refazer);

private:
    struct Lida {
        QString contem;
        QString seqvol;
    };
    // The key and values of the delivery items as read, by FILVOL + SEQUEN.
    QHash<QString, Lida> LeituraAtual(Query &consulta, bool bloqueia) const;
    // The current row's FILVOL + SEQUEN and its values, put into linhas.
    static void GuardaLida(QHash<QString, Lida> &linhas, const Query &q);
    // The document key on TT_IVO's own columns, with the parameters BindChave fills.
    static QString CondicaoDocumento(const ChaveDocumentoVolume &chave);
    void CopiaLinhaDocumento(Query &destino) const;
    bool LocalizaVolume(int volume) const;
    static QString ChaveLinha(const QString &filvol, const QString &sequen);

    Connection *conexao_;
    ChaveDocumentoVolume documento_;
    QHash<QString, Lida> lidas_;   // the delivery items as the document was opened
};

// The data module of the volume screen, created on the shared database by the start-up (or by
// the first screen that needs it).
extern TdmVolume *dmVolume;

// Registers the data module in the form factory under "dmVolume".
void RegistraObjetosVolume();
