// The vehicle lookup's data: the search result (its SQL composed at each search; the ticks
// stay in the rows read, nothing is written) and the name of the carrier typed as a criterion.
// Both read the session's shared database.
#pragma once
#include <QObject>

class Query;
class TLOJARAUpdateSQL;

class TdmLocalizaVeiculo : public QObject {
    Q_OBJECT
public:
    explicit TdmLocalizaVeiculo(QObject *parent = nullptr);
    ~TdmLocalizaVeiculo() override;

    // Puts both queries on the shared database (DBGeral) before they run.
    void UsaBancoGeral();

    Query *qr_Vei;                // the vehicles found, with the tick column VIRTUAL
    TLOJARAUpdateSQL *up_Vei;     // without statements: the ticks never reach the database
    Query *qr_Transp;             // NOMCLI, ULTNOM, TIPPAR of the carrier FILCLI + CODCLI
};
extern TdmLocalizaVeiculo *dmLocalizaVeiculo;
