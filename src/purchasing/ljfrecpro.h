// "Recepção de Produtos": the receiving clerk registers what arrived with one supplier invoice,
// the items counted (typed by any search code or brought in from the supplier's orders), the
// volumes and an observation; closes the receipt, releases it again with a supervisor, gives
// items new grade references, and prints the count in stock-location order.
#pragma once
#include "purchasing/ljdrecpro.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

class DBGrid;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;
class QWidget;
class TRBPopupMenu;
class TfrmAchaRecProduto;
class TfrmBuscaPedidos;
namespace Ui {
class TfrmRecProduto;
}

class TfrmRecProduto : public QWidget {
    Q_OBJECT
public:
    // On the program's receipt data module (dmRecProduto) or the one given.
    explicit TfrmRecProduto(QWidget *parent = nullptr, TdmRecProduto *dados = nullptr);
    ~TfrmRecProduto() override;

    TdmRecProduto &Dados() const { return *dm_; }

    // Print after saving ("Salva e Imprime"); kept for later OK presses.
    bool ImprimeRecepcao = true;
    // The station's clock (tests set it).
    std::function<QDateTime()> Relogio = [] { return QDateTime::currentDateTime(); };
    // The layout file chosen in the OK menu (empty: the built-in layout).
    QString LayoutEscolhido;

    void LeRecepcao();
    void HabilitaEdicao(bool editando);
    void CoresChave(bool editando);
    bool SelecionaFornecedor(const QString &filial, const QString &codigo);
    bool ResolveItem(const QString &codigo, const QString &textoBusca);
    void ProtegeCamposItem(bool proteger);
    void CompletaItem();
    void RenumeraItens();

    void OkBtnClick();
    bool SalvaRecepcao();
    bool ValidaNovaReferencia(const QString &referencia);
    // OK's checks before the save (new references, quantities of a closed receipt); false when
    // one refused, its message shown.
    bool ConfereAntesDeSalvar();
    // A typed new reference longer than a grade reference holds: refused, said; true then.
    bool RecusaNovaReferencia(const QString &texto);
    void MenuItemSalvaClick();
    void MenuPadraoClick();
    void BtnEncerraClick();
    void BtnExcluirClick();
    void BtnDesfazClick();
    void btnBuscaClick();
    void btnPedidosClick();
    void btZoomClick();
    void btIncluiItemClick();
    void btExcluiItemClick();
    void DBCODBUSExit(const QString &codigo);
    void DBCODBUSCustomDlg();
    // The closing question; true when the screen may close.
    bool FormCloseQuery();

    // The receipt or its items have changes or are being edited.
    bool AlteracoesPendentes() const;
    bool EmEdicao() const { return editando_; }
    // The picture shown: "novo", "encerrado" or empty.
    QString Figura() const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void vaiParaPrimeiroItem();
    void criaTela();
    void mostraFigura(const QString &figura);
    void botaoEncerra(bool libera);
    void itensHabilitados(bool on);
    void limpaChave();
    void mostraDetalhe();
    void gravaCampos();
    void imprime();
    ChaveRecepcao chaveDigitada() const;

    std::unique_ptr<Ui::TfrmRecProduto> ui;
    TdmRecProduto *dm_;
    bool editando_ = false;
    bool resolvendo_ = false;
    QString figura_;

    TRBPopupMenu *pmOk;
};
