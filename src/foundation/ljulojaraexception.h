// The program's base exception of the domain model.
#pragma once
#include "platform/exception.h"
#include <QString>

class TLojaraException : public Exception {
public:
    explicit TLojaraException(const QString &mensagem) : Exception(mensagem) {}
    QString ClassName() const override { return QStringLiteral("TLojaraException"); }

    // The text, then the caught exception's class and message on their own lines:
    // text "\r\n" "Tipo: " class "\r\n" "Mensagem: " message.
    static TLojaraException CreateOrigem(const QString &mensagem, const Exception &origem);
    // The text marked with the class and method that raise it: text " |Class.Method|.".
    static QString WithOrigin(const QString &mensagem, const QString &classe, const QString &metodo);
};
