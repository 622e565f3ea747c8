/*
 * A modal search for sale items: the user sets filters, runs the search, ticks rows in the grid
 * and confirms. SelecionaVendas prepares the lists through FormShow and opens the dialog;
 * ExecutaPesquisa has Confere turn the widgets into a FiltrosVendas, which the data module makes
 * into the query behind the grid. The dialog has two states, switched by habilita: filters open
 * with no result, or a result open with the filters locked. The ticks live in the MARCADO field of
 * that query, so the marking buttons, the grid and the check made on OK work on the same rows.
 */
#include "shipping/ljflcven.h"

#include "foundation/ljcfiltrodata.h"
#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljflcpar.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shipping/ljdlcven.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

// Set by the constructor to the newest form and cleared by the destructor of the form it points
// to.
TfrmAchaVen *frmAchaVen = nullptr;

namespace {

constexpr int ListaFilial = 31;
// The two texts MARCADO can hold here. Marca writes them, the tick column of the grid shows them
// and TemMarcado looks for the first; USADO is compared with the same "T" when the cells are
// coloured.
const QString kMarcado = u"T"_s;
const QString kDesmarcado = u"F"_s;
const QString kSeparador = u"\n\r"_s;

// What Marca does to each row; the three buttons beside the grid pass one value each.
enum Marcacao { kInverte, kMarca, kDesmarca };

// Tags of the filters: each box and the fields it switches on share one.
enum TagFiltro { kTagFilial = 1, kTagDocumento, kTagCEP, kTagRegiao, kTagCliente, kTagTipMon, kTagPadMon,
                 kTagSerie, kTagNatureza };

// Refills a combo box keeping the code chosen.
void Preenche(QComboBox *combo, Query *q, const QString &texto, const QString &codigo)
{
    // An invalid value means that nothing was chosen. It must be read before clear(), which drops
    // the entries and their data.
    const QVariant atual = combo->currentData();
    combo->clear();
    q->Close();
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        combo->addItem(q->FieldByName(texto).AsString().trimmed(), q->FieldByName(codigo).AsString());
    q->Close();
    // Adding to an empty combo makes its first entry current, so the index is set again in every
    // case. With no earlier choice it goes back to -1, and a code that the new list no longer has
    // also ends at -1, since findData finds nothing. Confere takes -1 as "not filled in" for
    // region, series and nature.
    combo->setCurrentIndex(atual.isValid() ? combo->findData(atual) : -1);
}

// Exactly eight characters from 0 to 9: "01310100" passes, "01310-100" and "1310100" do not.
// Confere relies on this before it turns the text into numbers, as eight digits cannot overflow or
// fail to convert.
bool OitoDigitos(const QString &cep)
{
    static const QRegularExpression digitos(u"^[0-9]{8}$"_s);
    return digitos.match(cep).hasMatch();
}

}  // namespace

