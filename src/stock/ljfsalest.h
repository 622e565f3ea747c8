// "Saldo Estoque": how much of a grade item there is, where, and what is coming. Per active
// branch the quantity, reservation and real balance in every active sub-stock with the
// storage locations and the pending purchase orders, with totals; the retail price, the
// promotions in force, the stock committed per sales nature and the purchase orders still to
// arrive. A past day shows that day's closing balances. A supervisor with permission 150 can
// have the database rebuild the item's balances.
#pragma once
#include <QCloseEvent>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>

namespace Ui {
class TfrmSalEst;
}
class TdmSalEst;
class TfreSaldoNatureza;
class QLineEdit;

class TfrmSalEst : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSalEst(QWidget *parent = nullptr);
    ~TfrmSalEst() override;

    static inline const QString Caption = QStringLiteral("Saldo Estoque");

    // The search (F4, Enter in the product box); public for the stock entry screen, which
    // puts a reference into the product box and runs the leave step and the search, also
    // over a search already shown.
    void btPesquisarClick();
    void sbDesfazClick();
    void RecalculaSaldoClick();
    void PageControl1Change(int pagina);
    void griditensRowChanged();
    void ComboDlgProdutoExit();
    void ComboDlgProdutoCustomDlg();
    // The grade-item lookup (grade reference, basic reference, barcode) on the text; a chosen
    // item's reference goes into the product box and its data shows.
    void LocalizaProduto(const QString &texto);
    // Search mode (true) or a result shown (false).
    void HabilitaPesquisa(bool habilita);
    // Reads (gravar false) or writes the branch remembered for this user.
    void LembraFilial(bool gravar);

    QLineEdit *ComboDlgProduto() const;
    const QString &FilialSelecionada() const { return filialSelecionada_; }
    TdmSalEst &Dados() const { return *dm_; }
    TfreSaldoNatureza *FrameNatureza() const { return freSaldoNatureza_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool Pesquisa();
    void MontaColunas();
    void AplicaFormatos();
    void MostraDetalhe();
    void LimpaDetalhe();
    // The product data's boxes.
    QList<QLineEdit *> CamposDetalhe() const;

    Ui::TfrmSalEst *ui;
    TdmSalEst *dm_ = nullptr;
    TfreSaldoNatureza *freSaldoNatureza_ = nullptr;
    QString filialSelecionada_;
    bool mostrada_ = false;
    bool pesquisando_ = false;
};

// The open screen ("frmSalEst"), cleared when it closes.
extern TfrmSalEst *frmSalEst;

// Registers the screen ("frmSalEst") and its data module ("dmSalEst") in the form factory.
void RegistraFormularioSaldoEstoque();
