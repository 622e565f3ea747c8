// The data of the load-content screen kept for its name only: a print list that is always
// empty.
#pragma once
#include <QObject>

class Query;

class TdmConteudoCarga : public QObject {
    Q_OBJECT
public:
    explicit TdmConteudoCarga(QObject *parent = nullptr);
    ~TdmConteudoCarga() override;

    // Opens the list on the session's shared database.
    void AbreLista();

    Query *qr_Imprimir;   // "Imprimir", "Nº Carga", "Placa", "Motorista", "Volume", "Peso": no row
};
extern TdmConteudoCarga *dmConteudoCarga;
