// "Formação de preço pelo custo": lists the grade items with their acquisition cost and taxes
// per price table, from the purchases or from the registration, under the filters on the left;
// in the list the user forms new selling prices by price, profit or markup (each row
// recalculated by the price calculator), accepts rows and takes suggested prices; the accepted
// rows are then programmed, and the list can be printed.
#pragma once
#include <QByteArray>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QMenu>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class Query;
class QCheckBox;
class QMenu;
class TdmFmcPre;
class TMPBem;
struct FpvContext;
namespace Ui {
class TfrmFmcPre;
}

class TfrmFmcPre : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFmcPre(QWidget *parent = nullptr);
    ~TfrmFmcPre() override;

    TdmFmcPre &Dados() const { return *dm_; }
    // The work rows (the data module's qrDin_ItensCompra).
    Query &ItensCompra() const;

    // --- called by the product screen
    // Loads the product typed in EdtFilialPro and comboDlgcodigo into the product filter.
    void comboDlgcodigoExit();
    // Applies the origin chosen ("da Compra" or "do Cadastro").
    void OrigemDadosClick();
    // Set by the product screen: its search runs without the slow-search question; cleared
    // with the screen.
    bool FormadoPeloCadastro = false;
    // The product screen's setup: the product filter ticked with that branch and code loaded,
    // the registration chosen as the source with the simulation option ticked.
    void DefineProdutoSimulacao(const QString &filial, const QString &codigo);

    // --- the search and the screen's life
    void btPesquisarClick();
    void btCancelarClick();
    void LimpaTela();

    // --- the list (rows recalculated by the price calculator)
    // A value typed into a cell of the current row, with the row rules that follow.
    void DefineCampo(const QString &campo, const QVariant &valor);
    void grdItensFieldChanged(const QString &campo);
    void RestauraLinha();
    void DesfazLinha();
    void DesmarcaOutrosDocumentos();
    // The mark tools: the column "Aceitar Preço" (ALTERADO) or "Acatar" (ACASUG); invert, mark
    // or unmark.
    enum class Marcacao { Inverte, Marca, Desmarca };
    void Marca(const QString &coluna, Marcacao modo);
    void AplicaSugestao();
    void btLeMarkupClick();
    void btZoomClick();
    bool ZoomAtivo() const { return zoom_; }
    // The current row's details: the zoom list, the federal substitution note, the signs.
    void MostraLinha();

    // The classifier and the switches of the calculator.
    TMPBem *MPBem() const { return mpbem_.get(); }
    bool UsaMPBem = false;
    bool PisCofinsSemICMS = false;
    // The clock of the IT-goods evaluation (empty: the real clock).
    std::function<QDateTime()> Relogio;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConfiguraGrade();
    void ConfiguraDetalhes();
    void ConfiguraMenus();
    void Prepara();
    void Habilita(QCheckBox *caixa);
    void HabilitaLista(bool habilita);
    QStringList Condicoes(bool paraCusto, bool &ok);
    QString Ordem() const;
    bool Recalcula(quint8 modo, quint8 saidas);
    FpvContext Contexto();
    void Percorre(const std::function<void(Query &)> &acao);
    // Runs the action with the grid and the bound edits left alone (each catches up once at
    // the end, on the current row): the rows' many writes would refresh every edit each time.
    void Congelado(const std::function<void()> &acao);
    void ComboDlgParExit();
    void DBPARUFExit();
    void ComboCodRefExit();
    void edNUMNOTExit();
    void edSUBSERExit();
    void cmbSelecionaTabelaChange();
    bool TemMarcados() const;
    // Programs the accepted rows (true: done, or nothing to do).
    bool ProgramaPrecos(bool AtualizaMarkup, bool AtualizaLucro);
    void Imprime();

    Ui::TfrmFmcPre *ui;
    TdmFmcPre *dm_ = nullptr;
    std::unique_ptr<TMPBem> mpbem_;
    QMenu *pm_Salvar = nullptr;
    bool preparado_ = false;
    bool zoom_ = false;
    bool restaurando_ = false;   // the search restores every row: no row display meanwhile
    QByteArray splitterInicial_;
    QString produtoFilmat_, produtoCodmat_;
    QString gradeFilmat_, gradeCodmat_;
    int gradeCodcor_ = 0, gradeCodtam_ = 0;
    bool gradeConhecida_ = false;
};

extern TfrmFmcPre *frmFmcPre;
