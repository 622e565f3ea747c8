/*
 * Lets the user search DAVs and pre-sales in a modal dialog and returns the chosen document's
 * CODFIL and NUMPED. Callers reach it through the LocalizaOrcamento callback, which runs ShowModal
 * and, once accepted, reads the current row of the search query. ExecutaPesquisa turns the filter
 * pages into SQL, opens that query and has AbreItens load the row's items into a second one. Both
 * queries live in the data module dm_ and are shared by the grids, the picture callbacks and the
 * timer, so closing one affects them all. While the approval filter stands at "E", the timer keeps
 * repeating the last search.
 */
#include "lookups/ljflcord.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljdlcord.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/uppercase.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

// Set at the end of the constructor and reset by the destructor of the same instance; null while
// no such form exists.
TfrmAchaOrd *frmAchaOrd = nullptr;

namespace {

// Each entry shows texto and carries valor as its item data, which is what the searches compare.
// Qt selects the first entry added to an empty combo, so the index goes back to -1 afterwards and
// the list starts with nothing chosen.
QComboBox *Lista(const QString &nome, QWidget *pai, const QList<QPair<QString, QString>> &itens = {})
{
    auto *c = Nomeado(new QComboBox(pai), nome);
    for (const auto &[texto, valor] : itens)
        c->addItem(texto, valor);
    c->setCurrentIndex(-1);
    return c;
}

QGroupBox *Grupo(const QString &titulo, QWidget *pai)
{
    return new QGroupBox(titulo, pai);
}

}  // namespace

