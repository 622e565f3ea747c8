// One validation message: its type, text, origin and time of creation; Chave is its number.
#pragma once
#include "foundation/ljulojaraobject.h"

#include <QDateTime>
#include <QString>

class TMensagemValidacao : public TLojaraObject {
public:
    // Tipo values.
    static constexpr quint8 Erro = 0, Aviso = 1, Informativo = 2, Debug = 3;

    explicit TMensagemValidacao(const QString &chave) : TLojaraObject(chave) {}

    quint8 Tipo = Erro;
    QString Mensagem;
    QString Origem;
    QDateTime DataHora;

    // "Erro", "Aviso", "Informativo" or "Debug"; empty for any other type.
    QString TipoTexto() const;
};