// Builds both filter tabs, the marking buttons and the grid, then connects them. The widgets must
// exist before the calls at the end, because Caixas and habilita use the pointers set along the
// way.
TfrmAchaVen::TfrmAchaVen(QWidget *parent)
    : TfrmLocalizador(u"frmAchaVen"_s, u"Pesquisa Vendas"_s, parent), dm_(dmAchaVen)
{
    // Without a shared data module the form makes its own, as a child that is destroyed with it.
    if (!dm_)
        dm_ = new TdmAchaVen(this);
    resize(1250, 640);
    Grade()->setObjectName(u"gridVendas"_s);
    // The grid has to accept edits so that rows can be ticked; ExecutaPesquisa later makes the
    // fields other than MARCADO read-only.
    Grade()->SetReadOnly(false);
    DefineEnterEscolhe(false);
    // a double click marks through the tick column; it never confirms the dialog
    disconnect(Grade(), &QAbstractItemView::doubleClicked, this, nullptr);

    btPesquisar()->setToolTip(u"Pesquisar (F4)"_s);
    btOK()->setToolTip(u"Confirma os itens marcados (F12)"_s);
    btCancela_ = BotaoCancelar(u"btCancela"_s, u"Cancela a pesquisa (Esc)"_s);

    // the marks beside the grid
    const auto botao = [this](const QString &nome, const QString &texto, const QString &dica) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setToolTip(dica);
        // A push button in a dialog is auto-default unless told otherwise, and Enter could then
        // press it and change the marks of the whole result.
        b->setAutoDefault(false);
        return b;
    };
    btInverte_ = botao(u"btInverte"_s, u"Inverter"_s, u"Inverte a seleção"_s);
    btMarca_ = botao(u"btMarca"_s, u"Marcar todos"_s, u"Marca todos os itens"_s);
    btDesmarca_ = botao(u"btDesmarca"_s, u"Desmarcar todos"_s, u"Desmarca todos os itens"_s);
    // Puts a panel where the grid stood in the splitter and moves the grid into it, with the three
    // buttons in a column at its right. The index is asked for while the grid is still in the
    // splitter; after the replacement it could not be found there.
    if (auto *divisor = qobject_cast<QSplitter *>(Grade()->parentWidget())) {
        auto *lado = new QWidget;
        auto *h = new QHBoxLayout(lado);
        h->setContentsMargins(0, 0, 0, 0);
        divisor->replaceWidget(divisor->indexOf(Grade()), lado);
        h->addWidget(Grade(), 1);
        auto *barra = new QVBoxLayout;
        for (QPushButton *b : {btInverte_, btMarca_, btDesmarca_})
            barra->addWidget(b);
        barra->addStretch();
        h->addLayout(barra);
        divisor->setStretchFactor(1, 1);
        if (QWidget *filtros = divisor->widget(0))
            filtros->setMinimumWidth(400);
    }
    auto *titulo = new QLabel(u"Condições de Busca"_s, this);
    titulo->setObjectName(u"lbCondicoes"_s);
    LadoFiltros()->insertWidget(0, titulo);

    // tab "Venda"
    auto *venda = new QWidget;
    venda->setObjectName(u"tsVenda"_s);
    auto *lv = new QVBoxLayout(venda);
    lv->setSpacing(4);
    QGroupBox *g = GrupoFiltro(venda, u"gbFilial"_s, u"Filial"_s, ckFilial_, u"ckFilial"_s, QString(), kTagFilial);
    cbFilial_ = ComTag(new QComboBox(g), u"cbFilial"_s, kTagFilial);
    static_cast<QGridLayout *>(g->layout())->addWidget(cbFilial_, 0, 1, 1, 3);
    g = GrupoFiltro(venda, u"gbDocumento"_s, u"Documento"_s, ckDocumento_, u"ckDocumento"_s, QString(), kTagDocumento);
    {
        auto *l = static_cast<QGridLayout *>(g->layout());
        edSerie_ = CaixaTexto(u"edSerie"_s, 2, Maiusculas::Sempre, g, kTagDocumento);
        edECF_ = CaixaTexto(u"edECF"_s, 3, Maiusculas::Sempre, g, kTagDocumento);
        edNF_ = CaixaTexto(u"edNF"_s, 6, Maiusculas::Sempre, g, kTagDocumento);
        l->addWidget(new QLabel(u"Série"_s, g), 0, 1);
        l->addWidget(new QLabel(u"ECF"_s, g), 0, 2);
        l->addWidget(new QLabel(u"Nota Fiscal"_s, g), 0, 3);
        l->addWidget(edSerie_, 1, 1);
        l->addWidget(edECF_, 1, 2);
        l->addWidget(edNF_, 1, 3);
    }
    auto *ordem = new QGroupBox(u"Ordem"_s, venda);
    ordem->setObjectName(u"rgOrdem"_s);
    {
        auto *l = new QVBoxLayout(ordem);
        const QString itens[] = {u"Regiao, Filial, Documento"_s, u"Regiao, Cliente"_s, u"Cliente"_s,
                                 u"Data Venda, Filial, Documento"_s};
        for (int i = 0; i < 4; ++i) {
            rgOrdem_[i] = new QRadioButton(itens[i], ordem);
            rgOrdem_[i]->setObjectName(u"rgOrdem_%1"_s.arg(i));
            l->addWidget(rgOrdem_[i]);
        }
        // One order is checked from the start and radio buttons of one parent exclude each other,
        // so Confere finds exactly one checked.
        rgOrdem_[0]->setChecked(true);
    }
    lv->addWidget(ordem);
    g = GrupoFiltro(venda, u"gbCEP"_s, u"Intervalo de CEP"_s, ckCEP_, u"ckCEP"_s, QString(), kTagCEP);
    {
        auto *l = static_cast<QGridLayout *>(g->layout());
        edCEPIni_ = CaixaTexto(u"edCEPIni"_s, 8, Maiusculas::Sempre, g, kTagCEP);
        edCEPFim_ = CaixaTexto(u"edCEPFim"_s, 8, Maiusculas::Sempre, g, kTagCEP);
        l->addWidget(new QLabel(u"Inicial"_s, g), 0, 1);
        l->addWidget(edCEPIni_, 0, 2);
        l->addWidget(new QLabel(u"Final"_s, g), 0, 3);
        l->addWidget(edCEPFim_, 0, 4);
    }
    g = GrupoFiltro(venda, u"gbRegiao"_s, u"Região"_s, ckRegiao_, u"ckRegiao"_s, QString(), kTagRegiao);
    cbRegiao_ = ComTag(new QComboBox(g), u"cbRegiao"_s, kTagRegiao);
    static_cast<QGridLayout *>(g->layout())->addWidget(cbRegiao_, 0, 1, 1, 3);
    ckEntregues_ = new QCheckBox(u"Notas que já foram entregues"_s, venda);
    ckEntregues_->setObjectName(u"ckEntregues"_s);
    lv->addWidget(ckEntregues_);
    auto *periodo = new QGroupBox(u"Período"_s, venda);
    periodo->setObjectName(u"gbPeriodo"_s);
    {
        auto *l = new QVBoxLayout(periodo);
        FiltroData_ = new TljFiltroData(periodo);
        FiltroData_->setObjectName(u"FiltroData"_s);
        auto *de = new TljItemFiltroData(FiltroData_, u"PeriodoDesde"_s);
        auto *ate = new TljItemFiltroData(FiltroData_, u"PeriodoAte"_s);
        // Both ends of the period filter the same column, the date and time of the sale. This
        // group has no check box to switch it off: Confere refuses a search without a period.
        for (TljItemFiltroData *i : {de, ate}) {
            i->SetExpressao(u"INT.DATHOR"_s);
            i->SetDisplayFormat(u"DD/MM/YYYY"_s);
        }
        FiltroData_->AddRow(u"Período"_s, de, ate);
        FiltroData_->setMinimumHeight(90);
        l->addWidget(FiltroData_);
    }
    lv->addWidget(periodo);
    lv->addStretch();
    Paginas()->addTab(venda, u"Venda"_s);

    // tab "+ Filtros"
    auto *mais = new QWidget;
    mais->setObjectName(u"tsFiltros"_s);
    auto *lm = new QVBoxLayout(mais);
    lm->setSpacing(4);
    g = GrupoFiltro(mais, u"gbCliente"_s, u"Cliente"_s, ckCliente_, u"ckCliente"_s, u"Código"_s, kTagCliente);
    {
        auto *l = static_cast<QGridLayout *>(g->layout());
        cbFilCli_ = ComTag(new QComboBox(g), u"cbFilCli"_s, kTagCliente);
        edCodCli_ = CaixaTexto(u"edCodCli"_s, 6, Maiusculas::Nao, g, kTagCliente);
        btCodCli_ = ComTag(new QToolButton(g), u"btCodCli"_s, kTagCliente);
        btCodCli_->setText(u"..."_s);
        edNomCli_ = new QLineEdit(g);
        edNomCli_->setObjectName(u"edNomCli"_s);
        edUltNom_ = new QLineEdit(g);
        edUltNom_->setObjectName(u"edUltNom"_s);
        // The names are display only, filled by MostraCliente. They get no tag, unlike the code
        // and the branch beside them. The last call leaves them enabled whatever HabilitaCampo
        // did, while read-only and the lack of focus keep the user from typing in them.
        for (QLineEdit *e : {edNomCli_, edUltNom_}) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            HabilitaCampo(e, false);
            e->setEnabled(true);
        }
        l->addWidget(cbFilCli_, 0, 1);
        l->addWidget(edCodCli_, 0, 2);
        l->addWidget(btCodCli_, 0, 3);
        l->addWidget(new QLabel(u"Nome/Razão Social:"_s, g), 1, 0, 1, 4);
        l->addWidget(edNomCli_, 2, 0, 1, 4);
        l->addWidget(new QLabel(u"Sobrenome/Nome Fantasia:"_s, g), 3, 0, 1, 4);
        l->addWidget(edUltNom_, 4, 0, 1, 4);
    }
    ch_PriMon_ = new QCheckBox(u"Primeira montagem"_s, mais);
    ch_PriMon_->setObjectName(u"ch_PriMon"_s);
    ch_PriMon_->setChecked(true);
    lm->addWidget(ch_PriMon_);
    g = GrupoFiltro(mais, u"gbTipMon"_s, u"Tipo de Montagem"_s, ch_TipMon_, u"ch_TipMon"_s, QString(), kTagTipMon);
    cbTipMon_ = ComTag(new QComboBox(g), u"cbTipMon"_s, kTagTipMon);
    cbTipMon_->addItem(u"Sem Montagem"_s, u"F"_s);
    cbTipMon_->addItem(u"Montagem na Entrega"_s, u"T"_s);
    cbTipMon_->addItem(u"Montagem Interna "_s, u"I"_s);
    // The code of this entry joins the codes of the two kinds of assembly above, "T" and "I". It
    // is the entry shown at first, but it reaches the search only when the box of the group is
    // ticked.
    cbTipMon_->addItem(u"Com Montagem"_s, u"TI"_s);
    cbTipMon_->setCurrentIndex(3);
    static_cast<QGridLayout *>(g->layout())->addWidget(cbTipMon_, 0, 1, 1, 3);
    g = GrupoFiltro(mais, u"gbPadMon"_s, u"Padrão de Montagem"_s, ch_PadMon_, u"ch_PadMon"_s, QString(), kTagPadMon);
    cbPadMon_ = ComTag(new QComboBox(g), u"cbPadMon"_s, kTagPadMon);
    static_cast<QGridLayout *>(g->layout())->addWidget(cbPadMon_, 0, 1, 1, 3);
    g = GrupoFiltro(mais, u"gbSerie"_s, u"Série"_s, ch_Serie_, u"ch_Serie"_s, QString(), kTagSerie);
    cbSerie_ = ComTag(new QComboBox(g), u"cbSerie"_s, kTagSerie);
    static_cast<QGridLayout *>(g->layout())->addWidget(cbSerie_, 0, 1, 1, 3);
    g = GrupoFiltro(mais, u"gbNatureza"_s, u"Naturera da Operação"_s, chkNat_, u"chkNat"_s, QString(), kTagNatureza);
    cbNatureza_ = ComTag(new QComboBox(g), u"cbNatureza"_s, kTagNatureza);
    static_cast<QGridLayout *>(g->layout())->addWidget(cbNatureza_, 0, 1, 1, 3);
    lm->addStretch();
    Paginas()->addTab(mais, u"+ Filtros"_s);

    // Each box switches the fields of its own group that carry its tag. Group and tag are captured
    // by value, since both are locals of the loop while the handler lives as long as the form. A
    // new filter needs its box in Caixas to take part in this and in habilita.
    for (QCheckBox *caixa : Caixas()) {
        auto *grupo = qobject_cast<QGroupBox *>(caixa->parentWidget());
        const int tag = TagControle(caixa);
        connect(caixa, &QCheckBox::toggled, this, [grupo, tag](bool on) { HabilitaFiltro(grupo, tag, on); });
    }
    connect(edECF_, &QLineEdit::editingFinished, this, [this] { edECFExit(); });
    connect(edNF_, &QLineEdit::editingFinished, this, [this] { edNFExit(); });
    connect(edCodCli_, &QLineEdit::editingFinished, this, [this] { edCodCliExit(); });
    connect(btCodCli_, &QToolButton::clicked, this, [this] { edCodCliCustomDlg(); });
    connect(btCancela_, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(btInverte_, &QPushButton::clicked, this, [this] { btInverteClick(); });
    connect(btMarca_, &QPushButton::clicked, this, [this] { btMarcaClick(); });
    connect(btDesmarca_, &QPushButton::clicked, this, [this] { btDesmarcaClick(); });

    // The columns are defined once the grid has its query, and habilita(true) comes last to start
    // the form in the filter state, with the grid and its buttons off.
    LigaResultado(dm_->qrDinVendas);
    Colunas();
    LigaTeclas();
    habilita(true);
    frmAchaVen = this;
}