// Builds both filter pages in code, ties the check boxes to their fields, connects the grids to
// the queries and finally registers the form as the program's document finder. The registration
// comes last, when everything the callback uses exists.
TfrmAchaOrd::TfrmAchaOrd(QWidget *parent)
    : TfrmLocalizador(u"frmAchaOrd"_s, u"Pesquisa DAV/Pré-Venda"_s, parent), dm_(dmAchaOrd)
{
    // Without a global data module the form makes its own, parented to itself so that Qt deletes
    // it along with the form.
    if (!dm_)
        dm_ = new TdmAchaOrd(this);
    Grade()->setObjectName(u"gdPedido"_s);
    btOK()->setText(u"   O&K"_s);
    btOK()->setEnabled(true);
    btPesquisar()->setToolTip(u"Pesquisa os DAVs e pré-vendas. Via teclado use F4."_s);
    btOK()->setToolTip(u"Seleciona o DAV. Via teclado use F12."_s);
    resize(1000, 600);

    // the DAV grid above the items grid
    gd_Itens_ = Nomeado(new DBGrid, u"gd_Itens"_s);
    gd_Itens_->SetReadOnly(true);
    gd_Itens_->SetSortOnTitleClick(false);
    gd_Itens_->setSelectionBehavior(QAbstractItemView::SelectRows);
    PainelSobGrade(gd_Itens_, 300);

    // page "Filtros"
    auto *pagina = new QWidget;
    auto *l = new QVBoxLayout(pagina);
    auto *topo = new QFormLayout;
    ed_NumRes_ = Nomeado(new QLineEdit(pagina), u"ed_NumRes"_s);
    ed_NumBlo_ = Nomeado(new QLineEdit(pagina), u"ed_NumBlo"_s);
    // Eight characters match the width to which ExecutaPesquisa pads the block number with zeros.
    ed_NumBlo_->setMaxLength(8);
    topo->addRow(u"Nº de Reserva "_s, ed_NumRes_);
    l->addLayout(topo);

    auto *pedido = Grupo(u"Pedido"_s, pagina);
    auto *lp = new QHBoxLayout(pedido);
    chfilial_ = CaixaMarcacao(u"chfilial"_s, u"Filial"_s, pedido);
    cbFilial_ = Lista(u"cbFilial"_s, pedido);
    lp->addWidget(chfilial_);
    lp->addWidget(cbFilial_, 1);
    l->addWidget(pedido);
    auto *bloco = new QFormLayout;
    bloco->addRow(u"Nº de Bloco "_s, ed_NumBlo_);
    l->addLayout(bloco);

    auto *periodo = Grupo(u"Período"_s, pagina);
    auto *lper = new QFormLayout(periodo);
    // Both dates start at the current day, so a first search with nothing else changed covers
    // today. The fields show no time, and the search takes just their date part.
    dtde_ = Nomeado(new QDateTimeEdit(QDateTime::currentDateTime(), periodo), u"dtde"_s);
    dtate_ = Nomeado(new QDateTimeEdit(QDateTime::currentDateTime(), periodo), u"dtate"_s);
    for (QDateTimeEdit *d : {dtde_, dtate_}) {
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
        d->setCalendarPopup(true);
    }
    lper->addRow(u"De:"_s, dtde_);
    lper->addRow(u"Até:"_s, dtate_);
    l->addWidget(periodo);

    auto *vendedor = Grupo(u"Vendedor"_s, pagina);
    auto *lv = new QHBoxLayout(vendedor);
    chVendedor_ = CaixaMarcacao(u"chVendedor"_s, QString(), vendedor);
    cbvendedor_ = Lista(u"cbvendedor"_s, vendedor);
    lv->addWidget(chVendedor_);
    lv->addWidget(cbvendedor_, 1);
    l->addWidget(vendedor);

    auto *cliente = Grupo(u"Cliente"_s, pagina);
    auto *lc = new QGridLayout(cliente);
    chCliente_ = CaixaMarcacao(u"chCliente"_s, QString(), cliente);
    cbfilcli_ = Lista(u"cbfilcli"_s, cliente);
    cdcliente_ = Nomeado(new QLineEdit(cliente), u"cdcliente"_s);
    // Six characters match the width to which SaiCliente pads the customer code.
    cdcliente_->setMaxLength(6);
    btCliente_ = Nomeado(new QToolButton(cliente), u"btcdcliente"_s);
    btCliente_->setText(u"..."_s);
    ednome_ = CaixaLeitura(u"ednome"_s, cliente);
    edsobrenome_ = CaixaLeitura(u"edsobrenome"_s, cliente);
    lc->addWidget(chCliente_, 0, 0);
    lc->addWidget(cbfilcli_, 0, 1);
    lc->addWidget(cdcliente_, 0, 2);
    lc->addWidget(btCliente_, 0, 3);
    lc->addWidget(ednome_, 1, 0, 1, 4);
    lc->addWidget(edsobrenome_, 2, 0, 1, 4);
    l->addWidget(cliente);
    l->addStretch();
    Paginas()->addTab(pagina, u"Filtros"_s);

    // page "+ Filtros"
    auto *mais = new QWidget;
    auto *m = new QVBoxLayout(mais);
    auto *aprovacao = Grupo(u"Aprovação de Crédito/Cliente"_s, mais);
    auto *la = new QGridLayout(aprovacao);
    chAprov_ = CaixaMarcacao(u"chAprov"_s, u"Aprovação de Crédito"_s, aprovacao);
    cbAprova_ = Lista(u"cbAprova"_s, aprovacao,
                      {{u"Aprovado"_s, u"A"_s}, {u"Reprovado"_s, u"R"_s}, {u"Em Aprovação"_s, u"E"_s}});
    lcDescAprova_ = Lista(u"lcDescAprova"_s, aprovacao);
    // Hidden until PreparaMotivos fills it. ExecutaPesquisa reads this hidden state as "no reason
    // filter", so visibility is part of the search logic and not just looks.
    lcDescAprova_->setVisible(false);
    ck_TipoEntrega_ =
        CaixaMarcacao(u"ck_TipoEntrega"_s, u"Considerar o tipo\n\"Não Entrega (Apenas Orçamento)\""_s, aprovacao);
    chAprCli_ = CaixaMarcacao(u"chAprCli"_s, u"Aprovação de Cliente"_s, aprovacao);
    cbAprCli_ = Lista(u"cbAprCli"_s, aprovacao, {{u"Aberto"_s, u"A"_s}, {u"Aprovado"_s, u"1"_s}, {u"Reprovado"_s, u"2"_s}});
    la->addWidget(chAprov_, 0, 0);
    la->addWidget(cbAprova_, 0, 1);
    la->addWidget(lcDescAprova_, 1, 0, 1, 2);
    la->addWidget(ck_TipoEntrega_, 2, 0, 1, 2);
    la->addWidget(chAprCli_, 3, 0);
    la->addWidget(cbAprCli_, 3, 1);
    m->addWidget(aprovacao);

    gbVeiculo_ = Nomeado(Grupo(u"Veículo"_s, mais), u"gbVeiculo"_s);
    auto *lve = new QFormLayout(gbVeiculo_);
    ed_Placas_ = Nomeado(new QLineEdit(gbVeiculo_), u"ed_Placas"_s);
    ed_Placas_->setMaxLength(7);
    ed_Km_ = Nomeado(new QLineEdit(gbVeiculo_), u"ed_Km"_s);
    lve->addRow(u"Placas"_s, ed_Placas_);
    lve->addRow(u"Km"_s, ed_Km_);
    m->addWidget(gbVeiculo_);

    auto *situacao = Grupo(u"Situação do DAV/PV"_s, mais);
    auto *ls = new QHBoxLayout(situacao);
    ck_Situacao_ = CaixaMarcacao(u"ck_Situacao"_s, QString(), situacao);
    cb_Situacao_ = Lista(u"cb_Situacao"_s, situacao,
                         {{u"Aberto"_s, u"A"_s}, {u"Cancelado"_s, u"C"_s}, {u"Vendido"_s, u"E"_s}});
    ls->addWidget(ck_Situacao_);
    ls->addWidget(cb_Situacao_, 1);
    m->addWidget(situacao);

    auto *produto = Grupo(u"Produto"_s, mais);
    auto *lpr = new QGridLayout(produto);
    chProduto_ = CaixaMarcacao(u"chProduto"_s, u"Descrição"_s, produto);
    cdproduto_ = Nomeado(new QLineEdit(produto), u"cdproduto"_s);
    btProduto_ = Nomeado(new QToolButton(produto), u"btcdproduto"_s);
    btProduto_->setText(u"..."_s);
    eddesmat_ = CaixaLeitura(u"eddesmat"_s, produto);
    edespmat_ = CaixaLeitura(u"edespmat"_s, produto);
    lpr->addWidget(chProduto_, 0, 0);
    lpr->addWidget(cdproduto_, 0, 1);
    lpr->addWidget(btProduto_, 0, 2);
    lpr->addWidget(eddesmat_, 1, 0, 1, 3);
    lpr->addWidget(edespmat_, 2, 0, 1, 3);
    m->addWidget(produto);

    auto *sitItem = Grupo(u"Situação"_s, mais);
    auto *lsi = new QGridLayout(sitItem);
    ckSituacaoItem_ = CaixaMarcacao(u"ckSituacaoItem"_s, QString(), sitItem);
    CBExcetoSituacao_ = Lista(u"CBExcetoSituacao"_s, sitItem);
    // These two entries have no item data: ExecutaPesquisa tests the index, where 1 means
    // "except". Their order must stay as it is.
    CBExcetoSituacao_->addItems({u"Situação"_s, u"Exceto Situação"_s});
    CBExcetoSituacao_->setCurrentIndex(0);
    CBSituacaoItem_ = Lista(u"CBSituacaoItem"_s, sitItem);
    lsi->addWidget(ckSituacaoItem_, 0, 0);
    lsi->addWidget(CBExcetoSituacao_, 0, 1);
    lsi->addWidget(CBSituacaoItem_, 1, 0, 1, 2);
    m->addWidget(sitItem);

    auto *ctr = Grupo(u"Unidade de Negócios do Vendedor"_s, mais);
    auto *lct = new QHBoxLayout(ctr);
    ck_ctr_ = CaixaMarcacao(u"ck_ctr"_s, QString(), ctr);
    cb_ctr_ = Lista(u"cb_ctr"_s, ctr);
    lct->addWidget(ck_ctr_);
    lct->addWidget(cb_ctr_, 1);
    m->addWidget(ctr);
    m->addStretch();
    Paginas()->addTab(mais, u"+ Filtros"_s);

    // boxes enable their fields
    auto liga = [this](QCheckBox *caixa, QList<QWidget *> campos) {
        auto aplica = [campos](bool on) {
            for (QWidget *w : campos)
                HabilitaCampo(w, on);
        };
        connect(caixa, &QCheckBox::toggled, this, aplica);
        aplica(caixa->isChecked());
    };
    liga(chfilial_, {cbFilial_});
    liga(chVendedor_, {cbvendedor_});
    liga(chCliente_, {cbfilcli_, cdcliente_, btCliente_});
    liga(chAprov_, {cbAprova_, lcDescAprova_, ck_TipoEntrega_});
    liga(chAprCli_, {cbAprCli_});
    liga(ck_Situacao_, {cb_Situacao_});
    liga(chProduto_, {cdproduto_, btProduto_});
    liga(ckSituacaoItem_, {CBExcetoSituacao_, CBSituacaoItem_});
    liga(ck_ctr_, {cb_ctr_});
    // Runs on both checking and unchecking, so an earlier state never comes back by itself when
    // the box is checked again.
    connect(ck_Situacao_, &QCheckBox::toggled, this, [this] { cb_Situacao_->setCurrentIndex(-1); });
    // Checking the approval box sets the delivery-type box from the approval value: "E" leaves it
    // unchecked, so documents with TIPENT 6 drop out of the search; "A", "R" or no choice checks
    // it. The user can still change it afterwards.
    connect(chAprov_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ck_TipoEntrega_->setChecked(ValorComboDominio(cbAprova_) != u"E"_s);
    });
    // A new approval value resets the delivery-type box by the same rule and reloads the reasons,
    // which belong to one approval value.
    connect(cbAprova_, &QComboBox::currentIndexChanged, this, [this] {
        ck_TipoEntrega_->setChecked(ValorComboDominio(cbAprova_) != u"E"_s);
        PreparaMotivos();
    });
    UpperCaseOnTyping(ed_Placas_);
    connect(cdcliente_, &QLineEdit::editingFinished, this, [this] { SaiCliente(); });
    connect(btCliente_, &QToolButton::clicked, this, [this] { EscolheCliente(QString(), QString()); });
    // Leaving the field empty clears the product; a typed reference is resolved through
    // ConfirmaGra, which also stores the four key values the search needs.
    connect(cdproduto_, &QLineEdit::editingFinished, this, [this] {
        const QString ref = cdproduto_->text().trimmed();
        if (ref.isEmpty())
            LimpaProduto();
        else
            ConfirmaGra(ref);
    });
    connect(btProduto_, &QToolButton::clicked, this, [this] { ConfirmaGra(QString()); });

    // results
    LigaResultado(&dm_->qrDin_Pes());
    gd_Itens_->SetDataSet(&dm_->qr_Item());
    Grade()->SetPictureColumn(AjustaNomeBanco(u"FLGEST"_s), [this](const QVariant &valor) {
        const Field *bon = dm_->qrDin_Pes().Active() ? dm_->qrDin_Pes().FindField(u"FLGBON"_s) : nullptr;
        return FiguraPedido(valor.toString(), bon ? bon->AsString() : QString());
    });
    // FLGBON is a column of the document, so the items grid takes it from the search result and
    // not from its own query. A closed result or a missing field counts as an empty flag.
    gd_Itens_->SetPictureColumn(AjustaNomeBanco(u"FLGEST"_s), [this](const QVariant &valor) {
        const Field *bon = dm_->qrDin_Pes().Active() ? dm_->qrDin_Pes().FindField(u"FLGBON"_s) : nullptr;
        return FiguraItem(valor.toString(), bon ? bon->AsString() : QString());
    });
    gd_Itens_->SetSelected({
        u"FLGEST\t3\t \tT"_s, u"NUMITE\t4\tItem\tT"_s, u"REFPRO\t20\tReferência\tT"_s,
        u"NOMPRO\t45\tDescrição\tT"_s, u"QTDITE\t10\tQuantidade\tT"_s, u"VLRITE\t12\tValor\tT"_s,
    });
    gd_Itens_->installEventFilter(this);
    connect(gd_Itens_, &QAbstractItemView::doubleClicked, this, [this] { Confirmar(); });

    // Ticks every ten seconds. Started here without a search, it stops itself on the first tick
    // unless the approval filter is on with "E"; ExecutaPesquisa starts it again after each query
    // it opens.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(u"Timer1"_s);
    timer1_->setInterval(10000);
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    timer1_->start();

    LigaTeclas();
    frmAchaOrd = this;
    // The callback holds this form's pointer, so it must not outlive the form; the destructor
    // removes it. On cancel the two arguments stay unchanged. On acceptance the fields are read
    // before q.Close(), because the current row is the choice and no copy of it is kept.
    LocalizadoresPrograma().LocalizaOrcamento = [this](QString &codfil, QString &numped) {
        if (ShowModal() != QDialog::Accepted)
            return false;
        Query &q = dm_->qrDin_Pes();
        codfil = q.FieldByName(u"CODFIL"_s).AsString();
        numped = q.FieldByName(u"NUMPED"_s).AsString();
        q.Close();
        return true;
    };
}

