// "Inventários": the user loads one inventory of the work branch, types the last count of its
// items, adds or removes items, cancels or reactivates it, saves it (optionally printing its
// counting or checking sheet) and finally applies it, posting each difference as a stock entry.
#pragma once
#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace Ui {
class TfrmInventario;
}
class QAction;
class QMenu;
class TdmInventario;

// What the screen reaches of the inventory generation, the collector import, the reference
// export, the sheets and the search, which live in their own units; tests replace them.
class AcoesInventario {
public:
    virtual ~AcoesInventario() = default;
    // Generates an inventory; the branch and number of the new one, empty when none.
    virtual bool Novo(QString &codfil, QString &sequen);
    virtual void Importa(const QString &codfil, const QString &sequen);
    virtual void Exporta(const QString &codfil, const QString &sequen);
    // Prints the sheet (1 counting, 2 checking) with the layout folder and file chosen.
    virtual void ImprimeFolha(int tipo, const QString &codfil, const QString &sequen, const QString &pasta,
                              const QString &layout);
    // The search dialog: the chosen inventory's branch and number, false when none.
    virtual bool Busca(QString &codfil, QString &sequen);
};

class TfrmInventario : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInventario(QWidget *parent = nullptr, TdmInventario *dados = nullptr);
    ~TfrmInventario() override;

    TdmInventario &Dados() const { return *dm_; }
    // The generation, import, export, sheets and search (null: the unavailable ones).
    void SetAcoes(AcoesInventario *acoes);

    void CarregaInventario(const QString &codfil, const QString &numero);
    bool SalvaInventario();
    // The transaction of the apply (mode 1 current date, 2 inventory date); todos: items
    // without counts count as 0.
    bool AplicaInventario(int modo, bool todos);
    // The two apply entries of the OK menu: checks, questions, then the apply and the save.
    bool Aplica(int modo);
    void IncluiItem(const QString &referencia);
    int ProximoNumeroItem();
    bool PossuiControleEmbalagem(const QString &filmat, const QString &codmat, int codcor, int codtam);

    // Buttons.
    void btIncluiItemClick();
    void btExcluiItemClick();
    void btCancelaClick();
    bool btDesfazClick();
    void btFiltraClick();
    void btBuscaClick();
    void btNovoClick();
    bool btOKClick();
    void btDetalheClick();

    // Leaving the number field loads the inventory.
    void edNumeroExit();
    // The item fields just opened: the screen's display formats, and the grid's titles as their
    // labels (the messages about a field name it so).
    void PreparaCamposItens();

    bool EmEdicao() const { return emEdicao_; }
    // The print choice of the session: 0 none, 1 counting sheet, 2 checking sheet.
    static int EscolhaImpressao();
    static void DefineEscolhaImpressao(int escolha);
    QMenu *MenuOK() const { return menuOK_; }
    QAction *AcaoMenu(int indice) const;   // the five entries of the OK menu, in order
    // The layout chosen for the sheet of the print choice (empty: the standard one).
    QString LayoutEscolhido;

    // The next load hides items of deactivated products (the generation's choice).
    bool SomenteAtivosNaProximaCarga = false;

    static const QString kCodigoNaoExiste;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void DefineEdicao(bool edicao);
    void MostraCabecalho();
    void AplicaEstado();
    void ConfiguraGrade();
    void Ocioso();
    bool TrataErro(const std::exception &e, const QString &contexto);
    void EscolheEntrada(int escolha);
    bool CelulaEscrita(const QString &campo, const QVariant &valor);
    void MostraDetalhe();

    Ui::TfrmInventario *ui;
    TdmInventario *dm_;
    AcoesInventario *acoes_ = nullptr;
    AcoesInventario semAcoes_;
    QMenu *menuOK_ = nullptr;
    QList<QAction *> entradas_;
    bool emEdicao_ = false;
    bool detalhado_ = false;
    QString numero_;
    int proximoItem_ = 0;
};
extern TfrmInventario *frmInventario;
