// The session's permissions as a test grants them: only the numbered ones, nothing else.
#pragma once
#include "shell/ljfprinc_sessao.h"

#include <QBitArray>
#include <initializer_list>

// Grants exactly the permissions of those numbers (permission N is entry N-1).
inline void Permite(std::initializer_list<int> numeros)
{
    PermissoesSessao = QBitArray(1000);
    for (int n : numeros)
        PermissoesSessao.setBit(n - 1);
}
