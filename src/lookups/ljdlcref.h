// The data modules of the reference lookup (TdmAchaRef: the combined search, the sizes of a
// product, the colour-by-size pivot and the product's grade items) and of the supplier-
// reference lookup (TdmBuscaProdRef: the grade items a supplier knows by a reference). Both
// run on the shared database.
#pragma once
#include <QObject>

class Connection;
class Query;

class TdmAchaRef : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaRef(QObject *parent = nullptr);
    TdmAchaRef(Connection &connection, QObject *parent = nullptr);
    ~TdmAchaRef() override;

    Query &qrDin_Busca() const { return *busca_; }
    // Parameters FILMAT, CODMAT: the sizes of the product (ITESUB, CODTAM, FATCON, ORDSUB).
    Query &qrTitulo() const { return *titulo_; }
    Query &qrDin_Grid() const { return *grid_; }
    Query &qrDin_Consulta() const { return *consulta_; }
    Connection &Conexao() const { return *conexao_; }

private:
    Connection *conexao_;
    Query *busca_, *titulo_, *grid_, *consulta_;
};
extern TdmAchaRef *dmAchaRef;

class TdmBuscaProdRef : public QObject {
    Q_OBJECT
public:
    explicit TdmBuscaProdRef(QObject *parent = nullptr);
    TdmBuscaProdRef(Connection &connection, QObject *parent = nullptr);
    ~TdmBuscaProdRef() override;

    Query &qr_Produto() const { return *produto_; }

private:
    Query *produto_;
};
extern TdmBuscaProdRef *dmBuscaProdRef;