TfrmAchaVen::~TfrmAchaVen()
{
    // Another form may have taken the global since; its pointer must then stay.
    if (frmAchaVen == this)
        frmAchaVen = nullptr;
}

QList<QCheckBox *> TfrmAchaVen::Caixas() const
{
    // The boxes that govern a group of fields. Each must be a direct child of its group box,
    // because the constructor and habilita reach the group through parentWidget(). The boxes for
    // delivered notes and first assembly are filters in themselves, without fields to switch, and
    // so are not here.
    return {ckFilial_, ckDocumento_, ckCEP_, ckRegiao_, ckCliente_, ch_TipMon_, ch_PadMon_, ch_Serie_, chkNat_};
}

void TfrmAchaVen::Colunas()
{
    // One grid column: field, width, title and the heading it is grouped under. The titles hold
    // accented letters and are read as UTF-8; the field names are plain ASCII.
    struct Coluna {
        const char *campo;
        int largura;
        const char *titulo;
        const char *grupo;
    };
    static const Coluna colunas[] = {
        {"MARCADO", 9, "Selecionar", ""},
        {"CODFIL", 5, "Filial", "Dados da venda"},
        {"DOCUME", 14, "Documento", "Dados da venda"},
        {"DATHOR", 16, "Data", "Dados da venda"},
        {"VLRLIQ", 12, "Valor Líquido", "Dados da venda"},
        {"TXTOBSVEN", 11, "Observação", "Dados da venda"},
        {"NUMITE", 4, "Item", "Dados da venda"},
        {"QTDMOV", 8, "Quantidade", "Dados da venda"},
        {"VLRMOV", 12, "Valor do Item", "Dados da venda"},
        {"MONTAR", 8, "Montagem", "Dados da venda"},
        {"FILCLI", 5, "Filial", "Dados do Cliente"},
        {"CODCLI", 7, "Código", "Dados do Cliente"},
        {"NOMCLI", 28, "Nome / Razão Social", "Dados do Cliente"},
        {"ULTNOM", 20, "Sobrenome / Nome Fantasia", "Dados do Cliente"},
        {"ENDERE", 28, "Endereço", "Dados do Cliente"},
        {"NUMERO", 6, "Número", "Dados do Cliente"},
        {"BAIRRO", 16, "Bairro", "Dados do Cliente"},
        {"NOMCID", 16, "Cidade", "Dados do Cliente"},
        {"CEP", 9, "CEP", "Dados do Cliente"},
        {"REGIAO", 14, "Região", "Dados do Cliente"},
        {"TXTOBSCLI", 11, "Observação", "Dados do Cliente"},
        {"REFPRO", 14, "Referência", "Dados do Produto"},
        {"DESMAT", 28, "Descrição", "Dados do Produto"},
        {"ESPMAT", 20, "Especificação", "Dados do Produto"},
        {"ITEDIV", 8, "Divisão", "Dados do Produto"},
        {"ITESUB", 8, "Subdivisão", "Dados do Produto"},
    };
    QStringList lista;
    // The fourth value is the read-only flag: true for each column but MARCADO, which leaves the
    // tick as the one thing the user can change.
    for (const Coluna &c : colunas)
        lista << GridColumn{QString::fromLatin1(c.campo), c.largura, QString::fromUtf8(c.titulo),
                            qstrcmp(c.campo, "MARCADO") != 0, QString::fromUtf8(c.grupo)}
                     .ToText();
    DBGrid *grade = Grade();
    grade->SetSelected(lista);
    grade->SetTitleLines(2);
    grade->SetCheckBoxColumn(u"MARCADO"_s, kMarcado, kDesmarcado);
    // Every cell black on the button face; an item that already has an assembly order on the
    // button shadow.
    grade->SetOnCellColor([](const GridCellInfo &celula, GridCellColors &cores) {
        const QPalette paleta = QApplication::palette();
        cores.foreground = Qt::black;
        // USADO is not among the columns above, yet the query must supply it, since it is read
        // here for each cell painted.
        cores.background = celula.Value(u"USADO"_s).toString() == kMarcado ? paleta.color(QPalette::Dark)
                                                                             : paleta.color(QPalette::Button);
    });
}

