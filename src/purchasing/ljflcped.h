// "Pesquisa pedidos de compra": finds purchase orders by supplier, the supplier's order number,
// state, period and product, and hands the chosen order's branch and number back to the order
// screen's search and copy. Existing keys given to the call return at once without the window.
#pragma once
#include "lookups/ljflocalizador.h"

#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmAchaPedFiltros;
}
class TdmAchaPed;
struct FiltrosPedido;

class TfrmAchaPed : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaPed(QWidget *parent = nullptr, TdmAchaPed *dados = nullptr);
    ~TfrmAchaPed() override;

    TdmAchaPed &Dados() const { return *dm_; }
    // True at once when the two keys name a stored order; otherwise the dialog: true with the
    // chosen order's branch and number, false when closed without one.
    bool LocalizaPedido(QString &codfil, QString &numped);

    // The picture of an order's state: delivered 50, cancelled 9, open 24, any other 83.
    static int FiguraSituacao(const QString &flgest);
    // The filters as the dialog holds them now.
    FiltrosPedido Filtros() const;
    // The chosen orders, each "branch;number" (the first is returned).
    const QStringList &Escolhidos() const { return escolhidos_; }

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override;
    QString TextoNadaSelecionado() const override;
    void showEvent(QShowEvent *evento) override;
    void done(int resultado) override;

private:
    void preparaFiltros();
    void saiFornecedor();
    void escolheFornecedor(const QString &filial, const QString &codigo);
    void mostraFornecedor();
    void saiReferencia();
    void escolheReferencia();
    bool mostraReferencia();

    std::unique_ptr<Ui::TfrmAchaPedFiltros> ui;
    TdmAchaPed *dm_;
    QStringList escolhidos_;
};
extern TfrmAchaPed *frmAchaPed;
