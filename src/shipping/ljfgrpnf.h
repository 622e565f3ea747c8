// "Grupo de NF": the dialog in which the dispatcher finds sales notes by branch, period,
// region, postal-code range, customer, series and nature, ticks the ones that go on a load
// manifest and confirms. While a result shows, the filters are locked; "Cancelar" drops the
// result and unlocks them. Filters and the last result stay between uses.
#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <functional>

namespace Ui {
class TfrmGrupoNf;
}
class QCheckBox;
class TdmGrupoNf;

class TfrmGrupoNf : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGrupoNf(QWidget *parent = nullptr);
    ~TfrmGrupoNf() override;

    TdmGrupoNf &Dados() const { return *dm_; }

    // Shows the dialog in multi-select mode; true when it was closed with OK. The caller then
    // walks dmGrupoNf->qr_DinGrupo, still open, and takes the rows whose MARCADO is "T".
    bool SelecionaNotas();
    bool MultiSelecao() const { return multiSelecao_; }

    // The note under the grid's cursor (empty while none was taken).
    QString FilialSelecionada() const { return codfil_; }
    QString SequenciaSelecionada() const { return sequen_; }

    // "Pesquisar" (F4), "OK" (F12, double click), "Cancelar" (Esc while it is enabled).
    void Pesquisar();
    void Confirmar();
    void Cancelar();
    // The mark buttons: every mark inverted, every row ticked, every row unticked.
    void InverteMarcas();
    void MarcaTodos();
    void DesmarcaTodos();
    // Ticks or unticks the row under the cursor.
    void AlternaMarca();
    // The customer: from the typed branch and code (leaving the code), or the dialog at once.
    void LocalizaCliente(bool digitado);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int resultado) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> CamposDoFiltro(const QCheckBox *filtro) const;
    QList<QCheckBox *> Filtros() const;
    void HabilitaFiltro(QCheckBox *filtro);
    // Locks the filters (greyed) while a result shows, or unlocks them with their colours.
    void TravaFiltros(bool trava);
    void ResultadoFechado();
    void TomaSelecao();
    void MarcaLinhas(const std::function<QString(const QString &)> &novo);
    void PreencheListas();
    void MostraNomeCliente();

    Ui::TfrmGrupoNf *ui;
    TdmGrupoNf *dm_;
    bool multiSelecao_ = false;
    QString codfil_, sequen_;
};
extern TfrmGrupoNf *frmGrupoNf;

// Registers the dialog ("frmGrupoNf") and its data module ("dmGrupoNf").
void RegistraFormulariosGrupoNf();