// ---------------------------------------------------------------- show and modes

bool TfrmAchaVen::SelecionaVendas(bool pular)
{
    // When told to skip, answers true without showing the dialog or touching any earlier result.
    // If the dialog is already on screen the answer is false, the same as a cancel. Otherwise the
    // lists are prepared first, and true means the user confirmed with at least one row ticked, as
    // done refuses the rest.
    if (pular)
        return true;
    if (Exibindo())
        return false;
    FormShow();
    return MostraModal() == QDialog::Accepted;
}

void TfrmAchaVen::FormShow()
{
    // A customer kept from the last use has its names read again, so a change made in between
    // shows. On the first use the code is still blank and this is passed over.
    if (!ValorComboDominio(cbFilCli_).trimmed().isEmpty() && !edCodCli_->text().trimmed().isEmpty())
        MostraCliente();
    // Branches and regions are loaded once and kept for later uses, while the assembly patterns,
    // series and natures below are read again each time the dialog opens.
    for (QComboBox *c : {cbFilial_, cbFilCli_})
        if (c->count() == 0)
            PreencheComboDominio(c, ListaFilial);
    if (cbRegiao_->count() == 0)
        Preenche(cbRegiao_, dm_->qrRegiao, u"REGIAO"_s, u"CODTAB"_s);
    // A confirmed result stays open after the dialog closes, as done leaves it alone. It is
    // dropped here, when the next search begins.
    if (dm_->qrDinVendas->Active())
        dm_->qrDinVendas->Close();
    CarregaMon();
    CarregaSeries();
    Preenche(cbNatureza_, dm_->qrNatureza, u"NATURE"_s, u"CODTAB"_s);
    habilita(true);
}

