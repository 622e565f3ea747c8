// The data of the load-content printing: the loads found by the ticked filters (qr_carga, its
// SQL composed at each search; the print marks stay in the rows read), the company name the
// reports print (qr_fil), the names beside the customer and driver codes and the report data
// of the marked loads (qr_con, composed at each print). Every query runs on the session's
// shared database.
#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class Query;
class TLOJARAUpdateSQL;

// The filters of one search as the screen holds them: each group ticked or not, with its
// inputs as shown (keys already padded as stored, numbers with the decimal comma).
struct FiltrosCarga {
    struct Chave {
        bool marcado = false;
        QString filial, codigo;
    };
    struct Texto {
        bool marcado = false;
        QString valor;
    };
    struct Faixa {
        bool marcado = false;
        QString inicio, fim;
    };
    struct Periodo {
        bool marcado = false;
        QDate inicio, fim;   // invalid: not chosen
    };
    struct Nota {
        bool marcado = false;
        QString filial, serie, ecf, numero;
    };

    QString tipoRelatorio;   // "S" check list (loads A and F), "F" closing (loads E); empty: none
    // tab "Orçamento/NF"
    Chave orcamento;         // branch, DAV number
    Nota nota;
    Texto natureza;
    Chave cliente;
    Chave vendedor;          // branch, nickname
    Faixa valorDocumento;
    Periodo periodo;
    // tab "Carga"
    Chave carga;             // branch, load number
    Texto situacao;          // a delivery-item state letter
    Faixa valorCarga, pesoCarga, volumeCarga;
    Texto cidadeInicio, cidadeContem, bairroInicio, bairroContem;
    Texto regiao;
    Periodo criacao;
    // tab "Veículo"
    Texto placa;
    Chave motorista;

    // True when any group is ticked (the report kind and the document kind do not count).
    bool AlgumMarcado() const;
};

class TdmIMPCAR : public QObject {
    Q_OBJECT
public:
    explicit TdmIMPCAR(QObject *parent = nullptr);
    ~TdmIMPCAR() override;

    // Every message of the ticked groups that fail, each followed by "\n\r", in the order the
    // screen checks them; empty when all pass. Neither the report kind nor an empty set of
    // ticks is checked here.
    static QString Validacao(const FiltrosCarga &filtros);
    // A number typed with the decimal comma (digits, at most one comma, a sign in front) as a
    // numeric literal with a decimal point ("1234,50" -> "1234.50"); empty when the text is
    // not such a number.
    static QString NumeroSQL(const QString &texto);

    // Links the delivery items to their load manifests: VINCULA_ROMANEIO in a transaction of
    // its own, committed before anything else reads. On an error the work is rolled back and
    // "Erro ao executar função VINCULA_ROMANEIO!" shown; false then, and the caller goes on.
    bool VinculaRomaneio();
    // Closes the load list and writes its statement for the filters, the typed values bound.
    void MontaPesquisa(const FiltrosCarga &filtros);
    // MontaPesquisa, then opens the list with every column but the mark read-only, and the
    // company name of the work branch. True when loads were found.
    bool Pesquisa(const FiltrosCarga &filtros);
    // Closes the load list and the report data.
    void FechaPesquisa();

    // Marks on every row of the load list, its current row kept.
    void MarcaTodos();
    void DesmarcaTodos();
    void InverteSelecao();
    // The rows marked 'T'.
    int QuantidadeMarcadas() const;
    // The marked loads as a row-value list usable after IN: "(('001','         1'),(...))",
    // SEQUEN as stored; "()" when none is marked.
    QString ListaCargasMarcadas() const;

    // The report data of the marked loads, composed for the kind, wrapped into the fixed
    // columns and opened: "S" the check list, "F" the closing of delivered loads.
    void AbreRelatorio(const QString &tipo);
    // The statements of the two kinds before the wrapping (lista: ListaCargasMarcadas).
    static QStringList SQLConferencia(const QString &lista);
    static QStringList SQLFechamentoCarga(const QString &lista);
    // Replaces the report data's statement by the fixed column list over it.
    void PadronizaCamposRelatorio();
    // The report data's columns, in order.
    static const QStringList &CamposRelatorio();

    Query *qr_carga;              // the loads found, with the print mark VIRTUAL
    TLOJARAUpdateSQL *up_carga;   // without statements: the marks never reach the database
    Query *qr_fil;                // RAZSOC of the branch CODFIL
    Query *qr_Par;                // NOMCLI of the customer FILCLI + CODCLI
    Query *qr_Mot;                // NOMCLI of the driver FILCLI + CODCLI
    Query *qr_con;                // the report data

private:
    enum class Marcacao { Todos, Nenhum, Inverte };
    void Marca(Marcacao marcacao);
};
extern TdmIMPCAR *dmIMPCAR;
