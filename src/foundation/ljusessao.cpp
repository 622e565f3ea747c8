/*
 * Defines the session's permission bits, all false until something sets them.
 */
#include "foundation/ljusessao.h"

QBitArray PermissoesSessao(NumeroPermissoes, false);