void TfrmAchaVen::CarregaMon() { Preenche(cbPadMon_, dm_->qrMon, u"DESMON"_s, u"CODTAB"_s); }

void TfrmAchaVen::CarregaSeries() { Preenche(cbSerie_, dm_->qrSerie, u"CODSER"_s, u"CODSER"_s); }

// Switches the whole form between its two states: true for editing the filters, false for marking
// a result. The state of btCancela_ set here is also what reject looks at to decide what Esc does.
void TfrmAchaVen::habilita(bool pesquisa)
{
    btPesquisar()->setEnabled(pesquisa);
    for (QPushButton *b : {btCancela_, btOK(), btInverte_, btMarca_, btDesmarca_})
        b->setEnabled(!pesquisa);
    Grade()->setEnabled(!pesquisa);
    // A box can be changed only in the filter state, and the fields of its group also need the box
    // to be ticked. Going back from a result therefore opens just the groups that were in use,
    // with their contents kept.
    for (QCheckBox *caixa : Caixas()) {
        caixa->setEnabled(pesquisa);
        HabilitaFiltro(qobject_cast<QGroupBox *>(caixa->parentWidget()), TagControle(caixa),
                       pesquisa && caixa->isChecked());
    }
    // These have no box of their own and simply follow the state. The list type is written out
    // because the pointers are of different classes, from which it could not be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{ch_PriMon_, ckEntregues_, FiltroData_, rgOrdem_[0], rgOrdem_[1],
                                                       rgOrdem_[2], rgOrdem_[3]})
        w->setEnabled(pesquisa);
}

