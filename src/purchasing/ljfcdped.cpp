// The frame of the purchase order screen: creation and show, the bound controls, the colours
// and enabled controls of each mode, the keys, the tabs, and the user's actions on the order
// as a whole (find, new, undo, cancel, close).
#include "purchasing/ljfcdped.h"
#include "ui_ljfcdped.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/waitcursor.h"
#include "pricing/ljfatuifc.h"
#include "purchasing/ljfcdped_comum.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMdiSubWindow>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

TfrmPedCompra *frmPedCompra = nullptr;
bool TfrmPedCompra::ImprimeAoSalvar = false;
const QString TfrmPedCompra::kPedidoNaoExiste = u"Código do pedido de compra não existe!"_s;

namespace {

// Numbers of the domain lists that fill the branch, currency and discount kind choices.
constexpr int ListaFiliais = 31;
constexpr int ListaMoedas = 21;
constexpr int ListaTiposDesconto = 51;

// The item grid's columns: field, width in characters, title ("~" breaks the line).
const QStringList kColunasItens = {
    u"ORDITE\t3\tNº\tF"_s,
    u"FLGEST\t2\t \tF"_s,
    u"VIRTUAL\t5\tSelecionar\tF"_s,
    u"CODBUS\t14\tBusca\tF"_s,
    u"DESMAT\t24\tDescrição\tF"_s,
    u"ESPMAT\t16\tEspecificação\tF"_s,
    u"DESMEDCOM\t8\tUnidade~de Compra\tF"_s,
    u"DESMEDVEN\t8\tUnidade~de Venda\tF"_s,
    u"NOMDIV\t8\tDivisão~(Nome)\tF"_s,
    u"NOMITDIV\t8\tDivisão~(Item)\tF"_s,
    u"NOMSUB\t8\tSubdivisão~(Nome)\tF"_s,
    u"NOMITSUB\t8\tSubdivisão~(Item)\tF"_s,
    u"QTDPED\t9\tQuantidade~Pedida\tF"_s,
    u"VALCON\t8\tFator de~Conversão\tF"_s,
    u"QTDITE\t10\tQuantidade~Movimentada\tF"_s,
    u"VLRUNI\t10\tValor~Unitário\tF"_s,
    u"VLRUSD\t12\tValor Unitário~Sem Desconto\tF"_s,
    u"VLRBRU\t12\tValor Total~Sem Desconto\tF"_s,
    u"VLRDES\t12\tValor do~Desc./Acres. Total\tF"_s,
    u"VLRITE\t10\tValor~Total\tF"_s,
    u"VLRFRE\t9\tValor~Frete\tF"_s,
    u"IPIITE\t6\tIPI %\tF"_s,
    u"BASICM\t10\tBase ICMS\tF"_s,
    u"ICMITE\t6\t% ICMS\tF"_s,
    u"VLRICM\t10\tValor ICMS\tF"_s,
    u"OUTICM\t10\tOutros ICMS\tF"_s,
    u"ISEICM\t10\tIsento ICMS\tF"_s,
    u"FILENT\t7\tFilial de~Entrega\tF"_s,
    u"DATREB\t10\tRecebimento\tF"_s,
    u"QTDCAN\t9\tQuantidade~Cancelada\tF"_s,
    u"QTDENT\t9\tQuantidade~Entregue\tF"_s,
    u"PTOPED\t8\tPonto de~Pedido\tF"_s,
    u"QTDMIN\t8\tQtdade~Mínima\tF"_s,
    u"QTDMAX\t8\tQtdade~Máxima\tF"_s,
    u"QTDREP\t8\tQtdade~Reposição\tF"_s,
    u"DESMUL\t10\tEstoque\tF"_s,
    u"REFBAS\t14\tReferência~Base\tF"_s,
    u"TOTMTC\t10\tVolume Total (m³)\tF"_s,
    u"PRECOV\t10\tPreço de Venda\tF"_s,
};
const QStringList kColunasCondicoes = {
    u"NUMPAR\t3\tNº\tT"_s,
    u"DATVEN\t10\tData\tF\tVencimento"_s,
    u"DIASAPARTPED\t9\tDias a partir~do pedido\tF\tVencimento"_s,
    u"DIASAPARTENT\t9\tDias a partir~da entrega\tF\tVencimento"_s,
    u"VLRPAR\t11\tParcela\tF"_s,
};
const QStringList kColunasDescontos = {
    u"NUMDES\t3\tNº:\tT"_s,
    u"DIGITAVEL\t13\t(%) Percentual:\tF"_s,
    u"TIPO\t10\tTipo:\tF"_s,
    u"TIPDES\t20\tDescrição:\tF"_s,
};

} // namespace

// ---------------------------------------------------------------- a user's action

TfrmPedCompra::Acao::Acao(TfrmPedCompra &tela) : tela_(tela) { ++tela_.acoesAbertas_; }

// Actions nest, and only the end of the outermost one shows the notices. With btOkClick's Acao
// open the count is 1; an inner one makes it 2 and leaves 1 when it ends, so nothing appears until
// the outer one brings it to 0.
TfrmPedCompra::Acao::~Acao()
{
    if (--tela_.acoesAbertas_ > 0 || tela_.indisponiveis_.isEmpty())
        return;
    QStringList lista;
    // Emptied before the message is shown: the box runs its own event loop, and an action starting
    // and ending there would otherwise show the same list again.
    lista.swap(tela_.indisponiveis_);
    try {
        // An exception leaving a destructor would end the program, so a failure to show the
        // message is dropped.
        ExibeMensagem(pedcompra::TextoIndisponivel(lista), pedcompra::kAviso, TipoMensagem::Aviso);
    } catch (...) {
    }
}

// Outside an action the notice appears at once. Inside one it waits in indisponiveis_ for ~Acao,
// and a description already in the list is not added twice.
void TfrmPedCompra::AvisaIndisponivel(const QString &descricao)
{
    if (acoesAbertas_ == 0) {
        ExibeMensagem(pedcompra::TextoIndisponivel({descricao}), pedcompra::kAviso, TipoMensagem::Aviso);
        return;
    }
    if (!indisponiveis_.contains(descricao))
        indisponiveis_ << descricao;
}

// Always returns false, so that a bool method can report the error and fail in one statement, as
// btDesfazClick does.
bool TfrmPedCompra::tratarErro(const std::exception &e)
{
    TfrmMsgDBError::TrataExcecaoAplicacao(e);
    return false;
}

// ---------------------------------------------------------------- creation

