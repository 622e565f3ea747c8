// "Manutenção de Notas": one sale document of the store, found by branch, ECF, series and
// number (and, where several share them, the reduction counter), handed over by another screen
// or typed; its customer, addresses and header data, the detail tabs, and the controls the
// user's permissions and the document let change. The screen opens empty; loading a document
// again while it has unsaved changes asks first.
#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TFrmConNot;
}
class QComboBox;
class Query;
class TDmConsultaNota;
class TFrmConNot;

// What the detail tabs, the editing and the save add to the screen. The screen calls each entry
// at its place of the creation, the first show, the load, the reset and the close; the base
// does nothing there, and its save says that saving is not available.
class TExtensaoConNot {
public:
    virtual ~TExtensaoConNot() = default;
    virtual void AoCriar(TFrmConNot &) {}          // the postings grid's account types
    virtual void AoMostrar(TFrmConNot &) {}        // the item combos and the salespeople lists
    // The load, in this order (the address combos come after AbreParcelas, the cheques and
    // postings after PreenchePainelPersonalizado).
    virtual void CarregaItens(TFrmConNot &) {}     // the items and their column formats
    virtual void AbreParcelas(TFrmConNot &) {}     // instalments, card operations, salespeople
    virtual void AbrePersonalizados(TFrmConNot &) {}   // instalment formats, custom fields
    virtual void AbreVendasFaturadas(TFrmConNot &) {}  // a billing document (series "CC") only
    virtual void PreenchePainelPersonalizado(TFrmConNot &) {}
    virtual void MudancaParcela(TFrmConNot &) {}   // the current instalment, when there are postings or cheques
    virtual void AbreHistorico(TFrmConNot &) {}    // change log and authorisations
    virtual void AbreCartas(TFrmConNot &) {}       // correction letters, when the feature "CEE" exists
    virtual void HabilitaEdicao(TFrmConNot &) {}   // the tabs' editable controls; shows the items and instalments
    virtual void Limpa(TFrmConNot &) {}            // the reset: the tabs' datasets it closes
    virtual void Fecha(TFrmConNot &) {}            // the close: the tabs' datasets
    // The save: F12 and "O&K".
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
    void EdnotaExit(QObject *sender = nullptr);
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

    Ui::TFrmConNot *ui;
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