// ---------------------------------------------------------------- fields

void TfrmAchaVen::edECFExit()
{
    // Pads the number with zeros to three places, so "7" becomes "007". A blank field stays blank,
    // which lets Confere still see it as not filled in.
    const QString ecf = edECF_->text().trimmed();
    if (!ecf.isEmpty())
        edECF_->setText(PreencheEsquerda(ecf, u'0', 3));
}

void TfrmAchaVen::edNFExit()
{
    // Aligned with spaces instead of zeros: "1234" becomes two spaces and "1234".
    const QString nota = edNF_->text().trimmed();
    if (!nota.isEmpty())
        edNF_->setText(PreencheEsquerda(nota, u' ', 6));
}

void TfrmAchaVen::edCodCliExit()
{
    // A code erased by the user clears the names and stops there; going on with an empty code
    // would open the lookup dialog.
    const QString codcli = edCodCli_->text().trimmed();
    if (codcli.isEmpty()) {
        edNomCli_->clear();
        edUltNom_->clear();
        return;
    }
    ConfirmaCliente(ValorComboDominio(cbFilCli_), PreencheEsquerda(codcli, u' ', 6));
}

void TfrmAchaVen::edCodCliCustomDlg() { ConfirmaCliente(QString(), QString()); }

// The partner lookup (with empty keys the dialog); the key found goes back into the fields,
// whose customer's names are shown.
void TfrmAchaVen::ConfirmaCliente(QString filcli, QString codcli)
{
    // The padded code is written before the lookup, so the field holds it even if nothing is
    // found. Both parameters are copies: the lookup may change them without touching the fields
    // until it has succeeded.
    if (!codcli.isEmpty()) {
        const QSignalBlocker bloqueio(edCodCli_);
        edCodCli_->setText(codcli);
    }
    if (frmAchaPar && frmAchaPar->LocalizaParceiro(filcli, codcli)) {
        DefineValorComboDominio(cbFilCli_, filcli);
        const QSignalBlocker bloqueio(edCodCli_);
        edCodCli_->setText(codcli);
    }
    // Runs after a failed or cancelled lookup as well. The names then belong to the key that is in
    // the fields, or are blank if it has no customer.
    MostraCliente();
}

void TfrmAchaVen::MostraCliente()
{
    // Shows the names for the key now in the fields. A key without a record empties both, so names
    // of an earlier customer do not remain beside a new code.
    dm_->LeCliente(ValorComboDominio(cbFilCli_), edCodCli_->text());
    Query *q = dm_->qrCliente;
    edNomCli_->setText(q->IsEmpty() ? QString() : q->FieldByName(u"NOMCLI"_s).AsString().trimmed());
    edUltNom_->setText(q->IsEmpty() ? QString() : q->FieldByName(u"ULTNOM"_s).AsString().trimmed());
}

// ---------------------------------------------------------------- search

