// "Pedidos de Compras": a buyer draws a new order number or finds an order, chooses the
// supplier with its address and terms, enters dates, currency, items, instalments, discounts
// and observations, cancels or reactivates the order and saves it. The branch's purchase
// limit and the buyer's payment-term window and purchase limit hold the save unless a
// supervisor authorises it.
#pragma once
#include "foundation/ljuclass.h"
#include "foundation/ljuretorno.h"
#include "purchasing/ljdcdped.h"

#include <QCloseEvent>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <utility>

namespace Ui {
class TfrmPedCompra;
}
class QCloseEvent;
class QKeyEvent;
class QMenu;
class QColor;
class QShowEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class Field;
class Query;
class TfrmPedCompra;
class TRBPopupMenu;

// The order screen's operations that units of their own build: the item services, the save
// with its OK menu, the order search, the order copy, the order discounts, the freight, the
// reaction to the supplier's state and the purchase suggestion. The screen calls them through
// this object. Until a body is filled in, it tells the user it is not available yet and does
// nothing; a result then says that nothing was done. Tests replace them.
class AcoesPedCompra {
public:
    virtual ~AcoesPedCompra() = default;
    // The screen the operations work on (set by TfrmPedCompra::SetAcoes).
    TfrmPedCompra *Tela = nullptr;

    // --- items
    // Fills the current item row (in edit or insert state) for the grade item of the grade
    // reference: the key, CODBUS (the search text, or the reference when it is empty), the
    // supplier's taxes and standing discount, the simulated taxes, the product's detail, the
    // cost and QTDITE. Success, or a failure whose message is the product's DESMAT, a blank and
    // ESPMAT when the product is deactivated.
    virtual TRetorno PreencheItem(const QString &refpro, const QString &textoBusca, const QDateTime &dataHora);
    // true: the informational and computed item columns read-only and the others editable;
    // false: every item column editable, so that code can write them.
    virtual void ProtegeCamposItem(bool travar);
    // The total volume of the items (the sum of TOTMTC) shown in the TOTMTC footer.
    virtual void CalculaFooter();
    // Wholesale entry by colour and size of a product code: false when cancelled or nothing
    // was found; else the lines "reference;quantity;", or one empty line when the code named a
    // single grade item (codigo then holds its grade reference).
    virtual bool DigitaQuantidades(QString &codigo, const QString &filfor, const QString &codfor,
                                   const QString &tipfor, QStringList &linhas);
    // The lot of the current item chosen from the item grid.
    virtual void EscolheLoteItem();
    // The per-item discounts of the current item (the VLRDES cell's button).
    virtual void AbrirDescontos();

    // --- save, search and copy
    // The save of the order (also the OK button's and the closing question's): true when the
    // order was saved or needed no saving, false when a check or the user stopped it.
    virtual bool SalvaPedido();
    // The order lookup dialog: true with the chosen order's branch and number.
    virtual bool LocalizaPedido(QString &codfil, QString &numped);
    // "Có&pia": copies an earlier order's header, discounts and open items into this one.
    virtual void CopiaPedido();

    // --- discounts, freight, the supplier's state, the suggestion
    // Applies the order's discount lines to the order's gross value: DESCON and VLRLIQ.
    virtual void CalculaDescontoPedido();
    // Every freight value of the order back to 0.
    virtual void ZeraFretePedido();
    // The order's quantity and value totals from its items.
    virtual void AtualizaTotaisPedido();
    // The freight of the order spread over its items; false when it could not be calculated.
    virtual bool CalculaFretePedido(bool zera, bool mensagens);
    // The supplier's two freight policies and the one the order uses.
    virtual void CarregaPoliticasFreteFornecedor();
    // The items' weights for a policy by weight or by region: false when an item (a cancelled
    // one too) has none, the list of them told when asked.
    bool ValidaPesoItensFrete(bool mensagens);
    // The gross weight of the items not cancelled, each quantity x weight rounded to 4 decimals.
    double PesoTotalPedido();
    // Every item reloaded after a change of the supplier or of its state.
    virtual void RecalculaItensUF();
    // "&Sugestão": the purchase suggestion for the order's supplier, its items revisited.
    virtual void Sugestao();

protected:
    // Tells that the operation (its description, "a gravação do pedido") is not available.
    void Indisponivel(const QString &descricao);
};

