// TdmVisualisaLctosFinanceiros: the data of "Lançamentos Financeiros", created once at start-up.
// It asks the database to bring a document's double-entry postings up to date and reads them:
// each posting with its account and counter-account, the observation, the balance per
// account, and whether the last update found the document inconsistent.
#pragma once
#include <QObject>
#include <QString>

class Connection;
class Query;

class TdmVisualisaLctosFinanceiros : public QObject {
    Q_OBJECT
public:
    // On the session's shared database (DBGeral).
    explicit TdmVisualisaLctosFinanceiros(QObject *owner = nullptr);
    TdmVisualisaLctosFinanceiros(Connection &conexao, QObject *owner);
    ~TdmVisualisaLctosFinanceiros() override;

    Query *qrLancamentos;   // the postings of the document
    Query *qrObservacao;    // the document's observation
    Query *qrSaldo;         // the balance per account

    // Whether every active branch has its cheque-change account when TT_CTB asks for one; a
    // database error is shown and counts as true.
    bool ContasChequeTrocoInformadas();
    // AtualizaFinanceiro of the document, in a transaction of its own that is committed before
    // anything is read; raises on an error (rolled back).
    void AtualizaFinanceiro(const QString &origem, const QString &filial, const QString &sequencia);
    // Reads the postings (FLGFLX 'R') of the origin's postings view for the document; false
    // when there are none.
    bool AbreLancamentos(const QString &origem, const QString &filial, const QString &sequencia);
    // The observation of the document (of the instalment and sub-instalment when given) and the
    // balance per account; the totals of the balance's two columns.
    void AbreObservacao(const QString &origem, const QString &filial, const QString &sequencia, const QString &parcela,
                        const QString &subParcela);
    void AbreSaldo(const QString &origem, const QString &filial, const QString &sequencia, double &lancamento,
                   double &contraLancamento);
    // Inconsistent postings the last update logged for the document (TL_FIN, FLGEST 'I').
    int Inconsistencias(const QString &origem, const QString &filial, const QString &sequencia);
    void Fecha();

private:
    Connection *conexao_;
};

// The program's instance (created at start-up).
extern TdmVisualisaLctosFinanceiros *dmVisualisaLctosFinanceiros;
