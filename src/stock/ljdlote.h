// The batch data module: a batch (one supplier's number for one grade item) with its balance
// rows per branch and sub-stock and its change log, the rules of registering a new batch and
// of saving a changed one. Every query runs on the session connection.
#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

class Connection;
class Query;

class TdmLote : public QObject {
    Q_OBJECT
public:
    explicit TdmLote(QObject *parent = nullptr);
    TdmLote(Connection &db, QObject *parent = nullptr);
    ~TdmLote() override;

    Query &qr_Fornecedor() { return *fornecedor_; }
    Query &qr_Grade() { return *grade_; }
    Query &Lote() { return *lote_; }
    Query &qr_SaldoLote() { return *saldoLote_; }
    Query &qr_MatrizInc() { return *matrizInc_; }
    // The change log; MSGLOG_TEXTO holds each change's rich text as plain text.
    Query &qr_Log() { return *log_; }
    // The session connection the queries run on.
    Connection &Conexao() { return db(); }

    // True when TT_LOT holds that supplier, grade item and number, in any branch and state.
    bool ExisteLote(const QString &filfor, const QString &codfor, const QString &filmat, const QString &codmat,
                    int codcor, int codtam, const QString &numlot);
    // Opens Lote on the batches of that supplier, grade item and number.
    void AbreLote(const QString &filfor, const QString &codfor, const QString &filmat, const QString &codmat,
                  int codcor, int codtam, const QString &numlot);
    // Opens qr_Grade on the grade item of the reference; false when there is none.
    bool AbreGrade(const QString &refpro);
    // A new batch in memory, for the item of qr_Grade: zero quantities, active, no remnant.
    void NovoLote(const QString &codfil, const QString &filfor, const QString &codfor, const QString &numlot);
    // Opens the balance rows of the current batch (none for a new one) and the change log.
    void AbreSaldos();
    // One zero balance row per active branch and active sub-stock where the item has a
    // balance row, with the balances of the item and of its other active batches there.
    void MontaSaldosNovoLote();
    bool LoteInativo() const;

    // The discount percentage as typed: empty passes; otherwise read as every typed number is
    // read (Field::ReadNumber: "12,34" and "12.34" alike, "1.234" a thousand; unreadable counts
    // as 0), it passes between 0 and 100 with at most two decimals.
    static bool PercentualValido(const QString &texto);

    // Writes the batch and its new balance rows in one transaction. A new batch takes its
    // sequence from ProximoSQUID; another batch of the same supplier, item and number (written
    // meanwhile by another station) refuses the save. A stored batch is locked and compared
    // with the values loaded: changed elsewhere meanwhile, the save is refused. Its quantity
    // (QTDEST), which the database keeps from the stock entries, is neither compared nor
    // written. A refusal or an error is shown, nothing is written and the batch keeps its
    // edits; false then.
    bool GravaLote();

    static const QString kLoteDuplicado;
    static const QString kLoteAlterado;

private:
    void criaConsultas();
    // The session connection: the one given, or the session's once it exists (the start-up
    // creates the module before the login opens the connections).
    Connection &db();
    Connection *db_ = nullptr;
    std::unique_ptr<Query> fornecedor_, grade_, lote_, saldoLote_, matrizInc_, log_;
    QVariantList carregado_;   // the stored batch's columns as loaded
};
