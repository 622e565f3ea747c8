// "Impressão Automática de DAV": an unattended station prints every DAV of its work branch once,
// as it falls due. While monitoring is on, a timer starts one worker per tick (never two at a
// time); the worker reads the DAVs due since the previous read on a connection of its own and
// prints them with the chosen layout on the station's printer. The window keeps answering while
// it runs, and shows how many prints failed and the last failure. One station at a time monitors
// a branch: switching on takes a lock of the branch in a server session of the window's own,
// released when monitoring stops or that session ends. Each tick makes sure the lock is still
// held (a session lost, its lock is taken again) and switches monitoring off, saying so, when
// another station took the branch meanwhile.
#pragma once
#include "documents/ljuimpaut.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmImpAut;
}
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTimer;
class Connection;

class TfrmImpAut : public QWidget {
    Q_OBJECT
public:
    // FormCreate: the log folder, the layouts, the user's settings, monitoring off.
    explicit TfrmImpAut(QWidget *parent = nullptr);
    ~TfrmImpAut() override;

    // The upper bound of the previous read: the next read takes DAVs due after it.
    QDateTime UltimaLeitura;
    TControleLeitura ControleLeitura;   // what the reads leave for the next one
    bool Ativo = false;
    QString ArquivoModelo;   // the chosen layout's file name (empty: "Padrão")
    QString PastaLog;        // the temporary folder's "Log" folder

    // "Padrão" and the "*.rtm" files of the report folder's "MOVDAV" folder, as ORCAMENTO2.
    void CarregaModelos();
    // Settings of section "_frmImpAut" + the user's nickname: "edModelo", "edIntervalo".
    void LeConfiguracao();
    void GravaConfiguracao();
    void edModeloChange();
    void edIntervaloChange();
    // The toggle: checks the layout and the interval, then switches monitoring.
    void btImprimirClick();
    // Switching on takes the branch's monitoring lock (refused, with the message, when another
    // station holds it) and the server time; switching off releases it.
    void Monitoramento(bool ligar);
    // One tick: the timer off, a worker created with the window's values and started.
    void tmImpressaoTimer();
    // The worker's end, on the window's thread: the timer on again while monitoring is on.
    void TImpAutOnTerminate();

    // The worker running now (null when none).
    TLJIMPAUT *Trabalhador() const;
    int Falhas() const { return falhas_; }
    const QString &UltimaFalha() const { return ultimaFalha_; }
    // The interval typed, in seconds (a blank field counts as 0).
    int Intervalo() const;
    // The branch being monitored (the work branch when monitoring was switched on).
    const QString &FilialMonitorada() const { return filialMonitorada_; }
    // The folder of the layouts: RBPATH and "MOVDAV", as a folder of this machine.
    static QString PastaModelos();

    QComboBox *edModelo() const;
    QSpinBox *edIntervalo() const;
    QCheckBox *ck_AtivarLog() const;
    QPushButton *btImprimir() const;
    QTimer *tmImpressao() const { return tmImpressao_; }

Q_SIGNALS:
    // A worker of this window ended (after TImpAutOnTerminate).
    void ImpressaoConcluida();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Log(const QString &texto);
    // Takes the branch's lock and the server time on a session of its own; false (with the
    // message shown) when another station monitors the branch or the server cannot be reached.
    bool TravaFilial();
    // A session of the window's own for the branch's lock, with short limits of its own (a
    // statement, connecting): a network that stops answering holds the window a few seconds.
    static std::unique_ptr<Connection> NovaSessaoTrava();
    // Takes the branch's lock on that session, with the server time, the snapshot's next
    // transaction id and the branch's DAVs already due within the read margin before that
    // time; false when another station holds it.
    static bool TomaTrava(Connection &trava, const QString &filial, QDateTime *agora, qint64 *proxima,
                          QList<QPair<QString, QDateTime>> *jaDevidos = nullptr);
    // At each tick: the lock still held by the window's session, else taken again on a new
    // one (a session lost takes its lock with it).
    enum class Trava { Mantida, EmOutraEstacao, Indisponivel };
    Trava ConfereTrava();
    void LiberaFilial();
    void FalhaRegistrada(const QString &texto);
    QString Secao() const;

    Ui::TfrmImpAut *ui;
    QTimer *tmImpressao_;
    QPointer<TLJIMPAUT> trabalhador_;
    int falhas_ = 0;
    QString ultimaFalha_;
    int ligacao_ = 0;   // how many times monitoring was switched on
    std::unique_ptr<Connection> trava_;   // the session holding the branch's lock
    QString filialMonitorada_;
};

// Registers the window in the form factory as "frmImpAut".
void RegistraFormularioImpressaoAutomatica();
