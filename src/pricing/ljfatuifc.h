// The recalculation of the suppliers' taxes of the purchase simulation (TT_IFC): a small modal
// screen that works off the change queue TM_IFC in one transaction, simulating with the tax
// engine the supplier's sale of one unit to the buying branch, and shows how it went.
#pragma once
#include <QCloseEvent>
#include <QColor>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSet>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QWidget;
class Query;
class TdmAtualizaIFC;
class TImpostos;

namespace Ui {
class TfrmAtualizaIFC;
}

// The key of a TT_IFC row.
struct ChaveIFC {
    QString FILMAT, CODMAT;
    int CODCOR = 0, CODTAM = 0;
    QString FILFOR, CODFOR, UF_ORI, FILCMP;
    // FILMAT + CODMAT + CODCOR and CODTAM each right-padded with blanks to 5 + FILFOR + CODFOR
    // + UF_ORI + FILCMP: the key as the queue's "IFC" entries lay it out.
    QString Texto() const;
};

// What CalculaLinha reads of a row of the row query (the data module's kSqlIFCSelecao).
struct LinhaIFC {
    ChaveIFC Chave;
    QString FLGSUB, ICMTIP, FLGRED_ICM_P_ST, ORIPRO;
    double PERIPI = 0, PERICM_INT_ORIG = 0, PERICM_INT_DEST = 0, PERICM_FOR_DEST = 0, REDICM = 0, PERMVA = 0;
    QString DFIL_IE_FIL, DFIL_UFLOJA, DFIL_DESIPI, DFIL_REGTRILUC, CHAVE_FIL;
    QString PRO_DESMAT, CLI_NOMCLI, CLI_ULTNOM;
    int PRO_SIGNAT = 0;
    // The simulated supplier price of kind 'F', when the grade item has one.
    bool TemPXF = false;
    double PRESIM = 0, DACSIM = 0, FRESIM = 0;
};

// The engine's figures of a calculated row, in the columns of TT_IFC they go to.
struct AtualizacaoIFC {
    ChaveIFC Chave;
    double OUTTAX = 0, VLRFRE = 0, VLRSEG = 0, BASIPI = 0, VLRIPI = 0, VLRIPIFRE = 0, REDICM = 0, BASICM = 0,
           PERICM = 0, VLRICM = 0, BAS_ST = 0, VLR_ST = 0, DESRAT = 0, LUCMVA = 0;
};

class TfrmAtualizaIFC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAtualizaIFC(QWidget *parent = nullptr);
    ~TfrmAtualizaIFC() override;

    // The number of distinct pending (ORIGEM, REGIST) groups; 0 while the simulated price is
    // switched off (TT_CFG.FPV_PRECO_SIMULADO).
    int ContaAtualizacoesPendentes();

    // Works the queue off: claims the pending entries no other station holds (an entry
    // another station's run has claimed is skipped, not waited for), recalculates the rows
    // they reach, deletes the claimed entries and commits; an entry that reaches a product
    // whose rows another station's run holds stays pending for the next pass; any error rolls
    // it all back and shows state E. The gauge steps once per row calculated.
    void ProcessaFila();
    // One queued change: the rows it reaches recalculated (or inserted and then recalculated);
    // left pending for the next pass when another station's run holds a product it reaches.
    void ProcessaRegistro(const QString &origem, const QString &regist);
    // Takes the rows of the products for this run, none waited for: false when another
    // session holds a row of one of them (that product is then left alone for the rest of the
    // run, and named in the log).
    bool TomaProdutos(const QList<std::pair<QString, QString>> &produtos);
    // The claimed entry back to pending, left for the next pass.
    void AdiaEntrada(const QString &origem, const QString &regist);
    enum class ModoIFC { Insere, Recalcula };
    // Over the rows of qr_IFC: in insert mode, the rows to insert for the buying branch
    // `filcmp` (TT_IFC emptied first, once per run); in recalculation mode, every row with a
    // simulated price above 0 calculated.
    void ProcessaIFC(ModoIFC modo, const QString &filcmp = QString());
    // The rows to insert for the grade items of the product (all of them for "IFO", else the
    // one given), the supplier, the state and the buying branch; each key once per run.
    void AdicionaInsercoes(const QString &filmat, const QString &codmat, const QString &origem,
                           const QString &filcmp, const QString &uf, const QString &codfor,
                           const QString &filfor, const QString &codtam, const QString &codcor);
    // The supplier's sale of one unit of the row's grade item to the buying branch, simulated
    // by the engine; its figures go to Atualizacoes.
    void CalculaLinha(const LinhaIFC &linha);
    void AdicionaAtualizacao(const QString &chave, const ChaveIFC &linha);
    // Runs the deletion, inserts the rows (one statement), calculates them (one read) and
    // writes every calculated row's figures (one statement per batch of rows).
    void ProcessaListas();

    // The screen states: 'A' start, 'I' updating, 'P' writing, 'S' done, 'E' error.
    void DefineEstado(char estado);
    char Estado() const { return estado_; }

    // Set by the opener: run on activation and close when done.
    bool Automatico = false;
    bool PermiteRepetir = false;

    // The work of the run: the calculated rows (the last calculation of a row is written),
    // the rows to insert, the deletion, and the text keys of the rows to insert.
    QList<AtualizacaoIFC> Atualizacoes;
    QList<ChaveIFC> Insercoes;
    QStringList Exclusoes;
    QSet<QString> ChavesInseridas;

    TdmAtualizaIFC *Dados() const { return dm_; }
    // The pause before the automatic close once nothing is pending.
    QTimer *TimerFechamento() const { return tmFechamento_; }
    // How long the automatic screen waits before it closes when nothing is pending (tests
    // shorten it).
    static int TempoFechamentoMs;
    // Rows written per UPDATE statement.
    static int LinhasPorLote;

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
    // The gauge: `linhas` more units to go; one unit done.
    void estendeProgresso(int linhas);
    void avancaProgresso();
    // Opens the row query with the condition lines and their values.
    void abreLinhas(const QStringList &condicao, const QList<std::pair<QString, QVariant>> &valores);

    std::unique_ptr<Ui::TfrmAtualizaIFC> ui;
    TdmAtualizaIFC *dm_;
    QTimer *tmFechamento_;
    std::unique_ptr<TImpostos> FImpostos;
    char estado_ = 0;
    bool excluiuTudo_ = false;   // "DELETE FROM TT_IFC" is in Exclusoes this run
    bool ativado_ = false;
    QHash<QString, int> atualizada_;   // text key -> position in Atualizacoes
    QSet<QString> produtosTomados_;    // FILMAT + CODMAT of the products whose rows this run holds
    QSet<QString> produtosOcupados_;   // ... and of those another session's run holds
};

// The callers' protocol (product save, price formation, purchase order): the screen is created
// owned by dono, runs by itself, is shown modally only when something is pending, and is freed.
void ExecutaAtualizacaoImpostosFornecedor(QWidget *dono);