class TfrmPedCompra : public QWidget {
    Q_OBJECT
public:
    // On the program's order data module (dmPedCompra) or the one given.
    explicit TfrmPedCompra(QWidget *parent = nullptr, TdmPedCompra *dados = nullptr);
    ~TfrmPedCompra() override;

    TdmPedCompra &Dados() const { return *dm_; }
    // The operations of other units (null: the unavailable ones).
    void SetAcoes(AcoesPedCompra *acoes);
    AcoesPedCompra &Acoes() const { return *acoes_; }

    // --- state of the screen
    bool EmEdicao = false;                // an order is open
    QString EstadoEdicao;                 // "I" a new order being entered, "E" a stored one open
    bool IcmsObrigatorio = false;         // TT_CFG.OBRIG_ICMS_PED 'T', read at creation
    bool ExigeDataEntrega = false;        // TT_CFG.PRAZO_ENT_PEDIDO 'T', read at show
    bool ExigeParcelamento = false;       // TT_CFG.PARC_PEDIDO 'T', read at show
    bool FornecedorAlterado = false;      // the supplier chosen differs from the one entered with
    QString FilialFornecedorAnterior;     // FILFOR and CODFOR when the supplier code was entered
    QString CodigoFornecedorAnterior;
    static bool ImprimeAoSalvar;          // print after saving; kept for the session
    TSequence SequenciaItem{1};           // NUMITE of new items
    TSequence SequenciaOrdem{1};          // ORDITE, renumbered in grid order
    TSequence SequenciaParcela{1};        // NUMPAR of instalments
    bool DigitacaoAtacado = false;        // the work branch enters items by colour and size
    QString ValorAquisicao;               // TT_CFG.VALOR_AQUISICAO, read at show
    QString FilialCompra;                 // TT_CFG.FILCMP, read with it
    QString UFEnderecoAnterior;           // the supplier address's state when its list opened
    int PrazoMinimoUsuario = 0;           // the user's limits (0: none), read at creation
    int PrazoMaximoUsuario = 0;
    double LimiteCompraUsuario = 0;
    double TotalParcelas = 0;             // the sum of the instalments (RenumeraLinhas (1))

    // --- the frame
    // Consult colours (true): key bar white, the order's fields grey; edit colours the reverse.
    void DefineCoresCabecalho(bool consulta);
    // Edit mode (true) or consult mode: which of the key bar, the supplier header, the tabs and
    // the toolbar work.
    void HabilitaEdicao(bool editar);
    // The item, instalment and discount toolbars, the grids and the observation.
    void HabilitaItens(bool editar);
    // Loads the order of the key bar (novo: creates it with the number there).
    void CarregaPedido(bool novo);
    // Applies a supplier (empty keys: the lookup dialog); true when one was accepted.
    bool SelecionaFornecedor(const QString &filfor, const QString &codfor);
    // Resolves a typed code to a grade item and fills the current item from it.
    void IncluiItemPorCodigo(const QString &codigo, const QString &textoBusca, TRetorno &resultado);
    // Renumbers the items (0), instalments (1) or order discounts (2) in grid order.
    void RenumeraLinhas(int lista);
    // Stamps the current item (0) or instalment (1) with the order's key and defaults.
    void CompletaLinha(int lista);
    // The same with the server's time of the renumbering: read into agora the first time a line
    // needs it (agora invalid), then the same for every further line.
    void CompletaLinha(int lista, QDateTime &agora);
    // Any of header, items, instalments or order discounts changed since the order was loaded.
    bool AlteracoesPendentes() const;
    // The item query's parameters: the order, the price table, the supplier, the key bar's
    // branch, "Busca Estatísticas" and the six months before the server's month.
    ParametrosItens DefineParametrosItens();

