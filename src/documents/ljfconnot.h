// "Manutenção de Notas": one sale document of the store, found by branch, ECF, series and
// number (and, where several share them, the reduction counter), handed over by another screen
// or typed; its customer, addresses and header data, the detail tabs, and the controls the
// user's permissions and the document let change. The screen opens empty; loading a document
// again while it has unsaved changes asks first.
#pragma once
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TFrmConNot;
}
class QAction;
class QComboBox;
class Query;
class TDmConsultaNota;
class TFrmConNot;
class TRBPopupMenu;

// The detail tabs, the editing and the save of the screen: the screen calls each entry at its
// place of the creation, the first show, the load, the reset and the close, and F12 and "O&K"
// call the save. The entries of this class are the screen's own; a test may install another
// (DefineExtensaoConNot) to see where the screen calls them.
class TExtensaoConNot {
public:
    virtual ~TExtensaoConNot() = default;
    virtual void AoCriar(TFrmConNot &);            // the tabs' grids, editors and menus
    virtual void AoMostrar(TFrmConNot &);          // the item combos and the salespeople lists
    // The load, in this order (the address combos come after AbreParcelas, the cheques and
    // postings after PreenchePainelPersonalizado).
    virtual void CarregaItens(TFrmConNot &);       // the items, their formats, the linked note
    virtual void AbreParcelas(TFrmConNot &);       // instalments, card operations, salespeople
    virtual void AbrePersonalizados(TFrmConNot &); // instalment formats, custom fields
    virtual void AbreVendasFaturadas(TFrmConNot &);  // a billing document (series "CC") only
    virtual void PreenchePainelPersonalizado(TFrmConNot &);
    virtual void MudancaParcela(TFrmConNot &);     // the current instalment, when there are postings or cheques
    virtual void AbreHistorico(TFrmConNot &);      // change log and authorisations
    virtual void AbreCartas(TFrmConNot &);         // correction letters, when the feature "CEE" exists
    virtual void HabilitaEdicao(TFrmConNot &);     // the tabs' editable controls; shows the items and instalments
    virtual void Limpa(TFrmConNot &);              // the reset: the tabs' datasets it closes
    virtual void Fecha(TFrmConNot &);              // the close: the tabs' datasets
    // The save: F12, "O&K" and its menu.
    virtual void Salva(TFrmConNot &);
};
using CriadorExtensaoConNot = std::function<std::unique_ptr<TExtensaoConNot>()>;
// Installs what each new screen gets (an empty creator: the base).
void DefineExtensaoConNot(CriadorExtensaoConNot criador);

class TFrmConNot : public QWidget {
    Q_OBJECT
public:
    explicit TFrmConNot(QWidget *parent = nullptr);
    ~TFrmConNot() override;

    // Kept while the screen is open.
    bool ImprimeAoSalvar = false;      // a save prints the second copy
    bool OrdemAlfabetica = false;      // the printed items are sorted by name
    bool MultiplosVendedores = false;  // TT_CFG.MULT_VENDEDORES: the tab "Vendedores"
    bool MensageriaNFe = false;        // TT_CFG.SISDFE: the external NF-e program (not the middleware)
    QString ValorExtenso;              // the net value in words, for the print

    // Loads the document of the four key fields (the sender is not used): finds it through the
    // issued-note search (several documents of that key: the search opens on them; none: it
    // opens empty; nothing taken: nothing changes), asks first when the document shown has
    // unsaved changes, and shows it; "Esta nota não existe!" when it fails the header's joins.
    // Callable by name (another subsystem's screen opens a document through it).
    Q_INVOKABLE void EdnotaExit(QObject *sender = nullptr);
    // "&Busca" (F4): clears the key fields and loads (the search then opens empty).
    void btBuscaClick();
    // "&Desfaz": asks when something changed, then resets the screen.
    void btDesfazClick();
    // The screen as after its first show: nothing loaded, the controls of a document disabled.
    void LimpaTela();
    // Takes the customer of the key (searching for it when it does not exist) as the document's,
    // with the first address of each list; the document's own customer only enables the
    // address combos.
    void AtribuiCliente(const QString &filial, const QString &codigo);
    // Leaving the ECF: its digits padded on the left with zeros to 3.
    void EdECFExit();
    // The kit choice: 0 "Itens", 1 "Headers", 2 "Impresso".
    int KitEscolhido() const;
    void DefineKit(int kit);   // as a click: reloads
    // True when the document shown has changes the user has not saved.
    bool DocumentoAlterado() const;

