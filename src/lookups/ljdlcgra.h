// The grade-item lookup's data module: the result of the search (qrDin_Grade, left on the
// chosen row for the caller), the direct hit and key queries (qrBuscas), the class-level
// labels (CFG), the producer and supplier names, the bounds of the price filter and the stock
// balances of the side panel. Every query runs on the session connection.
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmAchaGra : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaGra(QObject *parent = nullptr);
    TdmAchaGra(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaGra() override;

    Query &qrDin_Grade() const { return *grade_; }
    Query &qrBuscas() const { return *buscas_; }
    // CLASS1..CLASS4: the configured class names or "1ª Classe".."4ª Classe"; TAMCL1..TAMCL4
    // their lengths, 0 when the name is not configured.
    Query &CFG() const { return *cfg_; }
    // Parameters FILMAR, CODMAR: NOMCLI of the producer.
    Query &Marca() const { return *marca_; }
    // Parameters FILCLI, CODCLI: NOMCLI, ULTNOM of the supplier.
    Query &Fornecedor() const { return *fornecedor_; }
    Query &qrVarPreco() const { return *varPreco_; }
    Query &qr_SaldoEstoque() const { return *saldo_; }
    Connection &Conexao() const { return *conexao_; }

private:
    Connection *conexao_;
    Query *grade_, *buscas_, *cfg_, *marca_, *fornecedor_, *varPreco_, *saldo_;
};
extern TdmAchaGra *dmAchaGra;
