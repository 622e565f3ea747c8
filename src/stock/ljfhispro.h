// "Histórico do Produto": one grade item's life on one screen, for buyers and managers. Charts
// of sales, purchases and other entries per month, week or day with the balance and the stock
// turn; selling prices per price table and their change log; balances and costs per branch and
// sub-stock; the change log of the product; the latest purchases; the competitors' prices; the
// average-cost movement. Each page reads its data the first time it is shown after a search.
#pragma once
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <array>

namespace Ui {
class TFrmhispro;
}
class TDmhispro;
class TfreSaldoNatureza;
class TfreOrigemReservas;
class QLineEdit;
class QCheckBox;
class QComboBox;

class TFrmhispro : public QWidget {
    Q_OBJECT
public:
    explicit TFrmhispro(QWidget *parent = nullptr);
    ~TFrmhispro() override;

    static inline const QString Caption = QStringLiteral("Histórico do Produto");

    void btPesquisarClick();
    void btDesfazClick();
    void PageControl1Change();
    void pc_SalEstChange();
    void HalilitaGrid(bool ativa);
    // Runs the loader (1 to 9) unless it ran in this search; a loader that fails stays
    // marked as not run, so the next page change tries again.
    void CarregaDados(int loader);
    void MarcaCarregadas(bool valor);
    void ComboCodRefExit();
    // The lookup-dialog path of the product choice.
    void LocalizaProduto(const QString &referencia);
    void FechaConsultas();
    void RecalculaCustoMedio();
    void MontaSaldo();
    void SomaSaldos();
    void MontaGrafico();
    void TipoGraficoChange();
    void DefineSeries();
    // F8 and "&Imprimir": without a default printer a warning; else ImprimeGraficos.
    void btimprimeClick();
    // The chart page in bars or lines as TipoGrafico shows: the printer dialog, then N previews.
    void ImprimeGraficos();
    void LeConfiguracao();
    void GravaConfiguracao();

    bool Carregado(int loader) const { return carregado_.at(loader); }
    const QDateTime &FimPeriodo() const { return fimPeriodo_; }
    const QString &FilialSelecionada() const { return filialSelecionada_; }
    TDmhispro &Dados() const { return *dm_; }
    QWidget *Grafico(const QString &nome) const;   // a chart view by its component name

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void CriaGraficos();
    void CriaLegenda();
    void MostraProduto();
    void LimpaRotulos();
    void CriterioCombo(QCheckBox *check, QComboBox *combo);
    void ExecutaLoader(int loader);
    int TipoValores() const;
    QWidget *Janela() const;

    Ui::TFrmhispro *ui;
    TDmhispro *dm_ = nullptr;
    TfreSaldoNatureza *freSaldoNatureza1 = nullptr;
    TfreOrigemReservas *freOrigemReservas1 = nullptr;
    std::array<bool, 10> carregado_{};   // 1 to 9
    QDateTime fimPeriodo_;
    QString filialSelecionada_;
    QList<double> somaQuantidade_, somaReserva_, somaSaldoReal_;
    double totalCompra_ = 0, totalReposicao_ = 0, totalFrete_ = 0, totalPedido_ = 0;
    int numeroEstoques_ = 0;
    bool mostrada_ = false;
    bool pesquisando_ = false;
};

// The open screen, cleared when it closes.
extern TFrmhispro *Frmhispro;

// Registers the screen ("frmHisPro") and its data module ("Dmhispro") in the form factory.
void RegistraFormularioHistoricoProduto();
