/*
 * Creates numbered validation messages, hands them to the list and renders them as one text.
 * Numbers come from the current count, so a message has to be added before the next is created, as
 * Adiciona does, or both get the same number. Formata walks the list with its shared cursor and
 * sorts the texts into one string per type.
 */
#include "foundation/ljumensagemvalidacaolist.h"
#include <QDateTime>
#include <QString>
#include <memory>

std::unique_ptr<TMensagemValidacao> TMensagemValidacaoList::CriaMensagem(quint8 tipo, const QString &origem,
                                                                         const QString &mensagem) const
{
    auto message = std::make_unique<TMensagemValidacao>(QString::number(ProximaChave()));
    message->Tipo = tipo;
    message->Origem = origem;
    message->Mensagem = mensagem;
    message->DataHora = QDateTime::currentDateTime();
    return message;
}

int TMensagemValidacaoList::AdicionaMensagem(TMensagemValidacao *mensagem)
{
    if (!mensagem)
        return -1;
    return Add(mensagem);
}

TMensagemValidacao *TMensagemValidacaoList::Adiciona(quint8 tipo, const QString &origem, const QString &mensagem)
{
    // Ownership leaves the unique_ptr here and the list takes it in the next call; the returned
    // pointer is valid only while the list keeps the message.
    TMensagemValidacao *message = CriaMensagem(tipo, origem, mensagem).release();
    AdicionaMensagem(message);
    return message;
}

QString TMensagemValidacaoList::Formata(int maximo, bool estiloTitulo)
{
    const QString lineBreak = QStringLiteral("\r\n");
    QString erro, aviso, debug, informativo;
    int taken = 0;
    Primeiro();
    // The limit applies in list order, before grouping: with maximo 1 and an Aviso ahead of an
    // Erro, only the Aviso is written.
    while (!Fim() && taken < maximo) {
        const TMensagemValidacao *message = MensagemAtual();
        QString *group = nullptr;
        switch (message->Tipo) {
        case TMensagemValidacao::Erro: group = &erro; break;
        case TMensagemValidacao::Aviso: group = &aviso; break;
        case TMensagemValidacao::Debug: group = &debug; break;
        case TMensagemValidacao::Informativo: group = &informativo; break;
        default: break;
        }
        if (group) {
            // Plain style ends each message with a line break, while title style puts the break
            // before each text after the first and leaves the group's end open.
            if (!estiloTitulo) {
                if (!message->Origem.isEmpty())
                    *group += message->Origem + QLatin1Char(' ');
                *group += message->Mensagem + lineBreak;
            } else if (group->isEmpty()) {
                *group = message->TipoTexto() + QStringLiteral(": ") + lineBreak + message->Mensagem;
            } else {
                *group += lineBreak + message->Mensagem;
            }
        }
        Proximo();
        ++taken;
    }
    QString result = erro;
    for (const QString *group : {&aviso, &debug, &informativo})
        if (!group->isEmpty())
            result += lineBreak + *group;
    // Counts what the limit left out: 5 messages with maximo 2 add "Mais (3) mensagens...".
    if (maximo < Count())
        result += lineBreak + QStringLiteral("Mais (") + QString::number(Count() - maximo)
                  + QStringLiteral(") mensagens...");
    return result;
}
