// The product lookup "Pesquisa produtos": screens pick a product (FILMAT + CODMAT). A key that
// exists is taken without a window (the auxiliary product never); otherwise the dialog
// searches by name, basic reference, brand, situation, especificação, class levels,
// department, producer, classification, controlled product, positive stock in the work
// branch, grade and sale references, words, division, subdivision and supplier. The result
// is closed with the dialog: callers get the key through the arguments only.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TdmAchaPro;

class TfrmAchaPro : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaPro(QWidget *parent = nullptr);
    ~TfrmAchaPro() override;

    bool LocalizaProduto(QString &filmat, QString &codmat, bool excluiServicos = false, bool somenteServicos = false);
    // The key exists in TT_PRO and is not the auxiliary product.
    bool ConfirmaProduto(const QString &filmat, const QString &codmat);

    QString TextoPesquisa() const { return ultimaPesquisa_; }
    void AlternaSaldo();

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override;
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhum produto foi selecionado."); }
    void done(int resultado) override;

private:
    void Confirma();
    void AoMostrar();
    void ReferenciaClicada(QCheckBox *caixa, bool marcada);
    void AtualizaSaldo();
    void SaiProdutor();
    void SaiFornecedor();
    void SaiClassificacao();
    QString Secao(const QString &apelido) const;

    TdmAchaPro *dm_;
    QString filmat_, codmat_;
    bool excluiServicos_ = false, somenteServicos_ = false;
    QString ultimaPesquisa_;

    QLineEdit *edProdutoInicia_, *edProdutoCom_, *edREFBAS_, *edMarIni_, *edMarCon_, *ed_EspIni_, *ed_EspCon_;
    QCheckBox *ckREFBAS_;
    QRadioButton *rbTodos_, *rbAtivos_, *rbDesativados_;
    QCheckBox *CheckBoxClasse_[4], *CheckBoxDepto_, *CheckBoxMarca_, *ck_cla_, *ck_lpc_, *Ck_estPos_;
    QComboBox *ComboClasse_[4], *ComboDepto_, *edMarcaFil_, *cb_filcla_, *cb_lpc_;
    QLabel *DBTextClass_[4], *DBNOMMAR_;
    QLineEdit *ComboDlgMarca_, *cb_seqcla_, *ed_descla_;
    QCheckBox *CheckBoxRef_, *ckREFEAN_, *ckGrafia_, *ckFornecedor_;
    QLineEdit *edReferencia_, *edREFEAN_, *edFonetica_, *edDivisao_, *edSubdivisao_, *edCodFor_;
    QComboBox *edFilFor_;
    QLabel *DBNOMCLI_, *DBULTNOM_;
    QList<QWidget *> gruposOcultos_;
    QWidget *pgGeral_, *pgOutros_, *pgGrade_;
    QPushButton *bt_MostraSaldo_;
    QWidget *pn_Saldo_;
    DBGrid *gd_Saldo_;
};
extern TfrmAchaPro *frmAchaPro;
