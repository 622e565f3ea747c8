// "Etiquetas de Produtos": the list of products whose labels are to be printed, with the number
// of labels of each. The user chooses where the products come from (purchases, programmed or
// effected readjustments, sales, a DAV, the catalogue or nothing), narrows it with filters,
// searches, and corrects the list by hand before printing. Nothing of the list is ever written
// to the database.
#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>

namespace Ui {
class TfrmEtiquetasProd;
}
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class TdmEtiquetasProd;
struct FiltrosEtiqueta;

class TfrmEtiquetasProd : public QWidget {
    Q_OBJECT
public:
    // Prepares the filters (class names of the configuration) and the product attributes;
    // raises EAbort after "Não foi possível preparar os filtros" when they cannot be read.
    explicit TfrmEtiquetasProd(QWidget *parent = nullptr);
    // The screen on a data module of its own: a print of another screen's labels, which must
    // leave the list of an open label screen alone.
    TfrmEtiquetasProd(TdmEtiquetasProd &dados, QWidget *parent);
    ~TfrmEtiquetasProd() override;

    // The selection mode (0 "Compra / Transferência" .. 6 "Nenhuma").
    int Selecao() const;
    void SetSelecao(int modo);   // as a click on the radio group: applies the mode's filters

    // Applies the availability of the filters of the current mode.
    void DefineSelecao();
    // Locks (true) or unlocks (false) the filters while a result is shown.
    void DesativaPesquisa(bool desativa);

    void btPesquisaClick();
    void btCancelaClick();
    // "Imprimir": the list's labels in the layout chosen in "Formato", previewed in the report
    // viewer. Raises the database's or the layout's error; the list stays as it was.
    void btImprimeClick();
    // Prints the list's labels in a layout (a TD_ETI code; "0" the built-in one): interactive,
    // a layout is required and the labels are previewed; otherwise they go straight to the
    // session's current printer, with no window and no dialog. The layout's file, when the
    // caller already looked it up, is not looked up again.
    void Imprime(bool interativo, const QString &formato, const QString &arquivoLayout = QString());
    // Prints that many labels of the grade item in the layout, straight to the printer, without
    // showing the screen: the list becomes one row, the reference resolved as typed in the grid.
    void ImprimeEtiquetasProduto(const QString &referencia, const QString &formato, int quantidade);
    void btnApagaRegistroClick();
    void btZoomClick();
    // Resolves the reference typed in the current row (grade reference, basic reference or
    // barcode) and fills the row and its prices; the grade lookup opens when nothing is found.
    void DBREFPROExit();
    // The lookup button of the reference cell.
    void DBREFPROCustomDlg();

    // The filters as the search statements take them (after the checks' forcing).
    FiltrosEtiqueta Filtros() const;
    TdmEtiquetasProd &Dados() const;
    bool EmResultado() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void PreencheCombos();
    void DefineOrdenacao(int modo);
    void ClasseClick(QCheckBox *caixa);
    void PromocaoClick(QCheckBox *caixa);
    void AtualizaCores();
    void ExibeResultado();
    void MostraDetalhe();
    void ConfiguraGrade();
    bool ConfereFiltros(QString &validade);
    bool AlgumFiltroProduto() const;
    bool AlgumFiltroCompra() const;
    bool FiltroVendaFilial() const;
    void CodigoProdutoExit();
    void ProdutorExit(bool comValores);
    void FornecedorExit(bool comValores);
    void NumeroOrcamentoExit();
    void LocalizaOrcamentoClick();
    void PreencheComPadding(QLineEdit *edit, int largura);
    bool ResolveReferencia(const QString &referencia);
    QString ReferenciaDaLinha() const;
    // The configured name of a class level (1 to 4), or "1ª CLASSE" .. "4ª CLASSE".
    QString NomeClasse(int nivel) const;

    void Inicia();

    Ui::TfrmEtiquetasProd *ui;
    TdmEtiquetasProd *dados_ = nullptr;   // null: the program's dmEtiquetasProd
    bool mostrado_ = false;
    bool resolvendo_ = false;
};

// The label screens' data module, created on the session connection by the first screen that
// needs it (the program's start-up may create it earlier).
extern TdmEtiquetasProd *dmEtiquetasProd;

// Prints labels of one grade item straight to the session's current printer: a label screen of
// its own, never shown, created and freed for the call. Raises on failure (an unknown layout
// code included), having printed nothing.
void ImprimeEtiquetasDoProduto(const QString &referencia, const QString &formato, int quantidade);

// Registers the label screen in the form factory under "frmEtiquetasProd" and installs
// ImprimeEtiquetasDoProduto as the picking's per-scan label print.
void RegistraFormulariosEtiquetas();
