// The purchase suggestion dialog: the buyer chooses what to consider on three tabs of filters,
// searches, adjusts the suggested quantities (and, with permission 410, the last prices) in the
// grid, looks at the stock position and the history of any row, and confirms to put the rows
// into the open purchase order. The filters are kept in the settings file, section
// "SUGESTAOCOMPRA"; the dialog is created once and shown for each call.
#pragma once
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/exception.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;
class QWidget;
class TDmsugcom;
class TljSplitter;
class TRBPopupMenu;
class TFrmsugcom;
struct TConfiguracaoSugestao;

namespace Ui {
class TFrmsugcom;
}

// A step of confirming the suggestion that is not part of the program yet.
namespace sugcom {
class EOperacaoPendente : public Exception {
public:
    explicit EOperacaoPendente(const QString &operacao);
    QString ClassName() const override { return QStringLiteral("EOperacaoPendente"); }
    QString Operacao;
};
} // namespace sugcom

// What confirming the suggestion does to the open order: the last prices the buyer changed
// (with permission 410), the rows as order items, the print when chosen. Until those steps
// are part of the program each raises sugcom::EOperacaoPendente naming itself.
class AcoesSugestao {
public:
    virtual ~AcoesSugestao() = default;
    virtual void AtualizaUltimoPreco();
    virtual void InsereItensPedido();
    // True when the print is the chosen default of the OK (the dialog's choice of the run).
    virtual bool ImprimeAoConfirmar();
    // The dialog's print of the result in the view chosen.
    virtual void ImprimeSugestao();
    // The dialog the steps work for (set by TFrmsugcom::SetAcoes).
    TFrmsugcom *Dialogo = nullptr;
};

// The texts the dialog shows more than once.
namespace sugcom {
inline const QString kSecao = QStringLiteral("SUGESTAOCOMPRA");
inline const QString kNenhumProduto = QStringLiteral("Nenhum produto encontrado para sugerir.");
inline const QString kErroPesquisa = QStringLiteral("Erro ao efetuar pesquisa.\r\n");
// A print that failed after the rows went into the order.
inline const QString kImpressaoFalhou = QStringLiteral(
    "Os itens sugeridos foram adicionados ao pedido, mas a sugestão não pôde ser impressa.\r\n");
// The search outlasted the statement limit of the window's connection.
QString TextoTempoEsgotado(int limiteMs);
// What the dialog shows while a search runs, with the seconds it has taken so far.
QString TextoAndamento(int segundos);
// A database error of the search that the error form does not put in Portuguese.
QString TextoErroBanco(const QString &sqlState);
// The error form's Portuguese sentence for a database error, else the one above.
QString TextoErroBanco(const EDatabaseError &erro);
} // namespace sugcom

// A combo whose items each carry a tick; choosing an item toggles it, and the combo shows how
// many are ticked ("2 Filial(s) selecionada(s)") in place of an item.
class ComboMarcavel : public QObject {
    Q_OBJECT
public:
    ComboMarcavel(QComboBox *combo, QObject *parent = nullptr);
    // Items "text\tvalue": the text before the first tab is shown, the value kept.
    void DefineItens(const QStringList &itens);
    int Count() const;
    bool Marcado(int i) const;
    void Marca(int i, bool marcado);
    QString Valor(int i) const;
    QStringList ValoresMarcados() const;
    void MarcaTodos();
    void DesmarcaTodos();
    void Inverte();
    void Limpa() { DesmarcaTodos(); }
    // The summary text shown: "n <hint>(s) selecionada(s)", empty when none is ticked.
    QString Resumo() const;
    void AtualizaTexto();

private:
    QComboBox *combo_;
};

class TFrmsugcom : public QDialog {
    Q_OBJECT
public:
    explicit TFrmsugcom(QWidget *parent = nullptr, TDmsugcom *dados = nullptr);
    ~TFrmsugcom() override;

    // The entry of the order screen: the order's supplier (either may be empty) and the ICMS
    // and IPI percentages typed last. False without permission 285 or when the filters cannot
    // be prepared, else whether the dialog ended with OK.
    static bool ExecutaSugestao(const QString &filfor, const QString &codfor, double icms, double ipi);
    // The same on this dialog.
    bool Executa(const QString &filfor, const QString &codfor, double icms, double ipi);

    TDmsugcom &Dados() const { return *dm_; }
    void SetAcoes(AcoesSugestao *acoes);

    enum class Estado { Filtro, Resultado, Ocupado };
    Estado EstadoAtual() const { return estado_; }

