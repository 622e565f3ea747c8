// "Movimentação de DAV - PAF/ECF Requisito XXVI": staff trace DAVs from the sale to the door.
// Filters choose the DAVs; for the one under the cursor the window shows its items, the sale
// documents it became, the manifests carrying its goods with their items, and its delivery
// items. From there the user opens a linked note in the sale-document maintenance and prints
// the DAV for the items ticked. While a result shows the filters are locked; Cancel (Esc)
// unlocks them.
#pragma once
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>

namespace Ui {
class TfrmHistoricoOrcamento;
}
class QCheckBox;
class QComboBox;
class TFormRelatorio;
class TRBPopupMenu;
class TdmHistoricoOrcamento;
struct FiltrosHistorico;

class TfrmHistoricoOrcamento : public QWidget {
    Q_OBJECT
public:
    // FormCreate: the window's own data module, the grids and the layout menu.
    explicit TfrmHistoricoOrcamento(QWidget *parent = nullptr);
    ~TfrmHistoricoOrcamento() override;

    static inline const QString Caption = QStringLiteral("Movimentação de DAV - PAF/ECF Requisito XXVI");

    // The filters as they stand on the window.
    FiltrosHistorico Filtros() const;
    // Search (F4): the checks in their order, the link of the delivery items to their
    // manifests, the DAVs found.
    void btPesquisarClick();
    // Cancel (Esc while a result shows): the result and its details closed, filters unlocked.
    void btCancelarClick();
    // Filtering (false) or a result shown (true).
    void DefineEstadoPesquisa(bool resultado);
    bool ResultadoExibido() const { return resultado_; }

    // The footer of the DAV grid: the sum of VLRTOT of every DAV found.
    void gridOrcamentoUpdateFooter();
    double CalculaValorTotal() const;
    // The manifest chosen: its items only.
    void gridRomaneiosRowChanged();
    // The print ticks of the items.
    void bt_MarcarTodosClick();
    void bt_DesmarcarTodosClick();
    void bt_InverteSelecaoClick();

    // The client: the partner lookup (the button: an empty key; leaving the code: the key typed).
    void cdclienteCustomDlg();
    void cdclienteExit();
    void LocalizaCliente(bool comChave);
    // The DAV: the DAV lookup; leaving the number normalises it.
    void cbNUMPEDCustomDlg();
    void cbNUMPEDExit();

    // "Consulta nota": the sale-document maintenance on the note under the notes' cursor.
    void btConsultaNotaClick();
    // Print ("&Imprimir", "Padrão" and every layout of the menu) of the DAV under the cursor
    // for the items ticked.
    void btImprimirClick();
    void Padro1Click();

    TdmHistoricoOrcamento &Dados() const { return *dm_; }
    TRBPopupMenu *RBPopupMenuImp() const { return RBPopupMenuImp_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormShow();
    void ConfiguraGrades();
    QList<QCheckBox *> Caixas() const;
    void Marcacao(QCheckBox *caixa);
    bool Valida();

    Ui::TfrmHistoricoOrcamento *ui;
    TdmHistoricoOrcamento *dm_ = nullptr;
    TRBPopupMenu *RBPopupMenuImp_ = nullptr;
    QComboBox *cb_IvoFlgest_ = nullptr;
    TFormRelatorio *frmImpMovDav_ = nullptr;   // the report form while the viewer shows it
    bool resultado_ = false;
    bool mostrada_ = false;
};

// Registers the window ("frmHistoricoOrcamento") in the form factory.
void RegistraFormularioHistoricoOrcamento();