    // ---- editing (ljfconnot_edicao.cpp)

    // The indicator of the key (the search dialog when blank or unknown): shown and stored, or
    // cleared with "Indicador não existe!".
    void BuscaIndicador(const QString &filial, const QString &codigo);
    // Leaving the commission percentage: CMSIND from it and the net value.
    void DBCMSINDExit();
    // The current instalment's postings or cheques.
    void MudancaParcela();
    // Double click on an instalment: the cheque's detail.
    void DetalheCheque();
    // "Financeiro": the financial postings of the sale.
    void btnFinanceiroClick();
    // The correction letters' "Inclui" and "Imprimir Carta".
    void btIncluiCartaClick();
    void btImprimeCartaClick();
    // The salespeople tab's "Inclui" and "Exclui".
    void btIncluiVendedorClick();
    void btExcluiVendedorClick();

    // ---- save and print (ljfconnot_gravacao.cpp)

    // "O&K" (its button) and the menu's "Salva": saves without printing.
    void btOkClick();
    // The save of F12 and of the menu's print entries; true when the document was saved.
    bool Grava();
    // The second copy of the saved document in the report viewer, with the layout file chosen in
    // the menu (the built-in layout when none).
    void ImprimeSegundaVia();
    TRBPopupMenu *MenuGravacao() const { return PopupMenu_; }
    // The layout file chosen in the menu (empty: the built-in layout).
    QString ArquivoLayout;

    TDmConsultaNota &Dados() const;
    TExtensaoConNot &Extensao() const { return *extensao_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void PreencheCombos();
    void Carrega(bool perguntar);
    void CarregaDocumento();
    // Enables the combo and fills it with the addresses of the header's customer, none chosen.
    void ReabreEnderecos(QComboBox *combo, Query &lista);
    void CarregaEndereco(QComboBox *combo, Query &lista, const char *filial, const char *numero);
    void EscolheEndereco(QComboBox *combo, Query &lista, const char *filial, const char *numero);
    void HabilitaControlesEditaveis();
    void MostraChaveCarregada();
    void MostraObservacoes();
    void EstadoVazio();
    bool PodeAbandonar();
    // A change of the document: "&Desfaz" and the close question from then on.
    void AoAlterar();
    void EscolheVendedor(QComboBox *combo, const char *filial, const char *codigo);
    void AoEditarObservacao(QWidget *editor, const char *campo);
    // Before a row of the postings, the items or the salespeople is posted: the plate rule, the
    // deactivated CEST, the chosen salesperson into its columns.
    void ConfirmaPlaca(Query &lancamento);
    void ConfirmaItem(Query &item);
    void ConfirmaVendedor(Query &vendedor);
    void MontaMenuGravacao();
    void EscolheGravacao(bool imprime, bool alfabetica, const QString &layout);
    void GridsDasAbas();
    void ItensDasAbas();
    bool VerificaGravacao();

    friend class TExtensaoConNot;
    Ui::TFrmConNot *ui;
    TRBPopupMenu *PopupMenu_ = nullptr;
    QAction *MenuItemSalva_ = nullptr;
    QAction *MenuItemSalvaImprime_ = nullptr;
    // The posting's plate and the item's CEST when their edit began, and the plate as stored.
    QString placaAntes_;
    QVariant placaArmazenada_;
    QString cestAntes_;
    std::unique_ptr<TExtensaoConNot> extensao_;
    bool mostrado_ = false;
    bool carregando_ = false;
    bool carregado_ = false;
    int kitCarregado_ = 0;
};

// The open screen, or null.
extern TFrmConNot *FrmConNot;

// Registers the screen ("frmConNot") and its data module ("DmConsultaNota") in the form factory.
void RegistraFormulariosConsultaNota();
