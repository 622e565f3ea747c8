// TdmRecProduto: the data of the goods receiving screen. One receipt per supplier invoice
// (TT_RCP) with the items counted (TT_IRC), both cached with their update objects; the
// supplier's names, one grade item's description, the items for printing in stock-location
// order, and the order items the import lists. The save writes new grade references, the
// receipt and its items in one unit of work after checking that no other station changed the
// receipt since it was read.
#pragma once
#include "platform/exception.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Connection;
class Query;
class TLOJARAUpdateSQL;

// The supplier invoice a receipt is kept for, as the key fields give it (not yet padded).
struct ChaveRecepcao {
    QString filfor, codfor, codser, subser, numnot;
    // Code right-aligned to 6, series upper case, subseries to 3 (empty: none), number to 9.
    ChaveRecepcao Normalizada() const;
    bool Completa() const;   // branch, code, series and number filled (the subseries may be empty)
};

// The save stopped because another station saved, closed or deleted the receipt, or registered
// the same invoice, since this station read it. Nothing was written; the edits stay.
class ERecepcaoAlterada : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ERecepcaoAlterada"); }
};

// A new reference the database refused as already used (the constraint AK_GRA_REFPRO): the
// text names the item and the product holding the reference.
class EReferenciaEmUso : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EReferenciaEmUso"); }
};

inline const QString kRecepcaoAlterada = QStringLiteral(
    "Esta recepção foi alterada ou excluída em outra estação depois de aberta aqui. Nada foi gravado: "
    "desfaça e abra a recepção novamente para ver a versão atual.");
inline const QString kNotaJaRegistrada = QStringLiteral(
    "Esta nota do fornecedor foi registrada em outra estação depois de aberta aqui. Nada foi gravado: "
    "desfaça e abra a recepção novamente.");

class TdmRecProduto : public QObject {
    Q_OBJECT
public:
    // On the shared database (resolved when first used), or on the connection given.
    explicit TdmRecProduto(QObject *parent = nullptr);
    explicit TdmRecProduto(Connection &connection, QObject *parent = nullptr);
    ~TdmRecProduto() override;

    Connection &Conexao();

    Query *qrDin_Recepcao;       // the receipt (cached, UpdateRecepcao)
    Query *Item;                 // its items with the product's columns, NOVAREF and INSERE_REFERENCIA (cached, UpdateItem)
    Query *Fornecedor;           // NOMCLI, ULTNOM, TIPPAR of the supplier
    Query *Detalhe;              // one grade item's description and sale unit
    Query *ItensRelat;           // the receipt's items in stock-location order, for printing
    Query *qrDin_BuscaVazia;     // the order keys typed in the import (never applied)
    Query *qrDin_BuscaPedidos;   // the order items the import found
    Query *qrDin_REF;            // the new-reference check
    TLOJARAUpdateSQL *UpdateRecepcao;
    TLOJARAUpdateSQL *UpdateItem;

    // Opens the receipt of the invoice (normalised key; an empty subseries finds SUBSER null).
    void AbreRecepcao(const ChaveRecepcao &chave);
    // An empty receipt query (no row), as after a save.
    void AbreRecepcaoVazia();
    // Appends the new receipt to the cache: the work branch, the supplier and its type, the
    // key, DATRCP and ATU_EM from the station's clock, the user.
    void NovaRecepcao(const ChaveRecepcao &chave, const QString &tipfor, const QString &codfil,
                      const QString &filusu, const QString &codusu, const QDateTime &agora);
    void AbreItens(const QString &codfil, const QString &sequen);
    void AbreFornecedor(const QString &filfor, const QString &codfor);
    void AbreDetalhe(const QString &filmat, const QString &codmat, int codcor, int codtam);
    void AbreItensRelat(const QString &codfil, const QString &sequen);
    // The receipt is stored (read from the table, not only in the cache).
    bool Armazenada() const;
    QString Estado() const;   // FLGEST ("A", "E", empty for a new receipt)

    // The item counter of NUMITE.
    int ContadorItens = 0;
    // The current item gets the receipt's CODFIL, SEQUEN and the next item number.
    void CompletaItem(const QString &codfil, const QString &sequen);
    // Every item numbered from 1 in grid order, the current row kept.
    void RenumeraItens(const QString &codfil, const QString &sequen);
    // true: the informational item columns read-only, the others editable; false: all writable.
    void ProtegeCamposItem(bool proteger);

    // The item lines that stop a save ("Inclua no mínimo um item!", a missing search code, a
    // fractional quantity of a product without decimals, an unknown product), in grid order.
    QStringList ValidaItens();
    // The numbers of the items without a quantity.
    QList<int> ItensSemQuantidade();
    // The first grade item or extra barcode whose trimmed reference is the text, described as
    // the new-reference warning names it; empty when none.
    QString ReferenciaEmUso(const QString &referencia);
    // The characters a grade reference holds (TT_GRA.REFPRO), read once; 0 when unknown.
    int TamanhoReferencia();

    // Writes the new references, the receipt and its items in one unit of work (a savepoint when
    // the connection is in a transaction). Raises ERecepcaoAlterada when another station
    // changed the receipt since it was read, EReferenciaEmUso for a reference already used, or
    // the database's error; every edit then stays in the caches and a later save writes each
    // row once. On success the receipt is read back by its natural key.
    void GravaRecepcao(const QDateTime &agora);
    // Deletes the receipt and its items in one unit of work, after the same check; raises on
    // failure, every row kept.
    void ExcluiRecepcao();

    // The order items of the supplier's orders: all of them or those of the typed keys (branch
    // followed by the number right-aligned to 8), authorised only or also delivered. Raises on
    // a database error.
    void BuscaPedidos(const QString &filfor, const QString &codfor, const QStringList &chaves, bool todos,
                      bool autorizados);
    // The statement text of the import's search (the same for every search).
    static QString TextoBuscaPedidos();

private:
    void criaConsultas();
    QList<Query *> consultas() const;
    // Locks the stored receipt and compares it and its items with what was read.
    void confereRecepcao(Connection &c);
    // The lines' new references in one statement per table; line by line where a grade item is
    // given two, or where one is refused as taken (the first such line named).
    void gravaReferencias(Connection &c);
    void gravaReferenciasPorLinha(Connection &c);
    Connection *db_ = nullptr;
    int tamanhoReferencia_ = -1;
};

extern TdmRecProduto *dmRecProduto;
