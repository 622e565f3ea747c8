// "Processa produtos": a selection of products (one product, or a group by producer,
// department, classes, supplier and brand texts) and, for action 1, the generation of a new
// inventory of the work branch from it, optionally an audit sample and a limited quantity.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include "stock/ljdacpro.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TfrmAcaoPro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAcaoPro(QWidget *parent = nullptr, TdmAcaoProd *dados = nullptr);
    ~TfrmAcaoPro() override;

    TdmAcaoProd &Dados() const { return *dm_; }

    // Action 1: the new inventory. Prepares the window and shows it modally (through
    // ExecModal); false when the filters could not be prepared.
    bool DefineAcao(int acao);
    // Prepares the window for the action without showing it.
    bool PreparaAcao(int acao);
    // The number of the generated inventory (empty when none).
    QString Numero() const { return numero_; }

    bool GeraInventario();
    QList<qint64> SorteiaItensAuditoria();
    void LimpaFiltros();
    // The selection the controls describe (derived flags applied).
    SelecaoInventario Selecao() const;
    // "O&K"
    void btOKClick();

    // What the window keeps from one use to the next within the session.
    static void EsqueceEscolhas();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void done(int r) override;

private:
    void MontaTela();
    void ckProdutoClick();
    void SaiProduto(bool dialogo);
    void SaiParceiro(bool produtor, bool dialogo);
    void GuardaEscolhas();

    TdmAcaoProd *dm_;
    QString numero_;
    int acao_ = 0;

public:
    QTabWidget *pgAcao;
    QCheckBox *ckProduto, *ckDesativados, *ckDepartamento, *ckClasse[4], *ckProdutor, *ckFornecedor, *ckMarca;
    QComboBox *cbFilialProduto, *cbDepartamento, *cbClasse[4], *cbFilialProdutor, *cbFilialFornecedor;
    QLineEdit *edProduto, *edProdutor, *edFornecedor, *edMarcaInicia, *edMarcaContem, *edTitulo;
    QLabel *lbProduto, *lbProdutor, *lbFornecedor, *lbObs;
    QPushButton *btProduto, *btProdutor, *btFornecedor;
    QGroupBox *gbGrupo;
    QComboBox *cbSubEstoque;
    QCheckBox *ckTodosSubEstoques, *ckQuantidade, *ckAuditoria;
    QSpinBox *edQuantidade;
    QPushButton *btOK, *btCancela;
};
