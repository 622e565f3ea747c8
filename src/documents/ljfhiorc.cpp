/*
 * Searches DAVs (quotations and service orders) by optional filters, shows each result with its
 * items, notes, delivery runs and separation, prints the ticked items and opens the linked note
 * for maintenance. Tick boxes switch the filters on; a search validates them, gathers them into
 * one FiltrosHistorico and hands that to the data module, whose queries feed the grids. The window
 * is in one of two states, choosing filters or showing a result, and the enabled buttons carry
 * that state: handlers test them because keys and other code call the handlers directly. Domain
 * lists are loaded at the first show, so a DAV handed over by another window is searched only
 * after that.
 */
#include "documents/ljfhiorc.h"
#include "ui_ljfhiorc.h"

#include "documents/ljdhiorc.h"
#include "documents/ljfconnot.h"
#include "documents/ljrhiorc.h"
#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QString>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Each number selects the domain list that FormShow loads into a combo; with a wrong one the combo
// would silently offer the values of another list.
constexpr int ListaFiliais = 31;
constexpr int ListaVendedores = 55;
constexpr int ListaSituacoesEntrega = 84;
constexpr int ListaRegioes = 85;
const QString kAviso = u"Aviso"_s;
const QString kPadrao = u"Padrão"_s;

QString Valor(const QComboBox *combo) { return ValorComboDominio(combo); }
// The picked day, or no date for a blank picker.
QDate Data(const QDateEdit *data) { return DataEmBranco(data) ? QDate() : data->date(); }

// Fills a combo with pairs of shown text and stored value. Filtros reads the value alone, so a
// text can be reworded without touching the search.
void Itens(QComboBox *combo, const QList<QPair<QString, QString>> &itens)
{
    for (const auto &[texto, valor] : itens)
        combo->addItem(texto, valor);
    // Qt selects the first entry added to an empty combo. Without this reset a filter would look
    // chosen before the user picked anything, and the tests for a negative index in Valida would
    // never fire.
    combo->setCurrentIndex(-1);
}

} // namespace

