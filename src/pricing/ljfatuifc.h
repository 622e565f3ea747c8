// The recalculation of the suppliers' taxes of the purchase simulation (TT_IFC): a small modal
// screen that works off the change queue TM_IFC in one transaction, simulating with the tax
// engine the supplier's sale of one unit to the buying branch, and shows how it went.
#pragma once
#include <QCloseEvent>
#include <QColor>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QWidget;
class TdmAtualizaIFC;
class TImpostos;

namespace Ui {
class TfrmAtualizaIFC;
}

class TfrmAtualizaIFC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAtualizaIFC(QWidget *parent = nullptr);
    ~TfrmAtualizaIFC() override;

    // The number of distinct pending (ORIGEM, REGIST) groups; 0 while the simulated price is
    // switched off (TT_CFG.FPV_PRECO_SIMULADO).
    int ContaAtualizacoesPendentes();

    // Works the queue off: claims the pending entries for this session, recalculates the
    // rows they reach, deletes the claimed entries and commits; any error rolls it all back
    // and shows state E.
    void ProcessaFila();
    void ProcessaRegistro(const QString &origem, const QString &regist);
    enum class ModoIFC { Insere, Recalcula };
    void ProcessaIFC(ModoIFC modo, const QString &filcmp = QString());
    void AdicionaInsercoes(const QString &filmat, const QString &codmat, const QString &origem,
                           const QString &filcmp, const QString &uf, const QString &codfor,
                           const QString &filfor, const QString &codtam, const QString &codcor);
    void CalculaLinha();
    void AdicionaAtualizacao(const QString &chave);
    void ProcessaListas();

    // The screen states: 'A' start, 'I' updating, 'P' writing, 'S' done, 'E' error.
    void DefineEstado(char estado);
    char Estado() const { return estado_; }

    // Set by the opener: run on activation and close when done.
    bool Automatico = false;
    bool PermiteRepetir = false;

    QStringList Atualizacoes;
    QStringList Insercoes;
    QStringList Exclusoes;
    QStringList ChavesInseridas;

    TdmAtualizaIFC *Dados() const { return dm_; }
    // The pause before the automatic close once nothing is pending.
    QTimer *TimerFechamento() const { return tmFechamento_; }
    // How long the automatic screen waits before it closes when nothing is pending (tests
    // shorten it).
    static int TempoFechamentoMs;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layoutInicio();
    void layoutErro();
    void mostraLinhas(const QStringList &linhas, bool negrito, const QColor &cor);
    void registraErro(const std::exception &erro);
    void liberaListas();

    std::unique_ptr<Ui::TfrmAtualizaIFC> ui;
    TdmAtualizaIFC *dm_;
    QTimer *tmFechamento_;
    std::unique_ptr<TImpostos> FImpostos;
    char estado_ = 0;
    bool excluiuTudo_ = false;   // "DELETE FROM TT_IFC" is in Exclusoes this run
    bool ativado_ = false;
};

// The callers' protocol (product save, price formation, purchase order): the screen is created
// owned by dono, runs by itself, is shown modally only when something is pending, and is freed.
void ExecutaAtualizacaoImpostosFornecedor(QWidget *dono);
