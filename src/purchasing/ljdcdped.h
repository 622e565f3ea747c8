// TdmPedCompra: the purchase order's data. The open order's header, items, instalments and
// discounts as cached changes with their update objects, the supplier, its addresses and
// product relations, the price tables, freight policies and bands, and the detail of one grade
// item with six months of sales. One instance ("dmPedCompra") lives for the whole program;
// every query runs on the shared database (DBGeral).
#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <utility>

class Connection;
class Query;
class TLOJARAUpdateSQL;

// The six calendar months before the server's month, the most recent first: month k runs from
// the first day of the k-th month before to its last day, the server's time of day kept in
// both ends.
struct PeriodosVendas {
    std::array<QDateTime, 6> inicio;
    std::array<QDateTime, 6> fim;
    static PeriodosVendas DoMes(const QDateTime &dataServidor);
};

// What the order screen gives to open the items of an order.
struct ParametrosItens {
    QString codfil;        // the order's branch
    QString numped;        // the order number (right-aligned to 8 here)
    QString filpre;        // the price table chosen
    int codpre = 0;
    QString filfor;        // the supplier
    QString codfor;
    QString filial;        // the branch whose sales and turnover the items show
    bool busca = false;    // "Busca Estatísticas": false reads 0 without computing them
    PeriodosVendas periodos;
};

// What the item loader gives to open the detail of one grade item.
struct ParametrosDetalhe {
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    QString codfil;        // the work branch: stock and last purchase
    QString tipped = QStringLiteral("C");   // the kind of order ("C" purchase)
    QString filialPedido;  // the branch of the order's supplier: sales and turnover
    QString filfor, codfor;                  // the supplier (kind "C")
    QString filpre;        // the price table current in qr_TabPre
    int codpre = 0;
    PeriodosVendas periodos;
};

// What the order screen reads of the configuration row (TT_CFG).
struct ConfiguracaoPedido {
    bool icmsObrigatorio = false;     // OBRIG_ICMS_PED 'T': an item's ICMS is never left empty
    QString atuped;                   // ATUPED: a new order's "Atualiza dados para a formação de preço"
    bool exigeDataEntrega = false;    // PRAZO_ENT_PEDIDO 'T'
    bool exigeParcelamento = false;   // PARC_PEDIDO 'T'
    QString valorAquisicao;           // VALOR_AQUISICAO ("S": values by the supplier's state)
    QString filialCompra;             // FILCMP
    QString filpre, codpre;           // FILPRE, CODPRE: the default price table
    QString filBasf, codBasf;         // FIL_BASF, COD_BASF: no payment-condition controls for it
};

// A user's payment-term window in days and purchase limit; 0 (or nothing stored): none.
struct LimitesUsuario {
    int prazoMinimo = 0;
    int prazoMaximo = 0;
    double limiteCompra = 0;
};

// A branch's purchase limit and what is open against it (the order on screen left out).
struct LimiteFilial {
    bool temLimite = false;   // false: no positive limit, nothing to check
    double limite = 0;
    double aberto = 0;
};

// What a user has committed in other orders and in payables: the sum of value x days, the sum
// of values and the open value.
struct CompromissosUsuario {
    double diasXValor = 0;
    double valor = 0;
    double valorAberto = 0;
};

class TdmPedCompra : public QObject {
    Q_OBJECT
public:
    // On the shared database (resolved when first used, as the start-up creates the module
    // before the login opens it), or on the connection given.
    explicit TdmPedCompra(QObject *parent = nullptr);
    explicit TdmPedCompra(Connection &connection, QObject *parent = nullptr);
    ~TdmPedCompra() override;

    // The connection the queries run on.
    Connection &Conexao();

    // Cached, each with its update object.
    Query *Pedido;            // the order header with its user, currency, supplier, address, document type
    Query *Item;              // the order's items of sub-stock 0 with product, stock, last purchase, sales
    Query *Condicoes;         // the instalments with the days from the order and from the delivery
    Query *qr_DescPed;        // the order's discounts and increases
    Query *quDescon;          // the item discounts of the order's items (filtered per item by the screen)
    Query *qrDin_DescXGrade;  // product-supplier discounts the save appends (opens empty)
    Query *TT_PXF;            // product-supplier relations the save appends (opens empty)
    // Read only.
    Query *Fornecedor;        // the supplier with its product relations
    Query *qrEnd;             // the supplier's addresses
    Query *qr_TabPre;         // the active price tables
    Query *DDOP;              // the payment document types
    Query *Detalhe;           // one grade item with six months of sales, stock and last purchase
    Query *Simulado;          // the simulated taxes of a grade item with a supplier
    Query *qrDFRE;            // a freight policy
    Query *qrFRP;             // the freight bands of a region, policy and weight
    // Work queries whose text the screen and the save compose.
    Query *qrDin_ProdXFor;
    Query *qrDin_ExecIPIICM;
    Query *qr_UsoGeral;

    TLOJARAUpdateSQL *updPed;
    TLOJARAUpdateSQL *UpdateItem;
    TLOJARAUpdateSQL *UpdateCond;
    TLOJARAUpdateSQL *up_DescPed;
    TLOJARAUpdateSQL *UpdateDescon;
    TLOJARAUpdateSQL *updDescxGrade;
    TLOJARAUpdateSQL *UPDPXF;

    // The last ICMS and IPI percentages typed in an item (0 at creation); a new item starts
    // with them (ICMS only while the order screen says ICMS is not compulsory).
    double UltimoICMS = 0;
    double UltimoIPI = 0;
    // Set by the order screen while it exists: whether ICMS is compulsory in the items. Unset,
    // a new item gets no ICMS default.
    std::function<bool()> IcmsObrigatorio;

