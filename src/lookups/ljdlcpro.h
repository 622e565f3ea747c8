// The product lookup's data module: the result (qrDin_Produto, closed with the dialog), the
// producer and supplier names, the class-level names (CFG) and the stock balances of the
// balance panel. Every query runs on the session connection.
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmAchaPro : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaPro(QObject *parent = nullptr);
    TdmAchaPro(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaPro() override;

    Query &qrDin_Produto() const { return *produto_; }
    // Parameters FILMAR, CODMAR.
    Query &Marca() const { return *marca_; }
    // Parameters FILCLI, CODCLI.
    Query &Fornecedor() const { return *fornecedor_; }
    Query &CFG() const { return *cfg_; }
    Query &qr_SaldoEstoque() const { return *saldo_; }
    Connection &Conexao() const { return *conexao_; }

private:
    Connection *conexao_;
    Query *produto_, *marca_, *fornecedor_, *cfg_, *saldo_;
};
extern TdmAchaPro *dmAchaPro;
