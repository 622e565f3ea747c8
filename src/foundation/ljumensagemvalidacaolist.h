// The validation messages a check collects, and their text for the user: grouped by type
// (Erro, Aviso, Debug, Informativo), at most a given number of them, then "Mais (n) mensagens...".
#pragma once
#include "foundation/ljulojaralist.h"
#include "foundation/ljumensagemvalidacao.h"

#include <memory>
#include <QString>

class TMensagemValidacaoList : public TLojaraList {
public:
    // Count + 1: the number of the next message.
    int ProximaChave() const { return Count() + 1; }
    // A new message numbered ProximaChave, created now; not added to the list.
    std::unique_ptr<TMensagemValidacao> CriaMensagem(quint8 tipo, const QString &origem,
                                                     const QString &mensagem) const;
    // Adds the message (the list takes it over) and returns its position; null gives -1.
    int AdicionaMensagem(TMensagemValidacao *mensagem);
    // CriaMensagem, then AdicionaMensagem; the message stays owned by the list.
    TMensagemValidacao *Adiciona(quint8 tipo, const QString &origem, const QString &mensagem);
    TMensagemValidacao *MensagemAtual() const { return ItemAs<TMensagemValidacao>(PosicaoAtual()); }

    // At most maximo messages as one text, grouped by type. Without EstiloTitulo each message
    // is "origin text" on its own line; with it each group starts with "Tipo: " and holds
    // one text per line. Moves the cursor.
    QString Formata(int maximo, bool estiloTitulo);
};
