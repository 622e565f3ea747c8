// "Localização de Romaneios": finds load manifests by their header (driver, carrier, plate,
// observation, creating user, creation and update days) and by the notes on them (sale, line
// observation, line situation, customer, sale day, product). A caller's branch and number that
// name a manifest are taken at once, without the window. While a result shows the filters are
// locked; Cancel (Esc) unlocks them. The filters stay as they were between uses.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

class MaskEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QToolButton;
class TdmAchaRomaneio;

class TfrmAchaRomaneio : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaRomaneio(QWidget *parent = nullptr);
    ~TfrmAchaRomaneio() override;

    // With a branch and a number (right-aligned to 10, as stored) that name a manifest: true at
    // once, the key unchanged. Otherwise the dialog: OK gives the chosen manifest's key and
    // true, Cancel false with the key unchanged.
    bool LocalizaRomaneio(QString &codfil, QString &sequen);

    QPushButton *btCancelar() const { return btCancelar_; }
    // Cancel: the result closed and the filters unlocked.
    void Cancelar();
    // Locks the filters while a result shows (true) or unlocks them (false).
    void TravaFiltros(bool trava);
    // The chosen manifest.
    QString FilialEscolhida() const { return codfil_; }
    QString NumeroEscolhido() const { return sequen_; }

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override { return !codfil_.isEmpty() || !sequen_.isEmpty(); }
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhum item foi selecionado"); }
    void reject() override;

private:
    struct Parceiro {
        QComboBox *filial;
        QLineEdit *codigo;
        QLineEdit *nome;
        Query *nomes;
    };
    void ParceiroNoGrupo(QGroupBox *grupo, int tag, const QString &sufixo, Parceiro &p, QToolButton *&botao);
    void LocalizaParceiro(Parceiro &p, bool digitado, int tipo);
    void MostraNome(Parceiro &p);
    void LocalizaProduto(bool digitado);
    bool CarregaGrade(const QString &referencia);
    void AoMostrar();
    void Colunas();
    bool Confere();
    QList<QCheckBox *> Caixas() const;

    TdmAchaRomaneio *dm_;
    QPushButton *btCancelar_;
    QWidget *pgRomaneio_, *pgItem_;
    QString codfil_, sequen_;

    // page "Romaneio"
    QCheckBox *ck_Motorista_, *ck_Transportadora_, *ck_Placas_, *ck_Observacao_, *ck_Usuario_, *ck_Atualizado_,
        *ck_Criado_;
    Parceiro motorista_, transportadora_;
    QToolButton *bt_Motorista_, *bt_Transportadora_;
    QLineEdit *ed_Placas_, *ed_Observacao_;
    QComboBox *cb_FilUsu_, *cb_ApeUsu_;
    QDateEdit *dt_AtuIni_, *dt_AtuFim_, *dt_CriIni_, *dt_CriFim_;

    // page "Item de Romaneio"
    QCheckBox *ck_Venda_, *ck_ObsItem_, *ck_Situacao_, *ck_Cliente_, *ck_DataVenda_, *ck_Produto_;
    QComboBox *cb_FilVen_, *cb_FilPro_;
    QLineEdit *ed_SerVen_, *ed_ObsItem_, *ed_RefPro_;
    MaskEdit *ed_EcfVen_, *ed_NumVen_;
    QListWidget *lb_Situacao_;
    Parceiro cliente_;
    QToolButton *bt_Cliente_, *bt_Produto_;
    QDateEdit *dt_VenIni_, *dt_VenFim_;
};
extern TfrmAchaRomaneio *frmAchaRomaneio;

// Registers the manifest search ("frmAchaRomaneio") and its data module ("dmAchaRomaneio").
void RegistraFormulariosAchaRomaneio();
