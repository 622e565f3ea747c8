// "Efetivação de Entrega Futura": the items of sales made for future delivery, found by
// customer, document, sale date and delivery forecast; per item the quantity released now, a
// move to another delivery type, the delivery address and the batch, all marked changes saved
// at once by O&K in one unit of work on the shared database. A save finds every row it writes
// as the search read it (another station's change refuses it, nothing written, edits kept).
#pragma once
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <memory>

class Connection;
class Query;
class QGroupBox;
class QMenu;
class TdmEfetivaEntregaFutura;
class TEnderecoLoteEntregaFutura;
namespace Ui {
class TfrmEfetivaEntregaFutura;
}

class TfrmEfetivaEntregaFutura : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEfetivaEntregaFutura(QWidget *parent = nullptr);
    ~TfrmEfetivaEntregaFutura() override;

    // Moves the screen's queries and its save to another connection (a second station).
    void UsaConexao(Connection &conexao);
    TdmEfetivaEntregaFutura &Dados() const { return *dm_; }
    TEnderecoLoteEntregaFutura &EnderecoLote() const { return *endlot_; }
    bool ModoEdicao() const { return modoEdicao_; }

    bool SubsttFutAtivo = false;
    bool IcmsEfetAtivo = false;

    void FormShow();
    void btPesquisarClick();
    void btCancelarClick();
    // True when the marked changes were saved.
    bool btOkClick();
    void tbInverteClick();
    void tbMarcaTodosClick();
    void tbDesmarcaTodosClick();
    void tbConsultaNotaClick();
    // The replicate action: to every row (the tool button, "Replicar para Todos") or to the
    // rows whose "Replicar" box is ticked.
    void ReplicaremTodos1Click(bool soMarcados);
    void pm_ReplicarPopup();
    // The row rules after a field of the current row changed.
    void gridEntregaFieldChanged(const QString &campo);
    // Sets a field of the current row as the user would, the row rules following.
    void DefineCampo(const QString &campo, const QVariant &valor);

    // The text of the search's conditions (for the tests of the statement).
    QString TextoPesquisa() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AlternaModoEdicao(bool ligado);
    void Marcacao();
    void BuscaParceiro(const QString &filcli, const QString &codcli);
    void ComboDlgParExit();
    void edNUMNOTExit();
    void edNUMECFExit();
    void edCODSERExit();
    void cb_TipEntCloseUp(const QString &codigo);
    void EscolheEndereco(const QString &valor);
    void DigitaEntregar(const QVariant &lido);
    void MarcaTodos(int modo);   // 0 invert, 1 mark, 2 unmark
    void FechaConsultas();
    void ConfirmaCelula();
    bool TemAlteracoes() const;
    bool ValidaLinha(QString &aviso) const;
    void Grava();
    void ConfereLinhas(Connection &conexao);

    Ui::TfrmEfetivaEntregaFutura *ui;
    TdmEfetivaEntregaFutura *dm_ = nullptr;
    Connection *conexao_ = nullptr;
    std::unique_ptr<TEnderecoLoteEntregaFutura> endlot_;
    QMenu *pm_Replicar = nullptr;
    bool modoEdicao_ = false;
    QList<QGroupBox *> gruposFiltro_;   // the filter panels, disabled while the rows are edited
    bool mostrada_ = false;
    bool filtrosRecolhidos_ = false;   // the search collapsed the filter panel
    bool regrasLigadas_ = true;
    QString textoPesquisa_;
};
extern TfrmEfetivaEntregaFutura *frmEfetivaEntregaFutura;