TfrmAchaOrd::~TfrmAchaOrd()
{
    // Only the instance that is currently registered clears the pointer and the callback; if
    // another form has registered since, its registration survives.
    if (frmAchaOrd == this) {
        frmAchaOrd = nullptr;
        LocalizadoresPrograma().LocalizaOrcamento = nullptr;
    }
}

// Picture number for a document's state. FLGBON matters for state A alone: A with T gives 106, A
// with anything else 24, while E gives 55 whatever the flag.
int TfrmAchaOrd::FiguraPedido(const QString &flgest, const QString &flgbon)
{
    if (flgest == u"C"_s)
        return 9;
    if (flgest == u"O"_s)
        return 50;
    if (flgest == u"A"_s)
        return flgbon == u"T"_s ? 106 : 24;
    if (flgest == u"E"_s)
        return 55;
    return 91;   // T, R and any other state
}

// T and R have their own pictures for items and must be tested first, since FiguraPedido would
// give 91 for both. The other states share the document's pictures.
int TfrmAchaOrd::FiguraItem(const QString &flgest, const QString &flgbon)
{
    if (flgest == u"T"_s)
        return 23;
    if (flgest == u"R"_s)
        return 52;
    return FiguraPedido(flgest, flgbon);
}

Query *TfrmAchaOrd::Resultado() const { return &dm_->qrDin_Pes(); }

