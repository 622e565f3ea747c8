// TdmEtiquetasProd: the data of the product label screen. It holds the label list (DinProduto,
// corrected by hand and never written back), the configured price table, the class names, the
// price tables, the reference typed into the list, and builds the label search of each
// selection mode from the filters the screen gathers in a FiltrosEtiqueta.
#pragma once
#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <array>

class Connection;
class Field;
class Query;
class TLOJARAUpdateSQL;
class TSqlAdd;

// Selection modes (the item index of rbSelecao).
enum SelecaoEtiqueta {
    kSelecaoCompra = 0,              // "Compra / Transferência"
    kSelecaoReajusteProgramado = 1,  // "Reajuste Programado"
    kSelecaoReajusteEfetivado = 2,   // "Reajuste Efetivado"
    kSelecaoVenda = 3,               // "Venda / Notas emitidas"
    kSelecaoDAV = 4,                 // "DAV"
    kSelecaoCadastro = 5,            // "Cadastro"
    kSelecaoNenhuma = 6,             // "Nenhuma"
};

// "Tipo de referência" (cbReferencia).
enum TipoReferenciaEtiqueta { kQualquerTamanho = 0, kExcetoEAN13 = 1, kSomenteEAN13 = 2 };

// What the label screen's filters give the search. A text left empty is a filter not set; the
// screen leaves empty what does not count in the current mode (the product code and the
// layout while their boxes are disabled, the document fields while disabled). Values the user
// typed or picked reach the statement only as bound parameters or quoted text.
struct FiltrosEtiqueta {
    int selecao = kSelecaoCompra;

    // "Quantidade"
    bool quantityPurchased = false;     // rbQTDcomprada
    bool quantityUpToStock = false;     // rbQTDestoque
    bool quantityInformed = true;       // rbQTDinformada
    bool quantitySmallest = false;      // rbQTDmenorvalor
    int informedQuantity = 0;           // QtdInformada (0 to 9999999)
    QString onlyBranch;                 // edFilial while "Somente Filial" is ticked

    // "Período"
    QDate dateFrom, dateTo;             // DateDe, DateAte
    bool withHours = false;             // chkHoras "Especificar Horas:"
    QTime hourFrom, hourTo;             // HoraDe, HoraAte (hour and minute)

    // price tables: TT_TPR.CODFIL and CODPRE of luTabelaPreco and luTabelaSegundoPreco
    QString priceBranch;
    int priceTable = 0;
    QString secondPriceBranch;
    int secondPriceTable = 0;

    int referenceType = kQualquerTamanho;   // cbReferencia
    int ordering = 0;                        // cb_Ordena value (0 to 6)
    QString workBranch;                      // FilialTrabalho: the stock row of LOCALI

    // page "Produtos"
    QString productBranch, productCode;      // cb_FilPro, cd_CodPro (code padded to 5)
    QString producerBranch, producerCode;    // edMarcaFil, ComboDlgMarca (padded to 6)
    QString department;                      // ComboDepto
    std::array<QString, 4> classLevels;      // ComboClasse1 to ComboClasse4
    QString basicReference;                  // edREFBAS
    QString nameStarts, nameContains;        // edProdutoInicia, edProdutoContem
    QString specStarts, specContains;        // edEspecificacaoInicia, edEspecificacaoContem
    QString brandStarts, brandContains;      // edMarIni, edMarCon
    QString layout;                          // cbGridFormato ("Somente do Formato")

    // page "Promoção"
    QString promotionBranch;                 // DBFilialPromo
    bool promotionWithoutBranch = false;     // ck_PromoSemFilial
    QString validityBlock;                   // ValidityBlock() of FiltroData and rgDataEntre

    // page "Outros Filtros": "NF Emitida ", "Natureza ", "NF Compra", "DAV"
    QString saleBranch, saleSeries, saleEcf, saleNumber;   // ed_CodFil, ed_CodSer, ed_NumEcf, ed_NumNot
    QString nature;                                        // cb_Nature
    QString purchaseBranch, purchaseSupplierBranch, purchaseSupplier;   // ed_com_CodFil, ed_com_filfor, DB_com_codfor
    QString purchaseSeries, purchaseSubSeries, purchaseNumber;          // ed_com_CodSer, ed_com_SubSer, ed_com_NumNot
    QString davBranch, davNumber;                          // cbFilOrc, DBNUMORC

