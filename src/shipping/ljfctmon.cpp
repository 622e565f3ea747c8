/*
 * Runs the assembly order screen, which is either in search mode, with the filters open, or in
 * edit mode, with the found orders in the grid. btPesquisarClick gathers the ticked filters into a
 * FiltrosMontagem, the data module prepares the query from it, and AlternaModo switches buttons,
 * fields and log to match the result. The queries belong to the data module and their signals
 * drive the form: a row change resets which fields can be typed into and which log rows and notes
 * are shown. Some filters are kept per user in the settings file, written on closing and read back
 * after the lists are filled.
 */
#include "shipping/ljfctmon.h"
#include "ui_ljfctmon.h"

#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "foundation/ljutravacontroles.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/uppercase.h"
#include "platform/widgets/verticalscroll.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/rbpopmen.h"
#include "shipping/ljdctmon.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

bool ImprimeMontagens = false;
TfrmCTMontagem *frmCTMontagem = nullptr;

namespace {

constexpr int ListaSerie = 30;
constexpr int ListaFilial = 31;
constexpr int ListaNatureza = 60;

const QString kAviso = u"Aviso"_s;

// The texts and codes of a list as the grid's combo items.
QList<QPair<QString, QVariant>> Itens(const TdmCTMontagem::Codigos &codigos)
{
    QList<QPair<QString, QVariant>> lista;
    for (const auto &[texto, codigo] : codigos)
        lista.append({texto, codigo});
    return lista;
}

// Keeps each code as its item's data. Qt makes the first item added to an empty combo the current
// one, so the index is set back to -1; otherwise a filter just ticked would already carry the
// first code.
void PreencheCombo(QComboBox *combo, const TdmCTMontagem::Codigos &codigos)
{
    combo->clear();
    for (const auto &[texto, codigo] : codigos)
        combo->addItem(texto, codigo);
    combo->setCurrentIndex(-1);
}

// The grid's columns: field, width, title, group, and whether the column itself is never
// typed into (calculated texts and values the database keeps).
struct Coluna {
    const char *campo;
    int largura;
    const char *titulo;
    const char *grupo;
    bool soLeitura;
};
const Coluna kColunas[] = {
    {"CODFIL", 16, "Filial", "Montagem", false},
    {"SEQUEN", 9, "Número", "Montagem", true},
    {"LOCALI", 16, "Localização", "Montagem", false},
    {"TIPMON", 10, "Tipo", "Montagem", false},
    {"FLGEST", 10, "Situação", "Montagem", false},
    {"NOMRES", 14, "Montador", "Montagem", false},
    {"DATHOR_1", 16, "Gerada", "Montagem", true},
    {"NOMUSU", 12, "Gerado por", "Montagem", true},
    {"ATU_EM", 16, "Atualização", "Montagem", true},
    {"TXTOBS", 24, "Observação", "Montagem", true},
    {"DOCUME", 14, "Documento", "Dados da Venda", false},
    {"DATHOR", 16, "Data da Venda", "Dados da Venda", true},
    {"VLRLIQ", 12, "Valor Líquido", "Dados da Venda", false},
    {"NATURE", 18, "Natureza", "Dados da Venda", false},
    {"QTDMOV", 8, "Quantidade", "Dados da Venda", false},
    {"VLRMOV", 12, "Valor do Item", "Dados da Venda", false},
    {"FILCLI", 6, "Filial", "Dados do Cliente", false},
    {"CODCLI", 7, "Código", "Dados do Cliente", false},
    {"NOMCLI", 28, "Nome / Razão Social", "Dados do Cliente", false},
    {"ULTNOM", 20, "Sobrenome / Nome Fantasia", "Dados do Cliente", false},
    {"ENDERE", 28, "Endereço", "Dados do Cliente", false},
    {"NUMERO", 6, "Número", "Dados do Cliente", false},
    {"COMPLE", 14, "Complemento", "Dados do Cliente", false},
    {"BAIRRO", 16, "Bairro", "Dados do Cliente", false},
    {"NOMCID", 16, "Cidade", "Dados do Cliente", false},
    {"SIGEST", 3, "UF", "Dados do Cliente", false},
    {"CODCEP", 9, "CEP", "Dados do Cliente", false},
    {"CODDDD", 4, "DDD", "Dados do Cliente", false},
    {"NUMFON", 12, "Fone", "Dados do Cliente", false},
    {"REGIAO", 14, "Região", "Dados do Cliente", false},
    {"TXTOBSCLI", 20, "Observação", "Dados do Cliente", true},
    {"REFPRO", 14, "Referência", "Dados do Produto", false},
    {"DESMAT", 28, "Descrição", "Dados do Produto", false},
    {"ESPMAT", 20, "Especificação", "Dados do Produto", false},
    {"ITEDIV", 8, "Divisão", "Dados do Produto", false},
    {"ITESUB", 8, "Subdivisão", "Dados do Produto", false},
};

// The columns on the hint colour.
bool ColunaDestacada(const QString &campo)
{
    for (const char *c : {"FLGEST", "TIPMON", "LOCALI", "CODFIL", "NOMRES"})
        if (campo.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Preenchido(const QString &t) { return !t.trimmed().isEmpty(); }

const QString kSecaoFiltros = u"_MONTAGEM"_s;

}  // namespace

// Sets up widgets, columns and signals on queries that may still be closed; the lists of branches,
// users and regions wait for FormShow. WA_DeleteOnClose makes an accepted close destroy the form,
// so a pointer to it must not be used after that.
TfrmCTMontagem::TfrmCTMontagem(QWidget *parent) : QWidget(parent), ui(new Ui::TfrmCTMontagem)
{
    ui->setupUi(this);
    setObjectName(u"frmCTMontagem"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // the filter pages scroll where the work area is shorter than they are; "Pesquisar" stays
    ScrollVertically(ui->pcFiltros);
    // The shared module is used when there is one; otherwise the form makes its own as a child,
    // which is destroyed together with the form.
    dm_ = dmCTMontagem ? dmCTMontagem : new TdmCTMontagem(this);

    PreencheCombo(ui->cbLocalizacao, TdmCTMontagem::Localizacoes());
    PreencheCombo(ui->cbTipo, TdmCTMontagem::Tipos());
    PreencheCombo(ui->cbSituacao, TdmCTMontagem::Situacoes());
    PreencheCombo(ui->cbAplSituacao, TdmCTMontagem::Situacoes());
    PreencheCombo(ui->cbExecucao, TdmCTMontagem::Execucoes());

    // The date filters: the order's creation and last change, the sale's day.
    const auto linha = [](TljFiltroData *filtro, const QString &titulo, const QString &nome, const QString &coluna) {
        auto *de = new TljItemFiltroData(filtro, nome + u"Desde"_s);
        auto *ate = new TljItemFiltroData(filtro, nome + u"Ate"_s);
        for (TljItemFiltroData *i : {de, ate}) {
            i->SetExpressao(coluna);
            i->SetDisplayFormat(u"DD/MM/YYYY"_s);
        }
        filtro->AddRow(titulo, de, ate);
    };
    linha(ui->FiltroMontagem, u"Gerada"_s, u"Gerada"_s, u"MON.DATHOR"_s);
    linha(ui->FiltroMontagem, u"Atualizada"_s, u"Atualizada"_s, u"MON.ATU_EM"_s);
    linha(ui->FiltroVenda, u"Período"_s, u"Periodo"_s, u"VEN.DATHOR"_s);

    // Typed keys: digits (and the blanks of the padding) in the CEP, note and ECF fields.
    const auto digitos = [this](int n) {
        // Builds the limit from the key's width: digitos(8) gives [0-9 ]{0,8}. The blank must stay
        // allowed, because EdnotaExit and CarregaFiltros write notes padded on the left back into
        // the field.
        return new QRegularExpressionValidator(QRegularExpression(u"[0-9 ]{0,%1}"_s.arg(n)), this);
    };
    ui->edCEPIni->setValidator(digitos(8));
    ui->edCEPFim->setValidator(digitos(8));
    ui->Ednota->setValidator(digitos(6));
    ui->EdECF->setValidator(digitos(3));
    ui->Edserie->setValidator(new UpperCaseValidator(this));
    ui->cbREFPRO->setValidator(new UpperCaseValidator(this));
    PintaCampo(ui->edCliente, false);

    // The OK menu: "Salva", "Salva e Imprime" › "Padrão" and the layouts of "Montagem".
    pmOk_ = new TRBPopupMenu(this);
    pmOk_->setObjectName(u"pmOk"_s);
    QAction *salva = pmOk_->addAction(u"Salva"_s);
    salva->setObjectName(u"MenuItemSalva"_s);
    salva->setCheckable(true);
    salva->setChecked(true);
    QMenu *imprime = pmOk_->addMenu(u"Salva e Imprime"_s);
    imprime->setObjectName(u"MenuItemSalvaImprime_itens"_s);
    imprime->menuAction()->setObjectName(u"MenuItemSalvaImprime"_s);
    imprime->menuAction()->setCheckable(true);
    QAction *padrao = imprime->addAction(u"Padrão"_s);
    padrao->setObjectName(u"Padrao"_s);
    pmOk_->SetDataSource(dm_->qrConfiguracao);
    pmOk_->DataField = u"RBPATH"_s;
    pmOk_->RBList = {u"MenuItemSalvaImprime=\\Montagem"_s};
    pmOk_->OnRBEventItem = [this](TRBMenuItem *item) { PadraoClick(item); };
    connect(salva, &QAction::triggered, this, [this] { MenuItemSalvaClick(); });
    connect(padrao, &QAction::triggered, this, [this] { PadraoClick(nullptr); });
    ui->btOk->setMenu(pmOk_);
    ui->btOk->setIcon(QIcon::fromTheme(u"document-save"_s));
    ui->sbGrupoNotas->setIcon(QIcon::fromTheme(u"edit-find"_s));
    ui->btDesfaz->setIcon(QIcon::fromTheme(u"edit-undo"_s));
    ui->btInsereCT->setIcon(QIcon::fromTheme(u"list-add"_s));
    ui->btApagaCT->setIcon(QIcon::fromTheme(u"list-remove"_s));

    ConfiguraGrade();

    // A tag other than 0 links a box to the filter controls of its group. Habilita is also run
    // once here, because toggled fires on changes and the controls must match the box from the
    // start.
    for (QCheckBox *caixa : findChildren<QCheckBox *>()) {
        if (TagControle(caixa) == 0)
            continue;
        connect(caixa, &QCheckBox::toggled, this, [this, caixa] { Habilita(caixa); });
        Habilita(caixa);
    }
    connect(ui->btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(ui->cbREFPRO, &QLineEdit::editingFinished, this, [this] { cbREFPROExit(); });
    connect(ui->btREFPRO, &QToolButton::clicked, this, [this] { cbREFPROCustomDlg(); });
    connect(ui->cbCODCLI, &QLineEdit::editingFinished, this, [this] {
        // The flag is set while cbCODCLICustomDlg runs: the dialog takes the focus from the code
        // field, and the resulting editingFinished would start a second lookup inside the first.
        if (!consultandoCliente_)
            cbCODCLIExit();
    });
    connect(ui->btCODCLI, &QToolButton::clicked, this, [this] { cbCODCLICustomDlg(); });
    connect(ui->Ednota, &QLineEdit::editingFinished, this, [this] { EdnotaExit(); });
    connect(ui->sbGrupoNotas, &QToolButton::clicked, this, [this] { sbGrupoNotasClick(); });
    connect(ui->btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(ui->btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(ui->btInsereCT, &QToolButton::clicked, this, [this] { btInsereCTClick(); });
    connect(ui->btApagaCT, &QToolButton::clicked, this, [this] { btApagaCTClick(); });
    connect(ui->sb_Situacao, &QToolButton::clicked, this, [this] { sb_SituacaoClick(); });
    connect(ui->sb_Montador, &QToolButton::clicked, this, [this] { sb_MontadorClick(); });
    for (auto sinal : {&Query::opened, &Query::scrolled})
        connect(dm_->qrDin_Montagem, sinal, this, [this] { grdMontagemRowChanged(); });
    for (auto sinal : {&Query::opened, &Query::closed, &Query::scrolled, &Query::rowsChanged})
        connect(dm_->qrLog, sinal, this, [this] { MostraLog(); });

    frmCTMontagem = this;
    // Keys are seen wherever the focus is.
    qApp->installEventFilter(this);
}

TfrmCTMontagem::~TfrmCTMontagem()
{
    qApp->removeEventFilter(this);
    // A newer form may have taken the pointer since; clearing it then would hide a form that still
    // exists.
    if (frmCTMontagem == this)
        frmCTMontagem = nullptr;
    delete ui;
}

// Turns kColunas into the grid's column texts, in table order, and attaches combos, colours and
// queries to both grids. A column's soLeitura is fixed here, while the read-only flag of its field
// can change with the row; the cell colours take both into account.
void TfrmCTMontagem::ConfiguraGrade()
{
    QStringList colunas;
    for (const Coluna &c : kColunas)
        colunas << GridColumn{QString::fromLatin1(c.campo), c.largura, QString::fromUtf8(c.titulo), c.soLeitura,
                              QString::fromUtf8(c.grupo)}
                       .ToText();
    DBGrid *grade = ui->grdMontagem;
    grade->SetSelected(colunas);
    grade->SetTitleLines(2);
    grade->SetSortOnTitleClick(false);
    grade->SetComboColumn(u"LOCALI"_s, Itens(TdmCTMontagem::Localizacoes()));
    grade->SetComboColumn(u"TIPMON"_s, Itens(TdmCTMontagem::Tipos()));
    grade->SetComboColumn(u"FLGEST"_s, Itens(TdmCTMontagem::Situacoes()));
    // The key columns on the hint colour, the others on the window's; what cannot be typed
    // into on the button face; text always black.
    grade->SetOnCellColor([grade](const GridCellInfo &celula, GridCellColors &cores) {
        cores.foreground = Qt::black;
        cores.background = ColunaDestacada(celula.fieldName) ? CorObrigatorio() : CorHabilitado();
        // The grid has no query until SetDataSet below, and a column may have no field. Both cases
        // get the disabled colour, as does a read-only field or column, even one of the
        // highlighted columns.
        const Query *q = grade->DataSet();
        const Field *f = q ? q->FindField(celula.fieldName) : nullptr;
        const int coluna = grade->ColumnIndex(celula.fieldName);
        if (!f || f->ReadOnly() || (coluna >= 0 && grade->Columns().at(coluna).readOnly))
            cores.background = CorDesabilitado();
    });
    grade->SetDataSet(dm_->qrDin_Montagem);
    connect(grade, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &indice) {
        Field *f = ui->grdMontagem->ColumnField(indice.column());
        if (!f)
            return;
        // Both note columns are read-only in kColunas, so they are edited through this double
        // click; the flag tells the customer's note from the order's.
        if (f->FieldName().compare(u"TXTOBS"_s, Qt::CaseInsensitive) == 0)
            EditaObservacao(false);
        else if (f->FieldName().compare(u"TXTOBSCLI"_s, Qt::CaseInsensitive) == 0)
            EditaObservacao(true);
    });

    DBGrid *log = ui->grdLog;
    log->SetSelected({
        GridColumn{u"MSGLOG"_s, 24, u"Alteração"_s, true, QString()}.ToText(),
        GridColumn{u"DATOPE"_s, 16, u"Data"_s, true, QString()}.ToText(),
        GridColumn{u"APEUSU"_s, 12, u"Usuário"_s, true, QString()}.ToText(),
    });
    log->SetReadOnly(true);
    log->SetDataSet(dm_->qrLog);
    InstalaDelegadoConsulta();
}

void TfrmCTMontagem::PreencheListas()
{
    for (QComboBox *c : {ui->cbFILCLI, ui->cbFiliais})
        PreencheComboDominio(c, ListaFilial);
    PreencheComboDominio(ui->cbNatureza, ListaNatureza);
    PreencheComboDominio(ui->cbSerie, ListaSerie);
    ui->grdMontagem->SetComboColumn(u"CODFIL"_s, ItensListaDominio(ListaFilial));

    // The users who assemble, by nickname: the creator and assembler filters, the apply list
    // (the user's key as each item's value) and the grid's assembler cell (the nickname).
    dm_->AbreListas();
    Query *usuarios = dm_->qrUsuarios;
    QList<QPair<QString, QVariant>> montadores;
    for (QComboBox *c : {ui->cbUsuario, ui->cbMontador, ui->cbAplMontador})
        c->clear();
    for (usuarios->First(); !usuarios->Eof(); usuarios->Next()) {
        const QString apelido = usuarios->FieldByName(u"APEUSU"_s).AsString().trimmed();
        // The two key parts go into one text, so branch 01 and code 123 make 01|123;
        // btPesquisarClick splits it again at the first bar.
        const QString chave =
            usuarios->FieldByName(u"FILUSU"_s).AsString() + u'|' + usuarios->FieldByName(u"CODUSU"_s).AsString();
        for (QComboBox *c : {ui->cbUsuario, ui->cbMontador, ui->cbAplMontador})
            c->addItem(apelido, chave);
        montadores.append({apelido, apelido});
    }
    for (QComboBox *c : {ui->cbUsuario, ui->cbMontador, ui->cbAplMontador})
        c->setCurrentIndex(-1);
    ui->grdMontagem->SetComboColumn(u"NOMRES"_s, montadores);
    ui->cbRegiao->clear();
    for (Query *q = dm_->qrRegiao; !q->Eof(); q->Next())
        ui->cbRegiao->addItem(q->FieldByName(u"REGIAO"_s).AsString().trimmed(), q->FieldByName(u"CODTAB"_s).AsString());
    ui->cbRegiao->setCurrentIndex(-1);
}

void TfrmCTMontagem::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event again when a hidden window is shown, and a second FormShow would
    // refill the lists and throw away the search in the grid.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

// The order matters. The lists come first, because CarregaFiltros picks the stored codes among
// their items. AlternaModo(true) closes the grid's query, so the empty grid is opened after it.
void TfrmCTMontagem::FormShow()
{
    PreencheListas();
    ui->rgOrdenacao_1->setChecked(true);
    AlternaModo(true);
    AbreGradeVazia();
    CarregaFiltros();
    ui->ckLocalizacao->setFocus();
}

// ---------------------------------------------------------------- modes

void TfrmCTMontagem::Habilita(QCheckBox *caixa)
{
    HabilitaFiltro(qobject_cast<QGroupBox *>(caixa->parentWidget()), TagControle(caixa),
                   caixa->isChecked() && caixa->isEnabled());
}

// Switches the form between its two modes: in search mode the filters are open and the grid, its
// buttons and the apply box are locked; in edit mode it is the reverse. Entering search mode
// cancels an open edit and closes the query, so unsaved work has to be dealt with before the call.
void TfrmCTMontagem::AlternaModo(bool pesquisa)
{
    modoPesquisa_ = pesquisa;
    ui->pcFiltros->setEnabled(pesquisa);
    ui->btPesquisar->setEnabled(pesquisa);
    for (QWidget *w : {static_cast<QWidget *>(ui->btDesfaz), static_cast<QWidget *>(ui->btOk),
                       static_cast<QWidget *>(ui->btInsereCT), static_cast<QWidget *>(ui->btApagaCT)})
        w->setEnabled(!pesquisa);
    ui->sbGrupoNotas->setEnabled(true);
    Query *q = dm_->qrDin_Montagem;
    if (pesquisa) {
        if (q->Editing())
            q->Cancel();
        q->Close();
        dm_->qrLog->Close();
        TravaControles(ui->gbAplicar, TravaModo::Trava);
    } else {
        if (!q->Active()) {
            q->Open();
            FormataValores();
        }
        // The log must be open before grdMontagemRowChanged filters it to the current order.
        dm_->AbreLog();
        grdMontagemRowChanged();
        TravaControles(ui->gbAplicar, TravaModo::Destrava);
    }
    ui->grdMontagem->setEnabled(!pesquisa);
    for (QWidget *w : {static_cast<QWidget *>(ui->cbAplMontador), static_cast<QWidget *>(ui->cbAplSituacao),
                       static_cast<QWidget *>(ui->OBSVEN)})
        PintaCampo(w, !pesquisa);
}

// Gives the grid its fields before a search has been made. It runs after AlternaModo(true) and
// enables the filters and the edit buttons together while modoPesquisa_ stays true, so both
// searching and the insert button are available from this state.
void TfrmCTMontagem::AbreGradeVazia()
{
    dm_->MontaGradeVazia();
    dm_->qrDin_Montagem->Open();
    FormataValores();
    for (QWidget *w : {static_cast<QWidget *>(ui->pcFiltros), static_cast<QWidget *>(ui->btPesquisar),
                       static_cast<QWidget *>(ui->btDesfaz), static_cast<QWidget *>(ui->btOk),
                       static_cast<QWidget *>(ui->btInsereCT), static_cast<QWidget *>(ui->btApagaCT)})
        w->setEnabled(true);
}

void TfrmCTMontagem::FormataValores()
{
    for (const char *campo : {"VLRLIQ", "VLRMOV"})
        if (Field *f = dm_->qrDin_Montagem->FindField(QString::fromLatin1(campo)))
            FormataCampoNumerico(f, 12, 2, false, 2);
}

// Goes through all the fields of the query, so a field left out of the list becomes read-only.
// Names are compared without regard to case.
void TfrmCTMontagem::DefineEditaveis(const QStringList &campos)
{
    Query *q = dm_->qrDin_Montagem;
    for (int i = 0; i < q->FieldCount(); ++i) {
        Field &f = q->Fields(i);
        f.SetReadOnly(!campos.contains(f.FieldName(), Qt::CaseInsensitive));
    }
}

// Customer, product and branch are left out of the list, because grdMontagemRowChanged decides
// them row by row; it must therefore run again after this method.
void TfrmCTMontagem::DefineCamposEditaveis()
{
    DefineEditaveis({u"LOCALI"_s, u"TIPMON"_s, u"FILRES"_s, u"CODRES"_s, u"NOMRES"_s, u"FLGEST"_s, u"OBSERV"_s,
                     u"SITUACAO"_s, u"TIPO"_s, u"LOCAL"_s});
}

// Adjusts the form to the row under the cursor. The query's signals call it as well as
// AlternaModo, so it has to cope with a closed query and with an empty one, where temLinha is
// false unless a row is being inserted.
void TfrmCTMontagem::grdMontagemRowChanged()
{
    Query *q = dm_->qrDin_Montagem;
    if (!q->Active())
        return;
    const bool temLinha = !q->IsEmpty() || q->State() == DataSetState::Insert;
    // A blank DOCUME marks an order without a sale: its customer and product fields open for
    // typing. With a document number there, the same fields are locked.
    const bool semVenda = temLinha && q->FieldByName(u"DOCUME"_s).AsString().trimmed().isEmpty();
    // The customer and the product are the sale's when there is one.
    if (!modoPesquisa_ || temLinha)
        for (const char *campo : {"FILCLI", "CODCLI", "NOMCLI", "ULTNOM", "FILMAT", "CODMAT", "CODCOR", "CODTAM",
                                  "REFPRO", "DESMAT"})
            q->FieldByName(QString::fromLatin1(campo)).SetReadOnly(!semVenda);
    // The branch is part of a stored order's key: only a new order's may be chosen.
    Field &filial = q->FieldByName(u"CODFIL"_s);
    // Three conditions must hold together for the branch to open: a row, an INCLUSO other than T,
    // and editaFilial_ set. A search clears editaFilial_, so the branch of found orders stays
    // locked whatever INCLUSO holds.
    filial.SetReadOnly(!temLinha || q->FieldByName(u"INCLUSO"_s).AsString() == u"T"_s || !editaFilial_);
    dm_->FiltraLog(q->FieldByName(u"CODFIL"_s).AsString(), q->FieldByName(u"SEQUEN"_s).AsString());
    // The sale's note is stored as RTF and shown as plain text; without a row the box is emptied,
    // so the previous order's note does not stay on screen.
    ui->OBSVEN->setPlainText(temLinha ? ConverteRTFTexto(q->FieldByName(u"OBSVEN"_s).AsString()) : QString());
    // The cell colours depend on the read-only flags just changed, so the visible cells are
    // repainted.
    ui->grdMontagem->viewport()->update();
}

void TfrmCTMontagem::MostraLog()
{
    Query *q = dm_->qrLog;
    ui->mmLog->setPlainText(q->Active() && !q->IsEmpty() ? q->FieldByName(u"MSGLOG"_s).AsString() : QString());
}

// ---------------------------------------------------------------- search

void TfrmCTMontagem::btPesquisarClick()
{
    if (!ui->btPesquisar->isEnabled())
        return;
    // the field being left is confirmed first
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        focusNextChild();

    // F4 does not move the focus by itself, so the step above is what makes a field being typed
    // into emit editingFinished; by now its code has been padded or looked up and can be read.
    FiltrosMontagem f;
    const auto valor = [](QCheckBox *caixa, QComboBox *combo) {
        return caixa->isChecked() ? combo->currentData().toString() : QString();
    };
    const auto usuario = [](QCheckBox *caixa, QComboBox *combo, QString &filial, QString &codigo) {
        const QString chave = caixa->isChecked() ? combo->currentData().toString() : QString();
        // With no key the two outputs stay as they were. Otherwise 01|123 gives filial 01 and
        // codigo 123.
        if (chave.isEmpty())
            return;
        filial = chave.section(u'|', 0, 0);
        codigo = chave.section(u'|', 1);
    };
    f.locali = valor(ui->ckLocalizacao, ui->cbLocalizacao);
    f.tipmon = valor(ui->ckTipo, ui->cbTipo);
    usuario(ui->ckUsuario, ui->cbUsuario, f.filusu, f.codusu);
    usuario(ui->ckMontador, ui->cbMontador, f.filres, f.codres);
    f.flgest = valor(ui->ckSituacao, ui->cbSituacao);
    f.montar = valor(ui->ckExecucao, ui->cbExecucao);
    // The product is the grade item of the reference in the filter's own field.
    if (ui->ckProduto->isChecked() && Preenchido(ui->cbREFPRO->text())) {
        // Marked before the lookup, so a typed reference that is not found still counts as a
        // product search. A ticked box with a blank reference does not.
        f.porProduto = true;
        if (frmAchaGra)
            frmAchaGra->ObtemChaveGrade(ui->cbREFPRO->text().trimmed(), f.filmat, f.codmat, f.codcor, f.codtam);
    }
    if (ui->ckCliente->isChecked()) {
        // The branch is taken even without a code. The code is padded on the left to six places,
        // so 123 becomes three blanks and 123.
        f.filcli = ValorComboDominio(ui->cbFILCLI);
        if (Preenchido(ui->cbCODCLI->text()))
            f.codcli = PreencheEsquerda(ui->cbCODCLI->text().trimmed(), u' ', 6);
    }
    if (ui->ckCEP->isChecked()) {
        f.cepInicial = ui->edCEPIni->text().trimmed();
        f.cepFinal = ui->edCEPFim->text().trimmed();
    }
    if (ui->ckDocumento->isChecked()) {
        // Set as soon as the box is ticked, even with the three fields empty. The paddings differ:
        // ECF 1 becomes 001, while note 1234 becomes two blanks and 1234.
        f.porDocumento = true;
        if (Preenchido(ui->EdECF->text()))
            f.numecf = PreencheEsquerda(ui->EdECF->text().trimmed(), u'0', 3);
        f.codser = ui->Edserie->text().trimmed().toUpper();
        if (Preenchido(ui->Ednota->text()))
            f.numnot = PreencheEsquerda(ui->Ednota->text().trimmed(), u' ', 6);
    }
    if (ui->ckFiliais->isChecked())
        f.filive = ValorComboDominio(ui->cbFiliais);
    f.regiao = valor(ui->ckRegiao, ui->cbRegiao);
    if (ui->ckNatureza->isChecked())
        f.codnat = ValorComboDominio(ui->cbNatureza);
    if (ui->ckSerie->isChecked())
        f.serie = ValorComboDominio(ui->cbSerie);
    // The date ranges can refuse what was typed by throwing. The search then stops before
    // MontaPesquisa, so the grid's query is left alone.
    try {
        ui->FiltroMontagem->MontaCondicoes(f.condicoesMontagem);
        ui->FiltroVenda->MontaCondicoes(f.condicoesVenda);
    } catch (const Exception &e) {
        ExibeMensagem(e.Message(), kAviso, TipoMensagem::Erro);
        return;
    }
    // The ordering number is the last character of the button's object name, so rgOrdenacao_2
    // gives 2. Renaming a button in the form therefore changes the ordering it stands for.
    for (QRadioButton *r : {ui->rgOrdenacao_0, ui->rgOrdenacao_1, ui->rgOrdenacao_2, ui->rgOrdenacao_3})
        if (r->isChecked())
            f.ordenacao = r->objectName().right(1).toInt();

    dm_->MontaPesquisa(f);
    Query *q = dm_->qrDin_Montagem;
    {
        // The block ends the wait cursor right after the opening, before a message can be shown.
        const WaitCursor espera;
        q->Open();
    }
    FormataValores();
    if (q->IsEmpty()) {
        ExibeMensagem(ui->ckDocumento->isChecked() ? u"Não exite montagem para esta venda!"_s
                                                   : u"Nenhum registro encontrado!"_s,
                      kAviso, TipoMensagem::Erro);
        AlternaModo(true);
        return;
    }
    editaFilial_ = false;
    ui->grdMontagem->setEnabled(true);
    // The opening has already run grdMontagemRowChanged through the query's signal, but this call
    // locks the fields outside its list again. AlternaModo(false) then runs it once more, which
    // gives customer and product the right state for the first row; swapping the two calls would
    // leave them locked.
    DefineCamposEditaveis();
    AlternaModo(false);
}

// ---------------------------------------------------------------- filter fields

bool TfrmCTMontagem::Confirma(const QString &filcli, const QString &codcli)
{
    QString f = filcli, c = codcli;
    const bool achou = frmAchaPar && frmAchaPar->LocalizaParceiro(f, c);
    if (achou) {
        DefineValorComboDominio(ui->cbFILCLI, f);
        const QSignalBlocker bloqueio(ui->cbCODCLI);
        ui->cbCODCLI->setText(c);
    }
    // The name is asked for from what the widgets hold now, found or not. After a lookup that
    // found nothing, the code in the field stays and the name is whatever NomeCliente gives for
    // it.
    ui->edCliente->setText(dm_->NomeCliente(ValorComboDominio(ui->cbFILCLI), ui->cbCODCLI->text()));
    return achou;
}

// Runs when the code field is left. An empty code clears the name without a lookup; otherwise the
// code is padded to six places, shown that way and confirmed within the chosen branch.
void TfrmCTMontagem::cbCODCLIExit()
{
    const QString codigo = ui->cbCODCLI->text().trimmed();
    if (codigo.isEmpty()) {
        ui->edCliente->clear();
        return;
    }
    const QString codcli = PreencheEsquerda(codigo, u' ', 6);
    {
        const QSignalBlocker bloqueio(ui->cbCODCLI);
        ui->cbCODCLI->setText(codcli);
    }
    Confirma(ValorComboDominio(ui->cbFILCLI), codcli);
}

void TfrmCTMontagem::cbCODCLICustomDlg()
{
    // leaving the code for the dialog is no confirmation of it
    consultandoCliente_ = true;
    Confirma(QString(), QString());
    consultandoCliente_ = false;
}

// Looks the product up in two steps, the reference and then its grade key, and touches the widgets
// after both succeed. On false they are as before: cbREFPROExit then clears the description, while
// the lookup button leaves the earlier product standing.
bool TfrmCTMontagem::ConfirmaGra(const QString &referencia)
{
    QString ref = referencia;
    if (!frmAchaGra || !frmAchaGra->LocalizaGrade(ref))
        return false;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    if (!frmAchaGra->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam))
        return false;
    {
        const QSignalBlocker bloqueio(ui->cbREFPRO);
        ui->cbREFPRO->setText(ref.trimmed());
    }
    ui->lbDESMAT->setText(dm_->DescricaoProduto(filmat, codmat).trimmed());
    return true;
}

void TfrmCTMontagem::cbREFPROExit()
{
    const QString referencia = ui->cbREFPRO->text().trimmed();
    if (referencia.isEmpty()) {
        ui->lbDESMAT->clear();
        return;
    }
    if (!ConfirmaGra(referencia))
        ui->lbDESMAT->clear();
}

void TfrmCTMontagem::cbREFPROCustomDlg() { ConfirmaGra(QString()); }

void TfrmCTMontagem::EdnotaExit()
{
    const QString nota = ui->Ednota->text().trimmed();
    if (!nota.isEmpty())
        ui->Ednota->setText(PreencheEsquerda(nota, u' ', 6));
}

// ---------------------------------------------------------------- settings

void TfrmCTMontagem::GravaFiltros()
{
    IniFile ini(ArquivoIni());
    // The section is per user: the nickname CAIXA1 gives CAIXA1_MONTAGEM, so users of one station
    // keep separate filters.
    const QString secao = UsuarioApelido + kSecaoFiltros;
    ini.WriteBool(secao, u"ckNatureza"_s, ui->ckNatureza->isChecked());
    ini.WriteBool(secao, u"ckSerie"_s, ui->ckSerie->isChecked());
    ini.WriteBool(secao, u"ckCliente"_s, ui->ckCliente->isChecked());
    ini.WriteBool(secao, u"ckDocumento"_s, ui->ckDocumento->isChecked());
    // Values are written while their box is ticked. An older value can stay in the file, but
    // CarregaFiltros does not read it while the stored box is off.
    if (ui->ckNatureza->isChecked())
        ini.WriteString(secao, u"cbNatureza"_s, ValorComboDominio(ui->cbNatureza));
    if (ui->ckSerie->isChecked())
        ini.WriteString(secao, u"cbSerie"_s, ValorComboDominio(ui->cbSerie));
    if (ui->ckCliente->isChecked()) {
        ini.WriteString(secao, u"cbFILCLI"_s, ValorComboDominio(ui->cbFILCLI));
        ini.WriteString(secao, u"cbCODCLI"_s, ui->cbCODCLI->text());
        ini.WriteString(secao, u"edCliente"_s, ui->edCliente->text());
    }
    if (ui->ckDocumento->isChecked()) {
        ini.WriteString(secao, u"EdECF"_s, ui->EdECF->text());
        ini.WriteString(secao, u"Edserie"_s, ui->Edserie->text());
        ini.WriteString(secao, u"Ednota"_s, ui->Ednota->text());
    }
}

void TfrmCTMontagem::CarregaFiltros()
{
    const IniFile ini(ArquivoIni());
    const QString secao = UsuarioApelido + kSecaoFiltros;
    // a code kept with its trailing blanks ("2 ") comes back without them
    const auto combo = [&](const QString &chave, QComboBox *c) {
        // A stored code that is no longer in the list matches nothing and leaves the selection as
        // it was, so the box can come back ticked with no choice made.
        const QString valor = ini.ReadString(secao, chave, ValorComboDominio(c)).trimmed();
        for (int i = 0; i < c->count(); ++i)
            if (c->itemData(i).toString().trimmed() == valor)
                c->setCurrentIndex(i);
    };
    const auto texto = [&](const QString &chave, QLineEdit *e) {
        const QSignalBlocker bloqueio(e);
        e->setText(ini.ReadString(secao, chave, e->text()));
    };
    if (ini.ReadBool(secao, u"ckNatureza"_s, false)) {
        ui->ckNatureza->setChecked(true);
        combo(u"cbNatureza"_s, ui->cbNatureza);
    }
    if (ini.ReadBool(secao, u"ckSerie"_s, false)) {
        ui->ckSerie->setChecked(true);
        combo(u"cbSerie"_s, ui->cbSerie);
    }
    if (ini.ReadBool(secao, u"ckCliente"_s, false)) {
        ui->ckCliente->setChecked(true);
        combo(u"cbFILCLI"_s, ui->cbFILCLI);
        texto(u"cbCODCLI"_s, ui->cbCODCLI);
        texto(u"edCliente"_s, ui->edCliente);
        // Trimmed and padded again, so the code has its six places whether or not the file kept
        // the leading blanks.
        if (Preenchido(ui->cbCODCLI->text()))
            ui->cbCODCLI->setText(PreencheEsquerda(ui->cbCODCLI->text().trimmed(), u' ', 6));
    }
    if (ini.ReadBool(secao, u"ckDocumento"_s, false)) {
        ui->ckDocumento->setChecked(true);
        texto(u"EdECF"_s, ui->EdECF);
        texto(u"Edserie"_s, ui->Edserie);
        texto(u"Ednota"_s, ui->Ednota);
        if (Preenchido(ui->Ednota->text()))
            ui->Ednota->setText(PreencheEsquerda(ui->Ednota->text().trimmed(), u' ', 6));
    }
}

// ---------------------------------------------------------------- keys and closing

bool TfrmCTMontagem::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application, this filter sees the events of the whole program, so anything
    // but a key press while the form is visible is passed on at once.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    // Key presses also go through window objects that are not widgets, for which the cast gives
    // null. isAncestorOf stops at the window's edge, so a dialog opened from this form keeps its
    // own F4, F12 and Esc.
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    // The key is used up even when the button is disabled, so it does not go on to the focused
    // widget; F4, for one, would open a combo's list.
    const auto aperta = [](QWidget *botao, const std::function<void()> &acao) {
        if (botao->isEnabled())
            acao();
        return true;
    };
    switch (tecla->key()) {
    case Qt::Key_F4: return aperta(ui->btPesquisar, [this] { btPesquisarClick(); });
    case Qt::Key_F5: return aperta(ui->sbGrupoNotas, [this] { sbGrupoNotasClick(); });
    case Qt::Key_F12: return aperta(ui->btOk, [this] { btOkClick(); });
    case Qt::Key_Escape: {
        // Esc in a lookup list or a lookup field ends there; a cell being edited takes it back.
        for (QWidget *consulta : {static_cast<QWidget *>(ui->cbUsuario), static_cast<QWidget *>(ui->cbMontador),
                                  static_cast<QWidget *>(ui->cbRegiao), static_cast<QWidget *>(ui->cbREFPRO),
                                  static_cast<QWidget *>(ui->cbCODCLI)})
            if (w == consulta || consulta->isAncestorOf(w))
                return true;
        // A descendant with the focus is a cell's editor, which must get Esc itself. With the
        // focus on the grid, Esc goes on to undo or close.
        if (w != ui->grdMontagem && ui->grdMontagem->isAncestorOf(w))
            return QWidget::eventFilter(watched, event);
        // Esc undoes while the button is enabled; once search mode has disabled it, the next Esc
        // closes the form.
        if (ui->btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        for (QWidget *campo : {static_cast<QWidget *>(ui->cbREFPRO), static_cast<QWidget *>(ui->cbCODCLI),
                               static_cast<QWidget *>(ui->edCEPIni), static_cast<QWidget *>(ui->EdECF),
                               static_cast<QWidget *>(ui->ckLocalizacao), static_cast<QWidget *>(ui->cbLocalizacao)})
            if (w == campo) {
                focusNextChild();
                return true;
            }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// With changes pending, Yes saves and closes, but a save that returns false keeps the form open.
// No closes and drops the changes. Any other answer keeps the form and its changes.
void TfrmCTMontagem::closeEvent(QCloseEvent *event)
{
    SaiDaGrade();
    if (dm_->TemAlteracoes()) {
        const int resposta =
            ExibeMensagem(u"Foram alterados dados. Deseja gravar as alterações antes de sair da tela?"_s, kAviso,
                          TipoMensagem::PerguntaCancelar);
        if (resposta == mb::IDYES) {
            if (!btOkClick()) {
                event->ignore();
                return;
            }
        } else if (resposta != mb::IDNO) {
            event->ignore();
            return;
        }
    }
    // Reached when nothing here can stop the closing any more, so a cancelled close writes no
    // filters.
    GravaFiltros();
    Query *q = dm_->qrDin_Montagem;
    if (q->Editing())
        q->Cancel();
    // The queries may belong to the shared module and would otherwise stay open after the form is
    // deleted.
    for (Query *d : {q, dm_->qrLog, dm_->qrUsuarios, dm_->qrRegiao})
        d->Close();
    QWidget::closeEvent(event);
}

// Gives the form factory a maker for the module and one for the form; nothing is created here.
// Callers ask for them by these names.
void RegistraFormulariosMontagem()
{
    RegistraObjeto(u"dmCTMontagem"_s, [](QObject *owner) { return new TdmCTMontagem(owner); });
    RegistraFormulario(u"frmCTMontagem"_s, [](QWidget *parent) { return new TfrmCTMontagem(parent); });
}