    // An order number as stored: trimmed and right-aligned with blanks to 8 characters.
    static QString NumeroPedido(const QString &numero);

    // --- opening (each closes the query, binds its parameters and opens it)
    void AbrePedido(const QString &codfil, const QString &numped);
    void AbreItens(const ParametrosItens &p);
    void AbreCondicoes(const QString &codfil, const QString &numped);
    void AbreDescontosPedido(const QString &codfil, const QString &numped);
    void AbreDescontosItens(const QString &codfil, const QString &numped);
    void AbreFornecedor(const QString &filfor, const QString &codfor);
    void AbreEnderecos(const QString &filcli, const QString &codcli);
    void AbreTabelasPreco();
    void AbreTiposDocumento();
    void AbreDetalheItem(const ParametrosDetalhe &p);
    void AbreSimulado(const QString &filmat, const QString &codmat, int codcor, int codtam,
                      const QString &filfor, const QString &codfor, const QString &filcmp,
                      const QString &ufOrigem);
    void AbrePoliticaFrete(int codtab);
    void AbreFaixasFrete(int regiao, int codfre, double peso);
    // The two templates of the save, opened empty.
    void AbreModelosGravacao();

    // --- single reads of the order screen's rules; database errors reach the caller
    ConfiguracaoPedido LeConfiguracao();
    LimitesUsuario LeLimitesUsuario(const QString &filusu, const QString &codusu);
    // The branch's limit; the order (pedfil, numped) is left out of what is open.
    LimiteFilial LeLimiteFilial(const QString &codfil, const QString &pedfil, const QString &numped);
    // The user's commitments; the order (pedfil, numped) is left out.
    CompromissosUsuario LeCompromissosUsuario(const QString &filusu, const QString &codusu,
                                              const QString &pedfil, const QString &numped);
    // False only when the grade item's stock row in the branch and sub-stock says it is not
    // bought there (FAZCMP 'F'); no row, or the configuration's auxiliary item: true.
    bool ItemCompravel(const QString &filmat, const QString &codmat, int codcor, int codtam,
                       const QString &codfil, int codmul);
    // --- many grade items at once (the order's revisit after "&Sugestão"): their keys by
    // reference, their details and the branch's purchase rule, each in one statement. While
    // read, AbreDetalheItem finds an item's row among them and ItemCompravel its rule; an item
    // not among them is read as ever.
    struct ChaveGrade {
        QString filmat, codmat;
        int codcor = 0, codtam = 0;
    };
    // The grade items of the references as ObtemChaveGrade finds them, by reference trimmed.
    QHash<QString, ChaveGrade> ChavesGrade(const QStringList &referencias);
    void LeDetalhesItens(const QHash<QString, ChaveGrade> &porReferencia, const ParametrosDetalhe &comuns,
                         const QString &codfil, int codmul);
    void EsqueceDetalhesItens();
    // The key read for a reference (trimmed), while the details are read.
    bool ChaveLida(const QString &referencia, ChaveGrade &chave) const;

    // The roots of the CNPJ of the two branches' own partner rows (empty for a branch without one).
    QPair<QString, QString> RaizesDocumento(const QString &filialA, const QString &filialB);
    // The branches of the suppliers whose code is the one given (as stored).
    QStringList FiliaisFornecedor(const QString &codfor);
    // The supplier's order with that external number was exchanged electronically (TI_DES).
    bool PedidoEletronico(const QString &filfor, const QString &codfor, const QString &pedext);
    // The name of the price table when it is active; empty otherwise.
    QString DescricaoTabelaPreco(const QString &codfil, const QString &codpre);
    // The supplier's standard and special-order freight policies (TT_CLI.CODFRE, CODFRE_ENC);
    // 0 for none, and for a supplier not found.
    std::pair<int, int> LePoliticasFrete(const QString &filcli, const QString &codcli);

private:
    void criaConsultas();
    void ligaEventos();
    Connection &db();
    QList<Query *> consultas() const;

    Connection *db_ = nullptr;
    // A grade item's key among the details read at once.
    static QString chaveLida(const QString &filmat, const QString &codmat, int codcor, int codtam);
    // The details read at once: the items' keys ("filmat|codmat|codcor|codtam"), the branch
    // and sub-stock of their purchase rule and those not bought there.
    struct DetalhesLidos {
        bool lidos = false;
        QHash<QString, ChaveGrade> referencias;
        QSet<QString> chaves;
        QString codfil;
        int codmul = 0;
        QSet<QString> naoCompraveis;
    } detalhesLidos_;
    // The ICMS and IPI of the item row last seen, to tell which of them a change touched.
    struct ImpostosVistos {
        int linha = -1;
        QVariant icms, ipi;
    } vistos_;
};

// The program's instance (the first created; null once it is gone).
extern TdmPedCompra *dmPedCompra;

// The titles of the six monthly sales columns (VENDA1 .. VENDA6): the months before the
// server's month, the most recent first, as "mmm/yyyy" in upper case with the Brazilian short
// month names ("DEZ/2024").
QStringList TitulosMesesVendas(const QDateTime &dataServidor);
// The titles set as the display labels of VENDA1 .. VENDA6 of the dataset (those it has).
void TitulosMesesVendas(Query &item, const QDateTime &dataServidor);

// The display formats of the item columns (digits, decimals; negatives not allowed) applied to
// the fields of the dataset that has them.
void FormataCamposItem(Query &item);