// The query's current row is itself the choice, so nothing is copied here; the items are reloaded
// to match that row.
void TfrmAchaOrd::TomaEscolha() { AbreItens(); }

// An open but empty result has no current document to return, hence both tests.
bool TfrmAchaOrd::TemEscolha() const
{
    const Query &q = dm_->qrDin_Pes();
    return q.Active() && !q.IsEmpty();
}

// The vehicle fields are shown by default: only an open, non-empty configuration with
// USA_PLACA_ORCAMENTO equal to "F" hides them. AoMostrar opens that query and done closes it, so
// the answer reflects the setting only in between.
bool TfrmAchaOrd::MostraVeiculo() const
{
    Query &cfg = dm_->qr_Cfg();
    return !(cfg.Active() && !cfg.IsEmpty() && cfg.FieldByName(u"USA_PLACA_ORCAMENTO"_s).AsString() == u"F"_s);
}

// A second call while the dialog is showing returns Rejected, so the LocalizaOrcamento caller gets
// false instead of a nested dialog.
int TfrmAchaOrd::ShowModal()
{
    if (Exibindo())
        return QDialog::Rejected;
    AoMostrar();
    return MostraModal();
}

// Refreshes on every showing what may have changed since the last one: the domain lists and the
// configuration. The configuration has to be reopened before MostraVeiculo decides on the vehicle
// group.
void TfrmAchaOrd::AoMostrar()
{
    setWindowTitle(u"Pesquisa DAV/Pré-Venda"_s);
    if (chAprov_->isChecked())
        PreparaMotivos();
    for (QComboBox *c : {cbFilial_, cbfilcli_})
        RepreencheComboDominio(c, 31);
    RepreencheComboDominio(cbvendedor_, 55);
    RepreencheComboDominio(CBSituacaoItem_, 80);
    RepreencheComboDominio(cb_ctr_, 38);
    HabilitaCampo(ed_NumBlo_, true);
    Query &cfg = dm_->qr_Cfg();
    cfg.Close();
    cfg.Open();
    gbVeiculo_->setVisible(MostraVeiculo());
}

