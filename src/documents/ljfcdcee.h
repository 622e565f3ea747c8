// "Inclusão de Carta de Correção Eletrônica": the correction letter of the NF-e shown in the
// sale-document maintenance. The typed text is cleaned (plain text, no accents, no line
// breaks), sent through the branch's channel, recorded in the letters of the document in a
// transaction of its own, and the event's print is asked for. A letter that was sent is never
// taken back: when it cannot be recorded, its protocol, date and text are shown and kept in the
// dated log. While a channel's answer is awaited the dialog shows the wait and the seconds, and
// the user may give the wait up ("Desistir da espera" or Esc): nothing is then recorded.
#pragma once
#include <QDialog>
#include <QKeyEvent>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmCartaCorrecao;
}
class AnswerWait;
class TCartaCorrecaoDFe;
class TDmConsultaNota;

// The text with the accented letters of Portuguese and Spanish replaced by plain ones (Á Ã À Ä
// Â to A, ç to c, ñ to n, ...) and every line feed and carriage return removed; case is kept
// and every other character stays (Ò, Ö, ò, ö among them).
QString RemoveAcentos(const QString &texto);

// A letter sender on the logged-in user's database (the login's server, database, user and
// password and the dialect of the session).
std::unique_ptr<TCartaCorrecaoDFe> CriaCartaCorrecaoDaSessao();

class TfrmCartaCorrecao : public QDialog {
    Q_OBJECT
public:
    // For the document loaded in the data module (its header and its letters).
    explicit TfrmCartaCorrecao(TDmConsultaNota &dados, QWidget *parent = nullptr);
    ~TfrmCartaCorrecao() override;

    // "O&K" (F12): checks and cleans the text, asks, sends, records and asks for the print;
    // closes the dialog when the letter was sent.
    void btOkClick();
    // "&Desfaz" (Esc): closes, asking first when a text was typed.
    void btDesfazClick();
    // The channel is the external NF-e program (the "Transmitir Para" choice is shown).
    bool ProgramaNFe() const { return programaNFe_; }
    // A channel's answer is being awaited.
    bool Aguardando() const { return espera_ != nullptr; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int resultado) override;

private:
    void FormShow();
    void AtualizaContador();
    bool Registra(TCartaCorrecaoDFe &carta, const QString &texto);
    // Runs a call of the channel with its wait shown: the wait cursor, the seconds, the other
    // controls off and "Desistir da espera" on, all as they were afterwards.
    void Aguarda(const std::function<void()> &chamada);

    Ui::TfrmCartaCorrecao *ui;
    TDmConsultaNota &dm_;
    bool programaNFe_ = false;
    bool mostrado_ = false;
    AnswerWait *espera_ = nullptr;
};

// The dialog while the maintenance shows it, or null.
extern TfrmCartaCorrecao *frmCartaCorrecao;