    // --- items (ljfcdped_itens)
    // The item detail's parameters of the order on screen (the grade key left to the caller),
    // the six months of sales before the server's time given.
    ParametrosDetalhe ParametrosDetalheItem(const QDateTime &dataHora) const;
    // The order's items' keys, details and purchase rule read at once, for the items' walk;
    // each PreencheItem and ItemPodeSerComprado of them reads no more. Forgotten by the next
    // call of EsqueceDetalhesItens.
    void LeDetalhesItens(const QStringList &referencias, const QDateTime &dataHora);
    void EsqueceDetalhesItens();
    TRetorno PreencheItem(const QString &refpro, const QString &textoBusca, const QDateTime &dataHora);
    void ProtegeCamposItem(bool travar);
    bool ItensProtegidos() const { return itensProtegidos_; }
    // The arithmetic of the current item (in edit or insert state).
    void CalculaQtdIte();
    void CalculaVlrIte(int modo);
    void CalculaVlrBru(int modo);
    void CalculaVlrDes();
    void CalculaVlrUni();
    void CalculaVlrUsd();
    void CalculaTOTMTC();
    void CalculaFooter();
    double VolumeTotal() const { return volumeTotal_; }
    // A value typed into a cell of the current item: written, then the rules of its column.
    void DefineCampoItem(const QString &campo, const QVariant &valor);
    // The rules that follow a change of an item field (anterior: its value before).
    void ItemCampoAlterado(const QString &campo, const QVariant &anterior);
    // Leaving the search code cell, and its lookup button.
    void CODBUSExit();
    void CODBUSBotaoClick();
    void btIncluiItemClick();
    void btExcluiItemClick();
    void btExcluiSelecionadosClick();
    // 0 clears, 1 sets and 2 inverts the selection mark of every item.
    void MarcaItens(int modo);
    void btZoomClick(bool ligado);
    void btHistoricoClick();
    // The replication button and its menu follow the current column.
    void AtualizaMenuReplicar();
    void Replica(bool todos);
    // The grid read-only while the current item is linked to a receipt and cancelled.
    void AplicaSomenteLeituraItens();
    void AplicaFiltroFilial();
    void SaiGradeItens();

    // --- limits and checks
    void CarregaLimitesUsuario();
    // True when the branch's purchase limit is exceeded and the user did not get through.
    bool LimiteFilialExcedido();
    // True when the order may be saved as far as the user's term and limit go.
    bool ValidaLimitesUsuario();
    bool ValidaPrazoMedio(const CompromissosUsuario &compromissos);
    bool ValidaLimiteUsuario(const CompromissosUsuario &compromissos);
    // False only when the grade item is marked as not bought in the branch and sub-stock.
    bool ItemPodeSerComprado(const QString &filmat, const QString &codmat, int codcor, int codtam,
                             const QString &codfil, int codmul);
    // The two branches belong to one company (the same root of the CNPJ).
    bool MesmaEmpresa(const QString &filialA, const QString &filialB);

    // --- configuration and supplier rules
    void CarregaTabelaPrecoPadrao();
    QString DescricaoTabelaPreco(const QString &codfil, const QString &codpre);
    void CarregaValorAquisicao();
    void CarregaOpcoesPedido();
    // The payment-condition controls of suppliers that take electronic orders.
    void AjustaPainelCondicao(bool pedidoEletronico);
    // Entering the supplier code: the supplier it held is remembered.
    void DBCODFOREnter();

    // --- the item's lot, the supplier's state, the special discount (ljfcdped_lotes)
    // The current item's lot: daGrade when its number was typed (an emptied number clears the
    // lot), else from the lot editor's button (every active lot of the item listed).
    void db_NUMLOTCustomDlg(bool daGrade);
    // The item's lot and its supplier emptied.
    void LimpaLoteItem();
    // The state of the supplier address before and after the address list is used.
    void luEndBeforeDropDown();
    void luEndCloseUp();
    // Every item reloaded from its reference; a deactivated product kept or deleted as asked.
    void RecalculaItensUF();
    void btnAvisoDESESPClick();

    // --- the order copy (ljfcdped_copia)
    // Copies the source order's header, order discounts and items still to buy into the order
    // open here; the totals follow in every case.
    void CopiaPedido(const QString &codfil, const QString &numped);

    // --- the history columns of the items grid (ljfcdped_historico)
    // Shows the sales (and turnover) or the last purchase's columns, or hides them when shown.
    void bt_MostrarVendasClick();
    void bt_MostrarComprasClick();

