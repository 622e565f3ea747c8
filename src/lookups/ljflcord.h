// The DAV lookup "Pesquisa DAV/Pré-Venda": searches the DAVs, DAVs with service order and
// pre-sales by state, branch, block, period, seller, customer, approvals, vehicle, product,
// item state and the seller's business unit, and shows the items of the current one. Callers
// show it modally (ShowModal) and on OK read CODFIL and NUMPED from dmAchaOrd.qrDin_Pes,
// which stays open on the chosen DAV. While "Em Aprovação" is asked for, Timer1 repeats the
// search with a beep, so DAVs reaching that state appear.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

class DBGrid;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLineEdit;
class QTimer;
class QToolButton;
class TdmAchaOrd;

class TfrmAchaOrd : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaOrd(QWidget *parent = nullptr);
    ~TfrmAchaOrd() override;

    // Prepares the filters (the show handler) and shows the dialog modally; QDialog::Accepted
    // when a DAV was chosen (dmAchaOrd.qrDin_Pes then stands on it).
    int ShowModal();
    // The product filter: the grade-item lookup with the reference; false clears the filter.
    bool ConfirmaGra(const QString &refpro);

    // The re-search timer (10 s); the interval may be changed (tests use a short one).
    QTimer *Timer1() const { return timer1_; }
    // One tick of Timer1: while "Em Aprovação" is asked for, reopen the result and beep;
    // otherwise stop the timer.
    void Timer1Timer();
    // How many times a tick reopened the result.
    int Repesquisas() const { return repesquisas_; }

    // The state pictures of the DAV grid and of the items grid (by the DAV's FLGBON).
    static int FiguraPedido(const QString &flgest, const QString &flgbon);
    static int FiguraItem(const QString &flgest, const QString &flgbon);

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override {}
    bool TemEscolha() const override;
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhum pedido foi selecionado!"); }
    void reject() override;
    void done(int resultado) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void AoMostrar();
    void PreparaMotivos();
    void AplicaAprovacao();
    void SaiCliente();
    void EscolheCliente(const QString &filial, const QString &codigo);
    void LimpaCliente();
    void LimpaProduto();
    void AbreItens();
    void Colunas();
    bool MostraVeiculo() const;

    TdmAchaOrd *dm_;
    DBGrid *gd_Itens_;
    QTimer *timer1_;
    int repesquisas_ = 0;
    QString filmat_, codmat_;
    int codcor_ = 0, codtam_ = 0;

    QLineEdit *ed_NumRes_, *ed_NumBlo_, *cdcliente_, *ednome_, *edsobrenome_, *ed_Placas_, *ed_Km_;
    QLineEdit *cdproduto_, *eddesmat_, *edespmat_;
    QToolButton *btCliente_, *btProduto_;
    QCheckBox *chfilial_, *chVendedor_, *chCliente_, *chAprov_, *ck_TipoEntrega_, *chAprCli_, *ck_Situacao_;
    QCheckBox *chProduto_, *ckSituacaoItem_, *ck_ctr_;
    QComboBox *cbFilial_, *cbvendedor_, *cbfilcli_, *cbAprova_, *lcDescAprova_, *cbAprCli_, *cb_Situacao_;
    QComboBox *CBExcetoSituacao_, *CBSituacaoItem_, *cb_ctr_;
    QDateTimeEdit *dtde_, *dtate_;
    QGroupBox *gbVeiculo_;
};
extern TfrmAchaOrd *frmAchaOrd;
