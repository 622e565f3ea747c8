// "Impressão de Conteúdo de Cargas": the user picks a report kind, narrows the loads by their
// documents, the load itself and its vehicle, searches, marks loads in the result and prints
// the check list of what they carry or the closing of delivered loads. While a result shows the
// filters are locked; Cancel (Esc) unlocks them.
#pragma once
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>

namespace Ui {
class TfrmIMPCAR;
}
class QCheckBox;
class QLineEdit;
class TRBPopupMenu;
class TdmIMPCAR;
struct FiltrosCarga;

class TfrmIMPCAR : public QWidget {
    Q_OBJECT
public:
    explicit TfrmIMPCAR(QWidget *parent = nullptr);
    ~TfrmIMPCAR() override;

    // The filters as they stand on the screen.
    FiltrosCarga Filtros() const;
    // The checks before a search, all failures in one warning; true when the search may run.
    bool ValidaFiltros();
    // Search (F4): the checks, the links of the delivery items to their manifests, the loads.
    void bt_PesquisarClick();
    // Cancel (Esc): the result and the report data closed, the filters unlocked.
    void bt_CancelarClick();
    // Print (F8): the report of the chosen kind for the marked loads.
    void bt_ImprimirClick();
    // The check list ("Simples Conferência") and the closing ("Fechamento de Carga").
    void ImprimeConferencia();
    void ImprimeFechamentoCarga();
    // Search mode (true: filters open, result buttons locked) or result mode, with the print
    // button's layout menu of the chosen kind.
    void DefineModoPesquisa(bool pesquisa);
    bool ModoPesquisa() const { return modoPesquisa_; }

    // The document kind chosen (on closing its list): which groups it allows.
    void cb_TipChange();
    // Normalising the field the user leaves, and the search buttons beside the codes.
    void cb_CodOrcExit();
    void ed_NumDocExit();
    void cb_CodParExit();
    void cb_CodMotExit();
    void cb_CodCarExit();
    void DecimalExit(QLineEdit *campo);
    void bt_CodOrcClick();
    void bt_CodParClick();
    void bt_CodMotClick();
    void bt_CodCarClick();

    // The layout menus of the two kinds.
    TRBPopupMenu *pp_conf() const { return pp_conf_; }
    TRBPopupMenu *pp_fec() const { return pp_fec_; }
    TdmIMPCAR &Dados() const { return *dm_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormShow();
    void Marcacao(QCheckBox *caixa);
    void LocalizaParceiro(bool motorista, bool comChave);
    void LocalizaCarga(bool comChave);
    QString TipoRelatorio() const;
    TRBPopupMenu *MenuDoTipo() const;
    void Imprime(const QString &tipo);
    TRBPopupMenu *CriaMenu(const QString &nome, const QString &pasta);
    QList<QCheckBox *> Caixas() const;

    Ui::TfrmIMPCAR *ui;
    TdmIMPCAR *dm_;
    TRBPopupMenu *pp_conf_;
    TRBPopupMenu *pp_fec_;
    bool modoPesquisa_ = true;
    bool mostrada_ = false;
};
extern TfrmIMPCAR *frmIMPCAR;