    bool anyPurchaseDocumentFilter() const;
    bool anyProductFilter() const;   // the fourteen filters of page "Produtos"
};

// The informed quantity N the statement uses: 0 with "Comprada / Transferida", and 0 unless
// "Informada" or "Menor valor" is set.
int EffectiveInformedQuantity(const FiltrosEtiqueta &f);

// The validity block of the promotion filter from the date-range conditions: " AND (" (or
// " AND NOT (" with "Exceto promoções na validade abaixo.") the conditions joined by " OR ",
// then ") )", whose second parenthesis closes the promotion subquery. Empty without conditions.
QString ValidityBlock(const QStringList &conditions, bool except);

// One builder per selection mode: each writes the mode's statement into the builder's query
// (unbuffered) up to, not including, the ordering, and binds its parameters.
void BuildPurchaseStatement(TSqlAdd &sql, const FiltrosEtiqueta &f);
void BuildProgrammedReadjustmentStatement(TSqlAdd &sql, const FiltrosEtiqueta &f);
void BuildEffectedReadjustmentStatement(TSqlAdd &sql, const FiltrosEtiqueta &f);
void BuildSalesStatement(TSqlAdd &sql, const FiltrosEtiqueta &f);
void BuildDavStatement(TSqlAdd &sql, const FiltrosEtiqueta &f);
void BuildCatalogueStatement(TSqlAdd &sql, const FiltrosEtiqueta &f);
void BuildNoSourceStatement(TSqlAdd &sql, const FiltrosEtiqueta &f);

// The ORDER BY line of an ordering value in a mode (empty: no ordering).
QString OrderingClause(int selecao, int ordering);

class TdmEtiquetasProd : public QObject {
    Q_OBJECT
public:
    // The queries work on the session connection (SessionConnection()), or on the one given.
    explicit TdmEtiquetasProd(QObject *parent = nullptr);
    explicit TdmEtiquetasProd(Connection &connection, QObject *parent = nullptr);
    ~TdmEtiquetasProd() override;

    // The label list: cached updates through an update object without statements, so edits,
    // added and deleted rows stay in memory.
    Query *DinProduto;
    TLOJARAUpdateSQL *upDinProduto;
    Query *qrConfig;               // TT_CFG.FILPRE, CODPRE: the configured price table
    Query *qr_CFG;                 // CLASS1 to CLASS4 (or "1ª CLASSE" ...) and TAMCL1 to TAMCL4
    Query *qrTabelaPrecos;         // TT_TPR with SIGNAT >= 0: CODFIL, CODPRE, DESPRE
    Query *qrTabelaSegundoPreco;   // the same rows, for the second price
    Query *qrCabecGrid;            // TT_CFG.CLASS1 to CLASS4: titles of the grid's class columns
    Query *DinReferencia;          // a typed reference: grade reference, basic reference or barcode
    Query *qr_Produto;             // TT_PRO by FILMAT, CODMAT: DESMAT
    Query *Marca;                  // TV_MAR by FILCLI, CODCLI: the producer's NOMCLI
    Query *qrCliente;              // TV_FOR by FILCLI, CODCLI: FILCLI, CODCLI, NOMCLI, ULTNOM, ATUCUS

