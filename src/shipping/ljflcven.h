// "Pesquisa Vendas": finds the items of sale notes that may need an assembly order, under
// filters on the note, the customer, the delivery address and the assembly settings of the
// product, and lets the user mark the items to take. Every item found starts marked; OK needs
// at least one marked row. The result stays in dmAchaVen->qrDinVendas for the caller. Filters
// keep their values between uses; a search refused by its checks lists every reason at once.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TdmAchaVen;
class TljFiltroData;
struct FiltrosVendas;

class TfrmAchaVen : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaVen(QWidget *parent = nullptr);
    ~TfrmAchaVen() override;

    // With pular set, true at once; else the dialog is shown modally and the result is true
    // when it was closed with OK (the marked rows of dmAchaVen->qrDinVendas are the choice).
    bool SelecionaVendas(bool pular = false);

    // The dialog's operations, as its buttons and keys run them.
    void btPesquisaClick() { Pesquisar(); }
    void btInverteClick();
    void btMarcaClick();
    void btDesmarcaClick();
    void btCancelaClick();
    // True when the result is open, not empty and holds a marked row.
    bool TemMarcado() const;
    // Search mode (true): the filters follow their boxes, the result side is off; result mode
    // (false): the reverse, every filter locked.
    void habilita(bool pesquisa);
    // Fills what the dialog shows before each use: the branch, region, standard, series and
    // nature lists and the customer's names; closes a result left from the previous use.
    void FormShow();
    // The assembly standards and the series of the filters.
    void CarregaMon();
    void CarregaSeries();
    // Leaving the ECF, the note number and the customer code.
    void edECFExit();
    void edNFExit();
    void edCodCliExit();
    void edCodCliCustomDlg();

    QPushButton *btCancela() const { return btCancela_; }
    QPushButton *btInverte() const { return btInverte_; }
    QPushButton *btMarca() const { return btMarca_; }
    QPushButton *btDesmarca() const { return btDesmarca_; }
    TljFiltroData *FiltroData() const { return FiltroData_; }

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override {}
    void LimpaEscolha() override {}
    bool TemEscolha() const override { return true; }
    QString TextoNadaSelecionado() const override { return QString(); }
    void done(int resultado) override;
    void reject() override;

private:
    bool Confere(FiltrosVendas &filtros);
    void Marca(int modo);
    void ConfirmaCliente(QString filcli, QString codcli);
    void MostraCliente();
    void Colunas();
    QList<QCheckBox *> Caixas() const;

    TdmAchaVen *dm_;
    QPushButton *btCancela_, *btInverte_, *btMarca_, *btDesmarca_;
    // tab "Venda"
    QCheckBox *ckFilial_, *ckDocumento_, *ckCEP_, *ckRegiao_, *ckEntregues_;
    QComboBox *cbFilial_, *cbRegiao_;
    QLineEdit *edSerie_, *edECF_, *edNF_, *edCEPIni_, *edCEPFim_;
    QRadioButton *rgOrdem_[4];
    TljFiltroData *FiltroData_;
    // tab "+ Filtros"
    QCheckBox *ckCliente_, *ch_PriMon_, *ch_TipMon_, *ch_PadMon_, *ch_Serie_, *chkNat_;
    QComboBox *cbFilCli_, *cbTipMon_, *cbPadMon_, *cbSerie_, *cbNatureza_;
    QLineEdit *edCodCli_, *edNomCli_, *edUltNom_;
    QToolButton *btCodCli_;
};
extern TfrmAchaVen *frmAchaVen;

// Registers the sales search ("frmAchaVen") and its data module ("dmAchaVen").
void RegistraFormulariosAchaVen();