TfrmHistoricoOrcamento::TfrmHistoricoOrcamento(QWidget *parent)
    : QWidget(parent), ui(new Ui::TfrmHistoricoOrcamento)
{
    ui->setupUi(this);
    setObjectName(u"frmHistoricoOrcamento"_s);
    setWindowTitle(Caption);
    // The window frees itself when closed, so nobody may keep using a pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // FormCreate: the window's own print and history data
    dm_ = new TdmHistoricoOrcamento(this);

    // The same letter means different things from list to list: "E" is sold for a DAV but
    // delivered for a romaneio. Each value must therefore go to its own field of the filter.
    Itens(ui->cbSituacaoOrc, {{u"Aberto"_s, u"A"_s}, {u"Cancelado"_s, u"C"_s}, {u"Vendido"_s, u"E"_s}});
    Itens(ui->cbSituacaoRom, {{u"Aberto"_s, u"A"_s}, {u"Entregue"_s, u"E"_s}, {u"Fechado"_s, u"F"_s}});
    Itens(ui->cbSituacaoSep, {{u"Aberto"_s, u"A"_s},
                              {u"Cancelado"_s, u"C"_s},
                              {u"Devolver"_s, u"D"_s},
                              {u"Entregue"_s, u"E"_s},
                              {u"Em Falta"_s, u"F"_s},
                              {u"Não Separar"_s, u"N"_s},
                              {u"Encomendado"_s, u"O"_s},
                              {u"Separado"_s, u"P"_s}});
    Itens(ui->cbTitulo, {{u"Orçamento"_s, u"O"_s}, {u"Ordem de Serviço"_s, u"S"_s}});
    // Prepares the pickers to stand blank; Data turns that blank into a null date, which Valida
    // refuses when the period is ticked.
    for (QDateEdit *d : {ui->dtde, ui->dtate})
        PreparaDataEmBranco(d);
    // The names are filled by the customer lookup, so the fields are kept out of the Tab and Enter
    // sequence.
    for (QLineEdit *e : {ui->ednome, ui->edsobrenome})
        e->setFocusPolicy(Qt::NoFocus);
    // the states of the delivery items, for their grid
    cb_IvoFlgest_ = new QComboBox(this);
    // The combo is never shown. It is a holder into which FormShow loads the list of states before
    // copying it to the grid column.
    cb_IvoFlgest_->setObjectName(u"cb_IvoFlgest"_s);
    cb_IvoFlgest_->hide();

    // the layout menu of the print: "Padrão" and the layouts of MOVDAV below the report folder
    RBPopupMenuImp_ = new TRBPopupMenu(this);
    RBPopupMenuImp_->setObjectName(u"RBPopupMenuImp"_s);
    RBPopupMenuImp_->SetRBIniVar(u"MOVDAV"_s);
    // btImprimirClick uses the first entry of this list to build the report path, so the MOVDAV
    // entry has to stay first.
    RBPopupMenuImp_->RBList = {u"Grafico=MOVDAV"_s};
    if (frmMenu)
        RBPopupMenuImp_->SetDataSource(&frmMenu->SrcConfiguracao());
    RBPopupMenuImp_->DataField = u"RBPATH"_s;
    QAction *padrao = RBPopupMenuImp_->addAction(kPadrao);
    padrao->setObjectName(u"Padro1"_s);
    connect(padrao, &QAction::triggered, this, [this] { Padro1Click(); });
    // Picking a layout prints at once; the print handler finds the chosen file in
    // ArquivoSelecionado.
    RBPopupMenuImp_->OnRBEventItem = [this](TRBMenuItem *) { btImprimirClick(); };
    ui->btImprimir->setMenu(RBPopupMenuImp_);

    ConfiguraGrades();

    // The state is applied once by hand because toggled fires only on a change, and the filters
    // must already match their boxes when the window opens.
    for (QCheckBox *caixa : Caixas()) {
        Marcacao(caixa);
        connect(caixa, &QCheckBox::toggled, this, [this, caixa] { Marcacao(caixa); });
    }
    connect(ui->btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(ui->btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(ui->btImprimir, &QToolButton::clicked, this, [this] { btImprimirClick(); });
    connect(ui->btConsultaNota, &QPushButton::clicked, this, [this] { btConsultaNotaClick(); });
    connect(ui->bt_MarcarTodos, &QToolButton::clicked, this, [this] { bt_MarcarTodosClick(); });
    connect(ui->bt_DesmarcarTodos, &QToolButton::clicked, this, [this] { bt_DesmarcarTodosClick(); });
    connect(ui->bt_InverteSelecao, &QToolButton::clicked, this, [this] { bt_InverteSelecaoClick(); });
    connect(ui->btcliente, &QToolButton::clicked, this, [this] { cdclienteCustomDlg(); });
    // Emitted when the field is left as well as on Enter, so a typed code is looked up without
    // pressing the button. The DAV number below is normalised in the same way.
    connect(ui->cdcliente, &QLineEdit::editingFinished, this, [this] { cdclienteExit(); });
    connect(ui->btNUMPED, &QToolButton::clicked, this, [this] { cbNUMPEDCustomDlg(); });
    connect(ui->cbNUMPED, &QLineEdit::editingFinished, this, [this] { cbNUMPEDExit(); });
    connect(dm_->qrOrcamento, &Query::rowsChanged, this, [this] { gridOrcamentoUpdateFooter(); });
    // Moving to another romaneio filters the item grid again, which keeps master and detail
    // together.
    connect(dm_->qrRomaneios, &Query::scrolled, this, [this] { gridRomaneiosRowChanged(); });

    // Key presses go to the focused widget, so the filter has to sit on every child and not just
    // on the window. It is installed after all the controls are created; a widget added later
    // would not get these keys.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    DefineEstadoPesquisa(false);
}

TfrmHistoricoOrcamento::~TfrmHistoricoOrcamento()
{
    // A failed print leaves this pointer null, and deleting null does nothing.
    delete frmImpMovDav_;
    delete ui;
}

void TfrmHistoricoOrcamento::ConfiguraGrades()
{
    ui->gridOrcamento->SetDataSet(dm_->qrOrcamento);
    // Each text describes one column, separated by tabs: field, width, title, a T or F mark and,
    // for some, a heading shared by neighbouring columns. The field names must match those of the
    // query.
    ui->gridOrcamento->SetSelected({
        u"CODFIL\t4\tFilial\tT"_s, u"LPNPED\t10\tDAV\tT"_s, u"SITUAC\t10\tSituação\tT"_s,
        u"DESPGT\t20\tPlano de Pagamento\tT"_s, u"APEVEN\t10\tVendedor\tT"_s, u"PED_EM\t16\tData\tT"_s,
        u"QTDPAR\t10\tQuantidade ~de Parcelas\tT"_s, u"VLRPAR\t12\tValor~Parcelado\tT"_s,
        u"VLRTOT\t12\tValor~Total\tT"_s, u"VLRDES\t12\tValor do~Desconto\tT"_s,
        u"DATENT\t16\tData de~Entrega\tT"_s, u"APEAPR\t10\tAutorização\tT"_s, u"PESBRU\t12\tPeso\tT"_s,
        u"VOLUME\t12\tm³\tT"_s, u"DESREG\t14\tRegião\tT"_s, u"NOMCLI\t30\tCliente\tT"_s,
        u"TITULO\t16\tTítulo\tT"_s, u"ADIANTAMENTOCC\t14\tC/C\tT\tAdiantamento"_s,
        u"VLRADI\t12\tValor\tT\tAdiantamento"_s});
    ui->gridOrcamento->SetReadOnly(true);
    // Room for the shared heading plus titles that the "~" splits over two lines.
    ui->gridOrcamento->SetTitleLines(3);
    ui->gridOrcamento->SetShowFooter(true);

    ui->gridItensOrcamento->SetDataSet(dm_->qrItensOrcamento);
    ui->gridItensOrcamento->SetSelected({
        u"REPLICAR\t4\tImp.\tF"_s, u"ORDITE\t5\tItem\tT"_s, u"SITUAC\t10\tSituação\tT"_s,
        u"REFPRO\t14\tCódigo\tT"_s, u"DESMAT\t30\tDescrição\tT"_s, u"ESPMAT\t20\tEspecificação\tT"_s,
        u"QTDITE\t8\tQtd.\tT"_s, u"VLRENT\t12\tValor Unitário~Sem Desc./Acrésc.\tT"_s,
        u"VLRITE\t12\tValor Unitário~Com Desc./Acrésc.\tT"_s, u"VLRDES\t12\tValor~Desc./Acrésc.\tT"_s,
        u"TAXDES\t10\tDesc./Acrésc.(%)\tT"_s, u"TOTDES\t12\tValor Total~Desc./Acrésc.\tT"_s,
        u"VLRPGT\t12\tValor Total~Sem Desc./Acrésc.\tT"_s, u"VLRCUS\t12\tValor Total~Com Desc./Acrésc.\tT"_s,
        u"CODEQP\t12\tCódigo do~Equipamento\tT"_s, u"DESEQP\t20\tDescrição do~Equipamento\tT"_s,
        u"CODFIL\t6\tFilial da Venda\tT"_s, u"NUMECF\t6\tECF da Venda\tT"_s, u"CODSER\t6\tSérie da Venda\tT"_s,
        u"ENTREG\t16\tPrevisão de Entrega\tT"_s, u"PERENT\t10\tPeríodo de Entrega\tT"_s,
        u"NUMNOT\t10\tDocumento da Venda\tT"_s, u"NUMFOR\t10\tNum.~Externo\tT"_s, u"NOMITDIV\t12\tDivisão\tT"_s,
        u"NOMITSUB\t12\tSubdivisão\tT"_s, u"DESMAR\t16\tMarca\tT"_s});
    // REPLICAR is the tick that selects an item for printing, and the one column here marked F.
    // This grid is not set read-only as the others are, because the user must be able to change
    // the ticks.
    ui->gridItensOrcamento->SetCheckBoxColumn(u"REPLICAR"_s);
    ui->gridItensOrcamento->SetTitleLines(2);

    ui->gridNotas->SetDataSet(dm_->qrNotas);
    ui->gridNotas->SetSelected({
        u"CODFIL\t4\tFilial\tT"_s, u"FLGEST\t10\tSituação\tT"_s, u"CODSER\t4\tSérie\tT"_s,
        u"NUMNOT\t10\tNúmero da Nota\tT"_s, u"DATHOR\t16\tData\tT"_s, u"VLRLIQ\t12\tValor Líquido\tT"_s,
        u"VLRNOT\t12\tValor da Nota\tT"_s, u"DESCON\t12\tDesconto\tT"_s, u"NATURE\t30\tNatureza\tT"_s,
        u"APEUSU\t10\tUsuário\tT"_s, u"APEVDD\t10\tVendedor\tT"_s});
    ui->gridNotas->SetReadOnly(true);

    ui->gridRomaneios->SetDataSet(dm_->qrRomaneios);
    ui->gridRomaneios->SetSelected({
        u"CODFIL\t4\tFilial\tT"_s, u"SEQUEN\t10\tCódigo\tT"_s, u"DATOPE\t16\tData\tT"_s,
        u"VLRFRE\t12\tValor do Frete\tT"_s, u"PLACAS\t8\tPlaca\tT"_s, u"OBSERV\t30\tObservação\tT"_s,
        u"FLGEST\t10\tSituação\tT"_s, u"APEUSU\t10\tUsuário\tT"_s, u"NOMTRA\t25\tRazão Social\tT\tTransportadora"_s,
        u"ULTTRA\t15\tFantasia\tT\tTransportadora"_s, u"NOMMOT\t20\tNome\tT\tMotorista"_s,
        u"ULTMOT\t15\tSobrenome\tT\tMotorista"_s});
    ui->gridRomaneios->SetReadOnly(true);
    ui->gridRomaneios->SetTitleLines(2);

    ui->gdItemRomaneio->SetDataSet(dm_->qrItemRomaneio);
    ui->gdItemRomaneio->SetSelected({
        u"CODFIL\t4\tFilial\tT"_s, u"SEQUEN\t10\tCódigo\tT"_s, u"REFPRO\t14\tReferência\tT\tProduto"_s,
        u"NOMPRO\t30\tDescrição\tT\tProduto"_s, u"ITEDIV\t8\tDivisão\tT\tProduto"_s,
        u"ITESUB\t8\tSubdivisão\tT\tProduto"_s, u"QTDMOV\t10\tQuantidade\tT"_s,
        u"ENTREG\t22\tSituação Item Romaneio\tT"_s, u"SITUACAO\t18\tSituação Separação\tT"_s});
    ui->gdItemRomaneio->SetReadOnly(true);
    ui->gdItemRomaneio->SetTitleLines(2);

    ui->gd_Ivo->SetDataSet(dm_->qr_Ivo);
    // FLGEST arrives as a code; FormShow gives this column the texts to show for it once the list
    // is loaded.
    ui->gd_Ivo->SetSelected({
        u"FLGEST\t12\tSituação\tT"_s, u"CARGAS\t18\tCarga\tT"_s, u"DOCUME\t22\tOrçamento/NF\tT"_s,
        u"DOCITE\t5\tItem\tT"_s, u"REFPRO\t14\tRef.\tT"_s, u"DESMAT\t30\tDescrição\tT"_s, u"UNIMED\t4\tUn.\tT"_s,
        u"CONTEM\t9\tSeparado\tT\tQuantidade"_s, u"QTDFAL\t9\tEm Falta\tT\tQuantidade"_s,
        u"QTDEST\t9\tEstoque\tT\tQuantidade"_s, u"RESERV\t9\tReservado\tT\tQuantidade"_s,
        u"PESBRU\t10\tPeso\tT"_s, u"VOLUME\t10\tVolume (m³)\tT"_s, u"DATSEP\t16\tData da~Separação\tT"_s});
    ui->gd_Ivo->SetReadOnly(true);
    ui->gd_Ivo->SetTitleLines(2);
}

// The constructor walks this list to set the initial state and connect the signal, so a new filter
// box must be added here or its controls will not follow it.
QList<QCheckBox *> TfrmHistoricoOrcamento::Caixas() const
{
    return {ui->ckSituacaoOrc, ui->ckSituacaoRom, ui->ckSituacaoSep, ui->ckVendedor, ui->ckPeriodo,
            ui->ckOrcamento,   ui->ckRegiao,      ui->ckTitulo};
}

// A tick box enables its group's controls of its tag in the window colour, or disables them
// in the button face.
void TfrmHistoricoOrcamento::Marcacao(QCheckBox *caixa)
{
    // The box must be a direct child of its group box; with any other parent the cast gives null
    // and no group reaches HabilitaFiltro.
    auto *grupo = qobject_cast<QGroupBox *>(caixa->parentWidget());
    // The tag picks the controls that belong to the box: 2 for the romaneio state, 3 for the
    // separation state, 1 for the other boxes.
    const int tag = caixa == ui->ckSituacaoRom ? 2 : caixa == ui->ckSituacaoSep ? 3 : 1;
    HabilitaFiltro(grupo, tag, caixa->isChecked());
}

void TfrmHistoricoOrcamento::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can receive this event many times, for example when shown again after being hidden.
    // The flag lets FormShow run once, so the lists are not reloaded and the search handed over is
    // not repeated. It is set before the call, so a show event arriving meanwhile does not start
    // it again.
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void TfrmHistoricoOrcamento::FormShow()
{
    RBPopupMenuImp_->AtualizaMenu();
    PreencheComboDominio(ui->cbfilcli, ListaFiliais);
    PreencheComboDominio(ui->cbFILORC, ListaFiliais);
    PreencheComboDominio(ui->cbvendedor, ListaVendedores);
    PreencheComboDominio(cb_IvoFlgest_, ListaSituacoesEntrega);
    PreencheComboDominio(ui->cbregiao, ListaRegioes);
    // The states are copied from the hidden combo, which must have been loaded just above; copied
    // earlier, the column would have no texts.
    QList<QPair<QString, QVariant>> situacoes;
    for (int i = 0; i < cb_IvoFlgest_->count(); ++i)
        situacoes.append({cb_IvoFlgest_->itemText(i), cb_IvoFlgest_->itemData(i)});
    ui->gd_Ivo->SetComboColumn(u"FLGEST"_s, situacoes);
    ui->cbfilcli->setFocus();

    // a DAV handed over: branch (1-3), type (4) and number (5-12), searched at once
    const QString referencia = ReferenciaHistorico();
    // The lists have to be loaded by now, because the branch is selected by its value.
    if (!referencia.trimmed().isEmpty()) {
        ui->ckTitulo->setChecked(true);
        ui->ckOrcamento->setChecked(true);
        // For "001O00001234" the branch is "001", the type "O" and the number "00001234". A type
        // letter that is not in the combo gives index -1, and the search then stops at the warning
        // about the title.
        DefineValorComboDominio(ui->cbFILORC, referencia.mid(0, 3));
        ui->cbTitulo->setCurrentIndex(ui->cbTitulo->findData(referencia.mid(3, 1)));
        ui->cbNUMPED->setText(referencia.mid(4, 8));
        btPesquisarClick();
    }
}

void TfrmHistoricoOrcamento::closeEvent(QCloseEvent *event)
{
    // the items, the result and the print data closed
    dm_->FechaHistorico();
    dm_->Fecha();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- states

void TfrmHistoricoOrcamento::DefineEstadoPesquisa(bool resultado)
{
    // The two states exclude each other. While a result is shown the filters are locked, so what
    // is on the left of the search always matches what the grids hold; printing and the note need
    // a result to work on.
    resultado_ = resultado;
    ui->pnFiltros->setEnabled(!resultado);
    ui->btPesquisar->setEnabled(!resultado);
    ui->btCancelar->setEnabled(resultado);
    ui->pnConsultaNota->setEnabled(resultado);
    ui->btConsultaNota->setEnabled(resultado);
    ui->btImprimir->setEnabled(resultado);
}

void TfrmHistoricoOrcamento::btCancelarClick()
{
    if (!ui->btCancelar->isEnabled())
        return;
    // The result is closed before the filters open again. Their values are not cleared, so the
    // user can adjust the last search instead of starting over.
    dm_->FechaHistorico();
    DefineEstadoPesquisa(false);
    ui->cbfilcli->setFocus();
}

// ---------------------------------------------------------------- search

FiltrosHistorico TfrmHistoricoOrcamento::Filtros() const
{
    // Each value is copied even when its box is not ticked; the flag beside it tells whether the
    // filter was switched on. The customer has no flag of its own. A combo with no selection
    // yields an empty text.
    FiltrosHistorico f;
    f.situacaoOrc = ui->ckSituacaoOrc->isChecked();
    f.flgorc = ui->cbSituacaoOrc->currentData().toString();
    f.situacaoRom = ui->ckSituacaoRom->isChecked();
    f.flgrom = ui->cbSituacaoRom->currentData().toString();
    f.situacaoSep = ui->ckSituacaoSep->isChecked();
    f.flgivo = ui->cbSituacaoSep->currentData().toString();
    // the seller's value: the user's branch (3 characters) and code
    const QString vendedor = Valor(ui->cbvendedor);
    f.vendedor = ui->ckVendedor->isChecked();
    // A combined value such as "0010042" splits into branch "001" and code "0042". An empty
    // selection leaves both parts empty.
    f.filven = vendedor.left(3);
    f.codven = vendedor.mid(3);
    f.periodo = ui->ckPeriodo->isChecked();
    f.de = Data(ui->dtde);
    f.ate = Data(ui->dtate);
    f.filcli = Valor(ui->cbfilcli);
    f.codcli = ui->cdcliente->text();
    f.orcamento = ui->ckOrcamento->isChecked();
    f.codfil = Valor(ui->cbFILORC);
    f.numped = ui->cbNUMPED->text();
    f.regiao = ui->ckRegiao->isChecked();
    f.codreg = Valor(ui->cbregiao);
    f.titulo = ui->ckTitulo->isChecked();
    f.tipped = ui->cbTitulo->currentData().toString();
    return f;
}

// The checks before a search, in their order: each failure warns and focuses its control.
bool TfrmHistoricoOrcamento::Valida()
{
    // Warns, moves the focus and yields false in one step, so each check can return it directly
    // and the first failure ends the validation.
    auto falha = [](const QString &texto, QWidget *foco) {
        ExibeMensagem(texto, kAviso, TipoMensagem::Informacao);
        foco->setFocus();
        return false;
    };
    if (ui->ckSituacaoOrc->isChecked() && ui->cbSituacaoOrc->currentIndex() < 0)
        return falha(u"Selecione a situação do DAV para efetuar a pesquisa."_s, ui->cbSituacaoOrc);
    if (ui->ckSituacaoRom->isChecked() && ui->cbSituacaoRom->currentIndex() < 0)
        return falha(u"Selecione a situação do romaneio para efetuar a pesquisa."_s, ui->cbSituacaoRom);
    if (ui->ckSituacaoSep->isChecked() && ui->cbSituacaoSep->currentIndex() < 0)
        return falha(u"Selecione a situação da separação para efetuar a pesquisa."_s, ui->cbSituacaoSep);
    if (ui->ckVendedor->isChecked() && Valor(ui->cbvendedor).isEmpty())
        return falha(u"Selecione o vendedor para efetuar a pesquisa."_s, ui->cbvendedor);
    if (ui->ckRegiao->isChecked() && Valor(ui->cbregiao).isEmpty())
        return falha(u"Selecione a região para efetuar a pesquisa."_s, ui->cbregiao);
    // Both days are required. The focus goes to the first one missing: to the end date if the
    // start is filled, otherwise to the start.
    if (ui->ckPeriodo->isChecked() && (!Data(ui->dtde).isValid() || !Data(ui->dtate).isValid()))
        return falha(u"Selecione o período para efetuar a pesquisa."_s,
                     Data(ui->dtde).isValid() ? ui->dtate : ui->dtde);
    // The branch and the number identify a DAV together, so one without the other is refused, and
    // the focus goes to the one that is blank, the branch first.
    if (ui->ckOrcamento->isChecked()
        && (Valor(ui->cbFILORC).trimmed().isEmpty() || ui->cbNUMPED->text().trimmed().isEmpty()))
        return falha(u"Selecione o DAV para efetuar a pesquisa."_s,
                     Valor(ui->cbFILORC).trimmed().isEmpty() ? static_cast<QWidget *>(ui->cbFILORC)
                                                              : static_cast<QWidget *>(ui->cbNUMPED));
    if (ui->ckTitulo->isChecked() && ui->cbTitulo->currentIndex() < 0)
        return falha(u"Selecione o título para efetuar a pesquisa."_s, ui->cbTitulo);
    // Comes last because an incomplete filter deserves its own message; this one is for a search
    // with no condition at all, and no control is to blame for it.
    if (!Filtros().AlgumaCondicao()) {
        ExibeMensagem(u"Selecione pelo menos uma condição!"_s, kAviso, TipoMensagem::Aviso);
        return false;
    }
    return true;
}

void TfrmHistoricoOrcamento::btPesquisarClick()
{
    // F4 and FormShow also call this method, so the button's state is tested here again.
    if (!ui->btPesquisar->isEnabled())
        return;
    // the field being left is normalised (and looked up) first
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    // Losing the focus above ran the exit handlers, so the customer and the DAV number are tested
    // in their final form. With F4 pressed inside the number field, "1234" is already "00001234"
    // here.
    if (!Valida())
        return;
    dm_->VinculaRomaneio();
    bool achou = false;
    {
        // The inner block ends before any message appears, so the user does not get a dialog under
        // the wait cursor. The guard restores the cursor even if the search throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restaura = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        achou = dm_->Pesquisa(Filtros());
    }
    if (!achou) {
        ExibeMensagem(u"Nenhum DAV satisfaz a condição"_s, kAviso, TipoMensagem::Informacao);
        // An empty result counts as no result: the window returns to the filters with their values
        // kept.
        DefineEstadoPesquisa(false);
        ui->cbfilcli->setFocus();
        return;
    }
    DefineEstadoPesquisa(true);
    gridOrcamentoUpdateFooter();
    ui->gridOrcamento->setFocus();
}

// ---------------------------------------------------------------- grids

double TfrmHistoricoOrcamento::CalculaValorTotal() const { return dm_->ValorTotal(); }

void TfrmHistoricoOrcamento::gridOrcamentoUpdateFooter()
{
    // With the query closed the footer is blanked, so the total of an earlier search does not
    // linger. An amount of 1234.5 is shown with a thousands separator and two decimals.
    const bool aberta = dm_->qrOrcamento->Active();
    ui->gridOrcamento->SetFooterValue(u"VLRTOT"_s,
                                      aberta ? FormatFloat(u"#,##0.00"_s, CalculaValorTotal()) : QString());
}

void TfrmHistoricoOrcamento::gridRomaneiosRowChanged() { dm_->FiltraItemRomaneio(); }

// The three buttons change the ticks through the data module, the same ticks that ItensMarcados
// reads when printing.
void TfrmHistoricoOrcamento::bt_MarcarTodosClick() { dm_->MarcaItens(TdmHistoricoOrcamento::Marcacao::Todos); }
void TfrmHistoricoOrcamento::bt_DesmarcarTodosClick() { dm_->MarcaItens(TdmHistoricoOrcamento::Marcacao::Nenhum); }
void TfrmHistoricoOrcamento::bt_InverteSelecaoClick() { dm_->MarcaItens(TdmHistoricoOrcamento::Marcacao::Inverte); }

// ---------------------------------------------------------------- lookups

void TfrmHistoricoOrcamento::cdclienteCustomDlg() { LocalizaCliente(false); }
// Leaving the field looks up the typed key, whereas the button starts the lookup with an empty
// one.
void TfrmHistoricoOrcamento::cdclienteExit() { LocalizaCliente(true); }

// The branch and the code go to the lookup by reference and come back with the customer found.
// Every path that finds nobody clears all four fields, so the filter never holds a code next to
// another customer's name.
void TfrmHistoricoOrcamento::LocalizaCliente(bool comChave)
{
    auto limpa = [this] {
        ui->cbfilcli->setCurrentIndex(-1);
        ui->cdcliente->clear();
        ui->ednome->clear();
        ui->edsobrenome->clear();
    };
    QString filial, codigo;
    if (comChave) {
        filial = Valor(ui->cbfilcli).trimmed();
        // Customer codes are padded with spaces on the left to six characters: "42" becomes four
        // spaces and "42".
        codigo = PreencheEsquerda(ui->cdcliente->text().trimmed(), u' ', 6);
        // The typed text is tested, not the padded code, because padding makes even a blank code
        // six characters long.
        if (filial.isEmpty() || ui->cdcliente->text().trimmed().isEmpty()) {
            limpa();
            return;
        }
    }
    // Without the lookup form the outcome is the same as a customer not found.
    if (!frmAchaPar || !frmAchaPar->LocalizaParceiro(filial, codigo)) {
        limpa();
        return;
    }
    DefineValorComboDominio(ui->cbfilcli, filial);
    ui->cdcliente->setText(codigo);
    ui->ednome->clear();
    ui->edsobrenome->clear();
    // The names come from the query the lookup leaves open in its data module. If it is closed or
    // empty, the key stays and the names remain blank.
    if (dmAchaPar && dmAchaPar->qrDin_Parceiro().Active() && !dmAchaPar->qrDin_Parceiro().IsEmpty()) {
        ui->ednome->setText(dmAchaPar->qrDin_Parceiro().FieldByName(u"NOMCLI"_s).AsString());
        ui->edsobrenome->setText(dmAchaPar->qrDin_Parceiro().FieldByName(u"ULTNOM"_s).AsString());
    }
}

void TfrmHistoricoOrcamento::cbNUMPEDCustomDlg()
{
    QString filial, numero;
    // The leading "::" calls the free function and not a member. If nothing is chosen, the branch
    // and number already on the screen stay as they were.
    if (!::LocalizaOrcamento(filial, numero))
        return;
    DefineValorComboDominio(ui->cbFILORC, filial);
    ui->cbNUMPED->setText(numero);
}

void TfrmHistoricoOrcamento::cbNUMPEDExit()
{
    // "1234" becomes "00001234", and the printed "0000001234" loses its first two characters and
    // gives the same. A number already at eight digits comes out unchanged, so running this again
    // on a later exit does no harm.
    const QString texto = ui->cbNUMPED->text();
    if (texto.trimmed().isEmpty())
        return;
    // a typed number is zero-filled to 8; a longer text (the printed "00" + number) loses
    // its first two characters
    ui->cbNUMPED->setText(texto.size() < 9 ? PreencheEsquerda(texto.trimmed(), u'0', 8) : texto.mid(2, 8));
}

// ---------------------------------------------------------------- linked note

void TfrmHistoricoOrcamento::btConsultaNotaClick()
{
    if (!ui->btConsultaNota->isEnabled())
        return;
    // Tested before the other window is opened or filled, so a user without the permission sees
    // none of it.
    if (!TemPermissao(38)) {
        ExibeMensagem(u"Usuário sem permissão 038 - Consultar vendas"_s, kAviso, TipoMensagem::Informacao);
        return;
    }
    Query *notas = dm_->qrNotas;
    // Returns an empty text when there is no current note, so the test below covers a closed
    // query, an empty one and a row without numbers alike.
    auto valor = [notas](const char *campo) {
        return notas->Active() && !notas->IsEmpty() ? notas->FieldByName(QString::fromLatin1(campo)).AsString()
                                                    : QString();
    };
    const QString ecf = valor("NUMECF"), serie = valor("CODSER"), numero = valor("NUMNOT");
    // Refused only when all three are blank; a note may have a number without an ECF, or the
    // reverse.
    if (ecf.trimmed().isEmpty() && serie.trimmed().isEmpty() && numero.trimmed().isEmpty()) {
        ExibeMensagem(u"DAV sem nota vinculada."_s, kAviso, TipoMensagem::Informacao);
        return;
    }
    const QString filial = valor("CODFIL");
    // the maintenance window as an MDI child, unless it is showing already
    if (!FrmConNot || !FrmConNot->isVisible()) {
        if (frmMenu)
            frmMenu->AbreTela(u"frmConNot"_s);
        // Reached when there is no main window, or when it did not produce the screen. The code
        // below reads the global pointer again, so it depends on the new window having registered
        // itself there.
        if (!FrmConNot)
            (new TFrmConNot)->show();
    }
    TFrmConNot *tela = FrmConNot;
    // The fields are found by object name in the other window, and the results are used unchecked:
    // renaming one of these controls in its form would break this. The branch, ECF and series go
    // in before the number.
    DefineValorComboDominio(tela->findChild<QComboBox *>(u"Edfilial"_s), filial);
    tela->findChild<MaskEdit *>(u"EdECF"_s)->DefineTexto(ecf);
    tela->findChild<QComboBox *>(u"cb_Serie"_s)->setCurrentText(serie);
    tela->findChild<MaskEdit *>(u"Ednota"_s)->DefineTexto(numero);
    // Acts as if the user had left the number field, which is why the whole key must be in place
    // by now.
    tela->EdnotaExit(this);
    if (frmMenu)
        frmMenu->AbreTela(u"frmConNot"_s);
    else
        tela->show();
}

// ---------------------------------------------------------------- print

void TfrmHistoricoOrcamento::Padro1Click()
{
    // the built-in layout, whatever file was chosen before
    for (QAction *a : RBPopupMenuImp_->actions())
        if (qobject_cast<TRBMenuItem *>(a))
            a->setChecked(false);
    // With no file selected, the print falls back to the MOVDAV folder.
    RBPopupMenuImp_->ArquivoSelecionado.clear();
    btImprimirClick();
}

void TfrmHistoricoOrcamento::btImprimirClick()
{
    if (!ui->btImprimir->isEnabled() || !dm_->qrOrcamento->Active() || dm_->qrOrcamento->IsEmpty())
        return;
    // Empty when the user may edit reports; otherwise it names the missing permission, and the
    // viewer receives it as its last argument.
    const QString semEdicao = TemPermissao(418) ? QString() : u"418 - Acessar a edição de Report de DAV"_s;
    // Read before the report form is created, so a print with nothing ticked ends without anything
    // to undo.
    const QList<int> itens = dm_->ItensMarcados();
    if (itens.isEmpty()) {
        ExibeMensagem(u"É necessário selecionar ao menos um item para impressão."_s, kAviso, TipoMensagem::Aviso);
        return;
    }
    Query *dav = dm_->qrOrcamento;
    auto campo = [dav](const char *nome) { return dav->FieldByName(QString::fromLatin1(nome)).AsString(); };
    const QString codfil = campo("CODFIL"), numped = campo("NUMPED");
    try {
        // the report form of this window, bound to its data module, on the DAV and the items ticked
        auto *form = new TfrmImpMovDav;
        // Stored in the member before the calls that can throw, so the handler below can delete
        // the form whatever step failed.
        frmImpMovDav_ = form;
        SetDMFormReport(*form, *dm_);
        // The form is bound to the data module first, then the query is set for this DAV and the
        // ticked items, and only then is the chart data created from it.
        dm_->InicializaQuery(codfil, campo("TIPPED"), numped, itens);
        form->dsGraficoDAVCreate();
        // the layout file chosen in the menu, else the MOVDAV folder (the built-in layout)
        const QString modelo =
            MapStoredPath(CaminhoRelatorio(RBPopupMenuImp_->RBList.value(0), RBPopupMenuImp_->ArquivoSelecionado));
        TFRMRELATORIOS visualizador(nullptr, {}, frmImpMovDav_, u"rpGraficoDAV"_s, u"dsGraficoDAV"_s, modelo,
                                    QString(), campo("FILCLI"), campo("CODCLI"), PastaTemporaria() + u"imprime.txt"_s,
                                    codfil, numped, false, false, semEdicao);
        // If the viewer is already visible after construction, it is not run a second time.
        if (!visualizador.isVisible())
            ExecModal(visualizador);
    } catch (const std::exception &e) {
        // the report form goes; the user learns why nothing printed
        delete frmImpMovDav_;
        // Without this the destructor would delete the same form again.
        frmImpMovDav_ = nullptr;
        ExibeMensagem(ExceptionText(e), u"Erro"_s, TipoMensagem::Erro);
    }
}

// ---------------------------------------------------------------- keys

bool TfrmHistoricoOrcamento::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, evento);
    auto *w = qobject_cast<QWidget *>(objeto);
    // isAncestorOf is true only within the same window, so open menus, combo lists and dialogs
    // keep their own keys.
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(objeto, evento);
    switch (static_cast<QKeyEvent *>(evento)->key()) {
    case Qt::Key_F4:
        // F4 is consumed even when a search is not possible; otherwise a focused combo would open
        // its list on that key.
        if (ui->btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_Escape:
        // Escape works in two steps: with a result on screen it returns to the filters, and from
        // the filters it closes the window.
        if (ui->btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // memos, rich texts and grids keep their Enter
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<DBGrid *>(w)
            || qobject_cast<DBGrid *>(w->parentWidget()))
            return QWidget::eventFilter(objeto, evento);
        // Enter moves on like Tab. The key itself never reaches the field, so a line edit reports
        // the end of editing through the loss of focus, and the lookups still run.
        focusNextChild();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(objeto, evento);
}

void RegistraFormularioHistoricoOrcamento()
{
    // Ties the name used to open the window to the code that creates it. This must run before
    // anyone asks for the form by that name, and the name has to match on both sides.
    RegistraFormulario(u"frmHistoricoOrcamento"_s, [](QWidget *parent) { return new TfrmHistoricoOrcamento(parent); });
}
