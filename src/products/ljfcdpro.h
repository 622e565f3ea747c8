// "Cadastro de Produtos": one product at a time with its grade items and every list hanging from
// it, all held in dmProduto until the save. This half is the frame: creation, the header (branch
// and code), the commands New, Product search, Undo and OK, the switch between view and edit
// mode, the question on closing with changes, the Enter key, and the small field operations
// (classification, brand, margins, service taxes). The tabs' own work (loading a product, the
// grade, prices, suppliers, deactivation...) is declared here as virtual operations, each built
// in its own ljfcdpro_*.cpp file.
#pragma once
#include "platform/exception.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QMap>
#include <QMenu>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace Ui {
class TfrmProduto;
}
class QComboBox;
class QMenu;
class QTabWidget;
class TdmProduto;
class Connection;
class TfrmCaraterizacaoCadastro;
class TLOJARAUpdateSQL;
class Query;
class TSequence;

// Runs an action when a control takes the focus (a failure goes to the program's error handler).
class AoEntrar : public QObject {
public:
    AoEntrar(QWidget *controle, std::function<void()> acao);
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    std::function<void()> acao_;
};

// A code the save found taken (a grade reference or barcode of another product, a barcode twice
// in the product), or a row that must be one per pair found stored meanwhile by another station.
// Where a refusal of the save points the user: the tab path (captions of nested tab widgets,
// then a control's name), and in a grid the field of the cell and the row by its values (a list
// of the grade items' rows on its item, CODCOR and CODTAM, first).
struct LugarRecusa {
    QStringList aba;
    QString campo;
    QVariantMap linha;
};

class EReferenciaRepetida : public Exception {
public:
    explicit EReferenciaRepetida(const QString &mensagem, LugarRecusa lugar = {})
        : Exception(mensagem), Lugar(std::move(lugar))
    {
    }
    QString ClassName() const override { return QStringLiteral("EReferenciaRepetida"); }
    LugarRecusa Lugar;
};

