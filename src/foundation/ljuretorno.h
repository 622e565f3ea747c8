// The result of a check: success and a text for the user.
#pragma once
#include <QString>

struct TRetorno {
    bool Sucesso = false;
    QString Mensagem;
};
