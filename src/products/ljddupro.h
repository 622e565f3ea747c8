// Data of the product duplication: the source product and its grade items, the new code, and
// the statements that copy everything the database's foreign keys hang below the product and
// the chosen items, run as one unit of work on the shared database.
#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class Query;

// One foreign key that refers to the product or to a grade item: the referencing table and,
// in the referenced key's order, its columns.
struct VinculoDuplicacao {
    QString tabela;
    QStringList colunas;   // FILMAT, CODMAT[, CODCOR, CODTAM] of the referencing table
};

// The foreign keys to `tabela` read through `consulta` (the statement of SQLChavesEstrangeiras),
// one entry per constraint, names as the database kind writes them.
QList<VinculoDuplicacao> LeVinculos(Query &consulta, const QString &tabela);
// The columns of `tabela` read through `consulta` (parameter TABELA), those whose name the
// exclusion text contains left out.
QStringList LeColunas(Query &consulta, const QString &tabela, const QString &exclusao);
// The statement of the columns a copy writes (parameter TABELA): the table's columns in the
// schema owner's dictionary, less those the database fills itself (numbered by a sequence or
// as an identity, or computed).
QString SQLColunasCopiaveis();

// A grade item of the source as the user left it in the grid.
struct ItemDuplicacao {
    int codcor = 0;
    int codtam = 0;
    QString novaReferencia;   // typed; empty after trimming: a null REFPRO
};

class TdmDuplicaProduto : public QObject {
    Q_OBJECT
public:
    explicit TdmDuplicaProduto(Connection &conexao, QObject *parent = nullptr);
    ~TdmDuplicaProduto() override;

    Connection &Conexao() const { return conexao_; }

    Query *qr_Pro = nullptr;
    Query *qr_Gra = nullptr;
    Query *qr_Prox = nullptr;
    Query *qr_Vinculos = nullptr;
    Query *qr_Colunas = nullptr;

    // Opens qr_Pro and qr_Gra on the source product.
    void AbreOrigem(const QString &filmat, const QString &codmat);
    void Fecha();
    // The next product code of the branch, drawn in its own transaction (a value below 1 when
    // none could be had; the generator has then shown why).
    double ProximoCodigo(const QString &filmat, const QString &codmat, const QString &filial);
    // TT_CFG.PATIPOREF; raises on a database error.
    int LePatipoRef();
    // Rows of the table whose column holds the value (the uniqueness checks of OK).
    int ContaReferencias(const QString &tabela, const QString &coluna, const QString &valor);

    // The foreign keys that refer to the table ("TT_PRO" or "TT_GRA"), one entry per
    // constraint, in the catalogue's order.
    QList<VinculoDuplicacao> Vinculos(const QString &tabela);
    // The table's columns in the schema owner's dictionary, less every column whose name
    // occurs in the exclusion text.
    QStringList Colunas(const QString &tabela, const QString &exclusao);

    // The statements of one duplication, in execution order: the product tables, the chosen
    // grade items, then the grade tables, one statement per table. Typed values are quoted.
    QStringList MontaComandos(const QString &filmatOrigem, const QString &codmatOrigem, const QString &filialNova,
                              const QString &codmatNovo, const QString &novaReferencia, const QString &descricao,
                              const QString &especificacao, const QList<ItemDuplicacao> &itens, bool todosItens);
    // Runs the statements in one unit of work (a savepoint when a transaction is open),
    // appending each and two line breaks to the log. Raises on the first failure, with
    // everything undone.
    void ExecutaComandos(const QStringList &comandos, const std::function<void(const QString &)> &registra);

private:
    Connection &conexao_;
};