TfrmPedCompra::TfrmPedCompra(QWidget *parent, TdmPedCompra *dados)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmPedCompra>())
{
    ui->setupUi(this);
    setObjectName(u"frmPedCompra"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // The data module is the one given, else the global one, else a new one owned by this screen.
    // The destructor tells the cases apart by the parent.
    dm_ = dados ? dados : (dmPedCompra ? dmPedCompra : new TdmPedCompra(this));
    // semAcoes_ is the stand-by set of actions, so acoes_ can be called without a null test before
    // SetAcoes has run.
    semAcoes_.Tela = this;
    acoes_ = &semAcoes_;

    // 1. whether an item's ICMS may be left empty
    try {
        // Without this setting the screen is not created: the message is shown here and EAbort
        // then leaves the constructor.
        IcmsObrigatorio = dm_->LeConfiguracao().icmsObrigatorio;
    } catch (const std::exception &e) {
        ExibeErroOriginal(u"Erro ao carregar campo [OBRIG_ICMS_PED] da tabela de configurações"_s, ExceptionText(e));
        throw EAbort();
    }
    // The callback captures this screen, while the data module may outlive it; the destructor
    // clears it for that reason.
    dm_->IcmsObrigatorio = [this] { return IcmsObrigatorio; };

    // 2, 3. the bound controls; no delivery-branch filter, no order open
    ligaControles();
    configuraGrades();
    ligaItens();
    ligaLotes();
    ligaHistorico();
    ligaDESESP();
    ligaDescontos();
    ligaParcelas();
    ui->ckFiltroFilial->setChecked(false);
    EmEdicao = false;

    // 4. the datasets, empty
    try {
        // Opened only after ligaControles has connected to the queries, so their opened signals
        // already reach the methods that show dates, supplier and addresses.
        abreConjuntos();
    } catch (const std::exception &e) {
        ExibeErroOriginal(u"Falha na abertura da tabela."_s, ExceptionText(e));
        throw EAbort();
    }

    // 5. consult colours, the discount kinds, the wholesale entry, no lot columns
    DefineCoresCabecalho(true);
    try {
        // Unlike the settings above, a failure here does not stop the creation.
        ui->DBGridDescontos->SetComboColumn(u"TIPDES"_s, ItensListaDominio(ListaTiposDesconto));
        DigitacaoAtacado = FilialDigitacaoAtacado(FilialTrabalho);
    } catch (const std::exception &) {
        // the list stays empty; the codes still show
    }
    for (const QString &campo : {u"NUMLOT"_s, u"LOT_CODFOR"_s, u"LOT_NOMFOR"_s, u"LOT_ULTNOM"_s})
        RemoveColunaGrid(ui->DBGridItens, campo);
    HabilitaEdicao(false);
    HabilitaItens(false);

    // 6. the queued supplier-tax changes are recalculated before the screen is used
    ExecutaAtualizacaoImpostosFornecedor(this);
    // 7.
    CarregaLimitesUsuario();
    criaMenuPrincipal();

    installEventFilter(this);
    // Covers the children that exist now; the focusChanged handler below adds those created later.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // the editors the grids open later get the keys too
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *agora) {
        // The property marks widgets already handled, so each one is dealt with once. A child that
        // got the filter in the loop above is not marked yet, but installing the same filter again
        // only moves it to the front and does not run it twice.
        if (agora && isAncestorOf(agora) && !agora->property("FiltroPedCompra").toBool()) {
            agora->installEventFilter(this);
            agora->setProperty("FiltroPedCompra", true);
        }
        focoMudou(antes, agora);
    });
    // Only the first screen becomes the global one; further screens leave the pointer alone.
    if (!frmPedCompra)
        frmPedCompra = this;
}

TfrmPedCompra::~TfrmPedCompra()
{
    // the focus followers read the screen's controls, which go before the widget itself
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (frmPedCompra == this)
        frmPedCompra = nullptr;
    // A data module owned by this screen is destroyed with it. Any other one stays alive and must
    // not keep a callback that reads a destroyed screen.
    if (dm_ && dm_->parent() != this)
        dm_->IcmsObrigatorio = nullptr;
}

// Null goes back to the stand-by actions, so acoes_ never becomes null. Tela is set on every
// change because the actions work on the screen through it.
void TfrmPedCompra::SetAcoes(AcoesPedCompra *acoes)
{
    acoes_ = acoes ? acoes : &semAcoes_;
    acoes_->Tela = this;
}

