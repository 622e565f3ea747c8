// What the parts of the manifest screen (ljfroman.cpp, ljfroman_itens.cpp, ljfroman_grava.cpp)
// share: the warning, the states of a dataset, a field's text and the active line's SEQCAN.
// Only for those files.
#pragma once
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include <QString>

namespace romaneio {

inline const QString kTituloAviso = QStringLiteral("Aviso");
// SEQCAN of a sale's active line: "0" right-aligned in 10.
inline const QString kSeqcanAtivo = QStringLiteral("         0");

inline void Aviso(const QString &texto) { ExibeMensagem(texto, kTituloAviso, TipoMensagem::Aviso); }

// A row to show: a stored one or the one being created.
inline bool TemLinha(const Query *q)
{
    return q->Active() && (!q->IsEmpty() || q->State() == DataSetState::Insert);
}

inline QString Texto(const Query *q, const QString &campo) { return q->FieldByName(campo).AsString(); }

}  // namespace romaneio
