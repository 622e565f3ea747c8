// "Pesquisa de Veículos": the vehicle search of the load distribution. The user searches the
// vehicles in use by plate, carrier, make and model, ticks one or more in the result and
// confirms; the caller receives the plates of the ticked vehicles in grid order. It only reads.
#pragma once
#include "lookups/ljflocalizador.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TdmLocalizaVeiculo;

class TfrmLocalizaVeiculo : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmLocalizaVeiculo(QWidget *parent = nullptr);
    ~TfrmLocalizaVeiculo() override;

    // Refills the carrier's branches, shows the dialog modally and returns the plates of the
    // ticked vehicles in grid order after OK; nothing after a cancel.
    std::optional<QStringList> SelecionaVeiculos();

    // The buttons' actions (also run by F4, F12/Enter and Esc).
    void bt_PesquisarClick();
    void bt_CancelarClick();
    void bt_OkClick();
    // Leaving the carrier's code: padded with blanks to 6 and looked up with the branch.
    void cb_CodTranspExit();
    // The search button of the carrier's code: the carrier lookup without keys.
    void bt_CodTranspClick();

    // True in the result state (a search found vehicles).
    bool EmResultado() const { return emResultado_; }
    // The SQL text of the last search.
    QString TextoPesquisa() const;

    void reject() override;

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override {}
    void LimpaEscolha() override {}
    bool TemEscolha() const override { return false; }
    QString TextoNadaSelecionado() const override;
    QString ChaveLinha() const override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    TdmLocalizaVeiculo &Dados() const;
    void DefineEstado(bool resultado);
    void AplicaMarcacao(QCheckBox *caixa);
    void MostraTransportadora(const QString &filcli, const QString &codcli);

    bool emResultado_ = false;
    QCheckBox *ck_Placa_, *ck_Transportadora_, *ck_Marca_, *ck_Modelo_;
    QLineEdit *ed_Placa_, *cb_CodTransp_, *ed_RazTransp_, *ed_Marca_, *ed_Modelo_;
    QComboBox *cb_FilTransp_, *cb_Ordem_;
    QToolButton *bt_CodTransp_;
    QPushButton *bt_Cancelar_;
};
extern TfrmLocalizaVeiculo *frmLocalizaVeiculo;
