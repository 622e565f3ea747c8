// TdmCTMontagem: the data of the assembly control. The order grid qrDin_Montagem (cached,
// written through UpdMontagem) with the sale, customer, address and product of each order, the
// change log of the orders, the assemblers, the active regions and a product's description;
// the search composed from the screen's filters, the display texts of the codes, the checks
// of the changed rows and the save of every change in one transaction.
#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class Query;
class TLOJARAUpdateSQL;

// "Ordenação" of the order search, in the order of its items.
enum OrdenacaoMontagem {
    kMontagemRegiaoFilialDocumento = 0,   // "Região, Filial, Documento"
    kMontagemRegiaoCliente = 1,           // "Região, Cliente"
    kMontagemCliente = 2,                 // "Cliente"
    kMontagemDataFilialDocumento = 3,     // "Data Venda, Filial, Documento"
};

// What the screen's filters give the order search. An empty text is a filter that does not
// count (its box unticked or its value blank); the screen leaves them empty so. Every value
// reaches the statement as a bound parameter.
struct FiltrosMontagem {
    // tab "Montagem"
    QString locali;              // "Localização": I, U, E
    QString tipmon;              // "Tipo de Montagem": 1, C
    QString filusu, codusu;      // "Gerada pelo Usuário"
    QString filres, codres;      // "Montador"
    QString flgest;              // "Situação": A, E, C
    QString montar;              // "Execução da Montagem": F, T, I (the DAV item's setting)
    // tab "Venda"
    bool porProduto = false;     // "Produto" ticked with a reference: the grade key below
    QString filmat, codmat;      // (empty when the reference names no grade item: nothing found)
    int codcor = 0, codtam = 0;
    QString filcli, codcli;      // "Cliente" (both filled)
    QString cepInicial, cepFinal;   // "Intervalo de CEP" (both filled)
    bool porDocumento = false;   // "Documento" ticked with any field filled; each filled one counts
    QString numecf, codser, numnot;
    QString filive;              // "Filiais": the branch of the sale
    QString regiao;              // "Região": TD_REG.CODTAB
    QString codnat;              // "Natureza": TD_NAT.CODTAB
    QString serie;               // "Série"
    // The conditions of the date filters ("Gerada"/"Atualizada" on the order, "Período" on the
    // sale), as the date filter composes them from its pickers.
    QStringList condicoesMontagem, condicoesVenda;
    int ordenacao = kMontagemRegiaoCliente;
};

class TdmCTMontagem : public QObject {
    Q_OBJECT
public:
    explicit TdmCTMontagem(QObject *parent = nullptr);   // on the shared database
    TdmCTMontagem(Connection &connection, QObject *parent = nullptr);
    ~TdmCTMontagem() override;

    // The orders: INCLUSO ('T' for every row read), the order's columns, LOCAL, TIPO and
    // SITUACAO (the texts of LOCALI, TIPMON and FLGEST, kept in step with the codes on every
    // post), the assembler's and the creator's nicknames NOMRES and NOMUSU, and the sale,
    // customer, address and product columns. The sale's DATHOR comes first and keeps its name;
    // the order's own DATHOR comes second and reaches the dataset as DATHOR_1. The calculated
    // TXTOBS and TXTOBSCLI hold the observations of the order and of the customer as text.
    // Posting a row whose NOMRES names another assembler takes that assembler's key.
    Query *qrDin_Montagem;
    // Inserts (SEQUEN, FILUSU, CODUSU and ATU_EM go empty: the database fills them, and the
    // order's creation time is DATHOR_1) and updates by the old key; a delete is never written
    // for a stored order.
    TLOJARAUpdateSQL *UpdMontagem;
    // The change log of every order (CODFIL, SEQUEN, DATOPE, MSGLOG as text, APEUSU), read
    // whole and narrowed per order in memory (FiltraLog).
    Query *qrLog;
    // The users who assemble (FAZMON 'T'): FILUSU, CODUSU, APEUSU by nickname.
    Query *qrUsuarios;
    // The active regions: CODTAB, REGIAO by name.
    Query *qrRegiao;
    // DESMAT of the product :FILMAT, :CODMAT.
    Query *qrProduto;
    // The report folder (TT_CFG.RBPATH) the layout menu lists below.
    Query *qrConfiguracao;

    Connection &Conexao() const { return connection_; }

    // The search's statement for the filters, with its parameters bound (the grid query is
    // closed, not opened).
    void MontaPesquisa(const FiltrosMontagem &filtros);
    // The same select with " WHERE MON.CODFIL IS NULL": no rows, every field.
    void MontaGradeVazia();

    // Writes a value the program decides into the grid row being edited, also into a column
    // the user may not type into.
    static void GravaCampo(Query &q, const QString &campo, const QVariant &valor);

    // The codes of an order's place (LOCALI), kind (TIPMON) and state (FLGEST) and of a DAV
    // item's assembly setting, each with its text, in the order the lists show them.
    using Codigos = QList<QPair<QString, QString>>;   // text, code
    static const Codigos &Localizacoes();
    static const Codigos &Tipos();
    static const Codigos &Situacoes();
    static const Codigos &Execucoes();
    // The text of a code of the list; a blank for any other code.
    static QString Texto(const Codigos &lista, const QString &codigo);

    // Opens the change log (when closed) and narrows it to the order's entries.
    void AbreLog();
    void FiltraLog(const QString &codfil, const QString &sequen);
    // The description of a product, empty when there is none.
    QString DescricaoProduto(const QString &filmat, const QString &codmat);
    // The customer's NOMCLI, trimmed; empty when there is none.
    QString NomeCliente(const QString &filcli, const QString &codcli) const;
    // Opens the assembler and region lists.
    void AbreListas();

    // The values a row must hold to be saved: one message per empty column, in the order of
    // the checks (the current row of the grid query).
    static QStringList FaltasLinha(const Query &q);
    // Every inserted or changed row of the grid checked: the messages of each row that lacks
    // a value, headed by the row ("Linha 2 (EST610):"), each message followed by "\n\r";
    // empty when every row may be saved. linha receives the first row that failed (1-based).
    QString ConfereAlteracoes(int *linha = nullptr);
    // True while the grid holds changes not written: cached ones or a row being edited.
    bool TemAlteracoes() const;
    // Writes every cached change of the grid in one transaction (the open one when there is
    // one). On an error nothing of it stays written, the changes stay in the grid and the
    // error propagates.
    void GravaMontagens();

private:
    void SincronizaLinha(Query &q);
    QString assemblerKey(const QString &apelido, QString *codusu) const;

    Connection &connection_;
};
extern TdmCTMontagem *dmCTMontagem;