    // Builds the statement of the filters' mode into DinProduto (closing it), keeps the print
    // buffer's statement and appends the ordering; the caller opens DinProduto. With
    // SetColunasLimitadas the list brings only the columns of ColunasCarregadas (the
    // statement's rows stay the same, in the same order); otherwise every column of the rows.
    void BuildSearch(const FiltrosEtiqueta &f);
    void SetColunasLimitadas(bool limitadas) { colunasLimitadas_ = limitadas; }
    bool ColunasLimitadas() const { return colunasLimitadas_; }
    // The columns the list loads: those the screen shows and reads, the built-in label prints
    // and the characteristics are found by, and the fields of the active layout files.
    QStringList ColunasCarregadas();
    // The search's statement before the ordering followed by " AND 1 = 0 ": the columns of the
    // label list without any row. Its parameters take the values in PrintBufferParams.
    const QString &PrintBufferStatement() const { return printBufferSql_; }
    const QVariantMap &PrintBufferParams() const { return printBufferParams_; }

    // Reopens DinReferencia with the trimmed text; true when it found a grade item.
    bool AbreReferencia(const QString &text);
    // Copies into DinProduto's row being edited every column DinReferencia also has (names
    // compared without regard to letter case), from DinReferencia's current row.
    void CopyReferenceToRow();
    // The three prices of a grade reference on the caller's scratch query: the lowest price in
    // the price table (PRECOV) and in the second table (PRECOV2), and the lowest promotional
    // price in force now (PRECOP), of the promotion branch or of no branch when one is chosen.
    static void OpenReferencePrices(Query &scratch, const QString &reference, const FiltrosEtiqueta &f);
    // Runs OpenReferencePrices for the REFPRO of DinProduto's row being edited and writes the
    // three prices into it.
    void FillRowPrices(Query &scratch, const FiltrosEtiqueta &f);

    // --- printing (ljdetqpr_impressao.cpp)
    // The print buffer: one row per label, held in memory only. Opened on the print statement
    // (the list's columns, no row), filled by MontaEtiquetas, dropped by FechaImpressao; its
    // rows are never written to the database.
    Query *qrImpressao;
    // The characteristics of the label row the buffer stands on: of its product, grade item,
    // partner and partner address (rebuilt by qrImpressaoAfterScroll).
    Query *qr_CaracterizacaoPro;
    Query *qr_CaracterizacaoGra;
    Query *qr_CaracterizacaoCli;
    Query *qr_CaracterizacaoEnd;

    // Opens the buffer on PrintBufferStatement with its parameters: the list's columns, no row.
    void AbreImpressao();
    // Fills the buffer from the list, in list order: EtiquetasDaLinha(QTDETI) label rows per list
    // row, each column taking the list row's column of the same name (letter case aside), and
    // VLRUNT the list's PRECOV divided by FATCON when FATCON is above 0. The characteristics
    // stay as they are while it fills; the buffer ends on its first row.
    void MontaEtiquetas();
    // Reopens the characteristics queries for the buffer's current row (a query whose key values
    // did not change since its last opening is left as it is).
    void qrImpressaoAfterScroll();
    // Closes the buffer and the characteristics queries: the label rows are gone.
    void FechaImpressao();
    // How many statements the characteristics queries ran since the buffer was opened.
    int ComandosCaracteristicas() const { return comandosCaracteristicas_; }

private:
    void LimitaColunas();
    bool colunasLimitadas_ = false;
    QString printBufferSql_;
    QVariantMap printBufferParams_;
    // The key values each characteristics query was last opened with.
    QHash<const Query *, QStringList> chavesCaracteristicas_;
    int comandosCaracteristicas_ = 0;
};

// The number of labels a list row asks for: its quantity (a number column's value, a text
// column's text read as a typed number) rounded to a whole number (halves to the even
// neighbour); none for an empty quantity, 0 or less, or a text that is no number.
int EtiquetasDaLinha(const Field &quantidade);

// The layout file of a label layout code: empty for "0", the layout built into the report;
// otherwise TD_ETI.RBFILE of the code under the report folder (DiretorioRelatorios, a "\"
// added when it ends without a separator), mapped to this machine. Raises Exception when the
// code is empty or unknown, when the layout names no file, or when the file does not exist.
QString ArquivoLayoutEtiqueta(const QString &codigo);

// The fields the layout files of the active label layouts print (their "Field" properties, in
// upper case). A folder, layout or file that cannot be read adds nothing.
QStringList CamposDosLayoutsEtiqueta(Connection &conexao);