    // --- the user's actions
    void btBuscaClick();      // F4
    void btNovoClick();       // F10
    bool btDesfazClick();     // Esc; false when the user kept editing
    void btCancelaClick();    // F6
    void btOkClick();         // F12
    void btCopiaClick();      // F2
    void btSugestaoClick();   // Alt+S
    void EditCodigoExit();    // leaving the order number
    void DBCODFORExit();      // leaving the supplier code
    void btBuscaFornecedorClick();
    // "Calcular Frete" and its two menu items: the special-order policy for
    // piPelaPoliticaDeFreteParaEncomenda, the standard one otherwise; calculated with messages.
    void btPoliticaFreteClick(QObject *sender);
    // "Excluir deconto/acréscimo": the current order discount line deleted, the lines
    // renumbered and the order's discount recalculated; the last line gone, the order's
    // discount is 0 and the net value follows.
    void btExcluiDescontoClick();

    // --- save (ljfcdped_grava)
    // Checks the order, runs the limit checks and the products the supplier does not sell, and
    // writes the order whole in one unit of work: true when saved or nothing needed saving;
    // false when a check stopped it or another station saved the order since it was read (told
    // in Portuguese, every edit kept). Other errors reach the caller, rolled back, edits kept.
    bool SalvaPedido();
    // "O&K": the save with the button's own preparation and its error box.
    void SalvaPeloOk();
    // The message the save gives when another station changed or deleted what it writes.
    static const QString kPedidoAlteradoOutraEstacao;

    // --- the OK button's menu and the order's print (ljfcdped_impressao)
    // "Salva", "Salva e Imprime" with "Padrão", the layout files of the folder "PEDIDOS" and
    // the sub-menu "Filial" of the work branch's own folder.
    TRBPopupMenu *PopupMenuPrincipal = nullptr;
    // The layout file chosen in the menu (empty: the built-in layout); kept with
    // ImprimeAoSalvar for the program's run.
    static QString LayoutEscolhido;
    // "Salva": OK saves without printing from now on; then the OK action.
    void MenuItemSalvaClick();
    // "Padrão" or a layout file (layout: its full path, empty for "Padrão"): OK saves and
    // prints from now on; then the OK action.
    void MenuPadraoClick(const QString &layout = QString());
    // The saved order shown in the report viewer, its items ordered by delivery branch meanwhile
    // and back in item order afterwards. A failure is told as such, the order staying saved:
    // false then.
    bool ImprimePedido();
    static const QString kPedidoGravadoSemImpressao;

    // --- order and item discounts (ljfcdped_descontos)
    // The current item's discount dialog: the item's rows, the supplier's standing discounts
    // when the item has none; closed, VLRDES and the item rules follow.
    void AbrirDescontos();
    // Leaving "Valor", "Taxas" or "Bonificação" while the order is being edited: the net value
    // from its parts.
    void SaiValorCabecalho();
    // Leaving the order discount grid or its tab: a last line with neither percentage nor
    // kind is dropped, the lines renumbered and the discount recalculated.
    void SaiGradeDescontos();
    // A value typed into the order discount grid: a percentage is always a discount of its
    // absolute value, the kind column makes it an increase; then renumbered and recalculated.
    void DescontoCampoEscrito(const QString &campo, const QVariant &valor);

    // --- instalments (ljfcdped_parcelas)
    // True when the instalments' due dates never decrease (equal dates allowed).
    bool DataCrescente();
    // The column (DIASAPARTPED or DIASAPARTENT) of every instalment: whole days from the date
    // to its due date, worked out by the database.
    void CalculaDiasVencimento(const QString &coluna, const QDateTime &data);
    // The column emptied in every instalment.
    void LimpaDiasVencimento(const QString &coluna);
    // "Sugerir o nº de pagamentos": the instalments from the supplier's terms through the
    // instalment dialog.
    void btSugereCondicaoClick();
    // A value typed into the instalment grid: the due date and the two day columns follow
    // each other; days that would put the due date outside the calendar are refused naming the
    // column (VencimentoNoCalendario), the row as it was.
    void CondicaoCampoEscrito(const QString &campo, const QVariant &valor);
    void VencimentoNoCalendario(const QString &coluna, const QDate &data, const QVariant &dias);

    // The messages of the state display.
    static const QString kPedidoNaoExiste;

