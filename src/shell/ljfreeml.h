// TfrmRelacaoEmails "Relação de e-mails para envio": asks the recipients, subject and body of
// a report sent by e-mail, stores the report's PDF once in the public file store and queues
// one message per recipient (TT_MAI) with its attachment row (TT_ANX). Sending is done by an
// outside program.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

class DBGrid;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class TdmRelacaoEmails;
class TljSplitter;

// The name of the report's PDF in the temporary folder, written by the report viewer.
inline const QString kArquivoRelatorioEmail = QStringLiteral("Relatorio.pdf");

class TfrmRelacaoEmails : public QDialog {
    Q_OBJECT
public:
    // dm: the data module to use; null takes the start-up "dmRelacaoEmails", or one of its own.
    explicit TfrmRelacaoEmails(QWidget *parent = nullptr, TdmRelacaoEmails *dm = nullptr);
    ~TfrmRelacaoEmails() override;

    // Keeps the partner and the report form's name, opens the partner's addresses and an
    // empty recipient list, shows the dialog modally; true when it closed with OK. Afterwards
    // the temporary folder's "Relatorio.pdf" is deleted (and no other file).
    bool AbreRelacaoEmails(const QString &FILCLI, const QString &CODCLI, const QString &NomeRelatorio);

    // Validates, stores the PDF and queues the messages in one transaction; false (with the
    // message shown) leaves nothing queued and the dialog open.
    bool GravaEmail();
    // Before the dialog appears: the purchase suggestion's first partner address as recipient.
    void PreparaExibicao();
    // The OK button (F12): posts the row being typed, then GravaEmail and closes on success.
    void Confirma();

    TdmRelacaoEmails *Modulo();

    QLineEdit *edAssunto = nullptr;
    QTextEdit *meCorpo = nullptr;
    DBGrid *dgRelEmail = nullptr;
    QToolButton *btInsereGrade = nullptr;
    QToolButton *btApagaGrade = nullptr;
    TljSplitter *ljSplitter1 = nullptr;
    QPushButton *bt_Cancelar = nullptr;
    QPushButton *bt_Ok = nullptr;

    // Values of the last call.
    QString FilialCliente;
    QString CodigoCliente;
    QString NomeRelatorio;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InsereLinha();
    void ApagaLinha();
    void ApagaArquivoTemporario();

    QPointer<TdmRelacaoEmails> dm_;
    TdmRelacaoEmails *dmProprio_ = nullptr;
};

// The start-up dialog "frmRelacaoEmails" (one of its own when the start-up made none):
// AbreRelacaoEmails on it. Called by the report viewer after it wrote "Relatorio.pdf".
bool AbreRelacaoEmails(const QString &FILCLI, const QString &CODCLI, const QString &NomeRelatorio);

// Registers "frmRelacaoEmails" and "dmRelacaoEmails" in the form factory.
void RegistraFormulariosRelacaoEmails();
