// The rows of the out-of-plan confirmation: one entry per offending customer group in each of
// eight parallel lists (entry i of every list is row i), handed from the save of the load
// distribution to the dialog through the global MsgStrings while a confirmation is under way.
#pragma once
#include <QString>
#include <QStringList>

class TMsgStrings {
public:
    QStringList Cargas;           // load branch "/" trimmed load number
    QStringList Clientes;         // customer name and surname
    QStringList Enderecos;        // delivery address
    QStringList Vendedores;       // seller's nickname
    QStringList Series;           // DAV series, or "Não informada"
    QStringList Planos;           // payment plan's name
    QStringList Limites;          // "de <min> até <max>"
    QStringList ValoresLiquidos;  // the group's net value

    // Appends one row, an entry to each list.
    void Adiciona(const QString &carga, const QString &cliente, const QString &endereco, const QString &vendedor,
                  const QString &serie, const QString &plano, const QString &limite, const QString &valorLiquido);
    int Count() const { return int(Cargas.size()); }
};

// The instance of the confirmation under way; null when there is none.
extern TMsgStrings *MsgStrings;
