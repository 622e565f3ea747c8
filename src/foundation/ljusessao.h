// The number of permission entries the foundation's permission helpers work with. The
// logged-in user's entries themselves (PermissoesSessao) are session state of the shell
// (shell/ljfprinc_sessao.h).
#pragma once

// Number of permission entries: permission N (1..1000) is entry N-1.
constexpr int NumeroPermissoes = 1000;
