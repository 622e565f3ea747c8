// The station's names the middleware login sends: the computer's and the operating-system
// user's.
#pragma once
#include <QString>

class TFuncoesWindows {
public:
    TFuncoesWindows() = delete;
    // The computer name, at most 99 characters, cut at a NUL.
    static QString NomeComputador();
    // The operating-system user name, at most 259 characters, cut at a NUL.
    static QString UsuarioWindows();
};