// Every close passes through here, accepted or not. The search query is not closed at this point,
// because LocalizaOrcamento reads the chosen row after ShowModal returns; the timer is stopped so
// that it can't reopen that query behind a closed dialog.
void TfrmAchaOrd::done(int resultado)
{
    dm_->qr_Aprovacao().Close();
    dm_->qr_Cfg().Close();
    timer1_->stop();
    TfrmLocalizador::done(resultado);
}

bool TfrmAchaOrd::eventFilter(QObject *objeto, QEvent *evento)
{
    // Enter on the items grid chooses too, as on the DAV grid
    if (objeto == gd_Itens_ && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (btOK()->isEnabled())
                Confirmar();
            // Enter is consumed even when OK is disabled, so neither the grid nor the dialog acts
            // on it.
            return true;
        }
    }
    return TfrmLocalizador::eventFilter(objeto, evento);
}

void TfrmAchaOrd::reject()
{
    done(QDialog::Rejected);
}

// Loads the reasons for the selected approval value, with DESAPR as text and CODTAB as data. "E"
// has no reasons to offer: the list is emptied and hidden, which also switches off the reason
// filter in ExecutaPesquisa. For other values it starts with nothing selected, so a reason narrows
// the search only once picked.
void TfrmAchaOrd::PreparaMotivos()
{
    Query &q = dm_->qr_Aprovacao();
    q.Close();
    lcDescAprova_->clear();
    const QString tipo = ValorComboDominio(cbAprova_);
    if (tipo == u"E"_s) {
        lcDescAprova_->setVisible(false);
        return;
    }
    q.SQL().SetText(AjustaNomeBanco(q.SQL().Text()));
    q.ParamByName(u"aprova"_s).SetAsString(tipo);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        lcDescAprova_->addItem(q.FieldByName(u"DESAPR"_s).AsString(), q.FieldByName(u"CODTAB"_s).AsString());
    q.First();
    lcDescAprova_->setCurrentIndex(-1);
    lcDescAprova_->setVisible(true);
}

// Repeats the last search while the user waits for documents in approval. It reopens the query
// with the SQL already in it, so criteria edited since then have no effect until the next
// ExecutaPesquisa. As soon as the approval filter is off or no longer "E", the timer stops.
void TfrmAchaOrd::Timer1Timer()
{
    if (!(chAprov_->isChecked() && ValorComboDominio(cbAprova_) == u"E"_s)) {
        timer1_->stop();
        return;
    }
    Query &q = dm_->qrDin_Pes();
    if (q.SQL().Count() == 0)
        return;
    q.Close();
    dm_->qr_Item().Close();
    q.Open();
    ++repesquisas_;
    QApplication::beep();
    if (!q.IsEmpty()) {
        // ExecutaPesquisa disables the grid before opening the query and leaves early when nothing
        // is found; rows arriving on a later tick make the grid usable again. The value format is
        // applied again because the query was reopened.
        Grade()->setEnabled(true);
        if (Field *v = q.FindField(u"VLRTOT"_s))
            FormataCampoNumerico(v, 12, 2, true, 2);
    }
}

void TfrmAchaOrd::LimpaCliente()
{
    cbfilcli_->setCurrentIndex(-1);
    cdcliente_->clear();
    ednome_->clear();
    edsobrenome_->clear();
}

// Branch and code are needed together; if either is blank the whole customer is cleared, including
// the part that was filled. A short code is padded on the left with blanks to six characters
// before the lookup, so "42" becomes "    42".
void TfrmAchaOrd::SaiCliente()
{
    const QString filial = ValorComboDominio(cbfilcli_).trimmed();
    const QString codigo = cdcliente_->text().trimmed();
    if (filial.isEmpty() || codigo.isEmpty()) {
        LimpaCliente();
        return;
    }
    EscolheCliente(filial, codigo.rightJustified(6, u' '));
}

// Called with a typed key by SaiCliente and with empty strings by the "..." button.
// LocalizaParceiro receives f and c by reference, and the fields are filled from them afterwards,
// so they show the key it settled on. No partner form or a failed lookup clears the customer.
void TfrmAchaOrd::EscolheCliente(const QString &filial, const QString &codigo)
{
    QString f = filial, c = codigo;
    if (!(frmAchaPar && frmAchaPar->LocalizaParceiro(f, c))) {
        LimpaCliente();
        return;
    }
    DefineValorComboDominio(cbfilcli_, f);
    const QSignalBlocker bloqueio(cdcliente_);
    cdcliente_->setText(c);
    ednome_->clear();
    edsobrenome_->clear();
    // The names come from the partner form's own query, if it still has a row; otherwise they stay
    // blank, and the key remains in place.
    if (dmAchaPar && dmAchaPar->qrDin_Parceiro().Active() && !dmAchaPar->qrDin_Parceiro().IsEmpty()) {
        ednome_->setText(dmAchaPar->qrDin_Parceiro().FieldByName(u"NOMCLI"_s).AsString());
        edsobrenome_->setText(dmAchaPar->qrDin_Parceiro().FieldByName(u"ULTNOM"_s).AsString());
    }
}

