// "Produtos não vendidos por este fornecedor": before an order is saved, its grade items not
// yet linked to the order's supplier are listed; confirmed, each is linked once (a link made
// meanwhile at another station is left as it is). The save goes on either way.
#pragma once
#include <QDialog>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>

class Query;
class QKeyEvent;
class QPushButton;
class TdmPedCompra;

class TfrmProdXFor : public QDialog {
    Q_OBJECT
public:
    // On the list of the check (the data module's qrDin_ProdXFor).
    explicit TfrmProdXFor(Query &lista, QWidget *parent = nullptr);

    // True once confirmed; false when created and when cancelled.
    bool Confirmado() const { return confirmado_; }
    void btOkClick();
    void btCancelarClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *btCancelar;
    QPushButton *btOk;
    bool confirmado_ = false;
};

// The check of the open order's grade items against its supplier, as the save runs it: the
// list, the form, and on confirmation the links written and committed in a unit of work of
// their own. A failure to write them is rolled back and told as a warning; the caller's save
// goes on. Returns the number of links written.
int VerificaProdutosFornecedor(TdmPedCompra &dados, QWidget *parent = nullptr);
