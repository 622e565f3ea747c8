// The partner lookup "Pesquisa parceiros": screens pick a customer, producer, supplier,
// carrier, indicator, driver or supplier/provider by its key (FILCLI + CODCLI, as stored). A
// typed key that exists in the kind's view is taken at once, without a window; otherwise the
// dialog searches by name, surname, treatment name, document, phone, external code, plate,
// partner types, sales period and categories. After a True result dmAchaPar->qrDin_Parceiro()
// stands on the partner's row (NOMCLI, ULTNOM).
#pragma once
#include "lookups/ljflocalizador.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TdmAchaPar;

class TfrmAchaPar : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaPar(QWidget *parent = nullptr);
    ~TfrmAchaPar() override;

    // Shape 1: true when the key exists in the kind's view or the user chose a partner (the key
    // then comes back in the arguments); false when cancelled, the arguments unchanged.
    bool LocalizaParceiro(QString &filcli, QString &codcli);
    bool LocalizaProdutor(QString &filcli, QString &codcli);
    bool LocalizaFornecedor(QString &filcli, QString &codcli);
    bool LocalizaTransportadora(QString &filcli, QString &codcli);
    bool LocalizaIndicador(QString &filcli, QString &codcli);
    // Keeps the result left by another kind and does not change the remembered view.
    bool LocalizaMotorista(QString &filcli, QString &codcli);
    // Also the partner type: the typed one restricts the direct hit; a chosen partner gives its
    // lowest type letter.
    bool LocalizaFornecedorProvedor(QString &filcli, QString &codcli, QString &tippar);
    // Shape 2: the key is in the view; no window.
    bool ExisteFornecedor(const QString &filcli, const QString &codcli);
    bool ExisteTransportadora(const QString &filcli, const QString &codcli);
    bool ExisteMotorista(const QString &filcli, const QString &codcli);
    // The chosen key: the row the user last chose in the grid, or the key of the last direct
    // hit; blank after a cancel.
    void ObtemPKParceiro(QString &filcli, QString &codcli) const;

    void PreparaPesquisa(const QString &filcli, const QString &codcli, const QString &visao);
    bool ConfirmaParceiro();
    bool MostraPesquisa();
    QString ObtemTipoParceiro(const QString &filcli, const QString &codcli, const QString &visao);

    const QString &VisaoAtual() const { return visao_; }
    // The SQL text of the last search (for the benchmark and the tests).
    QString TextoPesquisa() const;

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override;
    QString TextoNadaSelecionado() const override { return textoNaoSelecionado_; }
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool Localiza(QString &filcli, QString &codcli, const QString &visao, bool lembraVisao);
    void PreparaFiltros();
    void SalvaFiltros();
    QString Secao(const QString &grupo) const;
    void AjustaColunasResultado();

    TdmAchaPar *dm_;
    QString filcliEscolhido_, codcliEscolhido_;
    QString filcliDigitado_, codcliDigitado_, tipparDigitado_;
    QString visao_, visaoLembrada_;
    QString textoNaoSelecionado_, textoSemResultado_, textoPreencha_, titulo_;
    QString apelido_;

    QPushButton *bt_Novo_;
    QLineEdit *edNomeInicia_, *edNomeContem_, *edSobreInicia_, *edSobreContem_;
    QLineEdit *edNomeTratInicia_, *edNomeTratContem_, *edDocPar_;
    QLineEdit *ed_fone_, *ed_codext_, *ed_placa_;
    QGroupBox *rgAtivos_;
    QRadioButton *rbTodos_, *rbAtivos_, *rbDesativados_;
    QGroupBox *gb_Outros_, *gb_TipPar_, *gb_Periodo_, *gb_categorias_;
    QCheckBox *ch_Prospect_, *ch_Conjuge_, *ch_Contato_, *ch_Usuario_, *ch_Cliente_;
    QList<QPair<QCheckBox *, QChar>> tipos_;
    QDateEdit *edInicial_, *edFinal_;
    QCheckBox *ck_categ_[3];
    QLabel *lb_categ_[3];
    QComboBox *cb_categ_[3];
};
extern TfrmAchaPar *frmAchaPar;

// Registers the lookup dialogs and their data modules in the form factory.
void RegistraFormulariosLocalizadores();