// The stored key values filmat_, codmat_, codcor_ and codtam_ are left alone. That works because
// ExecutaPesquisa uses them only when cdproduto_ has text, and this method empties it.
void TfrmAchaOrd::LimpaProduto()
{
    const QSignalBlocker bloqueio(cdproduto_);
    cdproduto_->clear();
    eddesmat_->clear();
    edespmat_->clear();
}

// Resolves a reference to the key the search compares: branch, material, colour and size. An empty
// refpro comes from the "..." button. The result is false only when LocalizaGrade finds nothing; a
// reference it accepts but qrBusGrade has no row for clears the fields and still returns true.
bool TfrmAchaOrd::ConfirmaGra(const QString &refpro)
{
    QString ref = refpro;
    if (!LocalizaGrade(ref, false)) {
        LimpaProduto();
        return false;
    }
    Query &q = dm_->qrBusGrade();
    q.Close();
    q.ParamByName(u"REFPRO"_s).SetAsString(ref.trimmed());
    q.Open();
    {
        const QSignalBlocker bloqueio(cdproduto_);
        cdproduto_->setText(ref.trimmed());
    }
    if (q.IsEmpty()) {
        LimpaProduto();
        return true;
    }
    filmat_ = q.FieldByName(u"FILMAT"_s).AsString();
    codmat_ = q.FieldByName(u"CODMAT"_s).AsString();
    codcor_ = q.FieldByName(u"CODCOR"_s).AsInteger();
    codtam_ = q.FieldByName(u"CODTAM"_s).AsInteger();
    eddesmat_->setText(q.FieldByName(u"DESMAT"_s).AsString());
    const QString divisao =
        q.FieldByName(u"DIVISAO"_s).AsString() + u" - "_s + q.FieldByName(u"SUBDIVISAO"_s).AsString();
    // The division text is dropped when it says nothing: two empty parts give " - ", and two
    // unused ones give "NAO USA - NAO USA".
    edespmat_->setText(divisao == u" - "_s || divisao == u"NAO USA - NAO USA"_s ? QString() : divisao);
    return true;
}

// Items are closed before anything else, so the lower grid never keeps those of another document.
// The key has three parts, CODFIL, NUMPED and TIPPED, all taken from the current search row; with
// no such row the items stay closed.
void TfrmAchaOrd::AbreItens()
{
    Query &pes = dm_->qrDin_Pes();
    Query &item = dm_->qr_Item();
    item.Close();
    if (!pes.Active() || pes.IsEmpty())
        return;
    item.ParamByName(u"CODFIL"_s).SetAsString(pes.FieldByName(u"CODFIL"_s).AsString());
    item.ParamByName(u"NUMPED"_s).SetAsString(pes.FieldByName(u"NUMPED"_s).AsString());
    item.ParamByName(u"TIPPED"_s).SetAsString(pes.FieldByName(u"TIPPED"_s).AsString());
    item.Open();
    if (Field *v = item.FindField(u"VLRITE"_s))
        FormataCampoNumerico(v, 12, 2, true, 2);
}

// Each entry packs field, width, title and a flag separated by tabs. The list is rebuilt before
// every search because the plate and kilometre columns depend on the configuration; they go in
// just before the block number.
void TfrmAchaOrd::Colunas()
{
    QStringList colunas{
        u"FLGEST\t3\tSit.\tT"_s, u"CODFIL\t3\tFilial\tT"_s, u"DES_TIPPED\t15\tTipo\tT"_s,
        u"LPNPED\t10\tNúmero\tT"_s, u"APRCLI\t3\tAprovação ~de Cliente\tT"_s, u"PED_EM\t18\tData\tT"_s,
        u"DATENT\t10\tEntrega\tT"_s, u"DESENT\t30\tTipo de Entrega\tT"_s, u"VLRTOT\t10\tValor Total\tT"_s,
        u"CODCLI\t10\tCódigo Cliente\tT"_s, u"NOMCLI\t50\tNome Cliente\tT"_s, u"APEUSU\t50\tVendedor\tT"_s,
    };
    if (MostraVeiculo())
        colunas << u"PLACAS\t10\tPlacas\tT"_s << u"QTD_KM\t10\tQtd. Km\tT"_s;
    colunas << u"NUMBLO\t10\tNº de Bloco\tT"_s;
    Grade()->SetSelected(colunas);
    Grade()->SetTitleLines(2);
}