void TfrmPedCompra::ligaControles()
{
    Query *p = dm_->Pedido;
    const struct {
        DBEdit *edit;
        const char *campo;
    } edits[] = {
        {ui->DBCODFOR, "CODFOR"}, {ui->DBQTDTOT, "QTDTOT"}, {ui->DBVLRTOT, "VLRTOT"}, {ui->DBOUTTAX, "OUTTAX"},
        {ui->DBVLRBON, "VLRBON"}, {ui->DBVLRFRE, "VLRFRE"}, {ui->DBVLRLIQ, "VLRLIQ"}, {ui->DBPEDFOR, "PEDFOR"},
        {ui->DBDESESP, "DESESP"}, {ui->ED_CONVEN, "CONVEN"}, {ui->DBDESCON, "DESCON"},
    };
    for (const auto &e : edits)
        e.edit->SetDataField(p, QString::fromLatin1(e.campo));
    // Totals the user may see but not type carry this mark as a property of the control.
    for (DBEdit *somenteLeitura : {ui->DBQTDTOT, ui->DBVLRTOT, ui->DBVLRFRE, ui->DBVLRLIQ})
        somenteLeitura->setProperty("SomenteLeitura", true);
    ui->DBComboFILFOR->SetDataField(p, u"FILFOR"_s);
    ui->DBCODMOE->SetDataField(p, u"CODMOE"_s);
    ui->DBATUPED->SetValues(u"T"_s, u"F"_s);
    ui->DBATUPED->SetDataField(p, u"ATUPED"_s);
    // The order matters: mostraCondicao selects these entries by position, 0 for "P", 1 for "V"
    // and 2 for "N".
    ui->cbCondicao->addItems({u"A Prazo"_s, u"A Vista"_s, u"Negociado"_s});
    ui->cbCondicao->setCurrentIndex(-1);
    PreparaDataEmBranco(ui->DBDATPED);
    PreparaDataEmBranco(ui->DBDATENT);

    // what the header shows besides its bound edits
    auto mostra = [this] {
        // While the screen itself is filling the header, signals from the query must not start
        // another refresh.
        if (mostrandoCabecalho_)
            return;
        mostraDatas();
    };
    // The date edits are not bound to the query, so each event that can change the row or its
    // values has to refresh them.
    connect(p, &Query::opened, this, mostra);
    connect(p, &Query::closed, this, mostra);
    connect(p, &Query::scrolled, this, mostra);
    connect(p, &Query::recordChanged, this, mostra);
    connect(dm_->Fornecedor, &Query::opened, this, [this] { mostraFornecedor(); });
    connect(dm_->Fornecedor, &Query::closed, this, [this] { mostraFornecedor(); });
    connect(dm_->qrEnd, &Query::opened, this, [this] { mostraEnderecos(); });
    connect(dm_->qrEnd, &Query::closed, this, [this] { mostraEnderecos(); });

    // typed dates: the day chosen, the creation keeping its time of day
    connect(ui->DBDATPED, &QDateEdit::dateChanged, this, [this](const QDate &d) { escreveData(u"DATPED"_s, d); });
    connect(ui->DBDATENT, &QDateEdit::dateChanged, this, [this](const QDate &d) { escreveData(u"DATENT"_s, d); });
    // the observation: kept as read until the user types, then stored as rich text
    connect(ui->DBOBSERV, &QPlainTextEdit::textChanged, this, [this] {
        // mostraObservacao also changes the text. Without this test, merely showing an order would
        // put it in edit and replace its stored text with a converted one.
        if (mostrandoCabecalho_)
            return;
        Query &q = *dm_->Pedido;
        // An empty query that is not in edit has no row to receive the text.
        if (!q.Active() || (q.IsEmpty() && !q.Editing()))
            return;
        observacaoAlterada_ = true;
        if (!q.Editing())
            q.Edit();
        q.FieldByName(u"OBSERV"_s).SetValue(TextoParaRTF(ui->DBOBSERV->toPlainText()));
    });
    // the supplier's address chosen from its list
    connect(ui->luEnd, &QComboBox::activated, this, [this](int indice) {
        try {
            Query &e = *dm_->qrEnd;
            Query &q = *dm_->Pedido;
            // The entry's data is the pair of branch and address number that mostraEnderecos
            // stored; both parts are needed to find the address.
            const QStringList chave = ui->luEnd->itemData(indice).toStringList();
            if (chave.size() != 2 || !q.Active() || !e.Active()
                || !e.Locate(u"CODFIL;NUMEND"_s, {chave.at(0), chave.at(1).toInt()}))
                return;
            // Number 0 stands for no address, as in aplicaRegrasEndereco, so nothing is copied
            // from it.
            if (e.FieldByName(u"NUMEND"_s).AsInteger() == 0)
                return;
            luEndBeforeDropDown();
            // Located a second time because luEndBeforeDropDown may have moved or reopened the
            // list, and the values below come from its current row.
            e.Locate(u"CODFIL;NUMEND"_s, {chave.at(0), chave.at(1).toInt()});
            if (!q.Editing())
                q.Edit();
            pedcompra::PoeValor(q.FieldByName(u"FILEND"_s), e.FieldByName(u"CODFIL"_s).Value());
            pedcompra::PoeValor(q.FieldByName(u"NUMEND"_s), e.FieldByName(u"NUMEND"_s).Value());
            luEndCloseUp();
        } catch (const std::exception &erro) {
            tratarErro(erro);
        }
    });
    // the document type foreseen for the payment
    connect(dm_->DDOP, &Query::opened, this, [this] {
        // Clearing and refilling would otherwise emit a signal at each step. The selection is lost
        // with the old entries, so mostraCondicao picks the order's type again afterwards.
        const QSignalBlocker bloqueio(ui->bdLkCmbDESDOP);
        ui->bdLkCmbDESDOP->clear();
        Query &d = *dm_->DDOP;
        for (d.First(); !d.Eof(); d.Next())
            ui->bdLkCmbDESDOP->addItem(d.FieldByName(u"DESDOP"_s).AsString(), d.FieldByName(u"CODTAB"_s).AsString());
        mostraCondicao();
    });
    connect(ui->bdLkCmbDESDOP, &QComboBox::activated, this, [this](int indice) {
        Query &q = *dm_->Pedido;
        const QString codigo = ui->bdLkCmbDESDOP->itemData(indice).toString();
        // The choice is written only to an order already in edit; this handler does not open one
        // for editing by itself.
        if (!q.Active() || !q.Editing() || codigo.trimmed().isEmpty())
            return;
        pedcompra::PoeValor(q.FieldByName(u"CODDOP"_s), codigo.trimmed().toInt());
    });

    // the price table chosen is the current row of the list
    connect(ui->cb_TabPre, &QComboBox::activated, this, [this](int indice) {
        // Combo positions start at 0 and record numbers at 1, so entry 0 is record 1. The test
        // keeps an index beyond the rows from moving the query.
        if (dm_->qr_TabPre->Active() && indice >= 0 && indice < dm_->qr_TabPre->RecordCount())
            dm_->qr_TabPre->SetRecNo(indice + 1);
    });
    connect(ui->EditCodigo, &QLineEdit::editingFinished, this, [this] { EditCodigoExit(); });
    connect(ui->DBCODFOR, &QLineEdit::editingFinished, this, [this] { DBCODFORExit(); });
    connect(ui->btBuscaFornecedor, &QToolButton::clicked, this, [this] { btBuscaFornecedorClick(); });
    connect(ui->btBusca, &QPushButton::clicked, this, [this] { btBuscaClick(); });
    connect(ui->btNovo, &QPushButton::clicked, this, [this] { btNovoClick(); });
    connect(ui->btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(ui->btCopia, &QPushButton::clicked, this, [this] { btCopiaClick(); });
    connect(ui->btnAvisoDESESP, &QToolButton::clicked, this, [this] { btnAvisoDESESPClick(); });
    connect(ui->btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(ui->btSugestao, &QPushButton::clicked, this, [this] { btSugestaoClick(); });
    connect(ui->btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(ui->btIncluiDesconto, &QToolButton::clicked, this, [this] {
        if (!dm_->qr_DescPed->Active())
            return;
        // the new line is posted blank, so that the grid shows it for typing; leaving the
        // grid drops it again when nothing was typed
        Query &linhas = *dm_->qr_DescPed;
        try {
            linhas.Append();
            linhas.Post();
            RenumeraLinhas(2);
            linhas.Last();
            DBGrid *grade = ui->DBGridDescontos;
            grade->setFocus();
            // The cursor goes straight to the percentage cell of the line just added; ColumnIndex
            // is negative when the grid does not have that column.
            const int coluna = grade->ColumnIndex(u"DIGITAVEL"_s);
            if (coluna >= 0)
                grade->setCurrentIndex(grade->model()->index(grade->CurrentLine(), coluna));
        } catch (const EAbort &) {
            // a blank line is there already
        } catch (const std::exception &e) {
            tratarErro(e);
        }
    });
    connect(ui->btExcluiDesconto, &QToolButton::clicked, this, [this] { btExcluiDescontoClick(); });
    connect(ui->btDescontoProgressivo, &QToolButton::clicked, this, [this] { acoes_->CalculaDescontoPedido(); });
    connect(ui->pcPedido, &QTabWidget::currentChanged, this, [this](int indice) { mudaAba(indice); });

    // the freight button's two policies
    auto *politicas = new QMenu(ui->btPoliticaFrete);
    politicas->setObjectName(u"pm_PoliticaFrete"_s);
    politicas->addAction(u"Pela política de frete padrão"_s)->setObjectName(u"piPelaPoliticaDeFretePadrao"_s);
    politicas->addAction(u"Pela política de frete para encomenda"_s)
        ->setObjectName(u"piPelaPoliticaDeFreteParaEncomenda"_s);
    ui->btPoliticaFrete->setMenu(politicas);
    // The button and both menu entries share one method, which learns what was chosen from the
    // object passed to it.
    connect(ui->btPoliticaFrete, &QToolButton::clicked, this, [this] { btPoliticaFreteClick(ui->btPoliticaFrete); });
    for (QAction *politica : politicas->actions())
        connect(politica, &QAction::triggered, this, [this, politica] { btPoliticaFreteClick(politica); });

    // pictures of the toolbars
    const struct {
        QAbstractButton *botao;
        const char *icone;
    } icones[] = {
        {ui->btIncluiItem, "list-add"},        {ui->btExcluiItem, "list-remove"},
        {ui->btZoom, "zoom-in"},               {ui->btHistorico, "view-history"},
        {ui->btMarcaTodos, "edit-select-all"}, {ui->btDesmarcaTodos, "edit-select-none"},
        {ui->btInverteSelecao, "edit-select-invert"}, {ui->btExcluiSelecionados, "edit-delete"},
        {ui->bt_Replicar, "edit-copy"},        {ui->btIncluiCondicao, "list-add"},
        {ui->btExcluiCondicao, "list-remove"}, {ui->btSugereCondicao, "view-calendar"},
        {ui->btIncluiDesconto, "list-add"},    {ui->btExcluiDesconto, "list-remove"},
        {ui->btDescontoProgressivo, "view-sort-descending"},
    };
    for (const auto &i : icones)
        i.botao->setIcon(QIcon::fromTheme(QString::fromLatin1(i.icone)));
    ui->imgCadeadoAberto->setPixmap(QIcon::fromTheme(u"object-unlocked"_s).pixmap(22));
    ui->imgCadeadoFechado->setPixmap(QIcon::fromTheme(u"object-locked"_s).pixmap(22));
    ui->imgCadeadoAberto->hide();
    ui->imgCadeadoFechado->hide();
    // With stretch 0 and 1, extra room from a larger window goes to the second pane while the
    // first keeps its size.
    ui->spGeral->setStretchFactor(0, 0);
    ui->spGeral->setStretchFactor(1, 1);
}

void TfrmPedCompra::configuraGrades()
{
    DBGrid *itens = ui->DBGridItens;
    itens->SetDataSet(dm_->Item);
    itens->SetTitleLines(2);
    itens->SetSelected(kColunasItens);
    itens->horizontalHeader()->setProperty("FixedColumns", 2);
    itens->SetShowFooter(true);
    itens->SetCheckBoxColumn(u"VIRTUAL"_s, u"T"_s, u"F"_s);
    // The picture follows FLGEST: "E" gives 50, "C" gives 9, and any other value, null included,
    // gives 24.
    itens->SetPictureColumn(u"FLGEST"_s, [](const QVariant &v) {
        const QString estado = v.toString();
        return estado == u"E"_s ? 50 : estado == u"C"_s ? 9 : 24;
    });
    itens->SetDateColumn(u"DATREB"_s);

    DBGrid *condicoes = ui->DBGridCondicoes;
    condicoes->SetDataSet(dm_->Condicoes);
    condicoes->SetTitleLines(2);
    condicoes->SetSelected(kColunasCondicoes);
    condicoes->horizontalHeader()->setProperty("FixedColumns", 1);
    condicoes->SetShowFooter(true);
    condicoes->SetDateColumn(u"DATVEN"_s);

    DBGrid *descontos = ui->DBGridDescontos;
    descontos->SetDataSet(dm_->qr_DescPed);
    descontos->SetSelected(kColunasDescontos);
    descontos->SetComboColumn(u"TIPO"_s, {{u"Acréscimo"_s, u"Acréscimo"_s}, {u"Desconto"_s, u"Desconto"_s}});
    descontos->SetColumnColor(u"NUMDES"_s, CorDesabilitado());
}

// Step 4 of the creation: every dataset of the screen open and empty.
void TfrmPedCompra::abreConjuntos()
{
    TdmPedCompra &d = *dm_;
    Query &item = *d.Item;
    item.DisableControls();
    // Pairs DisableControls with EnableControls on every way out. If one of the queries below
    // throws, the item grid would otherwise stay frozen.
    struct Religa {
        Query &q;
        ~Religa() { q.EnableControls(); }
    } religa{item};
    d.AbreTabelasPreco();
    d.AbrePedido(FilialTrabalho, QString());
    d.AbreItens(DefineParametrosItens());
    ParametrosDetalhe detalhe;
    detalhe.codfil = FilialTrabalho;
    // The sales periods and the month titles both come from the server's clock, not the
    // workstation's.
    detalhe.periodos = PeriodosVendas::DoMes(DataHoraServidor());
    d.AbreDetalheItem(detalhe);
    TitulosMesesVendas(item, DataHoraServidor());
    d.AbreFornecedor(QString(), QString());
    d.AbreCondicoes(FilialTrabalho, QString());
    d.AbreDescontosItens(FilialTrabalho, QString());
    d.AbreDescontosPedido(FilialTrabalho, QString());
    // the order discount's position is written by the renumbering only
    if (Field *f = d.qr_DescPed->FindField(u"NUMDES"_s))
        f->SetReadOnly(true);
}

void TfrmPedCompra::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen reappears. The lists and defaults below are
    // loaded on the first one only, so that returning to the screen does not reset the branch or
    // the tab.
    if (mostrada_)
        return;
    mostrada_ = true;
    Acao acao(*this);
    try {
        for (QComboBox *combo : {static_cast<QComboBox *>(ui->EditFilial), static_cast<QComboBox *>(ui->DBComboFILFOR),
                                 ui->cbFiltroFilial})
            PreencheComboDominio(combo, ListaFiliais);
        PreencheComboDominio(ui->DBCODMOE, ListaMoedas);
        ui->DBGridItens->SetComboColumn(u"FILENT"_s, ItensListaDominio(ListaFiliais));
        // These two combos were bound in the constructor, before they had entries, so they read
        // their fields again now that there is something to select.
        ui->DBComboFILFOR->Refresh();
        ui->DBCODMOE->Refresh();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
    ui->pnlCondicao->setFixedHeight(54);
    DefineValorComboDominio(ui->EditFilial, FilialTrabalho);
    ui->pcPedido->setCurrentIndex(0);
    ui->imgCadeadoAberto->hide();
    ui->imgCadeadoFechado->hide();
    ui->ckDescarteManual->hide();
    ui->ckVencimentoEntrega->hide();
    // Kept apart from the lists above, so that a failure to fill those does not prevent the price
    // table and options from loading.
    try {
        CarregaTabelaPrecoPadrao();
        CarregaValorAquisicao();
        CarregaOpcoesPedido();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
    ui->EditFilial->setFocus();
}

// ---------------------------------------------------------------- colours and modes

void TfrmPedCompra::DefineCoresCabecalho(bool consulta)
{
    // Key controls and order fields are painted in opposite ways: when consulting, the key is what
    // can be typed, and when editing, the fields are.
    const QList<QWidget *> chave = {ui->EditFilial, ui->EditCodigo, ui->cb_TabPre};
    const QList<QWidget *> campos = {ui->DBComboFILFOR, ui->DBCODFOR,    ui->luEnd,        ui->DBDATPED,
                                     ui->DBDATENT,      ui->DBCODMOE,    ui->DBOUTTAX,     ui->DBVLRBON,
                                     ui->DBPEDFOR,      ui->DBDESESP,    ui->DBDESCON,     ui->bdLkCmbDESDOP,
                                     ui->ED_CONVEN,     ui->cbCondicao,  ui->DBOBSERV,     ui->DBGridCondicoes};
    for (QWidget *w : chave)
        PintaFundo(w, consulta ? CorHabilitado() : CorDesabilitado());
    for (QWidget *w : campos)
        PintaFundo(w, consulta ? CorDesabilitado() : CorHabilitado());
    if (consulta) {
        ui->pcCondicoes->setCurrentWidget(ui->tsCondicoes);
        return;
    }
    // Comes after the loops, which have just given these controls the ordinary colour; the
    // required ones are painted over it.
    PintaFundo(ui->ED_CONVEN, CorObrigatorio());
    pintaFornecedor();
}

// The supplier's branch and code: the hint colour while either can be typed, else grey.
void TfrmPedCompra::pintaFornecedor()
{
    // isEnabledTo looks at the control and its parents below the screen, so the colour does not
    // turn grey merely because the whole screen is disabled for a while.
    const bool habilitado = ui->DBComboFILFOR->isEnabledTo(this) || ui->DBCODFOR->isEnabledTo(this);
    for (QWidget *w : {static_cast<QWidget *>(ui->DBComboFILFOR), static_cast<QWidget *>(ui->DBCODFOR)})
        PintaFundo(w, habilitado ? CorObrigatorio() : CorDesabilitado());
}

// Two groups of controls switch in opposite directions, so the key cannot change while an order is
// being edited. The focus is set after the switch because a disabled control cannot take it.
// Colours are not touched here; DefineCoresCabecalho sets them.
void TfrmPedCompra::HabilitaEdicao(bool editar)
{
    EmEdicao = editar;
    for (QWidget *w : {static_cast<QWidget *>(ui->pnlFornecedor), static_cast<QWidget *>(ui->pcPedido),
                       static_cast<QWidget *>(ui->DBComboFILFOR), static_cast<QWidget *>(ui->DBCODFOR),
                       static_cast<QWidget *>(ui->DBCODMOE), static_cast<QWidget *>(ui->DBPEDFOR),
                       static_cast<QWidget *>(ui->DBDATENT), static_cast<QWidget *>(ui->btCancela),
                       static_cast<QWidget *>(ui->btDesfaz), static_cast<QWidget *>(ui->btCopia),
                       static_cast<QWidget *>(ui->btSugestao), static_cast<QWidget *>(ui->btOk)})
        w->setEnabled(editar);
    for (QWidget *w : {static_cast<QWidget *>(ui->EditFilial), static_cast<QWidget *>(ui->EditCodigo),
                       static_cast<QWidget *>(ui->cb_TabPre), static_cast<QWidget *>(ui->btBusca),
                       static_cast<QWidget *>(ui->btNovo)})
        w->setEnabled(!editar);
    (editar ? static_cast<QWidget *>(ui->DBComboFILFOR) : static_cast<QWidget *>(ui->EditFilial))->setFocus();
    ui->pcPedido->setCurrentIndex(0);
}

// Separate from HabilitaEdicao, so the items, conditions and discounts can be locked while the
// header stays in edit. Those tabs are made read-only as well as having their buttons disabled.
void TfrmPedCompra::HabilitaItens(bool editar)
{
    for (QWidget *w :
         {static_cast<QWidget *>(ui->tbItens), static_cast<QWidget *>(ui->pnlZoom), static_cast<QWidget *>(ui->btZoom),
          static_cast<QWidget *>(ui->btIncluiItem), static_cast<QWidget *>(ui->btExcluiItem),
          static_cast<QWidget *>(ui->btHistorico), static_cast<QWidget *>(ui->tbCondicoes),
          static_cast<QWidget *>(ui->btIncluiCondicao), static_cast<QWidget *>(ui->btExcluiCondicao),
          static_cast<QWidget *>(ui->btSugereCondicao), static_cast<QWidget *>(ui->tbDescontos),
          static_cast<QWidget *>(ui->btIncluiDesconto), static_cast<QWidget *>(ui->btExcluiDesconto),
          static_cast<QWidget *>(ui->btDescontoProgressivo), static_cast<QWidget *>(ui->DBDESCON),
          static_cast<QWidget *>(ui->ckDescarteManual), static_cast<QWidget *>(ui->ckVencimentoEntrega)})
        w->setEnabled(editar);
    for (DBGrid *g : {ui->DBGridCondicoes, ui->DBGridDescontos}) {
        g->SetReadOnly(!editar);
        g->SetAllowEditing(editar);
        g->SetAllowInsert(editar);
        g->SetAllowDelete(editar);
    }
    ui->DBOBSERV->setReadOnly(!editar);
    for (QWidget *w : {static_cast<QWidget *>(ui->DBGridCondicoes), static_cast<QWidget *>(ui->DBGridDescontos),
                       static_cast<QWidget *>(ui->DBOBSERV), static_cast<QWidget *>(ui->DBDESCON)})
        PintaFundo(w, editar ? CorHabilitado() : CorDesabilitado());
    for (QWidget *w : {static_cast<QWidget *>(ui->DBComboFILFOR), static_cast<QWidget *>(ui->DBCODFOR)})
        PintaFundo(w, editar ? CorObrigatorio() : CorDesabilitado());
    // The item grid gets no delete permission here, unlike the two grids above, whose permissions
    // all follow editar.
    DBGrid *itens = ui->DBGridItens;
    itens->SetReadOnly(!editar);
    itens->SetAllowEditing(editar);
    itens->SetAllowInsert(editar);
}

// ---------------------------------------------------------------- keys

bool TfrmPedCompra::eventFilter(QObject *objeto, QEvent *evento)
{
    // The event is only noted and goes on to the control, which still needs it to take the focus.
    if (evento->type() == QEvent::FocusIn && objeto == ui->DBCODFOR)
        DBCODFOREnter();
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    // The item grid's own keys come first; a key it uses must not also run a screen command.
    if (teclaItens(objeto, tecla))
        return true;
    // A function key acts like a click on its button. When the button is disabled the key is not
    // consumed and goes on to the focused control.
    const auto botao = [this](QAbstractButton *b, void (TfrmPedCompra::*acao)()) {
        if (!b->isEnabled())
            return false;
        (this->*acao)();
        return true;
    };
    // Combinations such as Alt+F4 must not run a command. The keypad modifier is accepted because
    // Enter on the numeric keypad carries it.
    if (tecla->modifiers() == Qt::NoModifier || tecla->modifiers() == Qt::KeypadModifier) {
        switch (tecla->key()) {
        case Qt::Key_F2:
            return botao(ui->btCopia, &TfrmPedCompra::btCopiaClick);
        case Qt::Key_F4:
            return botao(ui->btBusca, &TfrmPedCompra::btBuscaClick);
        case Qt::Key_F6:
            return botao(ui->btCancela, &TfrmPedCompra::btCancelaClick);
        case Qt::Key_F10:
            return botao(ui->btNovo, &TfrmPedCompra::btNovoClick);
        case Qt::Key_F12:
            return botao(ui->btOk, &TfrmPedCompra::btOkClick);
        case Qt::Key_Escape:
            // The first Esc leaves the edit, and only with no order in edit does it close the
            // screen. Inside an MDI area the frame is closed, which closes this widget through it;
            // closing the widget alone would leave the frame behind.
            if (ui->btDesfaz->isEnabled()) {
                btDesfazClick();
            } else if (auto *moldura = qobject_cast<QMdiSubWindow *>(parentWidget())) {
                moldura->close();
            } else {
                close();
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            QWidget *foco = QApplication::focusWidget();
            bool fica = false;
            // Multi-line texts and grids keep Enter for themselves, including when the focus is on
            // an editor inside them; elsewhere it acts like Tab.
            for (QWidget *w = foco; w && w != this; w = w->parentWidget())
                fica = fica || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)
                       || qobject_cast<QAbstractItemView *>(w);
            if (!fica && foco && isAncestorOf(foco)) {
                focusNextChild();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    if (tecla->text().size() == 1) {
        QChar c = tecla->text().at(0);
        QObject *controle = objeto;
        // A character typed in a cell editor is judged by the grid that holds it, because the
        // editor itself does not tell which column it belongs to.
        for (QObject *p = objeto->parent(); p; p = p->parent())
            if (qobject_cast<DBGrid *>(p)) {
                controle = p;
                break;
            }
        // LimitaDigitosNumericos answers by changing c: 0 or 7 means the key is refused and is
        // swallowed below, and 7 also beeps.
        LimitaDigitosNumericos(c, controle);
        if (c == QChar(7))
            QApplication::beep();
        if (c == QChar(0) || c == QChar(7))
            return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------- tabs

void TfrmPedCompra::mudaAba(int indice)
{
    // Only the item tab has conditions to meet, so the other tabs return here, and so does the
    // switch back to the first tab made below.
    if (ui->pcPedido->widget(indice) != ui->tsItens)
        return;
    Acao acao(*this);
    // The supplier is tested before the currency, so the user gets one message at a time and is
    // sent back to the first tab to correct it.
    const Query &f = *dm_->Fornecedor;
    const Query &p = *dm_->Pedido;
    QString erro;
    if (!f.Active() || f.IsEmpty())
        erro = u"Defina primeiro o fornecedor para poder prosseguir!"_s;
    else if (!p.Active() || p.FieldByName(u"CODMOE"_s).AsString().trimmed().isEmpty())
        erro = u"Defina primeiro a moeda para poder prosseguir!"_s;
    if (!erro.isEmpty()) {
        ExibeMensagem(erro, pedcompra::kErro, TipoMensagem::Erro);
        ui->pcPedido->setCurrentIndex(0);
        return;
    }
    try {
        // The titles are built again at each entry, so they follow the server's month when the
        // screen stays open past its end.
        TitulosMesesVendas(*dm_->Item, DataHoraServidor());
        ui->DBGridItens->RefreshColumns();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// ---------------------------------------------------------------- changes pending

void TfrmPedCompra::lembraCabecalho()
{
    // Keeps the header's values in field order, for AlteracoesPendentes to compare by position.
    // With no row the list stays empty, which that method takes as a difference once an order is
    // in edit.
    cabecalhoLido_.clear();
    const Query &p = *dm_->Pedido;
    if (!p.Active() || (p.IsEmpty() && !p.Editing()))
        return;
    for (int i = 0; i < p.FieldCount(); ++i)
        cabecalhoLido_ << p.Fields(i).Value();
}

// The header in edit is judged by its values, the other three queries by their Modified flag. The
// screen itself puts the header in edit, so being in edit proves nothing: a field changed from 5
// to 6 and back to 5 does not count as a change.
bool TfrmPedCompra::AlteracoesPendentes() const
{
    const auto mudou = [](const Query &q) { return q.Active() && (q.UpdatesPending() || (q.Editing() && q.Modified())); };
    const Query &p = *dm_->Pedido;
    bool cabecalho = p.Active() && p.UpdatesPending();
    if (!cabecalho && p.Active() && p.Editing()) {
        // A different number of values means there is no usable copy to compare with; that counts
        // as changed and also keeps the loop from reading past the list.
        cabecalho = cabecalhoLido_.size() != p.FieldCount();
        for (int i = 0; !cabecalho && i < p.FieldCount(); ++i)
            cabecalho = !pedcompra::MesmoValor(p.Fields(i), cabecalhoLido_.at(i));
    }
    return cabecalho || mudou(*dm_->Item) || mudou(*dm_->Condicoes) || mudou(*dm_->qr_DescPed);
}

// ---------------------------------------------------------------- the user's actions

void TfrmPedCompra::btBuscaClick()
{
    Acao acao(*this);
    try {
        ui->pcPedido->setCurrentIndex(0);
        QString codfil, numped;
        if (acoes_->LocalizaPedido(codfil, numped)) {
            // CarregaPedido is not given the key, so the branch and number go into their controls
            // before the call.
            DefineValorComboDominio(ui->EditFilial, codfil);
            ui->EditCodigo->setText(numped);
            CarregaPedido(false);
        }
        // Runs even when the search was cancelled, since an order may still be on the screen.
        aplicaRegrasEndereco();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

void TfrmPedCompra::EditCodigoExit()
{
    // While an order is being edited, leaving the number must not load it again over what was
    // typed.
    if (EmEdicao)
        return;
    Acao acao(*this);
    try {
        CarregaPedido(false);
        aplicaRegrasEndereco();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

void TfrmPedCompra::btNovoClick()
{
    Acao acao(*this);
    try {
        // The branch filter goes first; left on, it would hide items of the new order that are for
        // another branch.
        ui->ckFiltroFilial->setChecked(false);
        dm_->Item->SetFiltered(false);
        dm_->Item->SetFilter(QString());
        AjustaPainelCondicao(false);
        fechaEnderecos();
        const double numero = GeraProximoCodigo(true, u"PED"_s, u"Produto"_s, *dm_->Pedido, u"CODFIL"_s, u"NUMPED"_s,
                                                FilialTrabalho, 8, true, u"TT_PED"_s);
        // No number was obtained, so the screen stays as it is and no order is started.
        if (numero <= 0)
            return;
        DefineValorComboDominio(ui->EditFilial, FilialTrabalho);
        {
            const QSignalBlocker bloqueio(ui->EditCodigo);
            // The number is padded on the left to 8 places, so 123 becomes "     123", the width
            // asked of GeraProximoCodigo above.
            ui->EditCodigo->setText(PreencheEsquerda(QString::number(qint64(numero)), u' ', 8));
        }
        CarregaPedido(true);
        DefineCoresCabecalho(false);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// Leaving the order (undo or OK): the supplier header and tabs usable, "Transmitido"
// unticked, no padlock, every item shown.
void TfrmPedCompra::liberaCabecalho()
{
    // The panel and tabs are enabled here first; btDesfazClick then lets HabilitaEdicao disable
    // them again for consulting.
    ui->pnlFornecedor->setEnabled(true);
    ui->pcPedido->setEnabled(true);
    ui->ckTransmitido->setChecked(false);
    ui->imgCadeadoAberto->hide();
    ui->imgCadeadoFechado->hide();
    ui->ckFiltroFilial->setChecked(false);
    dm_->Item->SetFiltered(false);
    dm_->Item->SetFilter(QString());
}

// Returns true when the edit was left, and false when the user chose to stay or an error was
// shown.
bool TfrmPedCompra::btDesfazClick()
{
    Acao acao(*this);
    try {
        liberaCabecalho();
        const Query &p = *dm_->Pedido;
        const QString estado = p.Active() && !p.IsEmpty() ? p.FieldByName(u"FLGEST"_s).AsString() : QString();
        // Orders in state "E" or "2" are left without a question. For the others it is asked only
        // when something really changed, and any answer but Yes keeps the edit.
        if (estado != u"E"_s && estado != u"2"_s && AlteracoesPendentes()
            && ExibeMensagem(u"Foram alterados dados do pedido. Deseja abandonar as alterações?"_s,
                             u"Abandono de alteração"_s, TipoMensagem::Pergunta)
                   != mb::IDYES)
            return false;
        HabilitaEdicao(false);
        DefineCoresCabecalho(true);
        // The item discounts are read again for the order still shown, or for the working branch
        // when no order is.
        dm_->AbreDescontosItens(p.Active() && !p.IsEmpty() ? p.FieldByName(u"CODFIL"_s).AsString() : FilialTrabalho,
                                numeroChave());
        return true;
    } catch (const std::exception &e) {
        return tratarErro(e);
    }
}

void TfrmPedCompra::btOkClick()
{
    Acao acao(*this);
    SalvaPeloOk();
}

void TfrmPedCompra::btCopiaClick()
{
    Acao acao(*this);
    try {
        // The work is done by the actions object installed with SetAcoes; this method only adds
        // the shared notices and error handling.
        acoes_->CopiaPedido();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

void TfrmPedCompra::btSugestaoClick()
{
    Acao acao(*this);
    try {
        acoes_->Sugestao();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

void TfrmPedCompra::closeEvent(QCloseEvent *event)
{
    Acao acao(*this);
    try {
        // Changes matter only while OK is enabled; otherwise there is nothing the user could save,
        // and no question is asked.
        if (AlteracoesPendentes() && ui->btOk->isEnabled()) {
            ui->pcPedido->setCurrentIndex(0);
            const int resposta =
                ExibeMensagem(u"Foram alterados dados do pedido. Deseja gravar as alterações antes de sair da tela?"_s,
                              pedcompra::kAviso, TipoMensagem::PerguntaCancelar);
            // The screen stays open on Cancel, and also on Yes when the save fails, so that
            // nothing typed is lost. No goes on and drops the changes.
            if (resposta == mb::IDCANCEL || (resposta == mb::IDYES && !acoes_->SalvaPedido())) {
                event->ignore();
                return;
            }
        }
        // The data module may live longer than the screen, so its queries are closed here and not
        // left to the destructor.
        for (Query *q : {dm_->Pedido, dm_->Detalhe, dm_->Item, dm_->Fornecedor, dm_->Condicoes, dm_->qr_DescPed,
                         dm_->qrDin_DescXGrade, dm_->quDescon, dm_->qr_TabPre})
            q->Close();
    } catch (const std::exception &e) {
        tratarErro(e);
        // If closing a query fails the screen remains. Once accepted, the close also deletes it,
        // because of WA_DeleteOnClose.
        event->ignore();
        return;
    }
    event->accept();
}

// ---------------------------------------------------------------- what the header shows

QString TfrmPedCompra::numeroChave() const { return TdmPedCompra::NumeroPedido(ui->EditCodigo->text()); }
QString TfrmPedCompra::filialChave() const { return ValorComboDominio(ui->EditFilial); }

void TfrmPedCompra::mostraDatas()
{
    const Query &p = *dm_->Pedido;
    const bool temLinha = p.Active() && (!p.IsEmpty() || p.Editing());
    for (auto [edit, campo] : {std::pair{ui->DBDATPED, "DATPED"}, std::pair{ui->DBDATENT, "DATENT"}}) {
        // Without the blocker, setDate would call escreveData and put an order in edit merely by
        // showing it.
        const QSignalBlocker bloqueio(edit);
        const Field *f = temLinha ? p.FindField(QString::fromLatin1(campo)) : nullptr;
        // A null date, a missing field and the absence of a row all show as the blank day, which
        // escreveData turns back into null.
        edit->setDate(f && !f->IsNull() ? f->AsDate() : DiaEmBranco());
    }
}

void TfrmPedCompra::escreveData(const QString &campo, const QDate &data)
{
    Query &p = *dm_->Pedido;
    if (mostrandoCabecalho_ || !p.Active() || (p.IsEmpty() && !p.Editing()))
        return;
    Field &f = p.FieldByName(campo);
    QVariant valor;
    if (data.isValid() && data != DiaEmBranco()) {
        // the creation keeps its time of day; the delivery forecast has none
        const QTime hora = campo == u"DATPED"_s && !f.IsNull() ? f.AsDateTime().time() : QTime(0, 0);
        valor = QDateTime(data, hora);
    }
    // Choosing the date already stored must not put the order in edit.
    if (pedcompra::MesmoValor(f, valor))
        return;
    if (!p.Editing())
        p.Edit();
    f.SetValue(valor);
    // Called after the field is written, so that what depends on the date reads the new one.
    datasCabecalhoMudaram(campo);
}

void TfrmPedCompra::mostraObservacao()
{
    const Query &p = *dm_->Pedido;
    // The flag makes the textChanged handler ignore this text. It is cleared right after, so that
    // the user's own typing is stored.
    mostrandoCabecalho_ = true;
    ui->DBOBSERV->setPlainText(p.Active() && (!p.IsEmpty() || p.Editing())
                                   ? RTFParaTextoEdicao(p.FieldByName(u"OBSERV"_s).AsString())
                                   : QString());
    mostrandoCabecalho_ = false;
    observacaoAlterada_ = false;
}

void TfrmPedCompra::mostraFornecedor()
{
    const Query &f = *dm_->Fornecedor;
    // Also called when the supplier query closes, and then empties the name so that the previous
    // one does not stay.
    ui->DBNOMCLI->setText(f.Active() && !f.IsEmpty() ? f.FieldByName(u"NOMCLI"_s).AsString() : QString());
}

void TfrmPedCompra::mostraCondicao()
{
    const Query &p = *dm_->Pedido;
    const bool temLinha = p.Active() && (!p.IsEmpty() || p.Editing());
    const QString codcon = temLinha ? p.FieldByName(u"CODCON"_s).AsString() : QString();
    // The positions follow the order of the entries added in ligaControles; an unknown or empty
    // code selects none.
    const int indice = codcon == u"P"_s ? 0 : codcon == u"V"_s ? 1 : codcon == u"N"_s ? 2 : -1;
    ui->cbCondicao->setCurrentIndex(indice);
    const QString coddop = temLinha ? p.FieldByName(u"CODDOP"_s).AsString() : QString();
    const QSignalBlocker bloqueio(ui->bdLkCmbDESDOP);
    // findData gives -1 for a code that is not in the list, which leaves the combo with no
    // selection instead of a wrong type.
    ui->bdLkCmbDESDOP->setCurrentIndex(coddop.isEmpty() ? -1 : ui->bdLkCmbDESDOP->findData(coddop));
}

// The supplier's addresses as the address list offers them, the header's one chosen.
void TfrmPedCompra::mostraEnderecos()
{
    const QSignalBlocker bloqueio(ui->luEnd);
    ui->luEnd->clear();
    Query &e = *dm_->qrEnd;
    if (e.Active()) {
        // The loop moves the query, so its row is remembered and put back, with the controls
        // disabled meanwhile.
        const int linha = e.RecNo();
        e.DisableControls();
        for (e.First(); !e.Eof(); e.Next())
            ui->luEnd->addItem(e.FieldByName(u"ENDERECO"_s).AsString(),
                               QStringList{e.FieldByName(u"CODFIL"_s).AsString(), e.FieldByName(u"NUMEND"_s).AsString()});
        if (linha > 0)
            e.SetRecNo(linha);
        e.EnableControls();
    }
    // Refilling the combo lost its selection, so the header's address is chosen again; a closed
    // query also ends here, with an empty list.
    posicionaEndereco();
}

void TfrmPedCompra::posicionaEndereco()
{
    const QSignalBlocker bloqueio(ui->luEnd);
    const Query &p = *dm_->Pedido;
    const bool temLinha = p.Active() && (!p.IsEmpty() || p.Editing());
    // When the header's address is not in the list nothing is selected, and its text still shows
    // as the placeholder.
    ui->luEnd->setPlaceholderText(temLinha ? p.FieldByName(u"ENDERECO"_s).AsString() : QString());
    int indice = -1;
    if (temLinha)
        indice = ui->luEnd->findData(QStringList{p.FieldByName(u"FILEND"_s).AsString(),
                                                 p.FieldByName(u"NUMEND"_s).AsString()});
    ui->luEnd->setCurrentIndex(indice);
    Query &e = *dm_->qrEnd;
    // The entries were added in row order, so position 2 is record 3. This keeps the query on the
    // address shown.
    if (indice >= 0 && e.Active())
        e.SetRecNo(indice + 1);
}

void TfrmPedCompra::fechaEnderecos()
{
    dm_->qrEnd->Close();
    // Closing the query above runs mostraEnderecos, which writes the header's address as
    // placeholder, so the text is cleared after the close and not before.
    ui->luEnd->setPlaceholderText(QString());
    ui->luEnd->setEnabled(false);
}

// After a find and after leaving the number: the header's address shown, a header without
// the address's branch or number taking those of the address read with it.
void TfrmPedCompra::aplicaRegrasEndereco()
{
    Query &p = *dm_->Pedido;
    if (!p.Active() || (p.IsEmpty() && !p.Editing()))
        return;
    ui->luEnd->setEnabled(true);
    const auto preenche = [&p](const QString &campo, const QString &origem, bool falta) {
        const QVariant valor = p.FieldByName(origem).Value();
        // Nothing is written when the field already has a value or the address read has none, so
        // the order does not go into edit without need.
        if (!falta || pedcompra::Vazio(valor))
            return;
        if (!p.Editing())
            p.Edit();
        pedcompra::PoeValor(p.FieldByName(campo), valor);
    };
    preenche(u"FILEND"_s, u"ENDFIL"_s, pedcompra::Vazio(p.FieldByName(u"FILEND"_s).Value()));
    // The two fields are completed independently, and for the number 0 counts as missing: with
    // NUMEND 0 and ENDNUM 2 the header gets 2, while a FILEND already filled stays.
    preenche(u"NUMEND"_s, u"ENDNUM"_s, p.FieldByName(u"NUMEND"_s).AsInteger() == 0);
    // Last, because the list entry is found by the two fields just completed.
    posicionaEndereco();
}
