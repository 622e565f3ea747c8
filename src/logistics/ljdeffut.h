// The future-delivery confirmation's data: the listed sale items (their SQL composed by each
// search; saved one row at a time through updNotas, which only changes rows), the partner
// chosen in the filter, the customers' addresses the address editor offers and the picking rows
// of the listed items (saved through up_Ivo). Every query reads the shared database.
#pragma once
#include <QObject>

class Connection;
class Query;
class TLOJARAUpdateSQL;

class TdmEfetivaEntregaFutura : public QObject {
    Q_OBJECT
public:
    explicit TdmEfetivaEntregaFutura(QObject *parent = nullptr);
    ~TdmEfetivaEntregaFutura() override;

    // Puts every query on the connection (by default the shared database, DBGeral).
    void UsaConexao(Connection &conexao);
    void UsaBancoGeral();

    Query *qrDinNotas;           // the grid rows
    TLOJARAUpdateSQL *updNotas;  // QTDFUT, SIGNAT and the batch of one sale item; no insert, no delete
    Query *Parceiro;             // NOMCLI, ULTNOM of FILCLI + CODCLI
    Query *qrDin_End;            // the addresses of the address editor
    Query *qrDin_Ivo;            // the picking rows of the listed items
    TLOJARAUpdateSQL *up_Ivo;    // SIGNAT and FLGEST of one picking row
};
extern TdmEfetivaEntregaFutura *dmEfetivaEntregaFutura;
