// Confirming the purchase suggestion into the open purchase order: the last purchase prices the
// buyer changed in the grid (written at once, outside the order's save), and the suggested rows
// appended to the order's items through the order screen's own item operations. The order
// screen's "&Sugestão" (AcoesPedCompra::Sugestao) opens the dialog with these steps.
#pragma once
#include "purchasing/ljfsgcom.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class TfrmPedCompra;

class AcoesSugestaoPedido : public AcoesSugestao {
public:
    // The order screen the items go to and the dialog whose result they come from.
    void Liga(TfrmPedCompra *tela, TFrmsugcom *dialogo);

    // Each row whose PRECOM differs from OLD_PRECOM written to its grade item, provided the
    // grade item still holds the price the search read; the ones another station changed
    // meanwhile are kept and named in one message. A database error ends the OK.
    void AtualizaUltimoPreco() override;
    // The rows with a quantity appended to the order's items; an open item of the same grade
    // reference not yet received is replaced, any other is kept beside the new one.
    void InsereItensPedido() override;

    // The grade references whose price another station had changed (the last update's).
    const QStringList &PrecosMantidos() const { return precosMantidos_; }

private:
    QPointer<TfrmPedCompra> tela_;
    QPointer<TFrmsugcom> dialogo_;
    QStringList precosMantidos_;
};

namespace sugcom {
inline const QString kPrecoAlterado = QStringLiteral(
    "O último preço destes produtos foi alterado em outra estação depois da pesquisa e foi mantido:");
inline const QString kErroUltimoPreco = QStringLiteral("Erro ao gravar o último preço.\r\n");
} // namespace sugcom
