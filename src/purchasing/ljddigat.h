// The wholesale entry's data: the product a typed code names (its grade reference, its basic
// reference, an extra barcode or its product code, the configuration's auxiliary product left
// out), the product's sizes in display order and its grade items by colour and size.
#pragma once
#include <QObject>
#include <QString>

class Connection;
class Query;

class TdmDigitacaoAtacado : public QObject {
    Q_OBJECT
public:
    explicit TdmDigitacaoAtacado(QObject *parent = nullptr);
    TdmDigitacaoAtacado(Connection &connection, QObject *parent = nullptr);
    ~TdmDigitacaoAtacado() override;

    // The rows the code names: FILMAT, CODMAT, DESMAT, ESPMAT, SIGNAT, CONTRA, REFBAS, CODCOR,
    // CODTAM, REFPRO ("<...>" when the row names a product of several grade items), DIVISAO and
    // SUBDIVISAO. The statement's text never changes; the code is bound.
    Query &qrDin_Busca() const { return *busca_; }
    // The product's sizes: ITESUB, CODTAM, FATCON, ORDSUB, in ORDSUB order.
    Query &qrTitulo() const { return *titulo_; }
    // The product's grade items: CODCOR, CODTAM, REFPRO, ITEDIV, ORDDIV, DESMAT, ESPMAT, PRECOV.
    Query &qrDin_Consulta() const { return *consulta_; }

    void AbreBusca(const QString &codigo);
    void AbreProduto(const QString &filmat, const QString &codmat);
    void Fecha();

private:
    Query *busca_ = nullptr;
    Query *titulo_ = nullptr;
    Query *consulta_ = nullptr;
};
extern TdmDigitacaoAtacado *dmDigitacaoAtacado;
