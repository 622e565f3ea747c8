// The delivery address and the batch of a future-delivery grid row: the customer's addresses
// offered by the address editor, the batch chosen by number or through the batch lookup and
// checked against its balance, the batch cleared, and a changed address written into the DAV
// item. The future-delivery screen wires its editors to these; they work on its grid dataset
// and address list and are callable without the screen.
#pragma once
#include <QString>
#include <QVariant>
#include <functional>

class Connection;
class Query;

class TEnderecoLoteEntregaFutura {
public:
    // grade: the grid rows (qrDinNotas); enderecos: the address list (qrDin_End).
    TEnderecoLoteEntregaFutura(Query &grade, Query &enderecos);

    // Detaches (false) and attaches again (true) the grid's change handler, so the fields set
    // here do not run the screen's row rules; attached again also when the work fails.
    std::function<void(bool ligado)> LigaAlteracaoGrade;
    // The batch lookup (TfrmAchaLot::LocalizaLotePonta on the shared lookup by default, with
    // inactive batches switched off); the arguments as that call takes them.
    std::function<bool(QString &fillot, QString &seqlot, QString &filfor, QString &codfor, QString &nomfor,
                       QString &ultnom, QString &filmat, QString &codmat, QString &numlot, QString &codcor,
                       QString &codtam, QString &flgpon)>
        LocalizaLote;
    // The connection the batch balance is read on (the session connection by default).
    Connection *ConexaoSaldo = nullptr;

    // Before the address list opens: only the row's customer's addresses.
    void cb_EndBeforeDropDown();
    // Address chosen (the editor's text not blank): FILEND and NUMEND of the list's current
    // address; in every case the list is unfiltered again.
    void cb_EndCloseUp(const QString &textoEditor);
    // The address text erased: FILEND and NUMEND cleared.
    void EnderecoApagado();

    // The batch choice: from the editor's button (porBotao) or a typed number.
    void db_NUMLOTCustomDlg(bool porBotao);
    void LimpaLote();
    // The balance of the row's batch in its reserve branch and sub-stock, with the questions.
    double VerificaSaldoLote();

    // Writes a changed address into the row's DAV item (nothing when unchanged), on the
    // connection inside the caller's save; on an error shows "Erro ao alterar endereço de
    // entrega!" and raises it again.
    void AlteraEnderecoEntrega(Connection &conexao);

private:
    void ligaGrade(bool ligado);
    void atribui(const QString &campo, const QVariant &valor);

    Query &grade_;
    Query &enderecos_;
};