class TfrmProduto : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProduto(QWidget *parent = nullptr);
    ~TfrmProduto() override;

    // The creation's steps (datasets opened, configuration, the stock statement, rights, view
    // look). The factory's creator runs it right after construction, so the virtual operations
    // below reach the versions a subclass gives.
    void FormCreate();
    TdmProduto &Dados() const { return *dm_; }

    // --- the frame's commands
    void DefineEdicao(bool edicao);
    void btNovoClick();
    void btBuscaClick();
    void btDesfazClick();
    // True when the product was saved.
    bool btOkClick();
    void EditCodigoExit();
    // The close question: true when the screen may close.
    bool FormCloseQuery();
    // Opens (modo 1) or closes (any other) every query of the module on the shared database
    // object whose Tag is not 1.
    static void AbreFechaTabelas(QObject &modulo, int modo);

    // --- field operations
    void CarregaNomeClassificacao();
    void CarregaDescricaoClassificacao(const QString &filial, const QString &sequencia);
    void AjustaImpostosMunicipais();
    void AjustaPercentualServico();
    void EscolheMarca(const QString &filial, const QString &codigo, const QString &destino);
    void PreencheMargens(QComboBox *combo);
    // TT_CFG.SUGERE_SERVICOS is 'T'.
    bool SugereServicos();

    // --- state the rest of the screen and the data module read
    bool Edicao() const { return edicao_; }
    bool Salvando() const { return salvando_; }
    bool PodeIncluir() const { return podeIncluir_; }
    bool PodeAlterar() const { return podeAlterar_; }
    bool PodeExcluir() const { return podeExcluir_; }
    QString MascaraLocal() const { return mascaraLocal_; }
    int ModoReferencia() const { return modoReferencia_; }
    bool ModoFarmacia() const { return modoFarmacia_; }
    bool SubdivisaoSaldo() const { return subdivisaoSaldo_; }
    void DefineSubdivisaoSaldo(bool sim) { subdivisaoSaldo_ = sim; }
    QString TextoTipoGrade() const { return textoTipoGrade_; }
    bool OcultarGrade() const { return ocultarGrade_; }
    void DefineOcultarGrade(bool sim) { ocultarGrade_ = sim; }
    QStringList &EstadosFiliais() { return estadosFiliais_; }
    TSequence *ContadorDescontos() const { return contadorDescontos_; }
    // Unit-wide flags: the product on screen came from New; the sales-unit warning was given.
    static bool ProdutoNovo;
    static bool AvisoUnidade;
    static QStringList ListaGrade;

    // --- the screen's operations the tabs call and the save runs: the load (ljfcdpro_carga.cpp),
    // the header lock, the empty browser and the field locks (ljfcdpro_travas.cpp). Tests give
    // recording versions.
    // Does nothing in edit mode; otherwise loads into dmProduto the product of EditFilial and
    // EditCodigo (right-aligned to 5), or with novo starts a new product with those keys; each
    // list is reopened at its step with the key bound, so earlier caches are dropped; nothing is
    // written.
    virtual void CarregaProduto(bool novo);
    // For a new product, picks the only option of each state-tax combo offering exactly one.
    virtual void PreencheOpcoesUnicas();
    // With true the view look (main page control off, editable controls greyed); with false the
    // edit look.
    virtual void TravaCabecalho(bool trava);
    // The product save (ljfcdpro_salva.cpp; true when written): the checks, then the price
    // completion and every cache in one unit of work on the shared database, the product row
    // locked first and every changed or removed row matched with its values as read; then the
    // steps after the commit. A refused or failed save writes nothing and keeps every edit.
    // A mandatory characterization left empty ends it by EAbort after its message.
    virtual bool Salva();
    // The discounts numbered 1, 2, ... over the purchase references in their order.
    void Renumera();
    // The current discount row takes the counter's next number.
    void Inicializa();
    // The IPI and ICMS of the current purchase reference into its item's supplier row of
    // TT_PXF (created with TIPFOR 'F' when missing), in the open transaction.
    void SalvaIPIICM();
    // Loads an empty page into the e-commerce text browser.
    virtual void LimpaNavegador();
    // Applies or removes the sub-stock filter of the stock list by "Filtrar estoque".
    virtual void cbMultiploEstoqueFiltraClick();
    // Unlocks (false) or locks again (true) the fields of a group: 0 PxF, 1 Kit, 2 Grade,
    // 3 RefCompra, 4 Preco, 5 qr_Estoque.
    virtual void Bloqueia(bool trava, int grupo);
    // Inserts the missing (price table, grade item) prices and reopens Preco.
    virtual void CriaPrecosFaltantes();
    // Appends to Preco the missing tables' rows of the current grade item.
    virtual void CompletaPrecosItemGrade();
    // Deletes the prices of the grade item of that branch and sequence.
    virtual void ApagaPrecosItemGrade(const QString &filmat, const QString &sequen);
    // The production-index rows' messages; empty when consistent.
    virtual QString ValidaITP();
    // The product's class level 1 is a fuel.
    virtual bool ClasseCombustivel();
    // The product is the model of an NCM.
    virtual bool EhModeloNCM(const QString &filmat, const QString &codmat);
    // The message naming the product that already uses the basic or grade reference; empty
    // when none does.
    virtual QString VerificaReferenciaEmUso(const QString &refbas, const QString &refpro);
    // Filters the sales suggestions to the current grade item (or the product's own).
    virtual void FiltraSugestoesVenda();
    // Shows the suggestion panel of a kind ("0", "1", "2"; empty: none).
    virtual void ConfiguraSugestao(const QString &tipo);
    // Makes every field of the municipal tax grid writable.
    virtual void LiberaIMU();
    // The current municipal tax row back to its default: SITTRI 'N', the five ISS fields empty.
    virtual void PadraoIMU();
    // Read-only flags of the municipal tax grid by the product type.
    virtual void AjustaEdicaoIMU();
    // The grade item (FILITE, CODITE, CORITE, TAMITE) is the item of a kit product.
    virtual bool ItemEhKit(const QString &filite, const QString &codite, const QString &corite, const QString &tamite);
    // Rebuilds the statements of a custom-field update object (tabela "tp_pro" or "tp_gra")
    // from the dataset's cached rows.
    virtual void PreencheUpdate(TLOJARAUpdateSQL &atualizacao, Query &dataSet, const QString &tabela);
    // Copies the NCM model's taxes to the other products of the NCM (modo 1).
    virtual void AplicaModeloNCM(int modo, const QString &codncm);
    // The change of the sales-unit combo cb_Unidad, the grade item's unit of sale
    // (ljfcdpro_grade.cpp). The save detaches it while it walks the grade rows.
    virtual void cb_UnidadChange();
    // The supplier-tax recalculation for the product just saved: shows its screen only when
    // there is work pending. The default runs the hook below (ExecutaAtualizacaoImpostosFornecedor
    // unless replaced; nothing while it is empty).
    virtual void AtualizaImpostosFornecedor();
    static std::function<void(QWidget *dono)> AtualizacaoImpostosFornecedor;

    // --- characterization: the product's (kind P) and the current grade item's (kind G)
    // frames on their custom pages, and whether each is in use (TD_CRT has attributes of its
    // kind); the save checks and writes a frame only while it is in use.
    TfrmCaraterizacaoCadastro *frmCaraterizacaoCadastro1 = nullptr;
    TfrmCaraterizacaoCadastro *frmCaraterizacaoCadastro2 = nullptr;
    bool CaracterizacaoProdutoEmUso() const { return caracterizacaoProduto_; }
    bool CaracterizacaoGradeEmUso() const { return caracterizacaoGrade_; }
    // Sets the two flags and shows the characterization tab of each kind in use.
    void DefineCaracterizacao(bool produto, bool grade);

    // The product's e-commerce HTML text; on PostgreSQL the save writes it after the commit,
    // only when it differs from the text the load read.
    QString TextoHTML() const { return textoHTML_; }
    void DefineTextoHTML(const QString &texto) { textoHTML_ = texto; }

    // --- showing the screen and loading a product (ljfcdpro_carga.cpp)
    // The screen's preparation when it is shown: the combos of the domain lists, the control
    // types, the deactivation menu, the work branch, browse mode, the branches' states and
    // cities, the classification title and the hide-inactive setting.
    void FormShow();
    // The steps the last load ran, by name, in their order.
    const QStringList &PassosCarga() const { return passosCarga_; }
    // The REFPRO of every grade item of the loaded product.
    QStringList &ReferenciasGrade() { return referenciasGrade_; }
    void CarregaReferenciasGrade();
    // Removes the first entry equal to the reference; nothing when there is none.
    void RemoveReferenciaGrade(const QString &referencia);
    // The picture file of a department (TD_DEP.IMGDEP), empty when none.
    QString ImagemDepartamento(const QString &departamento);
    // The picture file of a picture group (TD_IMG), empty when none.
    QString NomeImagemGrupo(const QString &grupo);
    // The marker, the reason and the deactivation button by the product's SIGNAT.
    void MostraSituacao();
    void btAchaClick();
    void imIMGPRODblClick();
    void cbDeptoEnter();
    void cbDeptoCloseUp() { cbDeptoEnter(); }
    void edDESMATExit();
    // A key of the form; true when it was used.
    bool FormKeyDown(int tecla, Qt::KeyboardModifiers shift);
    // The inserted-row and custom-tab flags of the loaded product.
    static bool LinhaInserida;
    bool PersonalizadoProdutoPreparado() const { return personalizadoProduto_; }
    bool PersonalizadoGradePreparado() const { return personalizadoGrade_; }
    void DefinePersonalizadoPreparado(bool produto, bool grade)
    {
        personalizadoProduto_ = produto;
        personalizadoGrade_ = grade;
    }
    int CodigoGrade() const { return codigoGrade_; }

    // --- the product page's handlers and the locks (ljfcdpro_travas.cpp)
    void cbTipoChange();
    void DBPRODUTORExit();
    void DBPRODUTORCustomDlg();
    void cbDATCADExit();
    // Shows the product's picture; nomimg receives its NOMIMG.
    void PegaImagemPro(QString &nomimg);
    // The change of the main and grade page controls: panels, permissions, the shown tab's
    // preparation, the cost filter, "Inclui" on an empty grade.
    void pcGradeChange(QWidget *origem = nullptr);

    // --- deactivation (ljfcdpro_desativacao.cpp); every write goes to the cached rows
    // load step 7 and showing step 8: the grade filtered to its active items while the hide flag
    // (OcultarGrade) is on, the hide button's picture and hint following it
    virtual void OcultaItensInativos();
    // showing step 4: one item of pm_Desativa per reason in use, each choosing AtivaDesativaProduto
    virtual void MontaMenuDesativacao();
    // the reason text of a deactivation code (empty for none)
    virtual QString DescricaoInativacao(const QVariant &codina);
    // active product: the reason menu only; deactivated: reactivation with every item active
    void btDesativaClick();
    // CODINA := codina and SIGNAT's sign inverted; a product turned inactive takes every item
    // inactive and unmarked for copying; then the status display
    void AtivaDesativaProduto(int codina);
    // switches the current item, refusing the last active one and any item of a deactivated product
    void tb_CancelaItemGradeClick();
    void bt_ocultarClick();
    // "Exclui": the current item and its custom fields, similar items and unsaved nutrition and
    // index rows removed from the caches, unless a list or the database still uses it
    // (ljfcdpro_apagagrade.cpp)
    void btApagaGradeClick();
    // the database's uses of an item, keys bound; the message of a sale or a sales-order use
    bool ItemGradeEmInventario(const QString &filmat, const QString &codmat, const QString &codcor, const QString &codtam);
    bool ItemGradeComReferenciaVenda(const QString &filmat, const QString &codmat, const QString &codcor,
                                     const QString &codtam);
    bool ItemGradeEmItemVenda(const QString &filmat, const QString &codmat, const QString &codcor, const QString &codtam);
    bool VerificaVendaItemGrade(const QString &filmat, const QString &codmat, const QString &codcor, const QString &codtam,
                                QString &mensagem);

    // --- steps of the load and of the tab switch whose bodies belong to the tabs' own work.
    // load step 9.2: the product type's close-up as if chosen again
    virtual void cbTipoCloseUp();
    // load step 10: the lot-use box's rule
    virtual void DBUSALOTClick();
    // load step 15: the grade close-up without a sender, then the MP-of-goods close-up
    virtual void cbGradeCloseUp(QObject *origem);
    virtual void cbTIPMPBCloseUp();
    // load steps 23 and 24: the custom fields of the grade items and of the product
    virtual void CarregaPersonalizadoGrade();
    virtual void CarregaPersonalizadoProduto();
    // load step 25: the sales suggestions of the product
    virtual void CarregaSugestoesVenda();
    // load steps 27 to 30: state, municipal and supplier taxes, the NCM model
    virtual void CarregaImpostosEstaduais();
    virtual void CarregaImpostosMunicipais();
    virtual void CarregaImpostosFornecedor();
    virtual void CarregaModeloNCM();
    // the origin states of the supplier-tax combo (no partner at showing)
    virtual void PreencheUFOrigem();
    // load steps 31 and 33: the complement taxes page, the service code's name
    virtual void tsImpostosComplementoShow();
    virtual void MostraServico();
    // the tab switch's parts
    virtual void gdGradeColExit();
    virtual void btInsereGradeClick();
    virtual void FiltraFornecedoresItemGrade();
    virtual void PreparaNutricaoItemGrade();
    virtual void PreparaReferenciasCompra();
    virtual void FiltraReferenciasVenda();
    virtual void FiltraPersonalizadoItemGrade();
    virtual void PreparaEstoqueItemGrade();
    virtual void FiltraSimilaresItemGrade();
    virtual void PreparaKitItemGrade();
    virtual void PreparaIndicesProducao();

    // --- the grade items (ljfcdpro_grade.cpp)
    // The grid's columns, editors, tool bar and the item labels (at creation).
    void criaGrade();
    void cbGradeExit();
    void cbCODCOREnter();
    // The division and subdivision check on leaving an item combo (origem null: a replication).
    void cbCODCORExit(QObject *origem);
    void cbTipValExit();
    void CopiaItemAnterior();
    void PreencheUnidades(const QVariant &unidade);
    // The rules of a grade field just written (all but REFPRO); nothing while detached. False
    // when a rule refused the value and put the row back.
    bool gdGradeFieldChanged(const QString &campo);
    bool RegrasGradeLigadas() const { return regrasGrade_; }
    void gdGradeRowChanged();
    void ICMRowChanged();
    void gdDesconExit();
    void gdGradeEnter();
    // Ctrl+V released in the grid: the clipboard text into the current column's field.
    void gdGradeKeyUp(int tecla, Qt::KeyboardModifiers shift);
    void cb_UniforChange();
    void btReplicarTudoClick();
    void btReplicarAbaixoClick();
    // Column marks: modo 'T' mark, 'F' unmark, 'I' invert, over the visible rows of Grade or Kit.
    void MarcaColuna(Query &dataSet, const QString &campo, QChar modo);
    // True when the key is swallowed by the grade reference's editor.
    bool ed_referenKeyPress(QChar tecla) const { return tecla == u' '; }
    void DBFILRESExit();

    // --- the tax page: state, municipal and supplier taxes, the NCM model (ljfcdpro_impostos.cpp)
    // The branches' states into EstadosFiliais (TD_FIL.UFLOJA, each once).
    void CarregaUFsFiliais();
    // The origin-state combo: the states of the partner's addresses when both keys are given,
    // every state otherwise.
    void PreencheUFOrigem(const QString &filfor, const QString &codfor, QComboBox *combo);
    // The distinct states of the partner's addresses, on the session connection.
    std::unique_ptr<Query> UFsEnderecos(const QString &filcli, const QString &codcli);
    // The state of a branch (TD_FIL.UFLOJA), empty when unknown.
    QString UFFilial(const QString &codfil);
    // The NCM the product had when it was loaded.
    QString NCMAnterior() const { return ncmAnterior_; }
    void bt_IncluiIUFClick();
    void bt_ExcluiIUFClick();
    // The row's read-only state and REDINT, and the reduction lookup's titles by FLGRED.
    void gdIUFRowChanged();
    void gdIUFFieldChanged(const QString &campo);
    // The titles of the reduction lookup's three columns (ICMSRE, REDCON, DESCRICAO).
    QStringList TitulosReducao() const { return titulosReducao_; }
    // The state chosen in a row's state cell; true when it was refused (a branch state).
    bool DBUFUFCloseUp(const QString &estado);
    // The reduction row chosen in the internal-reduction cell (empty: none): its reduction
    // shown, its code kept in REDALI.
    void DBREDALICloseUp(const QVariant &codtab);
    void DBCALSUBCloseUp(const QString &valor);
    // The replicate button and its menu by the grid's current column.
    void pm_ReplicarPopup();
    // origem: the button itself, or one of its two menu items
    void bt_ReplicarClick(QObject *origem);
    // Posts a pending edit of the municipal row, then opens its RPS text window.
    void DBDESRPSDblClick();
    void bt_IncluirImpostosFornecedoresClick();
    void bt_ExcluirImpostosFornecedoresClick();
    void DBIFOCODFORExit();
    void PreencheFornecedorIFO(const QString &filfor, const QString &codfor);
    void gdIFornecedorFieldChanged(const QString &campo);
    void DBIFOUF_ORIDropDown();
    void bt_ReplicarImpostosFornecedorClick();
    void CopiaImpostosEstaduaisProdutor(const QString &filmar, const QString &codmar);
    // The model's federal fields and state, city and supplier rows copied to every other product
    // of the NCM, in one unit of work on the connection (a savepoint inside an open transaction);
    // raises on a failure, everything undone.
    static void CopiaModeloNCM(Connection &db, const QString &filmat, const QString &codmat, const QString &codncm);
    void ck_ModeloParaNCMClick();
    void ck_AplicarParaNCMClick();

    // --- the product page's field rules (ljfcdpro_pagina.cpp), its fiscal codes
    // (ljfcdpro_fiscal.cpp) and its complements and the save with price formation
    // (ljfcdpro_complementos.cpp)
    // The sub-page just entered (tsPersonalizado, tsSugVen, tsImpostos or any other).
    void pcProdutoChange(QWidget *aba);
    void pcimpostosChange();
    void cbTipoExit();
    void chSugSerClick();
    void ckCONTROClick();
    void DBCODMONExit();
    void DBCODMONCloseUp() { DBCODMONExit(); }
    // PERSRV of the current state row kept between 0 and 100.
    void DBPERSRVExit();
    void cb_seqclaCustomDlg();
    void cb_seqclaExit();
    void cd_CodNCMExit();
    void cd_CodNCMCustomDlg();
    // Writes CODNCM when the trimmed code has 8 or 2 characters.
    void DefineNCM(const QString &codigo);
    // The CEST codes linked to every NCM or to a prefix of this one, while the row is edited.
    void PreencheCEST(const QString &codncm);
    void DBCODCESChange();
    void cbCODSRVExit();
    void LimpaServico();
    void DBCODANPExit();
    void cbClasse1CloseUp();
    // True when the key is swallowed by the IPI exception code.
    bool ed_COD_EXKeyPress(QChar tecla) const { return tecla == u',' || tecla == u'-' || tecla == u'+'; }
    // Leaving a PIS or COFINS situation (campo SITPIS, SITCOF, SITPISCOM or SITCOFCOM): the
    // pair's other tax takes the same code.
    void SituacaoPisCofinsExit(const QString &campo);
    // Leaving one of the seven federal numbers that may not be negative; false when refused.
    bool NaoNegativoExit(const QString &campo);
    void cbTIPMPBExit() { cbTIPMPBCloseUp(); }
    void DBTIPDOCExit();
    void chDECIMAClick();
    void AjustaMultiplosDecimais();
    void db_SUBFREExit();
    void DBVENESTChange();
    void DBCOMESTChange();
    // "Salvar e Formar Preço por Simulação".
    void SalvareFormarPrecoSimClick();

    // --- the checks before a save (ljfcdpro_validacao.cpp)
    struct Validacao {
        // each message follows line feed + carriage return
        QString Erros, Avisos, ErrosFornecedor;
        // the tab captions and the control brought to the front, the grid's field and row
        QStringList Aba;
        QString Campo;
        QVariantMap Linha;
    };
    // The place a refusal names brought to the front after its message: the tabs, the control
    // focused, a grid's row (its grade item's first) and cell made current and scrolled to.
    void mostraRecusa(const LugarRecusa &lugar);
    // The tabs of a path brought to the front and the control it ends with focused.
    void mostraCaminho(const QStringList &caminho);
    // Walks the product, its taxes, grade items and lists held in dmProduto, collecting the
    // messages and correcting values in the caches; the supplier-tax messages end the errors.
    // False only when the question about a product without grade items is not answered Yes.
    bool ValidaProduto(Validacao &v);

    // --- the grade tabs of prices, stock and cost history (ljfcdpro_precos.cpp)
    // A price row's key, compared part by part: FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM.
    using ChavePreco = std::tuple<QString, qint64, QString, QString, qint64, qint64>;
    // The keys of the price rows present (stored or cached), rebuilt by CriaPrecosFaltantes.
    const std::set<ChavePreco> &ChavesPreco() const { return chavesPreco_; }
    // The price grid is editable on a row of an active table of an active item.
    void gdPrecoRowChanged();
    // A "Replicar" mark changed: the same table's mark follows in every item.
    void gdPrecoFieldChanged(const QString &campo);
    // The replication menu's captions and button by the grid's current column.
    void pmReplicar_gradePopup();
    void btReplicaTodosClick();
    void btReplicaMarcadosClick();
    void ReplicaremTodosClick();
    void ReplicarparamarcadosClick();
    void Replicarvalores1Click();
    // The markup range of the prices (DBMarkup) and of the grade items (DBMarkup2): a warning only.
    void DBMarkupExit();
    void DBMarkup2Exit();
    // The column marks of the prices: campo FLGEST or REPLIC, modo 'T' mark, 'F' unmark, 'I'
    // invert, on the current item's rows or (todos) every item's, completed first.
    void MarcaPrecos(const QString &campo, QChar modo, bool todos);
    // --- the last tabs: custom fields, production indexes, nutrition facts, texts and pictures,
    // and the commands that save first (ljfcdpro_personalizado.cpp, ljfcdpro_itp.cpp,
    // ljfcdpro_nutricao.cpp, ljfcdpro_comandos.cpp)
    // The grade's custom tab the first time it is shown for the loaded product: number formats,
    // the fields page only with a custom column, the characterization page only when in use.
    void PreparaPersonalizadoGrade();
    // production indexes of the current grade item
    void gd_ItpEnter();
    void tb_IncluiItpClick();
    void tb_ExcluiItpClick();
    void gd_ItpRowChanged();
    void cd_RefproItpExit(const QString &texto);
    void cd_RefproItpCustomDlg();
    // The input of the current index row by its reference (empty: the lookup dialog); false
    // when none was chosen.
    bool SelecionaInsumo(const QString &referencia);
    // nutrition facts of the current grade item
    void gd_NutEnter();
    void btApagaNutClick();
    void comboFigCustomDlg();
    // observations, the e-commerce text and the pictures
    void reOBSERVPRODblClick();
    void dbObservDblClick();
    void bt_EditarClick();
    void sb_apagarClick();
    void DBCODIMGEnter();
    void DBCODIMGCloseUp() { DBCODIMGEnter(); }
    // the commands that save the product first
    bool SalvaAntesDoComando();
    void bt_DuplicarClick();
    void bt_CopiarGradeClick();
    void Salvar1Click();
    // The marked grade items ("T" in COPIAR) as "FILMAT;CODMAT;CODCOR;CODTAM;" lines in grade order.
    QStringList GradesMarcadas();
    // --- suppliers of the grade items, their purchase references (ljfcdpro_fornecedores.cpp)
    // and the sales suggestions (ljfcdpro_sugestoes.cpp); every write goes to the cached rows
    // but the rebuild of the suggestion summary, which "&Sugere" commits on its own
    void btInsereForClick();
    void cdCODFORCustomDlg();
    // the typed supplier (code right-aligned to 6, partner type "F" when empty) of a row being edited
    void cdCODFORExit();
    // The supplier of the current supplier row: the search when a part is empty, a stored
    // partner of that key and type required, a name already listed for the item refused, a
    // stored row whose old supplier has typed purchase references kept as it was.
    void DefineFornecedor(const QString &filfor, const QString &codfor, const QString &tipfor);
    // The current supplier row with its purchase references and discounts on every grade item.
    void btApagaForClick();
    // The supplier reference typed in the purchase-reference grid: one per supplier and product.
    void edRefForExit();
    // The cost columns that follow the one changed, the cost origin "M" and the change date.
    // A freight value typed while the purchase price is zero has no percentage to keep it: the
    // warning, and true (the caller puts the value back).
    bool RecusaFreteSemPreco(double precom, double vlrfre);
    // A percentage typed into a tax grid, as the grid read it through the field: a negative one,
    // or one above 100 where it may not pass it, is told naming the column as titled (an ICMS
    // rate with the cost grid's warning) and gives true, nothing written; an empty one is left
    // to the grid.
    bool PercentualRecusado(const QString &titulo, const QVariant &lido, bool ateCem, bool icms);
    void gdPxFFieldChanged(const QString &campo);
    void btCopiaFornecedorClick();
    void btReplicaRepaseClick();
    // PERICM of a purchase reference above 100 refused.
    void ICMFieldChanged(const QString &campo);
    // modo: empty, "REGRA", "PRODUTO" or "ITEMGRADE"
    void HabilitaCamposSugestao(const QString &modo);
    void cbHabilitaChange();
    bool LocalizaItemSugestao(const QString &referencia);
    void LocalizaProdutoSugestao(const QString &filial, const QString &codigo);
    void cdRefProExit();
    void cdRefProCustomDlg();
    void cdCodigoProdutoExit();
    void cdCodigoProdutoCustomDlg();
    void cdCodigoMarcaExit();
    void cdCodigoMarcaCustomDlg();
    void paSugVenResize();
    // Rebuilds the suggestion summary TR_CXG from TV_CXG in a unit of work of its own.
    void sbGerarSugClick();
    // The rebuild itself on a connection: TR_CXG locked, emptied and filled from TV_CXG, committed
    // (a savepoint released inside an open transaction); raises on a failure, nothing changed.
    static void GeraSugestoesVenda(Connection &conexao);
    void nvSugestaoClick();
    void nvSugPostClick();
    // The panels of the suggestion rules, one per rule of the filtered rows, in their order.
    QList<QWidget *> PaineisSugestao() const;
    int PaineisVisiveisSugestao() const { return paineisVisiveis_; }
    // --- references, barcodes, kits and similar items (ljfcdpro_referencias.cpp,
    // ljfcdpro_kit.cpp, ljfcdpro_similares.cpp); every typed code reaches the database bound
    // The grids of the sales references, the kit and the similar items, their bars and editors.
    void criaReferencias();
    // The EAN notice of the sales-reference editor (the value stays).
    void edCODEANExit(const QString &texto);
    // True when the grade reference has the form TT_CFG.PATIPOREF asks for; on refusal it has
    // warned and cancelled the grade row's pending change.
    bool ValidaTipoReferencia(const QString &referencia);
    // The grade reference just typed into the current item (its checks in order).
    void gdGradeReferenciaChanged();
    // True when another item of the product holds the reference as its grade reference now.
    bool ReferenciaNaLista(const QString &referencia) const;
    // True when no other product's saved item, and no saved item of this product that still
    // holds it on screen (the row typed into, of the grade or of the sales references, aside),
    // has the code as grade reference or barcode; otherwise warns.
    bool ValidaReferencia(const QString &referencia, const Query *digitadaEm = nullptr);
    // The item holding the code as grade reference or barcode, as the database describes it
    // ("DESMAT - ESPMAT - division - subdivision", Código: FILMAT-CODMAT); empty when none.
    // With a product key, that product's own rows are passed over.
    QString ProdutoComReferencia(const QString &referencia, const QString &filmat = QString(),
                                 const QString &codmat = QString());
    void gdRefVendaFieldChanged(const QString &campo);
    void gdRefVendaEnter();
    void btInsereRefVenClick();
    void btApagaRefVenClick();
    // The kit tab: its rows filtered to the current item and the rule of new products.
    void FiltraKitItemGrade();
    void cdREFKITEnter();
    void cdREFKITExit();
    void cdREFKITCustomDlg();
    void DefineItemKit(const QString &referencia);
    void btInsereKitClick();
    void btApagaKitClick();
    // The quantity typed into a component, as the grid read it through the field.
    void DBQTDITEExit(const QVariant &lido);
    // The similar items.
    // true when the typed reference named an item
    bool cdRefProSimExit();
    void cdRefProSimCustomDlg();
    bool LocalizaItemSimilar(const QString &referencia);
    // The new and changed grade references and barcodes checked again inside the save's unit of
    // work, each under a transaction lock of its text; a barcode this save brings that another
    // row of the product holds too; raises EReferenciaRepetida.
    void VerificaReferenciasNaGravacao();
    // The new and changed rows that must be one per pair (a supplier's taxes per state of
    // origin, a supplier's purchase reference, an input of an item's production index) checked
    // again inside the save's unit of work, each under a transaction lock of its pair, against
    // what other stations stored meanwhile; raises EReferenciaRepetida.
    void VerificaUnicosNaGravacao();
    static void MostraFalhaAoEntrar(const std::exception_ptr &falha) noexcept { MostraFalha(falha); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *event) override;
    // FormClose: settings, datasets closed, lists freed.
    void FormClose();
    Ui::TfrmProduto *ui;

