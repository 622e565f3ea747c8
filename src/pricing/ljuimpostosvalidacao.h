// The tax engine's message collector: the model's setters and checks and the calculators add
// their findings here, and the facade turns them into one error at the end of a calculation.
// There is one collector per process, so one tax calculation runs at a time in a process.
#pragma once
#include "foundation/ljumensagemvalidacaolist.h"

#include <QString>
#include <memory>

class TImpostosValidacao {
public:
    // The process's collector, created (with an empty list) on the first call; every later
    // call returns the same one.
    static TImpostosValidacao *Create();
    // The existing collector, or null before the first Create and after Destroy.
    static TImpostosValidacao *Instance();
    // Frees the collector and clears the process's reference; the next Create makes a new one.
    static void Destroy();

    TImpostosValidacao(const TImpostosValidacao &) = delete;
    TImpostosValidacao &operator=(const TImpostosValidacao &) = delete;

    std::unique_ptr<TMensagemValidacaoList> Mensagens;

    // Frees the list and starts a new, empty one.
    void Inicializa();
    // Adds a message; Debug messages (type 3) are not kept.
    void Adiciona(quint8 tipo, const QString &origem, const QString &texto);
    // The list's text of at most maximo messages (grouped by type); empty without a list.
    QString Formata(int maximo);
    // "[ITEM: n]": the origin of the messages about the item numbered n (from 1).
    static QString RotuloItem(int numero);
    bool PossuiMensagens() const;

    // A calculation's messages are dropped when the next calculation starts, while the
    // messages that the model's setters add between two calculations stay for the next one:
    // MarkCalculationEnd remembers how many messages belong to the calculation that ends,
    // DiscardPreviousCalculation drops those.
    void MarkCalculationEnd();
    void DiscardPreviousCalculation();

    // Adds an error (type 0) to the process's collector, creating it when needed.
    static void AddError(const QString &texto, const QString &origem = QString());

private:
    TImpostosValidacao();
    ~TImpostosValidacao();

    int previousCalculation_ = 0;
};