void TfrmAchaOrd::ExecutaPesquisa()
{
    // With F4 the focus may still be in a customer or product field, whose text is resolved on
    // editingFinished. Moving the focus fires that signal first, so the filters below read
    // resolved values.
    focusNextChild();
    if (dtate_->date() < dtde_->date()) {
        ExibeMensagem(u"Data inicial maior que data final."_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    const QString situacao = ValorComboDominio(cb_Situacao_);
    const QString situacaoItem = ValorComboDominio(CBSituacaoItem_);
    const QString filial = ValorComboDominio(cbFilial_);
    const QString vendedor = ValorComboDominio(cbvendedor_);
    const QString filcli = ValorComboDominio(cbfilcli_);
    const bool porSituacao = ck_Situacao_->isChecked() && !situacao.isEmpty();
    const bool porSituacaoItem = ckSituacaoItem_->isChecked() && !situacaoItem.isEmpty();
    const bool exceto = CBExcetoSituacao_->currentIndex() == 1;
    const bool porFilial = chfilial_->isChecked() && !filial.isEmpty();
    const bool porVendedor = chVendedor_->isChecked() && !vendedor.trimmed().isEmpty();
    const bool porCliente = chCliente_->isChecked() && !filcli.trimmed().isEmpty();
    const bool porProduto = chProduto_->isChecked() && !cdproduto_->text().trimmed().isEmpty();
    const bool porBloco = !ed_NumBlo_->text().trimmed().isEmpty();
    // A block number replaces the period: once one is typed, the dates are ignored and the block
    // is found whatever its day.
    const bool porPeriodo = dtde_->date().isValid() && dtate_->date().isValid() && !porBloco;
    const bool porReserva = !ed_NumRes_->text().trimmed().isEmpty();
    const bool porPlacas = !ed_Placas_->text().trimmed().isEmpty();
    const bool porKm = !ed_Km_->text().trimmed().isEmpty();
    const bool porAprovacao = chAprov_->isChecked();
    const bool porAprCli = chAprCli_->isChecked();
    // isHidden tells whether the list itself was hidden. isVisible would also be false whenever "+
    // Filtros" is not the page in front, and the reason would then be lost.
    const bool porMotivo = porAprovacao && !lcDescAprova_->isHidden() && !lcDescAprova_->currentText().trimmed().isEmpty();

    Query &q = dm_->qrDin_Pes();
    q.Close();
    dm_->qr_Item().Close();
    TSqlAdd sql(q);
    // LPNPED is for display, for example "1234" as "0000001234"; the plain NUMPED is selected too,
    // since the items query and the caller need the stored value.
    sql.Add(u"   SELECT ORC.CODFIL, ORC.TIPPED, ORC.NUMPED, LPAD(NUMPED, 10, '0') AS LPNPED,"_s);
    sql.Add(u"ORC.PED_EM, ORC.DATENT, ORC.VLRTOT, ORC.PLACAS, ORC.QTD_KM,"_s);
    sql.Add(u"CLI.FILCLI||'/'||TRIM(CLI.CODCLI) AS CODCLI,"_s);
    // COALESCE is needed because joining text with a null gives null, which would blank the whole
    // name of a customer without ULTNOM.
    sql.Add(u"CLI.NOMCLI||' '||COALESCE(CLI.ULTNOM,'') AS NOMCLI, DOM.DESDOM AS DESENT,"_s);
    sql.Add(u"ORC.FLGEST, USU.APEUSU, ORC.APRCLI,"_s);
    sql.Add(u"ORC.PREDAV,"_s);
    sql.Add(u"CASE ORC.PREDAV WHEN 'D' THEN 'DAV' WHEN 'P' THEN 'Pré-Venda' ELSE '' END AS DESPREDAV,"_s);
    sql.Add(u"ORC.NUMBLO,"_s);
    sql.Add(u"CASE ORC.TIPPED WHEN 'O' THEN 'DAV' WHEN 'S' THEN 'DAV-OS' WHEN 'P' THEN 'Pré-Venda' ELSE '' END AS DES_TIPPED,"_s);
    sql.Add(u"ORC.FLGBON"_s);
    sql.Add(u"      FROM TT_ORC ORC INNER JOIN TT_CLI CLI ON CLI.FILCLI = ORC.FILCLI"_s);
    sql.Add(u"AND CLI.CODCLI = ORC.CODCLI"_s);
    // The left joins keep documents whose seller or delivery text is not found, while the inner
    // join above requires the customer. The business unit filter further down tests USU, so with
    // it on, documents without a seller drop out.
    sql.Add(u"LEFT  JOIN TT_USU USU ON USU.FILUSU = ORC.FILVEN"_s);
    sql.Add(u"AND USU.CODUSU = ORC.CODVEN"_s);
    sql.Add(u"LEFT JOIN TT_DOM DOM ON DOM.CODARQ = 'ORC' "_s);
    sql.Add(u"AND DOM.CODCHR = ORC.TIPENT AND DOM.NOMCPO = 'TIPENT' "_s);
    sql.Add(u"     WHERE TIPPED IN ('O','S','P')"_s);
    // With no state chosen only A and C are listed; sold documents, state E, appear only when that
    // state is selected.
    if (porSituacao)
        sql.Add(u"       AND FLGEST = "_s + QuotedStr(situacao));
    else
        sql.Add(u"       AND FLGEST IN ('A','C')"_s);
    sql.AddIf(u"       AND TIPENT <> '6'"_s, porAprovacao && !ck_TipoEntrega_->isChecked());
    // A document matches if at least one of its items does. The "except" form therefore means "has
    // some item in another state": with items in A and C, excluding C still finds the document
    // through its A item.
    if (porSituacaoItem) {
        sql.Add(u"       AND (CODFIL,TIPPED,NUMPED) IN (SELECT CODFIL,TIPPED,NUMPED"_s);
        sql.Add(u"FROM TT_IOR"_s);
        sql.Add((exceto ? u"WHERE FLGEST <> "_s : u"WHERE FLGEST = "_s) + QuotedStr(situacaoItem) + u")"_s);
    }
    sql.AddIf(u"       AND ORC.CODFIL ="_s + QuotedStr(filial), porFilial);
    sql.AddIf(u"       AND "_s + PeriodoSQL(u"ped_em"_s, dtde_->date(), dtate_->date()), porPeriodo);
    // The customer code is compared untrimmed, so leading blanks in it remain part of the key.
    if (porCliente) {
        sql.Add(u"       AND ORC.FILCLI ="_s + QuotedStr(filcli));
        sql.Add(u"       AND ORC.CODCLI ="_s + QuotedStr(cdcliente_->text()));
    }
    // The typed number is padded to the stored width, "123" becoming "00000123". Without a number,
    // documents that have a block are left out altogether, so they can be found only by typing it.
    if (porBloco)
        sql.Add(u"       AND ORC.NUMBLO ="_s + QuotedStr(PreencheEsquerda(ed_NumBlo_->text().trimmed(), u'0', 8)));
    else
        sql.Add(u"       AND ORC.NUMBLO IS NULL"_s);
    sql.AddIf(u"       AND ORC.NUMRES ="_s + QuotedStr(ed_NumRes_->text().trimmed()), porReserva);
    // The seller's value joins two keys: characters 1 to 3 are the branch and the next six the
    // code. "001    42" splits into "001" and "    42", so the value must not be trimmed before
    // the cut.
    if (porVendedor) {
        sql.Add(u"       AND ORC.FILVEN ="_s + QuotedStr(vendedor.mid(0, 3)));
        sql.Add(u"       AND ORC.CODVEN ="_s + QuotedStr(vendedor.mid(3, 6)));
    }
    sql.AddIf(u"       AND ORC.PLACAS ="_s + QuotedStr(ed_Placas_->text().trimmed()), porPlacas);
    // the kilometres as typed, compared as text with the stored number
    sql.AddIf(u"       AND ORC.QTD_KM::text ="_s + QuotedStr(ed_Km_->text().trimmed()), porKm);
    // All four conditions sit in one subquery so that a single item row must match material,
    // colour and size together.
    if (porProduto) {
        sql.Add(u"       AND (CODFIL,TIPPED,NUMPED) IN (SELECT CODFIL,TIPPED,NUMPED"_s);
        sql.Add(u"FROM TT_IOR"_s);
        sql.Add(u"WHERE FILMAT = "_s + QuotedStr(filmat_));
        sql.Add(u"AND CODMAT ="_s + QuotedStr(codmat_));
        sql.Add(u"AND CODCOR = "_s + QString::number(codcor_));
        sql.Add(u"AND CODTAM = "_s + QString::number(codtam_) + u")"_s);
    }
    sql.AddIf(u"       AND ORC.APROVA ="_s + QuotedStr(ValorComboDominio(cbAprova_)), porAprovacao);
    sql.AddIf(u"       AND ORC.APRCLI ="_s + QuotedStr(ValorComboDominio(cbAprCli_)), porAprCli);
    sql.AddIf(u"       AND ORC.CHVAPR ="_s + QString::number(lcDescAprova_->currentData().toInt()), porMotivo);
    // the business unit's code is text in TT_USU: compared quoted
    sql.AddIf(u"AND USU.CODCTR = "_s + QuotedStr(ValorComboDominio(cb_ctr_)), ck_ctr_->isChecked());
    sql.Add(u"       AND COMAND='F'"_s);
    sql.Add(u"     ORDER BY NUMPED"_s);

    // Item state, product and business unit are not in this list: they narrow a search but don't
    // count as a condition by themselves.
    if (!(porSituacao || porFilial || porVendedor || porCliente || porReserva || porBloco || porPeriodo ||
          porPlacas || porKm || porAprovacao || porAprCli)) {
        ExibeMensagem(u"Selecione pelo menos uma condição!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    Colunas();
    Grade()->setEnabled(false);
    {
        const WaitCursor espera;
        q.Open();
    }
    // Started before the empty check on purpose of the approval watch: a search for "E" that finds
    // nothing now goes on being repeated until documents turn up.
    timer1_->start();
    if (q.IsEmpty()) {
        q.Close();
        ExibeMensagem(u"Nenhum Pedido satisfaz a condição de pesquisa!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    if (Field *v = q.FindField(u"VLRTOT"_s))
        FormataCampoNumerico(v, 12, 2, true, 2);
    // The result is announced to the base form first, then the items of its current row are
    // loaded.
    ResultadoAberto();
    AbreItens();
}
