// TdmAchaVen: the data of the sales search with marks. The result qrDinVendas holds one row
// per sale-note item found, with its mark MARCADO (the only value changed, never written
// back), whether an assembly order already serves it (USADO) and its assembly setting
// (MONTAR), and the note, item, delivery address, customer, region and grade item columns the
// assembly orders copy. Besides it: the customer's names, the active regions, the assembly
// standards, the series and the natures the filters offer.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class Connection;
class Query;

// "Ordem" of the sales search, in the order of its items.
enum OrdemVendas {
    kVendasRegiaoFilialDocumento = 0,   // "Regiao, Filial, Documento"
    kVendasRegiaoCliente = 1,           // "Regiao, Cliente"
    kVendasCliente = 2,                 // "Cliente"
    kVendasDataFilialDocumento = 3,     // "Data Venda, Filial, Documento"
};

// What the dialog's filters give the search, after its checks. An empty text is a filter that
// is off. Every value reaches the statement as a bound parameter.
struct FiltrosVendas {
    QString codfil;                  // "Filial"
    bool porDocumento = false;       // "Documento": series, ECF and note all filled
    QString codser, numecf, numnot;
    int ordem = kVendasRegiaoFilialDocumento;
    QString cepInicial, cepFinal;    // "Intervalo de CEP" (8 digits each)
    QString regiao;                  // "Região": TD_REG.CODTAB
    bool entregues = false;          // "Notas que já foram entregues"
    QStringList condicoesPeriodo;    // "Período" on INT.DATHOR, as the date filter composes them
    QString filcli, codcli;          // "Cliente" / "Código"
    bool primeiraMontagem = false;   // "Primeira montagem": items without an assembly order
    QString tipoMontagem;            // "F", "T", "I", or "TI" ("Com Montagem": any but "F")
    QString padrao;                  // "Padrão de Montagem": TD_MON.CODTAB
    QString serie;                   // "Série"
    QString codnat;                  // "Naturera da Operação": TD_NAT.CODTAB
};

class TdmAchaVen : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaVen(QObject *parent = nullptr);   // on the shared database
    TdmAchaVen(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaVen() override;

    // The items found; cached, never written (no update object). The calculated TXTOBSCLI and
    // TXTOBSVEN show "(Observação)" in place of the notes.
    Query *qrDinVendas;
    // NOMCLI, ULTNOM of the customer :FILCLI, :CODCLI.
    Query *qrCliente;
    // The active regions: CODTAB, REGIAO by name.
    Query *qrRegiao;
    // The assembly standards: CODTAB, DESMON by description.
    Query *qrMon;
    // The series: CODSER in order.
    Query *qrSerie;
    // The natures: CODTAB, NATURE by name.
    Query *qrNatureza;

    // The search's statement for the filters, with its parameters bound (closed, not opened).
    void MontaPesquisa(const FiltrosVendas &filtros);
    // The customer's names into qrCliente (opened; empty when there is none).
    void LeCliente(const QString &filcli, const QString &codcli);
};
extern TdmAchaVen *dmAchaVen;