    // The user's actions.
    void Pesquisar();
    void Cancelar();
    void LimparFiltros();
    void Confirmar();
    // The settings written after a search, read at show (and with their defaults when missing).
    void GravaFiltros();
    void CarregaFiltros();

    ComboMarcavel &Filiais() const { return *filiais_; }
    ComboMarcavel &EstoquesMarcados() const { return *estoques_; }
    QMenu *MenuColunas() const { return pmGridColumn_; }
    TljSplitter *SplitterFiltros() const { return splitterFiltros_; }
    TljSplitter *SplitterInferior() const { return splitterInferior_; }
    // The settings the last search asked the statement for.
    const TConfiguracaoSugestao &UltimaConfiguracao() const { return *configuracao_; }

    // --- the OK's menu and the print (ljfsgcom_impressao.cpp)
    // "Salvar", and "Salvar e Imprimir" with its two views, each with "Padrão" and the layout
    // files of its folder; opened from the arrow beside OK (btMenuOK).
    TRBPopupMenu *PopupMenuPrincipal = nullptr;
    QToolButton *btMenuOK = nullptr;
    // The print choice, kept for the program's run (not saved): whether OK prints, the view
    // chosen ("VisaoGeral", "VisaoPorFilial"; empty at start) and the layout file chosen in it
    // (empty: the built-in layout).
    static bool Imprime;
    static QString VisaoEscolhida;
    static QString LayoutEscolhido;
    // "Salvar": OK only saves from now on; then OK.
    void MenuSalvaClick();
    // "Padrão" or a layout file under a view: OK saves and prints that view from now on; then OK.
    void MenuSalvaImprimeClick(const QString &visao, const QString &layout = QString());
    // The result printed in the view chosen: per branch, the search run again per branch with
    // the company's need; otherwise the result as it stands, with the buyer's edits. A failure
    // is told as a warning (the items are in the order already).
    void ImprimeSugestao();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // --- set-up (ljfsgcom.cpp)
    void preparaControles();
    void criaMenuPrincipal();
    void imprime();
    void ligaEventos();
    void preencheCombos();
    void montaColunasSaldo();
    // --- states
    void entraEstado(Estado estado);
    void aplicaCaixas();
    void aplicaComparativo6();
    void aplicaCores();
    void presetFornecedor();
    void restauraFiltros();
    void mostraAba(int aba, QWidget *foco);
    void caixaMarcada(QCheckBox *caixa);
    void comparativoMudou();
    // --- lookups
    void localizaFornecedor(bool dialogo);
    void localizaProdutor(bool dialogo);
    void localizaClassificacao(bool dialogo);
    // --- search (ljfsgcom_pesquisa.cpp)
    bool validaFiltros(TConfiguracaoSugestao &cfg);
    bool recusa(const QString &texto, int aba, QWidget *foco);
    void preparaResultado();
    // --- result views
    void atualizaZoom();
    void alternaZoom(bool ligado);
    void alternaEstoque(bool ligado);
    void montaSaldo();
    void linhaMudou();
    void abreHistorico();
    void alternaCadastrado();
    void trataErroPesquisa(const std::exception &erro);

    std::unique_ptr<Ui::TFrmsugcom> ui;
    TDmsugcom *dm_ = nullptr;
    std::unique_ptr<TDmsugcom> dmProprio_;
    AcoesSugestao acoesPadrao_;
    AcoesSugestao *acoes_ = &acoesPadrao_;
    ComboMarcavel *filiais_ = nullptr;
    ComboMarcavel *estoques_ = nullptr;
    QMenu *pmGridColumn_ = nullptr;
    // shown while a search runs: a busy bar and the seconds it has taken so far
    QProgressBar *searchProgress_ = nullptr;
    QLabel *searchElapsed_ = nullptr;
    TljSplitter *splitterFiltros_ = nullptr;
    TljSplitter *splitterInferior_ = nullptr;
    std::unique_ptr<TConfiguracaoSugestao> configuracao_;
    Estado estado_ = Estado::Filtro;
    bool filtrosTravados_ = false;
    bool resultadoTravado_ = false;
    QString filforEntrada_, codforEntrada_;
    int comparativo_ = -1;
    QList<QPair<int, QString>> tabelasEstoque_;
    QStringList colunasSaldo_;
    bool montandoSaldo_ = false;
    bool falhaPreparo_ = false;
};

extern TFrmsugcom *Frmsugcom;
