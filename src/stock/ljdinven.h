// The inventory data module: one inventory's header and its item rows with their counts, held
// as cached changes until the save; the save and the application (each difference posted as a
// stock entry and the inventory closed), both under the header's row lock so that two stations
// counting one inventory never lose a count and an inventory is applied once.
#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

#include "platform/exception.h"

class Connection;
class Query;
class TLOJARAUpdateSQL;

// A save or an application refused for a reason the user reads (nothing was written).
class EInventarioRecusado : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EInventarioRecusado"); }
};

class TdmInventario : public QObject {
    Q_OBJECT
public:
    // On the session's shared database unless given another connection.
    explicit TdmInventario(QObject *owner = nullptr, Connection *db = nullptr);
    ~TdmInventario() override;

    Connection &db() const { return *db_; }

    Query *quInventario;           // header with CRIADOR, ENCERRADOR, DESMUL
    Query *quDin_ItensInventario;  // item rows (built at each load)
    Query *qr_AddItensInventario;  // data of an item being added
    Query *qrProdutoKIT;           // kit rows of a product
    TLOJARAUpdateSQL *UpdateInventario;
    TLOJARAUpdateSQL *UpdateItensInventario;

    // The orders of the "Ordenar por" list, in its order.
    static const QStringList kOrdens;

    // The typed number trimmed and right-aligned with blanks to 10; empty when nothing typed.
    static QString NumeroPreenchido(const QString &numero);
    // Opens the header of that branch and padded number; false when there is none.
    bool AbreCabecalho(const QString &codfil, const QString &sequen);
    // The item query of the loaded header: the branch's rows of that number, in the order of the
    // list entry; with somenteAtivos the items of deactivated products are left out. Two
    // statements give the same rows: porFaixa reads the other tables over the range of keys the
    // inventory covers, else each item's rows are found by key.
    static QString SqlItens(int ordem, bool somenteAtivos, bool porFaixa = false);
    // Whether that inventory's items are read over their range of keys: many items, and a range
    // that holds no more products than items.
    bool CargaPorFaixa(const QString &codfil, const QString &sequen);
    // The server's settings (name, value) the load of items runs under, by the statement it reads
    // them with; the session's own come back after the load.
    static QList<std::pair<QString, QString>> AjustesDoServidor(bool porFaixa);
    // The items of an inventory by number (:CODFIL, :SEQUEN, the numbers as :NUMITES, an integer
    // array): what the save reads of the items it changes.
    static QString SqlItensPorNumero();
    void AbreItens(const QString &codfil, const QString &sequen, int codmul, int ordem, bool somenteAtivos);

    // The deciding count of the current item row (null when it has none).
    QVariant ContagemDecisiva() const;
    // DIFERE of the current row from its counts: 0 when none is left (the screen's rule).
    void RecalculaDiferenca();

    // The validation messages of the save (empty: it may go on).
    QStringList Valida() const;

    // The next free item number: above the rows loaded (hidden ones too) and the stored ones.
    int ProximoNumeroItem();

    // The four refusals of an item to add, in order; empty when it may be added.
    QString RecusaItem(const QString &filmat, const QString &codmat, int codcor, int codtam,
                       const QString &refpro);
    // The key of a grade reference; false when none has it.
    bool ObtemChaveGrade(const QString &refpro, QString &filmat, QString &codmat, int &codcor, int &codtam);
    bool PossuiControleEmbalagem(const QString &filmat, const QString &codmat, int codcor, int codtam);
    // Opens qr_AddItensInventario on the grade item's data summed over the balance rows of the
    // branch (and sub-stock when the inventory has one); a grade item without balance rows
    // there comes with stock and reserve 0.
    void AbreDadosItem(const QString &codfil, int codmul, const QString &filmat, const QString &codmat,
                       int codcor, int codtam);

    // Writes the header's and the items' cached changes in one unit of work under the header's
    // row lock. An item another station changed or removed since it was read, a header whose
    // state changed, item changes of an inventory not open in the database, or an item added
    // that another open inventory of the branch holds by now refuse the save
    // (EInventarioRecusado naming them); new items are numbered above the highest stored. On any
    // failure, up to the outermost commit, nothing is written and every change stays.
    void Grava();

    // Applies the loaded inventory: closes the header (it must still be open in the database),
    // writes the items' cached changes and one stock entry per item whose difference is not 0
    // (todos: items without counts too, as 0), in one transaction. dataInventario: the entries
    // take the inventory's creation time; else the server's time.
    void Aplica(bool dataInventario, bool todos, const QString &filusu, const QString &codusu);

    static const QString kOutraEstacao;
    static const QString kNaoAberto;
    // Items being added that another open inventory of the branch holds by now: one line each.
    static const QString kItensEmOutroInventario;

    // Locks the loaded header row inside the caller's transaction and returns its stored state;
    // raises when it is gone or its state is no longer the one read (or written).
    QString TravaCabecalho(const QString &codfil, const QString &sequen);

private:
    // Items changed or removed by another station since they were read (their numbers), read
    // by number.
    QStringList itensAlterados(const QString &codfil, const QString &sequen);
    // Numbers the rows being added above the highest stored and loaded; their numbers.
    QList<int> numeraNovos(const QString &codfil, const QString &sequen);
    // Writes the items' cached changes; the items inserted are checked, under the branch's
    // generation lock, against the other open inventories of the branch (EInventarioRecusado
    // naming them).
    void gravaItens(const QString &codfil, const QString &sequen);

    Connection *db_;
};
extern TdmInventario *dmInventario;
