// "Confirmar Separações Fora do Plano": lists the customer groups of the loads being saved
// whose net value is outside their payment plan's limits (the rows of MsgStrings) and asks
// whether to go on; the answer is the modal result, 6 "&Sim" or 7 "&Não".
#pragma once
#include <QDialog>
#include <QWidget>

namespace Ui {
class TfrmMensagemConfirmacao;
}
class Query;

class TfrmMensagemConfirmacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMensagemConfirmacao(QWidget *parent = nullptr);
    ~TfrmMensagemConfirmacao() override;

    // Builds the in-memory table from MsgStrings (texts cut to their field's size), shows the
    // dialog modally and empties the table again; the answer is ModalResult().
    void ExibeCargasForaDoPlano();
    int ModalResult() const { return modalResult_; }

    // The in-memory table while the dialog shows (empty, without fields, otherwise).
    Query *vt_MsgCargas() const { return tabela_; }

    void btn_SimClick();
    void Btn_NaoClick();

private:
    void LimpaTabela();

    Ui::TfrmMensagemConfirmacao *ui;
    Query *tabela_ = nullptr;
    int modalResult_ = 0;
};

// The dialog created at start-up.
extern TfrmMensagemConfirmacao *frmMensagemConfirmacao;