bool TfrmAchaVen::Confere(FiltrosVendas &f)
{
    // Checks the filters in use and copies them into f. The messages are gathered and shown
    // together, so the user can correct several fields in one go. When the answer is false, f may
    // be partly filled and must not be used.
    QStringList erros;
    try {
        // The period component either adds its conditions or throws for dates it refuses. The
        // exception becomes one more message in the list, and the other filters are still checked.
        FiltroData_->MontaCondicoes(f.condicoesPeriodo);
        if (f.condicoesPeriodo.isEmpty())
            erros << u"Favor preencher \"Data inicial\" e \"Data final\" do período."_s;
    } catch (const Exception &e) {
        erros << e.Message();
    }
    const auto vazio = [](const QString &t) { return t.trimmed().isEmpty(); };
    if (ckCliente_->isChecked()) {
        if (vazio(ValorComboDominio(cbFilCli_)) || vazio(edCodCli_->text()))
            erros << u"Favor preencher \"Filial\" e o \"Código do Cliente\"."_s;
        else {
            f.filcli = ValorComboDominio(cbFilCli_);
            // Padded again although leaving the field does the same, so the key does not depend on
            // the field having been left before the search. The document numbers below are treated
            // alike.
            f.codcli = PreencheEsquerda(edCodCli_->text().trimmed(), u' ', 6);
        }
    }
    if (ckFilial_->isChecked()) {
        if (vazio(ValorComboDominio(cbFilial_)))
            erros << u"Favor preencher \"Filial\"."_s;
        else
            f.codfil = ValorComboDominio(cbFilial_);
    }
    if (ckRegiao_->isChecked()) {
        if (cbRegiao_->currentIndex() < 0)
            erros << u"Favor preencher \"Região\"."_s;
        else
            f.regiao = cbRegiao_->currentData().toString();
    }
    if (ckCEP_->isChecked()) {
        // The bounds are postal codes of 8 digits; anything else is refused before any
        // comparison.
        const QString inicial = edCEPIni_->text().trimmed();
        const QString final = edCEPFim_->text().trimmed();
        if (inicial.isEmpty() || final.isEmpty())
            erros << u"Favor preencher intervalo \"inicial\" e \"final\" de CEP."_s;
        if (!OitoDigitos(inicial))
            erros << u"Preencha corretamente o CEP inicial"_s;
        if (!OitoDigitos(final))
            erros << u"Preencha corretamente o CEP final"_s;
        if (OitoDigitos(inicial) && OitoDigitos(final)) {
            // Equal bounds are accepted and search a single code. From "01000000" to "02000000"
            // compares 1000000 with 2000000 and passes; the reverse adds a message. The texts,
            // with their leading zeros, are what goes into the filter.
            if (inicial.toLongLong() > final.toLongLong())
                erros << u"CEP inicial não pode ser maior que o final"_s;
            f.cepInicial = inicial;
            f.cepFinal = final;
        }
    }
    if (ckDocumento_->isChecked()) {
        // The document is searched by its whole key, so one blank part is enough to refuse it.
        // With "u", "7" and "1234" typed, the filter gets "U", "007" and "1234" with two spaces
        // before it.
        if (vazio(edSerie_->text()) || vazio(edECF_->text()) || vazio(edNF_->text())) {
            erros << u"Favor preencher \"Série\", \"ECF\" e \"Nota Fiscal\" do documento."_s;
        } else {
            f.porDocumento = true;
            f.codser = edSerie_->text().trimmed().toUpper();
            f.numecf = PreencheEsquerda(edECF_->text().trimmed(), u'0', 3);
            f.numnot = PreencheEsquerda(edNF_->text().trimmed(), u' ', 6);
        }
    }
    if (ch_Serie_->isChecked()) {
        if (cbSerie_->currentIndex() < 0)
            erros << u"Informe a série!"_s;
        else
            f.serie = cbSerie_->currentData().toString();
    }
    if (chkNat_->isChecked()) {
        if (cbNatureza_->currentIndex() < 0)
            erros << u"Selecione a Naturaza da Operação!"_s;
        else
            f.codnat = cbNatureza_->currentData().toString();
    }
    if (!erros.isEmpty()) {
        ExibeMensagem(erros.join(kSeparador), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    // The order goes to the data module as the position of the radio button, 0 to 3: "Cliente",
    // the third, gives 2. The entries in the constructor cannot be moved without changing what
    // each number means there.
    for (int i = 0; i < 4; ++i)
        if (rgOrdem_[i]->isChecked())
            f.ordem = i;
    f.entregues = ckEntregues_->isChecked();
    f.primeiraMontagem = ch_PriMon_->isChecked();
    if (ch_TipMon_->isChecked())
        f.tipoMontagem = cbTipMon_->currentData().toString();
    if (ch_PadMon_->isChecked() && cbPadMon_->currentIndex() >= 0)
        f.padrao = cbPadMon_->currentData().toString();
    return true;
}

void TfrmAchaVen::ExecutaPesquisa()
{
    // A fresh set of filters for each search, so nothing remains from an earlier one. If Confere
    // refuses, the form stays in the filter state and the query is not touched.
    FiltrosVendas filtros;
    if (!Confere(filtros))
        return;
    dm_->MontaPesquisa(filtros);
    Query *q = dm_->qrDinVendas;
    {
        // The wait cursor lasts for this block alone and is gone before any message is shown.
        const WaitCursor espera;
        q->Open();
    }
    for (const char *campo : {"VLRLIQ", "VLRMOV"})
        if (Field *f = q->FindField(QString::fromLatin1(campo)))
            FormataCampoNumerico(f, 12, 2, false, 2);
    // An empty result is closed and the filters stay open with their contents, ready for another
    // try.
    if (q->IsEmpty()) {
        q->Close();
        ExibeMensagem(u"Nenhum dado encontrado para a pesquisa."_s, u"Aviso"_s, TipoMensagem::Erro);
        habilita(true);
        return;
    }
    // Done after opening, when the fields of the result are there to be set. MARCADO alone stays
    // writable, which both the tick column and the Edit and Post in Marca need.
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).SetReadOnly(q->Fields(i).FieldName().compare(u"MARCADO"_s, Qt::CaseInsensitive) != 0);
    habilita(false);
    Grade()->setFocus();
}

Query *TfrmAchaVen::Resultado() const { return dm_->qrDinVendas; }

// ---------------------------------------------------------------- marks and closing

void TfrmAchaVen::Marca(int modo)
{
    // Walks the whole result, writing MARCADO row by row. Does nothing while no result is open.
    Query *q = dm_->qrDinVendas;
    if (!q->Active() || q->IsEmpty())
        return;
    // Painting is held back while the cursor runs through the rows. The row the user was on is
    // remembered and made current again before the grid is painted.
    Grade()->setUpdatesEnabled(false);
    const int atual = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) {
        Field &f = q->FieldByName(u"MARCADO"_s);
        // Inverting turns "T" into "F" and anything else, an empty value included, into "T".
        const QString novo = modo == kMarca       ? kMarcado
                             : modo == kDesmarca ? kDesmarcado
                             : f.AsString() == kMarcado ? kDesmarcado : kMarcado;
        q->Edit();
        f.SetAsString(novo);
        q->Post();
    }
    q->SetRecNo(atual);
    Grade()->setUpdatesEnabled(true);
}

