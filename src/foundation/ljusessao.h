// Process-wide session values that the foundation's helpers share with the shell: the
// permission entries of the logged-in user.
#pragma once
#include <QBitArray>

// Number of permission entries: permission N (1..1000) is entry N-1.
constexpr int NumeroPermissoes = 1000;

// The logged-in user's permissions (all false until a login fills them).
extern QBitArray PermissoesSessao;