    // Called by AcoesPedCompra's unavailable operations: collected while a user's action runs
    // and told once at its end, else told at once.
    void AvisaIndisponivel(const QString &descricao);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Opened by each action of the user: what the action met that is not available yet is
    // told once, when the outermost action ends.
    class Acao {
    public:
        explicit Acao(TfrmPedCompra &tela);
        ~Acao();
        Acao(const Acao &) = delete;
        Acao &operator=(const Acao &) = delete;

    private:
        TfrmPedCompra &tela_;
    };
    friend class Acao;

    void ligaControles();
    void configuraGrades();
    void abreConjuntos();
    void carregaPedido(bool novo);
    bool selecionaFornecedor(const QString &filfor, const QString &codfor);
    bool mostraEstado(const QString &flgest);
    void aplicaEdicaoPedido(bool editavel, bool cancelado);
    quint8 autoriza(int permissao);
    QString proximoSequen();
    void pintaFornecedor();
    void mostraDatas();
    void escreveData(const QString &campo, const QDate &data);
    void mostraObservacao();
    void mostraEnderecos();
    void mostraCondicao();
    void mostraFornecedor();
    void posicionaEndereco();
    void aplicaRegrasEndereco();
    void fechaEnderecos();
    void lembraCabecalho();
    void mudaAba(int indice);
    void linhaDescontoFornecedor();
    QString numeroChave() const;
    QString filialChave() const;
    bool tratarErro(const std::exception &e);

    void ligaItens();
    void ligaLotes();
    void mostraLote();
    void ligaHistorico();
    void ligaDESESP();
    void ligaDescontos();
    void ligaParcelas();
    void focoMudou(QWidget *antes, QWidget *agora);
    void datasCabecalhoMudaram(const QString &campo);
    void saiCriacao();
    int abaCondicoesAnterior_ = 0;
    void itemLinhaMudou();
    void mostraZoom();
    bool teclaItens(QObject *objeto, QKeyEvent *tecla);
    void incluiGrades(const QStringList &referencias, bool primeiraNaLinha);
    void trataResultadoItem(const TRetorno &resultado, bool perguntaDesativado);
    void apagaItem(bool renumera);
    void regrasQuantidade(bool comFrete);
    void regrasIcms(const QString &campo);
    void aplicaFreteItem();
    QString tituloColunaItem(const QString &campo) const;
    void voltaLinhaItem(const QList<std::pair<Field *, QVariant>> &linha);
    void posicionaUltimoItem();
    void entregaFiltrada();
    void renumeraItens();
    void regrasValor(const QString &nome);
    int digitaAtacado(QString &codigo);
    void esqueceCodigo();
    QString filtroFornecedor(const QString &filmat, const QString &codmat, int codcor, int codtam) const;
    void liberaCabecalho();
    // the save's parts (ljfcdped_grava)
    QString validaPedido();
    bool gravaPedido(bool releFornecedor);
    bool fornecedorDoPedido() const;
    void preparaCabecalhoGravacao(bool releFornecedor);
    // the OK button's menu (ljfcdped_impressao)
    void criaMenuPrincipal();
    void marcaMenuPrincipal();

    std::unique_ptr<Ui::TfrmPedCompra> ui;
    TdmPedCompra *dm_ = nullptr;
    AcoesPedCompra *acoes_ = nullptr;
    AcoesPedCompra semAcoes_;
    bool mostrada_ = false;
    bool mostrandoCabecalho_ = false;
    bool observacaoAlterada_ = false;
    bool fornecedorTravado_ = false;
    QVariantList cabecalhoLido_;          // the header's values once loaded
    int acoesAbertas_ = 0;                // user's actions running (nested)
    QStringList indisponiveis_;           // what they met that is not available yet
    bool itensProtegidos_ = false;        // ProtegeCamposItem's last value
    double volumeTotal_ = 0;              // the items' TOTMTC, 4 decimals
    QString campoReplicar_;               // the column the replication menu names
    QMenu *menuReplicar_ = nullptr;
    QLineEdit *db_NUMLOT_ = nullptr;      // the lot editor of the detail panel
    QToolButton *btNUMLOT_ = nullptr;
    QLabel *lbLOT_FOR_ = nullptr;         // the lot's supplier
    QToolButton *bt_MostrarVendas_ = nullptr;
    QToolButton *bt_MostrarCompras_ = nullptr;
};
extern TfrmPedCompra *frmPedCompra;
