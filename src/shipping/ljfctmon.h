// "Controle de Montagem": the orders for assembling sold goods at the customer's or in the
// store. The user finds orders by filters on the order (place, kind, creator, assembler,
// state, DAV setting, dates) and on the sale (product, customer, postal codes, document,
// period, region, branch, nature, series), or makes new ones by hand ("Inclui") or from the
// sale items marked in the sales search ("Busca"); changes assembler, place, kind, state,
// customer, product and observation cell by cell or for every order at once ("Aplicar"); and
// saves every change in one transaction, optionally printing the orders. The screen is either
// searching (the filters active) or editing (the grid and its buttons active).
#pragma once
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class TfrmCTMontagem;
}
class QCheckBox;
class QComboBox;
class QMenu;
class TdmCTMontagem;
class TRBMenuItem;
class TRBPopupMenu;

// On for the one save that the user asked to print ("Padrão" or a layout of the OK menu).
extern bool ImprimeMontagens;

class TfrmCTMontagem : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCTMontagem(QWidget *parent = nullptr);
    ~TfrmCTMontagem() override;

    TdmCTMontagem &Dados() const { return *dm_; }
    TRBPopupMenu *MenuOk() const { return pmOk_; }
    bool ModoPesquisa() const { return modoPesquisa_; }

    // ---- search (ljfctmon.cpp)
    // "Pesquisar" (F4): the orders of the filters; no row: the screen stays searching.
    void btPesquisarClick();
    // Searching (true) or editing (false).
    void AlternaModo(bool pesquisa);
    // The grid opened empty with the filters and every button of the grid available.
    void AbreGradeVazia();
    // Every field read-only except the order's own editable ones.
    void DefineCamposEditaveis();
    // The row under the cursor: customer and product editable only without a sale, the new
    // row's branch editable, the change log and the sale's observation of the order.
    void grdMontagemRowChanged();
    // The filter settings of the user ("<nickname>_MONTAGEM" in the settings file).
    void GravaFiltros();
    void CarregaFiltros();
    // Leaving the filter fields and their lookup buttons.
    void cbREFPROExit();
    void cbREFPROCustomDlg();
    void cbCODCLIExit();
    void cbCODCLICustomDlg();
    void EdnotaExit();

    // ---- editing, saving, printing (ljfctmon_edicao.cpp)
    void btInsereCTClick();
    void sbGrupoNotasClick();
    void btApagaCTClick();
    void sb_SituacaoClick();
    void sb_MontadorClick();
    // The customer and reference cells of the grid: the lookups, and leaving the reference.
    void cbGridClienteCustomDlg();
    void cbGridReferenciaCustomDlg();
    void cbGridReferenciaExit();
    // The observation of the order (editable) or of the customer (read-only) in a text
    // editor, as a double click on its cell opens it.
    void EditaObservacao(bool doCliente);
    // "OK" (F12): checks every changed row, saves, prints when asked; true when saved.
    bool btOkClick();
    // The OK menu: "Salva" saves without printing; "Padrão" (null) or a layout item saves and
    // prints with that layout.
    bool MenuItemSalvaClick();
    bool PadraoClick(TRBMenuItem *layout = nullptr);
    // "Desfaz" (Esc): drops the changes (asking when there are any) and goes back to searching.
    void btDesfazClick();
    // The write of the grid's changes and the print; false (after the message) on a failure,
    // the changes then kept in the grid.
    bool GravaMontagens();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void Habilita(QCheckBox *caixa);
    void ConfiguraGrade();
    void PreencheListas();
    void FormataValores();
    bool Confirma(const QString &filcli, const QString &codcli);
    bool ConfirmaGra(const QString &referencia);
    void MostraLog();
    void DefineEditaveis(const QStringList &campos);
    void Imprime();
    bool EditaCampoNaGrade(const QString &campo) const;
    void SaiDaGrade();
    void AplicaGrade(const QString &referencia);
    // The lookup button and the leave handler of the customer and reference cells.
    void InstalaDelegadoConsulta();

    Ui::TfrmCTMontagem *ui;
    TdmCTMontagem *dm_;
    TRBPopupMenu *pmOk_;
    QString layoutEscolhido_;
    bool modoPesquisa_ = true;
    bool mostrado_ = false;
    bool consultandoCliente_ = false;
    // A new order's branch may be chosen (after "Inclui", until the next search or save).
    bool editaFilial_ = false;
};
extern TfrmCTMontagem *frmCTMontagem;

// Registers the assembly control ("frmCTMontagem") and its data module ("dmCTMontagem").
void RegistraFormulariosMontagem();
