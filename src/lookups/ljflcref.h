// Two dialogs that turn a code typed on a document line into one grade item:
// - TFrmBuscaProdRef "Pesquisa de itens pela referência do fornecedor": the grade items one
//   supplier knows by a reference (one is taken at once, several are listed);
// - TfrmAchaRef "Pesquisa Grades": the supplier's reference first, then the code as a grade
//   reference, basic reference, barcode or product code; one certain item is taken at once,
//   otherwise the product's grade is shown colour by size and the user picks the cell.
#pragma once
#include "lookups/ljflocalizador.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class TdmAchaRef;
class TdmBuscaProdRef;

class TFrmBuscaProdRef : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TFrmBuscaProdRef(QWidget *parent = nullptr);
    ~TFrmBuscaProdRef() override;

    // True when a grade item was taken (referencia then holds its REFPRO): the only one the
    // supplier knows by the reference, or the one chosen in the list. False when none, when
    // cancelled, or when the query fails ("Erro ao abrir a tabela de produtos.").
    bool LocalizaReferenciaFornecedor(QString &referencia, const QString &filfor, const QString &codfor,
                                      const QString &tipfor);
    DBGrid *gd_Produtos() const { return Grade(); }

protected:
    void ExecutaPesquisa() override {}
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override { escolhida_.clear(); }
    bool TemEscolha() const override { return !escolhida_.isEmpty(); }
    QString TextoNadaSelecionado() const override { return QStringLiteral("Selecione o produto a ser considerado."); }

private:
    TdmBuscaProdRef *dm_;
    QString escolhida_;
};
extern TFrmBuscaProdRef *FrmBuscaProdRef;

class TfrmAchaRef : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAchaRef(QWidget *parent = nullptr);
    ~TfrmAchaRef() override;

    // True when a grade item was taken; codigo then holds its REFPRO.
    bool LocalizaReferencia(QString &codigo, const QString &filfor, const QString &codfor, const QString &tipfor);

    DBGrid *gd_Referencia() const { return grid_; }
    QPushButton *btOk() const { return btOk_; }
    // The cell-change step: positions the items on the current cell's colour and size; OK is
    // enabled only on a cell that names an item.
    void AtualizaCelula();
    // OK (F12, Enter, double click): accepted only on a cell with an item.
    void Confirmar();
    bool Encontrado() const { return encontrado_; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void MontaPivo();

    TdmAchaRef *dm_;
    DBGrid *grid_;
    QLineEdit *eddesc_, *edesp_;
    QPushButton *btOk_, *btCancela_;
    QString filmat_, codmat_;
    bool encontrado_ = false;
};
extern TfrmAchaRef *frmAchaRef;
