// "Pesquisa de Inventário": chooses an inventory by branch, creator, closer, title, state,
// sub-stock, an item it holds and the creation and closing dates; only inventories with items
// are listed. The chosen key is the branch and the number as stored.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TdmAchaInv;
class TljFiltroData;
class TljItemFiltroData;

class TfrmAchaInv : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaInv(QWidget *parent = nullptr, TdmAchaInv *dados = nullptr);
    ~TfrmAchaInv() override;

    TdmAchaInv &Dados() const { return *dm_; }

    // True at once when the branch and number name a stored inventory; otherwise the dialog:
    // true with the chosen branch and number when closed with OK, false when cancelled.
    bool LocalizaInventario(QString &codfil, QString &sequen);
    // True when TT_INV has a row with exactly this branch and number.
    bool ConfirmaInventario(const QString &codfil, const QString &sequen);

    // The picture of an inventory's state: 24 open, 50 closed, 9 cancelled, 83 any other.
    static int FiguraSituacao(const QString &flgest);

    // The search text of the filters as they stand, with the typed values bound apart from it
    // (empty when a filter refuses: the warning was shown).
    bool MontaPesquisa(TextoComValores &sql);

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override;
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhum inventário foi selecionado"); }
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void PreparaFiltros();
    void SaiReferencia();
    void EscolheReferencia();
    void StatusEscolhido();

    TdmAchaInv *dm_;
    QString codfilEscolhido_, sequenEscolhido_;
    bool pesquisou_ = false;
    QCheckBox *ckFilial_, *ckCriador_, *ckEncerrador_, *ckTitulo_, *ckStatus_, *ckEstoque_, *ckItem_;
    QComboBox *cbFilial_, *cbCriador_, *cbEncerrador_, *cbStatus_, *cbEstoque_;
    QLineEdit *edTitulo_, *edReferencia_;
    QToolButton *btReferencia_;
    TljFiltroData *FiltroData_;
    TljItemFiltroData *criacaoDesde_, *criacaoAte_, *encerramentoDesde_, *encerramentoAte_;
};
extern TfrmAchaInv *frmAchaInv;