void TfrmAchaVen::btInverteClick() { Marca(kInverte); }
void TfrmAchaVen::btMarcaClick() { Marca(kMarca); }
void TfrmAchaVen::btDesmarcaClick() { Marca(kDesmarca); }

bool TfrmAchaVen::TemMarcado() const
{
    // Reads the rows by position instead of moving the cursor, so the current row of the grid
    // stays where it is. Stops at the first tick found.
    const Query *q = dm_->qrDinVendas;
    if (!q->Active() || q->IsEmpty())
        return false;
    const int marcado = q->FieldByName(u"MARCADO"_s).Index();
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValueAt(i, marcado).toString() == kMarcado)
            return true;
    return false;
}

void TfrmAchaVen::btCancelaClick()
{
    // Closing the result discards its ticks; the filters keep their contents and open again.
    dm_->qrDinVendas->Close();
    habilita(true);
}

void TfrmAchaVen::reject()
{
    // Esc works in two steps. With a result showing, the cancel button is enabled and the first
    // Esc only goes back to the filters; with no result, it closes the dialog.
    if (btCancela_->isEnabled()) {
        btCancelaClick();
        return;
    }
    done(QDialog::Rejected);
}

void TfrmAchaVen::done(int resultado)
{
    // Returning without calling the base class keeps the dialog open, so the user can still tick a
    // row or cancel. The test applies to OK alone: a rejection always goes through.
    if (resultado == QDialog::Accepted && !TemMarcado()) {
        ExibeMensagem(u"Não há dados selecionados."_s, u"Erro."_s, TipoMensagem::Erro);
        return;
    }
    // The result query is left out on purpose of this clean-up: after OK it stays open with the
    // ticks in it, until the next FormShow closes it.
    dm_->qrCliente->Close();
    dm_->qrRegiao->Close();
    TfrmLocalizador::done(resultado);
}

void RegistraFormulariosAchaVen()
{
    // Registers how to create each object under its name; nothing is created here. The form takes
    // the global data module if there is one when it is built.
    RegistraObjeto(u"dmAchaVen"_s, [](QObject *owner) { return new TdmAchaVen(owner); });
    RegistraFormulario(u"frmAchaVen"_s, [](QWidget *parent) { return new TfrmAchaVen(parent); });
}