private:
    // the price, stock and cost tabs (ljfcdpro_precos.cpp)
    std::set<ChavePreco> chavesPreco_;
    // the keys of the product's stored price rows as last read, with what the rows were then
    // (their product, and their count and highest number)
    struct ChavesGuardadas {
        struct Lido {
            QVariantList produto;
            QString guardadas;
        };
        std::optional<Lido> lido;
        std::set<ChavePreco> chaves;
    } chavesGuardadas_;
    void criaPrecos();
    bool permitePrecos();
    void completaTodosItens();
    void filtraPrecosItem();
    bool valorDaCelula(QString &campo, QVariant &valor);
    void replicaColuna(bool soMarcados);
    // The price grid back on the current row, in that column.
    void voltaCelulaPreco(int coluna);
    QString filtroEstoque() const;
    void aplicaFiltroEstoque();

    void ligaControles();
    void ligaTela();
    void leConfiguracao();
    void instalaEstoque();
    bool FormKeyPress(QObject *objeto, int tecla);
    void tiraFoco();
    // The tabs "&Produto" and "&Itens" to the front when their page controls are enabled.
    void abasIniciais();
    bool alteracoesPendentes() const;
    // The clean-up of a scope that calls the other half (a lock of fields, the header's look):
    // it runs when the scope ends on any path, and its failure never leaves the guard's
    // destructor but is kept in `falha` (the first one only), for the scope's owner to raise or
    // show once the scope has ended; a failure of the scope itself goes on first.
    static auto Limpeza(std::exception_ptr &falha, std::function<void()> passo)
    {
        return qScopeGuard([&falha, passo = std::move(passo)] {
            try {
                passo();
            } catch (...) {
                if (!falha)
                    falha = std::current_exception();
            }
        });
    }
    // The same for a command's clean-up: its failure is shown through the program's error
    // handler when the scope ends.
    static auto LimpezaMostrando(std::function<void()> passo)
    {
        return qScopeGuard([passo = std::move(passo)] {
            try {
                passo();
            } catch (...) {
                MostraFalha(std::current_exception());
            }
        });
    }
    static void MostraFalha(const std::exception_ptr &falha) noexcept;

    TdmProduto *dm_ = nullptr;
    bool edicao_ = false;
    bool salvando_ = false;
    bool podeIncluir_ = false, podeAlterar_ = false, podeExcluir_ = false;
    QString mascaraLocal_;
    int modoReferencia_ = 0;
    bool modoFarmacia_ = false;
    bool subdivisaoSaldo_ = false;
    QString textoTipoGrade_;
    bool ocultarGrade_ = false;
    bool saidaCodigoLigada_ = true;
    QStringList estadosFiliais_;
    TSequence *contadorDescontos_ = nullptr;
    bool fechando_ = false;
    bool caracterizacaoProduto_ = false, caracterizacaoGrade_ = false;
    QString textoHTML_;
    // the e-commerce text as the last load read it
    QString textoHTMLLido_;
    // the observation box writing into the product row (its echo is not shown back)
    bool escrevendoObservacao_ = false;
    // SIGNAT of the product row before the save advanced it (set while a save runs)
    std::optional<QVariant> signatAntes_;
    // the save's steps (ljfcdpro_salva.cpp)
    void completaPrecos();
    void gravaNaTransacao();
    void posGravacao(const QString &filmat, const QString &codmat, const QString &codncm);
    void restauraAposFalha();
    // One list's rows that must be one per pair, looked at again by the save
    // (ljfcdpro_referencias.cpp): the new rows and those whose pair changed, each pair under the
    // transaction lock (espaco, the pair's values trimmed and joined by "|"), against the stored
    // rows of the pair that the save neither removes nor moves to another pair. Every pair is
    // locked in one statement and checked in one select, whatever the number of rows changed.
    struct ParUnico {
        Query *lista = nullptr;
        int espaco = 0;
        QStringList par;          // the pair's columns, as the table names them
        QStringList identidade;   // a stored row's own key: the statement's first columns
        QString tabela;           // the table whose row type gives the pair's columns their types
        // the stored rows of the pair PAR (a row of tabela's type with the pair's columns
        // filled), a lateral subquery
        QString consulta;
        // a stored row of the pair can only be another station's, saved since the load
        bool depoisDaCarga = false;
        // what the user reads, with the list on the row that brings the pair and the statement
        // on the stored row
        std::function<QString(Query &linha, Query &guardada)> mensagem;
        // where the row is shown: the tab path to its grid, the cell's field, the columns that
        // find the row
        LugarRecusa lugar = {};
        QStringList linha = {};
    };
    void verificaParNaGravacao(const ParUnico &u);
    // Attaches (or detaches) cb_UnidadChange to the combo's changes.
    void ligaMudancaUnidade(bool liga);
    QMetaObject::Connection mudancaUnidade_;
    // the grade items' state (ljfcdpro_grade.cpp)
    bool regrasGrade_ = true;
    // VALCON and UNIDAD typed in the grid (off while the grade has a balance subdivision)
    bool unidadeLivre_ = true;
    // "division/subdivision" of the saved items removed since the load
    QStringList removidosGrade_;
    bool uniforLigado_ = true;
    int mudandoLinha_ = 0;
    void posicionaRotulosGrade();
    void habilitaAbaItens(bool habilita);
    void editaGrade();
    bool escreveCelulaGrade(const QString &campo, const QVariant &valor);
    // A value the user gives a field of the current item (typed or pasted): written, then its
    // rules, then, for the item combos, the division check and, for the warranty, its rule.
    // False when refused (the row put back).
    bool gravaCampoGrade(const QString &campo, const QVariant &valor);
    // The user may type into the field's cell of the current row.
    bool campoGradeEditavel(const QString &campo) const;
    // "Usuário sem permissão 380", the row's pending changes cancelled.
    void recusaSem380();
    void replica(bool todos);
    // while a replication runs: the warnings already shown, each shown once
    bool replicando_ = false;
    QStringList avisosReplica_;
    void mostraAbas(const QStringList &abas);
    void criaCaracterizacao();
    // the deactivation button and the grade's item switch and hide buttons (ljfcdpro_desativacao.cpp)
    void ligaDesativacao();
    // the grade tab's lists of the current item read-only while the item is inactive
    void travaListasItemInativo();
    bool itemAtualInativo() const;
    // no grade item, those the inactive filter hides counted
    bool gradeVazia();
    void ligaApagaGrade();
    // the saved suggestion rules of the item or naming it, read apart from qrDin_SugVen
    int ContaSugestoesItemGrade(const QStringList &chave, const QString &refpro);
    // the load's steps (ljfcdpro_carga.cpp)
    QStringList passosCarga_;
    QStringList referenciasGrade_;
    // the grade item (division, subdivision) whose sales references hold the row the grid
    // started on entering and nobody has typed into yet; that row, still blank, removed
    std::optional<std::pair<int, int>> refVendaOferecida_;
    // the offered row is one whose code the screen refused and emptied: withdrawn while it has
    // no code, whatever its class
    bool refVendaEsvaziada_ = false;
    void retiraReferenciaVendaOferecida();
    bool personalizadoProduto_ = false, personalizadoGrade_ = false;
    int codigoGrade_ = 0;
    void passo(const QString &nome) { passosCarga_ << nome; }
    void novoProduto(const QString &filmat, const QString &codmat);
    bool carregaGuardado(const QString &filmat, const QString &codmat);
    void carregaImagens();
    void carregaTextoHTML(const QString &filmat, const QString &codmat);
    void mostraContas();
    void formataGrade();
    void abreListas(const QString &filmat, const QString &codmat);
    void formataPrecos();
    void coresCarga();
    void abreEstoqueCustos(const QString &filmat, const QString &codmat);
    void formataReferenciasCompra();
    void produtosControlados();
    void carregaImagem(QWidget *imagem, const QString &arquivo);
    // the page changes the program makes do not run pcGradeChange
    int mudandoPagina_ = 0;
    void mostraPagina(QTabWidget *pagina, QWidget *aba);
    bool paginaVisivel(QTabWidget *pagina, QWidget *aba) const;
    void ligaPaginas();
    // The lines of the product's brand into DBMARPRODUTOR; with abreLista its list drops down.
    void linhasMarca(bool abreLista);
    QMenu *pm_Desativa = nullptr;
    // the tax page (ljfcdpro_impostos.cpp)
    void montaImpostos();
    void copiaIUFparaIFO();
    // The texts the lists write for a state row's ICMS rate code and internal reduction code
    // (empty: none, or a code not listed), and the current state row showing them.
    QString textoAliquota(const QVariant &resicm) const;
    QString textoReducao(const QVariant &redali) const;
    void mostraTextosIUF();
    bool acrescentaIFOProdutor(const QString &filmar, const QString &codmar, const QString &origem,
                               const QString &fonte);
    void aplicaModeloNaTela(Query &federais, Query &municipais, Query &estaduais, Query &fornecedores);
    void aplicaModeloNoBanco(const QString &filmat, const QString &codmat, const QString &codncm);
    QString ncmAnterior_;
    QStringList titulosReducao_;
    QMenu *pm_Replicar = nullptr;
    QMenu *pm_ReplicarIFO = nullptr;
    QComboBox *DBIFOUF_ORI = nullptr;
    // the product page's own controls built at creation (ljfcdpro_pagina.cpp)
    void criaCamposPagina();
    void contaDeEstoque(QComboBox *combo, Query &contas, const QString &sufixo);
    QMenu *pm_Salvar = nullptr;
    // the last tabs' wiring (ljfcdpro_itp.cpp, ljfcdpro_nutricao.cpp, ljfcdpro_comandos.cpp)
    void ligaIndicesProducao();
    void ligaNutricao();
    void ligaComandos();
    bool itemGradeEditavel() const;
    // suppliers and suggestions (ljfcdpro_fornecedores.cpp, ljfcdpro_sugestoes.cpp)
    void criaFornecedores();
    void criaSugestoes();
    void montaPaineisSugestao();
    void mostraRegraSugestao(int linha);
    void tornaAtualSugestao(QWidget *painel);
    bool icmRowChangedLigado_ = true;
    bool pxfFieldChangedLigado_ = true;
    int paineisVisiveis_ = 1;
    int montandoPaineis_ = 0;
    QWidget *paSugVen = nullptr;
    QWidget *cgSugVen = nullptr;
    // the kit tab and the similar items (ljfcdpro_kit.cpp, ljfcdpro_similares.cpp)
    void criaKit();
    void criaSimilares();
};

// The open screen, when there is one.
extern TfrmProduto *frmProduto;
