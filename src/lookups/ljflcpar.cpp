/*
 * Finds a partner in one of seven views, first by the key the caller typed and, if that gives no
 * row, through a filter dialog with a paged result. Localiza and LocalizaFornecedorProvedor drive
 * this path: PreparaPesquisa sets the view and its texts, ConfirmaParceiro tests the key, and
 * MostraPesquisa loads the saved filters, runs the dialog and takes the choice. The typed key, the
 * chosen key, the view and the provider type live in members shared by these steps, so
 * PreparaPesquisa has to run before the others. ExecutaPesquisa turns the filters into one SQL
 * statement with bound values. The last function registers factories for this lookup and its
 * sibling lookups.
 */
#include "lookups/ljflcpar.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljdlccla.h"
#include "lookups/ljdlccom.h"
#include "lookups/ljdlcsim.h"
#include "lookups/ljflccla.h"
#include "lookups/ljflcsim.h"
#include "lookups/ljdlclot.h"
#include "lookups/ljdlcnot.h"
#include "lookups/ljdlcord.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflclot.h"
#include "lookups/ljflcnot.h"
#include "lookups/ljflcord.h"
#include "lookups/ljflccom.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljdlcpro.h"
#include "lookups/ljdlcref.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpro.h"
#include "lookups/ljflcref.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// Points to the form constructed last and is null when there is none; the constructor sets it and
// the destructor clears it.
TfrmAchaPar *frmAchaPar = nullptr;

namespace {

// Prefix of the names under which the filter groups are saved; Secao appends the user and the
// group.
const QString kSecao = u"_frmAchaPar"_s;

// Texts for one view. The view name doubles as the table in the FROM clause, so it has to name a
// real database view with FILCLI and CODCLI.
struct TextosTipo {
    const char16_t *visao;
    const char16_t *titulo, *naoSelecionado, *semResultado, *preencha, *dicaOK, *dicaPesquisa;
};

// In the order the views are compared; any other view is the supplier/provider one.
const TextosTipo kTextos[] = {
    {u"TV_MAR", u"Pesquisa Produtor", u"Nenhum produtor foi selecionado", u"Nenhum produtor satisfaz a condição",
     u"Preencha pelo menos uma das condições para localizar o produtor", u"Escolhe o produtor. Via teclado use F12",
     u"Localiza produtores conforme os dados informados. Via teclado use F4."},
    {u"TV_PAR", u"Pesquisa Parceiro", u"Nenhum parceiro foi selecionado", u"Nenhum parceiro satisfaz a condição",
     u"Preencha pelo menos uma das condições para localizar o parceiro", u"Escolhe o parceiro. Via teclado use F12",
     u"Localiza parceiros conforme os dados informados. Via teclado use F4."},
    {u"TV_FOR", u"Pesquisa Fornecedor", u"Nenhum fornecedor foi selecionado", u"Nenhum fornecedor satisfaz a condição",
     u"Preencha pelo menos uma das condições para localizar o fornecedor", u"Escolhe o fornecedor. Via teclado use F12",
     u"Localiza fornecedores conforme os dados informados. Via teclado use F4."},
    {u"TV_MOT", u"Pesquisa Motorista", u"Nenhum motorista foi selecionado", u"Nenhum motorista satisfaz a condição",
     u"Preencha pelo menos uma das condições para localizar o motorista", u"Escolhe o motorista. Via teclado use F12",
     u"Localiza motoristas conforme os dados informados. Via teclado use F4."},
    {u"TV_TRA", u"Pesquisa Transportadora", u"Nenhuma transportadora foi selecionada",
     u"Nenhuma transportadora satisfaz a condição",
     u"Preencha pelo menos uma das condições para localizar a transportadora",
     u"Escolhe a transportadora. Via teclado use F12",
     u"Localiza transportadoras conforme os dados informados. Via teclado use F4."},
    {u"TV_IND", u"Pesquisa Indicador", u"Nenhuma indicador foi selecionado", u"Nenhuma indicador satisfaz a condição",
     u"Preencha pelo menos uma das condições para localizar o indicador", u"Escolhe o indicador. Via teclado use F12",
     u"Localiza indicadores conforme os dados informados. Via teclado use F4."},
    {u"TV_PVD", u"Pesquisa Fornecedor/Provedor", u"Nenhum fornecedor foi selecionado",
     u"Nenhum fornecedor satisfaz a condição", u"Preencha pelo menos uma das condições para localizar o fornecedor",
     u"Escolhe o fornecedor. Via teclado use F12",
     u"Localiza fornecedores conforme os dados informados. Via teclado use F4."},
};

// LIKE patterns of typed text, bound as values: starts with, contains. A "%" the user typed
// keeps its meaning.
QString Inicia(const QString &texto) { return texto + u'%'; }
// "SIL" becomes "%SIL%". An empty text would become "%%", which matches every non-null value, so
// the filters below are added only when their box has text.
QString Contem(const QString &texto) { return u'%' + texto + u'%'; }

// Cuts at the first blank: "MARIA SILVA" gives "MARIA", a text without blanks comes back whole,
// and one that starts with a blank gives an empty word.
QString PrimeiraPalavra(const QString &texto)
{
    const int branco = texto.indexOf(u' ');
    return branco < 0 ? texto : texto.left(branco);
}

}  // namespace

// Builds both filter pages, binds the grid to the result query and publishes the form, both in
// frmAchaPar and as the program's handler for producer and supplier lookups.
TfrmAchaPar::TfrmAchaPar(QWidget *parent)
    : TfrmLocalizador(u"frmAchaPar"_s, u"Pesquisa parceiros"_s, parent), dm_(dmAchaPar)
{
    // The global data module is read once, here. If there is none yet, the form creates its own
    // and owns it; a module created later is not picked up.
    if (!dm_)
        dm_ = new TdmAchaPar(this);
    Grade()->setObjectName(u"GridParceiros"_s);

    bt_Novo_ = new QPushButton(u"&Novo"_s, this);
    bt_Novo_->setObjectName(u"bt_Novo"_s);
    bt_Novo_->setVisible(false);

    // page "Geral"
    auto *geral = new QWidget;
    geral->setObjectName(u"ts_Geral"_s);
    auto *g = new QGridLayout(geral);
    edNomeInicia_ = CaixaTexto(u"edNomeInicia"_s, 44, Maiusculas::AoDigitar, geral);
    edNomeContem_ = CaixaTexto(u"edNomeContem"_s, 44, Maiusculas::AoDigitar, geral);
    edSobreInicia_ = CaixaTexto(u"edSobreInicia"_s, 30, Maiusculas::AoDigitar, geral);
    edSobreContem_ = CaixaTexto(u"edSobreContem"_s, 30, Maiusculas::AoDigitar, geral);
    edNomeTratInicia_ = CaixaTexto(u"edNomeTratInicia"_s, 30, Maiusculas::AoDigitar, geral);
    edNomeTratContem_ = CaixaTexto(u"edNomeTratContem"_s, 30, Maiusculas::AoDigitar, geral);
    edDocPar_ = CaixaTexto(u"edDocPar"_s, 15, Maiusculas::Nao, geral);
    // Running grid row. Each call of par below takes three rows (heading, starts with, contains),
    // so three calls fill rows 0 to 8 and the document lands on row 9.
    int linha = 0;
    auto par = [&](const QString &rotulo, QLineEdit *inicia, QLineEdit *contem) {
        g->addWidget(new QLabel(rotulo, geral), linha++, 0, 1, 2);
        g->addWidget(new QLabel(u"Inicia com"_s, geral), linha, 0);
        g->addWidget(inicia, linha++, 1);
        g->addWidget(new QLabel(u"Contém"_s, geral), linha, 0);
        g->addWidget(contem, linha++, 1);
    };
    par(u"Nome/Razão Social:"_s, edNomeInicia_, edNomeContem_);
    par(u"Sobrenome/Nome fantasia:"_s, edSobreInicia_, edSobreContem_);
    par(u"Nome de Tratamento:"_s, edNomeTratInicia_, edNomeTratContem_);
    g->addWidget(new QLabel(u"Documento:"_s, geral), linha, 0);
    edDocPar_->setPlaceholderText(u"CPF/CNPJ"_s);
    g->addWidget(edDocPar_, linha++, 1);
    rgAtivos_ = new QGroupBox(u"Situação"_s, geral);
    rgAtivos_->setObjectName(u"rgAtivos"_s);
    auto *ra = new QHBoxLayout(rgAtivos_);
    rbTodos_ = new QRadioButton(u"Todos"_s, rgAtivos_);
    rbAtivos_ = new QRadioButton(u"Ativos "_s, rgAtivos_);
    rbDesativados_ = new QRadioButton(u"Desativados"_s, rgAtivos_);
    rbTodos_->setObjectName(u"rbTodos"_s);
    rbAtivos_->setObjectName(u"rbAtivos"_s);
    rbDesativados_->setObjectName(u"rbDesativados"_s);
    rbTodos_->setChecked(true);
    for (auto *r : {rbTodos_, rbAtivos_, rbDesativados_})
        ra->addWidget(r);
    g->addWidget(rgAtivos_, linha++, 0, 1, 2);
    auto *outros = new QGroupBox(u"Outros Filtros"_s, geral);
    auto *fo = new QFormLayout(outros);
    ed_fone_ = CaixaTexto(u"ed_fone"_s, 20, Maiusculas::Nao, outros);
    // The validator also covers text that arrives by pasting, which the key test in eventFilter
    // does not see as single characters.
    ed_fone_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), ed_fone_));
    ed_codext_ = CaixaTexto(u"ed_codext"_s, 20, Maiusculas::Nao, outros);
    ed_codext_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[^']*"_s), ed_codext_));
    ed_placa_ = CaixaTexto(u"ed_placa"_s, 7, Maiusculas::Nao, outros);
    fo->addRow(u"Telefone:"_s, ed_fone_);
    fo->addRow(u"Cód. Externo:"_s, ed_codext_);
    fo->addRow(u"Placas:"_s, ed_placa_);
    g->addWidget(outros, linha++, 0, 1, 2);
    // The row after the last widget takes the spare height, so the fields stay packed at the top.
    g->setRowStretch(linha, 1);
    Paginas()->addTab(geral, u"Geral"_s);

    // page "Tipos"
    auto *tiposPag = new QWidget;
    tiposPag->setObjectName(u"ts_Tipos"_s);
    auto *t = new QVBoxLayout(tiposPag);
    gb_Outros_ = new QGroupBox(u"Outros"_s, tiposPag);
    gb_Outros_->setObjectName(u"gb_Outros"_s);
    auto *lo = new QVBoxLayout(gb_Outros_);
    ch_Prospect_ = CaixaMarcacao(u"ch_Prospect"_s, u"Em Prospecção"_s, gb_Outros_);
    ch_Conjuge_ = CaixaMarcacao(u"ch_Conjuge"_s, u"Apresentar dados do cônjuge"_s, gb_Outros_);
    ch_Contato_ = CaixaMarcacao(u"ch_Contato"_s, u"Apresentar contatos do cliente"_s, gb_Outros_);
    for (auto *c : {ch_Prospect_, ch_Conjuge_, ch_Contato_})
        lo->addWidget(c);
    t->addWidget(gb_Outros_);
    gb_TipPar_ = new QGroupBox(u"Classificação"_s, tiposPag);
    gb_TipPar_->setObjectName(u"gb_TipPar"_s);
    auto *lt = new QGridLayout(gb_TipPar_);
    // Each box carries the one-letter code compared with REL.TIPPAR in the search. A new type
    // needs only a new row here, since the layout and the search both work from this list.
    const std::tuple<const char16_t *, const char16_t *, char16_t> tipos[] = {
        {u"ch_Produtor", u"Produtor", u'M'},      {u"ch_Fornece", u"Fornecedor", u'F'},
        {u"ch_Transp", u"Transportador", u'T'},   {u"ch_CliTransp", u"Cliente Transportadora", u'A'},
        {u"ch_Repres", u"Representante", u'R'},   {u"ch_IndiVen", u"Indicador de Vendas", u'I'},
        {u"ch_Motor", u"Motorista", u'O'},        {u"ch_TecPro", u"Técnico Próprio", u'N'},
        {u"ch_TecTer", u"Técnico Terceirizado", u'X'}, {u"ch_Cartoes", u"Administ. de Cartões", u'C'},
    };
    int i = 0;
    for (const auto &[nome, texto, letra] : tipos) {
        auto *c = CaixaMarcacao(QString::fromUtf16(nome), QString::fromUtf16(texto), gb_TipPar_);
        // Two boxes per row: index 5 goes to row 2, column 1.
        lt->addWidget(c, i / 2, i % 2);
        tipos_.append({c, QChar(letra)});
        ++i;
    }
    // These two stay out of tipos_ because they have no type letter: each one joins another table
    // in ExecutaPesquisa instead. With ten types before them, i is 10 and they share row 5.
    ch_Usuario_ = CaixaMarcacao(u"ch_Usuario"_s, u"Usuário"_s, gb_TipPar_);
    ch_Cliente_ = CaixaMarcacao(u"ch_Cliente"_s, u"Cliente"_s, gb_TipPar_);
    lt->addWidget(ch_Usuario_, i / 2, 0);
    lt->addWidget(ch_Cliente_, i / 2, 1);
    t->addWidget(gb_TipPar_);
    gb_Periodo_ = new QGroupBox(u"Período de Vendas"_s, tiposPag);
    gb_Periodo_->setObjectName(u"gb_Periodo"_s);
    auto *lp = new QFormLayout(gb_Periodo_);
    edInicial_ = CaixaData(u"edInicial"_s, gb_Periodo_);
    edFinal_ = CaixaData(u"edFinal"_s, gb_Periodo_);
    lp->addRow(u"De"_s, edInicial_);
    lp->addRow(u"Até"_s, edFinal_);
    // The dates start disabled to match the unchecked "Cliente" box; the handler below keeps the
    // two in step.
    HabilitaCampo(edInicial_, false);
    HabilitaCampo(edFinal_, false);
    t->addWidget(gb_Periodo_);
    // The sales period has a meaning only for customers, because its condition uses the sales
    // table that this box joins.
    connect(ch_Cliente_, &QCheckBox::toggled, this, [this](bool on) {
        HabilitaCampo(edInicial_, on);
        HabilitaCampo(edFinal_, on);
    });
    gb_categorias_ = new QGroupBox(u"Categorias"_s, tiposPag);
    gb_categorias_->setObjectName(u"gb_categorias"_s);
    auto *lc = new QGridLayout(gb_categorias_);
    // The three categories are numbered from 1 in object names and in the database columns, but
    // from 0 in the arrays: index 0 is ck_categ1 and CATEG1.
    for (int n = 0; n < 3; ++n) {
        ck_categ_[n] = CaixaMarcacao(u"ck_categ%1"_s.arg(n + 1), QString(), gb_categorias_);
        lb_categ_[n] = new QLabel(u"CATEG%1"_s.arg(n + 1), gb_categorias_);
        lb_categ_[n]->setObjectName(u"lb_categ%1"_s.arg(n + 1));
        cb_categ_[n] = new QComboBox(gb_categorias_);
        cb_categ_[n]->setObjectName(u"cb_categ%1"_s.arg(n + 1));
        HabilitaCampo(cb_categ_[n], false);
        lc->addWidget(ck_categ_[n], n, 0);
        lc->addWidget(lb_categ_[n], n, 1);
        lc->addWidget(cb_categ_[n], n, 2);
        // The handler captures this pointer by value, because n will have moved on by the time the
        // box is toggled.
        QComboBox *cb = cb_categ_[n];
        connect(ck_categ_[n], &QCheckBox::toggled, this, [cb](bool on) {
            HabilitaCampo(cb, on);
            // Unchecking also drops the selection, so checking the box again demands a fresh
            // choice before a search is accepted.
            if (!on)
                cb->setCurrentIndex(-1);
        });
    }
    t->addWidget(gb_categorias_);
    t->addStretch();
    Paginas()->addTab(tiposPag, u"Tipos"_s);

    LigaResultado(&dm_->qrDin_Parceiro());
    ConfiguraColunas();
    // Each entry holds field name, width and title separated by tabs. These are the columns before
    // the first search; AjustaColunasResultado replaces them when a search runs.
    Grade()->SetSelected({
        u"FILCLI\t4\tLoja\tT"_s, u"CODCLI\t6\tCódigo\tT"_s, u"SIGNAT\t2\t \tT"_s,
        u"NOMCLI\t23\tNome/Razão Social\tT"_s, u"ULTNOM\t23\tSobrenome/Nome fantasia\tT"_s,
        u"NOMTRA\t23\tNome de Tratamento\tT"_s, u"NUMDOC\t15\tCPF/CGC\tT"_s,
        u"DATNAS\t18\tNascimento/Fundação\tT"_s,
    });
    LigaTeclas();
    DefineSetasRolam(true);

    // The handlers capture this form, so they must not outlive it; the destructor removes them.
    // With a second form alive, the newer one takes over the pointer and the handlers.
    frmAchaPar = this;
    auto &loc = LocalizadoresPrograma();
    loc.LocalizaProdutor = [this](QString &f, QString &c) { return LocalizaProdutor(f, c); };
    loc.LocalizaFornecedor = [this](QString &f, QString &c) { return LocalizaFornecedor(f, c); };
}

TfrmAchaPar::~TfrmAchaPar()
{
    // Only the form that is still the current one clears the pointer and the handlers. If B was
    // created after A, destroying A leaves B's registration in place.
    if (frmAchaPar == this) {
        frmAchaPar = nullptr;
        auto &loc = LocalizadoresPrograma();
        loc.LocalizaProdutor = nullptr;
        loc.LocalizaFornecedor = nullptr;
    }
}

Query *TfrmAchaPar::Resultado() const { return &dm_->qrDin_Parceiro(); }

// Copies the key of the current row. It reads by position, so every statement run on this query
// has to select FILCLI first and CODCLI second, as ConfirmaParceiro and ExecutaPesquisa do. A
// closed, empty or narrower result clears the choice instead.
void TfrmAchaPar::TomaEscolha()
{
    Query &q = dm_->qrDin_Parceiro();
    if (!q.Active() || q.IsEmpty() || q.FieldCount() < 2) {
        LimpaEscolha();
        return;
    }
    filcliEscolhido_ = q.Fields(0).AsString();
    codcliEscolhido_ = q.Fields(1).AsString();
}

void TfrmAchaPar::LimpaEscolha()
{
    filcliEscolhido_.clear();
    codcliEscolhido_.clear();
}

// One non-blank half of the key is enough to count as a choice; blanks alone are not.
bool TfrmAchaPar::TemEscolha() const
{
    return !QString(filcliEscolhido_ + codcliEscolhido_).trimmed().isEmpty();
}

// Returns the key set by the dialog or by ConfirmaParceiro; both parts are empty after
// PreparaPesquisa or a cancelled dialog.
void TfrmAchaPar::ObtemPKParceiro(QString &filcli, QString &codcli) const
{
    filcli = filcliEscolhido_;
    codcli = codcliEscolhido_;
}

QString TfrmAchaPar::TextoPesquisa() const { return dm_->qrDin_Parceiro().SQL().Text(); }

// First step of each lookup: forgets the previous choice, stores the typed key and loads the
// view's texts. The provider type is not touched here, so the callers that need it set it after
// this call.
void TfrmAchaPar::PreparaPesquisa(const QString &filcli, const QString &codcli, const QString &visao)
{
    LimpaEscolha();
    filcliDigitado_ = filcli;
    codcliDigitado_ = codcli;
    // Starts on the last entry, which serves as the default, so the loop needs no case for an
    // unknown view.
    const TextosTipo *textos = &kTextos[std::size(kTextos) - 1];
    for (const TextosTipo &t : kTextos)
        if (visao.compare(QString::fromUtf16(t.visao), Qt::CaseInsensitive) == 0) {
            textos = &t;
            break;
        }
    // Takes the name from the table and not from the argument. "tv_par" thus becomes "TV_PAR", the
    // exact comparisons further down hold, and only names from the table reach the FROM clause.
    visao_ = QString::fromUtf16(textos->visao);
    titulo_ = QString::fromUtf16(textos->titulo);
    textoNaoSelecionado_ = QString::fromUtf16(textos->naoSelecionado);
    textoSemResultado_ = QString::fromUtf16(textos->semResultado);
    textoPreencha_ = QString::fromUtf16(textos->preencha);
    btOK()->setToolTip(QString::fromUtf16(textos->dicaOK));
    btPesquisar()->setToolTip(QString::fromUtf16(textos->dicaPesquisa));
    setWindowTitle(titulo_);
}

// Looks for the typed key in the current view without showing anything. A blank half returns false
// before the query is touched, which leaves an earlier result open for the dialog. Otherwise the
// query is reused, and whatever it showed is replaced by the key's row or by nothing.
bool TfrmAchaPar::ConfirmaParceiro()
{
    if (filcliDigitado_.trimmed().isEmpty() || codcliDigitado_.trimmed().isEmpty())
        return false;
    Query &q = dm_->qrDin_Parceiro();
    q.Close();
    TSqlAdd sql(q);
    const bool provedor = visao_ == u"TV_PVD"_s;
    sql.Add(provedor ? u"SELECT FILCLI,CODCLI,TIPPAR,NOMCLI,ULTNOM"_s : u"SELECT DISTINCT FILCLI,CODCLI,NOMCLI,ULTNOM "_s);
    sql.Add(u"FROM "_s + visao_);
    sql.Add(u" WHERE FILCLI = :FILCLI"_s);
    sql.Add(u"   AND CODCLI = :CODCLI"_s);
    // The type narrows the search only on the provider view and only when given. The same flag
    // guards the parameter below, which exists only if its line was added.
    const bool tipo = provedor && !tipparDigitado_.trimmed().isEmpty();
    sql.AddIf(u"   AND TIPPAR = :TIPPAR"_s, tipo);
    q.ParamByName(u"FILCLI"_s).SetAsString(filcliDigitado_);
    q.ParamByName(u"CODCLI"_s).SetAsString(codcliDigitado_);
    if (tipo)
        q.ParamByName(u"TIPPAR"_s).SetAsString(tipparDigitado_.trimmed());
    q.Open();
    if (q.IsEmpty())
        return false;
    // the found key is the choice (read by callers through ObtemPKParceiro)
    filcliEscolhido_ = filcliDigitado_;
    codcliEscolhido_ = codcliDigitado_;
    return true;
}

// Picks one type for a partner that may have several: with rows 'F' and 'T', MIN gives 'F'. It
// uses the separate command query, so the result and its current row stay as they are. The view
// name is joined into the text, so it must be a known view and never typed text.
QString TfrmAchaPar::ObtemTipoParceiro(const QString &filcli, const QString &codcli, const QString &visao)
{
    Query &q = dm_->qrDin_Comando();
    q.Close();
    TSqlAdd sql(q);
    sql.Add(u"SELECT MIN(TIPPAR) AS TIPPAR "_s);
    sql.Add(u"  FROM "_s + visao);
    sql.Add(u" WHERE FILCLI = :FILCLI"_s);
    sql.Add(u"   AND CODCLI = :CODCLI"_s);
    q.ParamByName(u"FILCLI"_s).SetAsString(filcli);
    q.ParamByName(u"CODCLI"_s).SetAsString(codcli);
    q.Open();
    // MIN without GROUP BY yields one row even when no partner matches; the type in that row is
    // then NULL.
    const QString tipo = q.IsEmpty() ? QString() : q.FieldByName(u"TIPPAR"_s).AsString();
    q.Close();
    return tipo;
}

// For the user ANA and the group gb_TipPar the name is "_frmAchaParANAgb_TipPar", so each user
// keeps separate filters.
QString TfrmAchaPar::Secao(const QString &grupo) const { return kSecao + apelido_ + grupo; }

// Brings the dialog to its starting state before each showing: this user's saved boxes and period,
// the first page, and category names and lists read afresh. The text boxes are not reset, so they
// keep what was typed last.
void TfrmAchaPar::PreparaFiltros()
{
    bt_Novo_->setVisible(false);
    // Has to come before the loads, because Secao uses it. Keeping a copy makes SalvaFiltros write
    // to the same sections that were read here.
    apelido_ = UsuarioApelido;
    CarregaEstado(gb_TipPar_, Secao(u"gb_TipPar"_s));
    CarregaEstado(gb_Outros_, Secao(u"gb_Outros"_s));
    CarregaEstado(gb_Periodo_, Secao(u"gb_Periodo"_s));
    Paginas()->setCurrentIndex(0);
    Query &cfg = dm_->qrCfg();
    // Closing first forces a new read of the configuration. The query then stays open for
    // ExecutaPesquisa until SalvaFiltros closes it.
    cfg.Close();
    cfg.Open();
    for (int n = 0; n < 3; ++n) {
        const QString nome = cfg.IsEmpty() ? QString() : cfg.FieldByName(u"CATEG%1"_s.arg(n + 1)).AsString();
        // A category without a configured name, or a missing configuration row, falls back to
        // "Categoria 1" to "Categoria 3".
        lb_categ_[n]->setText(nome.isEmpty() ? u"Categoria %1"_s.arg(n + 1) : nome);
    }
    // Domain list numbers in category order: the first combo is filled from list 23, the second
    // from 25 and the third from 26.
    const int listas[] = {23, 25, 26};
    for (int n = 0; n < 3; ++n) {
        // The selected value is read before the list is refilled and then looked up again by
        // value, since its position may have changed. A value that is gone gives -1, which selects
        // nothing, as does an unchecked category.
        const QString atual = ValorComboDominio(cb_categ_[n]);
        PreencheComboDominio(cb_categ_[n], listas[n]);
        const int indice = atual.isEmpty() ? -1 : cb_categ_[n]->findData(atual);
        cb_categ_[n]->setCurrentIndex(ck_categ_[n]->isChecked() ? indice : -1);
    }
    if (edNomeInicia_->isEnabled())
        edNomeInicia_->setFocus();
}

// Counterpart of PreparaFiltros; it saves the three groups loaded there. Names, documents and
// categories are not stored.
void TfrmAchaPar::SalvaFiltros()
{
    SalvaEstado(gb_TipPar_, Secao(u"gb_TipPar"_s));
    SalvaEstado(gb_Outros_, Secao(u"gb_Outros"_s));
    SalvaEstado(gb_Periodo_, Secao(u"gb_Periodo"_s));
    dm_->qrCfg().Close();
}

// Shows the dialog and turns the outcome into the typed key that Localiza hands back. A failure
// while preparing the filters is reported and counts as not found, without the dialog opening or
// any filters being saved.
bool TfrmAchaPar::MostraPesquisa()
{
    try {
        PreparaFiltros();
    } catch (const std::exception &) {
        ExibeMensagem(u"Não foi possível preparar os filtros"_s, u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    const int resultado = MostraModal();
    // Runs before the outcome is tested, so a cancelled dialog keeps the changed filters too.
    SalvaFiltros();
    if (resultado != QDialog::Accepted) {
        // a cancelled dialog leaves no choice behind
        LimpaEscolha();
        return false;
    }
    filcliDigitado_ = filcliEscolhido_;
    codcliDigitado_ = codcliEscolhido_;
    // The search result has no type column, so the provider type is looked up separately for the
    // chosen key.
    if (visao_ == u"TV_PVD"_s)
        tipparDigitado_ = ObtemTipoParceiro(filcliDigitado_, codcliDigitado_, visao_);
    return true;
}

// Common path of the lookups without a type. The two reference arguments carry the typed key in
// and the found key out, and stay unchanged when the result is false.
bool TfrmAchaPar::Localiza(QString &filcli, QString &codcli, const QString &visao, bool lembraVisao)
{
    // The form has one set of members and one query; a second lookup started while the dialog is
    // open would overwrite the first one's state, so it is refused.
    if (Exibindo())
        return false;
    // A result left from another view must not appear under this one, so it is closed when the
    // view changes. With the same view and a blank key, the dialog can open again on the previous
    // result.
    if (lembraVisao && visaoLembrada_ != visao) {
        dm_->qrDin_Parceiro().Close();
        ResultadoFechado();
        visaoLembrada_ = visao;
    }
    PreparaPesquisa(filcli, codcli, visao);
    tipparDigitado_.clear();
    // The dialog opens only when the typed key is not found, because || stops at the first true.
    const bool achou = ConfirmaParceiro() || MostraPesquisa();
    if (achou) {
        filcli = filcliDigitado_;
        codcli = codcliDigitado_;
    }
    return achou;
}

bool TfrmAchaPar::LocalizaParceiro(QString &f, QString &c) { return Localiza(f, c, u"TV_PAR"_s, true); }
bool TfrmAchaPar::LocalizaProdutor(QString &f, QString &c) { return Localiza(f, c, u"TV_MAR"_s, true); }
bool TfrmAchaPar::LocalizaFornecedor(QString &f, QString &c) { return Localiza(f, c, u"TV_FOR"_s, true); }
bool TfrmAchaPar::LocalizaTransportadora(QString &f, QString &c) { return Localiza(f, c, u"TV_TRA"_s, true); }
bool TfrmAchaPar::LocalizaIndicador(QString &f, QString &c) { return Localiza(f, c, u"TV_IND"_s, true); }
// Passes false, so a driver lookup neither closes the earlier result for a change of view nor
// alters the remembered view.
bool TfrmAchaPar::LocalizaMotorista(QString &f, QString &c) { return Localiza(f, c, u"TV_MOT"_s, false); }

// Same path as Localiza, plus the type. A key confirmed directly returns tippar as it was given; a
// choice made in the dialog returns the lowest type of that partner.
bool TfrmAchaPar::LocalizaFornecedorProvedor(QString &filcli, QString &codcli, QString &tippar)
{
    if (Exibindo())
        return false;
    const QString visao = u"TV_PVD"_s;
    if (visaoLembrada_ != visao) {
        dm_->qrDin_Parceiro().Close();
        ResultadoFechado();
        visaoLembrada_ = visao;
    }
    PreparaPesquisa(filcli, codcli, visao);
    // Set after PreparaPesquisa and before ConfirmaParceiro, which adds it to the key test when it
    // is not blank.
    tipparDigitado_ = tippar;
    const bool achou = ConfirmaParceiro() || MostraPesquisa();
    if (achou) {
        filcli = filcliDigitado_;
        codcli = codcliDigitado_;
        tippar = tipparDigitado_;
    }
    return achou;
}

// Tests the key without the dialog. It still switches the form's view and texts and reuses the
// result query; a found key can then be read through ObtemPKParceiro.
bool TfrmAchaPar::ExisteFornecedor(const QString &f, const QString &c)
{
    PreparaPesquisa(f, c, u"TV_FOR"_s);
    return ConfirmaParceiro();
}

bool TfrmAchaPar::ExisteTransportadora(const QString &f, const QString &c)
{
    PreparaPesquisa(f, c, u"TV_TRA"_s);
    return ConfirmaParceiro();
}

bool TfrmAchaPar::ExisteMotorista(const QString &f, const QString &c)
{
    PreparaPesquisa(f, c, u"TV_MOT"_s);
    return ConfirmaParceiro();
}

// Same fields as the constructor's list, with other titles and a narrower branch column: "Filial"
// with width 3 in place of "Loja" with width 4.
void TfrmAchaPar::AjustaColunasResultado()
{
    Grade()->SetSelected({
        u"FILCLI\t3\tFilial\tT"_s, u"CODCLI\t6\tCódigo\tT"_s, u"SIGNAT\t2\t \tT"_s,
        u"NOMCLI\t23\tNome/Razão Social\tT"_s, u"ULTNOM\t23\tSobrenome/Nome Fantasia\tT"_s,
        u"NOMTRA\t23\tNome de Tratamento\tT"_s, u"NUMDOC\t15\tCPF/CNPJ\tT"_s,
        u"DATNAS\t18\tNascimento/Fundação\tT"_s,
    });
    ConfiguraColunas();
}

// Checks the filters, builds the statement and opens its first page. Each refusal returns before
// the query is closed, so the result already on screen survives a rejected search.
void TfrmAchaPar::ExecutaPesquisa()
{
    // 1. type list, only on the partner view
    QStringList letras;
    // The letters come from the fixed list in the constructor, so they go into the text directly:
    // with "Produtor" and "Motorista" checked the list is ('M','O').
    for (const auto &[caixa, letra] : tipos_)
        if (caixa->isChecked())
            letras << u"'"_s + letra + u"'"_s;
    const bool filtroTipo = visao_ == u"TV_PAR"_s && !letras.isEmpty();
    const QString listaTipos = u"("_s + letras.join(u',') + u")"_s;

    // 2. sales period
    const bool periodo = ch_Cliente_->isChecked() && !DataEmBranco(edInicial_) && !DataEmBranco(edFinal_);
    // The period counts only with "Cliente" checked and both dates filled; with one date blank it
    // is ignored. Equal dates pass and search a single day.
    if (periodo && edInicial_->date() > edFinal_->date()) {
        ExibeMensagem(u"Data final deve ser maior que a inicial."_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    // 3. categories
    for (int n = 0; n < 3; ++n)
        if (ck_categ_[n]->isChecked() && cb_categ_[n]->currentText().isEmpty()) {
            ExibeMensagem(u"Selecione uma categoria"_s, u"Aviso"_s, TipoMensagem::Aviso);
            return;
        }
    // 4. some condition
    const QString nomeInicia = edNomeInicia_->text(), nomeContem = edNomeContem_->text();
    const QString doc = edDocPar_->text();
    // A checked category is a condition by itself, since the loop above already required a value
    // for it.
    const bool algumaCategoria = ck_categ_[0]->isChecked() || ck_categ_[1]->isChecked() || ck_categ_[2]->isChecked();
    // Prospects, spouse, contacts and active state do not count here: they only adjust a search
    // that has some other condition. The type boxes count only on the partner view, through
    // filtroTipo.
    if (QString(nomeInicia + nomeContem + doc).trimmed().isEmpty()
        && QString(edSobreInicia_->text() + edSobreContem_->text()).trimmed().isEmpty()
        && QString(edNomeTratInicia_->text() + edNomeTratContem_->text()).trimmed().isEmpty()
        && ed_fone_->text().trimmed().isEmpty() && ed_codext_->text().trimmed().isEmpty()
        && ed_placa_->text().trimmed().isEmpty() && !filtroTipo && !ch_Cliente_->isChecked() && !algumaCategoria
        && !ch_Usuario_->isChecked()) {
        ExibeMensagem(textoPreencha_, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    // 5. joined name and surname
    Query &cfg = dm_->qrCfg();
    if (!cfg.Active())
        cfg.Open();
    // When set, first name and surname are searched as one text too, so "MARIA SILVA" can match
    // MARIA in BUSCA1 followed by SILVA in BUSCA2.
    const bool uneNome = !cfg.IsEmpty() && cfg.FieldByName(u"UNE_NOME_SOBRENOME"_s).AsString() == u"T"_s;
    // 6. slow search
    const bool curtos = nomeInicia.trimmed().size() < 3 && edSobreInicia_->text().trimmed().size() < 3
                        && edNomeTratInicia_->text().trimmed().size() < 3 && doc.trimmed().isEmpty();
    // Spouses and contacts also ask for confirmation, unless a type filter narrows the search. For
    // length, one "starts with" box of three characters is enough: "AN" as name with "SIL" as
    // surname is not short. Text in the "contains" boxes does not count, so a search by those
    // alone asks first.
    const bool pessoas = !curtos && (ch_Conjuge_->isChecked() || ch_Contato_->isChecked()) && !filtroTipo;
    // The question is asked only if one of the two flags is set; the answer 7 gives up the search
    // and keeps the current result.
    if ((curtos || pessoas)
        && ExibeMensagem(u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, titulo_,
                         TipoMensagem::Pergunta) == 7)
        return;
    // 7. first words
    const QString palavraInicia = PrimeiraPalavra(nomeInicia);
    const QString palavraContem = PrimeiraPalavra(nomeContem);

    // 8. the statement; typed values are bound, so a search of the same shape runs the
    // statement the server has already planned
    Query &q = dm_->qrDin_Parceiro();
    q.Close();
    ResultadoFechado();
    TextoComValores sql;
    // the people found (each once), a page at a time
    sql.Add(u"SELECT * FROM ("_s);
    // DISTINCT is needed because the joins below can repeat a person, for example once for each
    // sale or address. The key stays in the first two columns, where TomaEscolha reads it.
    sql.Add(u"SELECT DISTINCT PES.FILCLI,PES.CODCLI,TAB.SIGNAT,PES.NOMCLI,PES.ULTNOM,PES.NOMTRA,PES.NUMDOC,PES.DATNAS "_s);
    sql.Add(u"  FROM TV_PES PES INNER JOIN "_s + visao_ + u" TAB ON PES.FILCLI = TAB.FILCLI"_s);
    sql.Add(u"AND PES.CODCLI = TAB.CODCLI"_s);
    // The optional joins are inner joins, so each is also a filter: "Usuário" keeps only partners
    // with a user row, and "Cliente" only those with a sale, even without a period.
    if (ch_Usuario_->isChecked()) {
        sql.Add(u"INNER JOIN TT_USU USU ON TAB.FILCLI = USU.FILCLI"_s);
        sql.Add(u"AND TAB.CODCLI = USU.CODCLI"_s);
    }
    if (filtroTipo) {
        sql.Add(u"INNER JOIN TT_REL REL ON TAB.FILCLI = REL.FILPAR"_s);
        sql.Add(u"AND TAB.CODCLI = REL.CODPAR"_s);
    }
    if (ch_Cliente_->isChecked()) {
        sql.Add(u"INNER JOIN TT_VEN VEN ON TAB.FILCLI = VEN.FILCLI"_s);
        sql.Add(u"AND TAB.CODCLI = VEN.CODCLI"_s);
    }
    if (!doc.isEmpty()) {
        sql.Add(u"INNER JOIN TT_END ENDE ON TAB.FILCLI = ENDE.FILCLI"_s);
        sql.Add(u"AND TAB.CODCLI = ENDE.CODCLI"_s);
    }
    // A condition that is always true lets each optional filter start with AND, whichever of them
    // comes first.
    sql.Add(u" WHERE 1=1"_s);
    if (!nomeInicia.trimmed().isEmpty()) {
        if (!uneNome) {
            sql.Add(u"   AND PES.BUSCA1 LIKE "_s + sql.Valor(u"NOMEINICIA"_s, Inicia(nomeInicia)));
        } else {
            // Both tests must hold. For "MARIA SILVA", BUSCA1 has to start with "MARIA" and the
            // joined text with "MARIA SILVA". COALESCE keeps a missing surname from turning the
            // joined text into NULL.
            sql.Add(u"   AND PES.BUSCA1 LIKE "_s + sql.Valor(u"PALAVRAINICIA"_s, Inicia(palavraInicia)));
            sql.Add(u"   AND COALESCE(PES.BUSCA1,'')||' '||COALESCE(PES.BUSCA2,'') LIKE "_s
                    + sql.Valor(u"NOMEINICIA"_s, Inicia(nomeInicia)));
        }
    }
    if (!nomeContem.isEmpty()) {
        if (!uneNome) {
            sql.Add(u"   AND PES.BUSCA1 LIKE "_s + sql.Valor(u"NOMECONTEM"_s, Contem(nomeContem)));
        } else {
            // Here one test is enough: the first word inside BUSCA1, or the whole text inside the
            // joined names. The bracket opened on this line closes after the second test and keeps
            // the OR from reaching the other filters.
            sql.Add(u"   AND (PES.BUSCA1 LIKE "_s + sql.Valor(u"PALAVRACONTEM"_s, Contem(palavraContem)));
            sql.Add(u"   OR COALESCE(PES.BUSCA1,'')||' '||COALESCE(PES.BUSCA2,'') LIKE "_s
                    + sql.Valor(u"NOMECONTEM"_s, Contem(nomeContem)) + u")"_s);
        }
    }
    sql.AddIf(u"   AND PES.BUSCA2 LIKE "_s + sql.Valor(u"SOBREINICIA"_s, Inicia(edSobreInicia_->text())),
              !edSobreInicia_->text().isEmpty());
    sql.AddIf(u"   AND PES.BUSCA2 LIKE "_s + sql.Valor(u"SOBRECONTEM"_s, Contem(edSobreContem_->text())),
              !edSobreContem_->text().isEmpty());
    sql.AddIf(u"   AND PES.BUSCA3 LIKE "_s + sql.Valor(u"TRATINICIA"_s, Inicia(edNomeTratInicia_->text())),
              !edNomeTratInicia_->text().isEmpty());
    sql.AddIf(u"   AND PES.BUSCA3 LIKE "_s + sql.Valor(u"TRATCONTEM"_s, Contem(edNomeTratContem_->text())),
              !edNomeTratContem_->text().isEmpty());
    sql.AddIf(u"   AND PES.NUMDOC like  "_s + sql.Valor(u"NUMDOC"_s, doc.trimmed() + u'%') + u" "_s, !doc.isEmpty());
    sql.AddIf(u"   AND TAB.PP_FLG =    'T' "_s, ch_Prospect_->isChecked());
    // REL, and likewise VEN in the period and ENDE in the document test, exist only if joined
    // above. Each of these conditions therefore has to depend on the same flag as its join, or on
    // a stricter one.
    sql.AddIf(u"   AND REL.TIPPAR IN "_s + listaTipos, filtroTipo);
    // Spouse and contact rows are recognised by a text inside the name and are left out unless
    // their box is checked.
    sql.AddIf(u"   AND PES.NOMCLI NOT LIKE '%Conjuge de:%'"_s, !ch_Conjuge_->isChecked());
    sql.AddIf(u"   AND PES.NOMCLI NOT LIKE '%Contato de:%'"_s, !ch_Contato_->isChecked());
    if (periodo)
        sql.Add(u"   AND "_s + FiltroPeriodo(u"VEN.DATHOR"_s, edInicial_->date(), edFinal_->date()));
    sql.AddIf(u"   AND PES.SIGNAT >= 0"_s, rbAtivos_->isChecked());
    sql.AddIf(u"   AND PES.SIGNAT  < 0"_s, rbDesativados_->isChecked());
    // Accepts the person row only if its document is the partner's own or that of one of the
    // partner's addresses.
    sql.AddIf(u"   AND (PES.NUMDOC = TAB.NUMDOC OR PES.NUMDOC = ENDE.NUMDOC)"_s, !doc.isEmpty());
    const QString fone = ed_fone_->text();
    if (!fone.isEmpty()) {
        // One bound value, used three times below. "3456" is found anywhere in the number.
        const QString padrao = sql.Valor(u"FONE"_s, Contem(fone));
        sql.Add(u"   AND (PES.FILCLI,PES.CODCLI) IN (SELECT FILCLI,CODCLI"_s);
        // Four tables are brought to the same three columns before the test. Where a table lacks a
        // column, a typed NULL holds its place so the UNION ALL branches agree in count and type.
        // The inner name TAB hides the outer one only inside this subquery.
        sql.Add(u"  FROM (SELECT FILCLI,CODCLI,TELCON AS FONCLI,CELCON AS CELCLI,CAST(NULL AS VARCHAR(20)) AS FAXCLI FROM TT_CLI"_s);
        sql.Add(u"        UNION ALL"_s);
        sql.Add(u"        SELECT FILCLI,CODCLI,NUMFON,CAST(NULL AS VARCHAR(20)),NUMFAX FROM TT_END"_s);
        sql.Add(u"        UNION ALL"_s);
        sql.Add(u"        SELECT FILCLI,CODCLI,TELCON,NUMCEL,NUMTEL FROM TT_SPC"_s);
        sql.Add(u"        UNION ALL"_s);
        sql.Add(u"        SELECT FILCLI,CODCLI,TELCON,CELCON,NUMFAX FROM TT_CON) TAB"_s);
        sql.Add(u"WHERE (FONCLI LIKE "_s + padrao);
        sql.Add(u"OR  CELCLI LIKE "_s + padrao);
        sql.Add(u"OR  FAXCLI LIKE "_s + padrao + u" ))"_s);
    }
    const QString codext = ed_codext_->text();
    if (!codext.isEmpty()) {
        sql.Add(u"   AND (PES.FILCLI, PES.CODCLI) IN (SELECT FILCLI, CODCLI  "_s);
        sql.Add(u"FROM TT_CLI"_s);
        sql.Add(u"WHERE CODEXT LIKE "_s + sql.Valor(u"CODEXT"_s, Contem(codext)) + u")"_s);
    }
    if (!ed_placa_->text().trimmed().isEmpty()) {
        sql.Add(u"   AND EXISTS  (SELECT VEI.FILCLI, VEI.CODCLI  "_s);
        sql.Add(u"FROM TT_VEI VEI"_s);
        // Plates are compared by equality, unlike the phone and the external code, so part of a
        // plate finds nothing. EXISTS avoids a repeated row for a partner with several vehicles.
        sql.Add(u"WHERE VEI.PLACAS = "_s + sql.Valor(u"PLACAS"_s, ed_placa_->text()));
        sql.Add(u"AND VEI.FILCLI = PES.FILCLI "_s);
        sql.Add(u"AND VEI.CODCLI = PES.CODCLI) "_s);
    }
    for (int n = 0; n < 3; ++n) {
        bool numero = false;
        // The category goes into the text as a number, so a value that does not convert adds no
        // condition. Code 12 in the first combo gives "TAB.CATEG1 = 12".
        const int codigo = ValorComboDominio(cb_categ_[n]).toInt(&numero);
        sql.AddIf(u"   AND TAB.CATEG%1 = %2"_s.arg(n + 1).arg(codigo), ck_categ_[n]->isChecked() && numero);
    }
    // the order made total by the key and the other columns (a partner and its spouse or
    // contacts share the key), read a page at a time after the last row read
    OrdemPaginada ordem;
    ordem.Por(u"PES.NOMCLI"_s, u"NOMCLI"_s, u"''"_s)
        .Por(u"PES.ULTNOM"_s, u"ULTNOM"_s, u"''"_s)
        .Por(u"PES.NUMDOC"_s, u"NUMDOC"_s, u"''"_s)
        .Por(u"PES.FILCLI"_s, u"FILCLI"_s)
        .Por(u"PES.CODCLI"_s, u"CODCLI"_s)
        .Por(u"PES.NOMTRA"_s, u"NOMTRA"_s, u"''"_s)
        .Por(u"PES.DATNAS"_s, u"DATNAS"_s, u"'-infinity'"_s)
        .Por(u"PES.SIGNAT"_s, u"SIGNAT"_s, u"0"_s);
    // The subquery takes the alias PES again, so the PES. expressions in the order above now refer
    // to its columns. Paging then works on the distinct people and not on the joined rows.
    sql.Add(u") PES"_s);
    // The position condition and ORDER BY have to come from the same ordem; if they differed,
    // pages would skip or repeat people.
    sql.Add(u" WHERE "_s + ordem.Apos());
    sql.Add(u" ORDER BY "_s + ordem.Expressoes());
    sql.Add(LimitePagina());
    sql.Aplica(q);

    // 9. open
    AjustaColunasResultado();
    // 10. the result: the first page at once, the others as the grid reaches them
    AbreResultadoPaginado(q, ordem, textoSemResultado_);
}

// Drops unwanted characters before the edit receives them: non-digits in the phone, with a beep,
// and apostrophes in the external code, silently. Returning true swallows the key.
bool TfrmAchaPar::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && (objeto == ed_fone_ || objeto == ed_codext_)) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString texto = tecla->text();
        // Keys without printable text, such as arrows, Backspace and Enter, go on to the base
        // class, which handles the dialog's keys.
        if (!texto.isEmpty() && texto.at(0).isPrint()) {
            const QChar ch = texto.at(0);
            if (objeto == ed_fone_ && !ch.isDigit()) {
                QApplication::beep();
                return true;
            }
            if (objeto == ed_codext_ && ch == u'\'')
                return true;
        }
    }
    return TfrmLocalizador::eventFilter(objeto, evento);
}

// Registers a creation function under a name for each lookup's data module and form; nothing is
// created here. The owner or parent passed in at creation goes to the new object. A new lookup
// needs a pair of entries of its own.
void RegistraFormulariosLocalizadores()
{
    RegistraObjeto(u"dmAchaPar"_s, [](QObject *owner) { return new TdmAchaPar(owner); });
    RegistraFormulario(u"frmAchaPar"_s, [](QWidget *parent) { return new TfrmAchaPar(parent); });
    RegistraObjeto(u"dmAchaCom"_s, [](QObject *owner) { return new TdmAchaCom(owner); });
    RegistraFormulario(u"frmAchaCom"_s, [](QWidget *parent) { return new TfrmAchaCom(parent); });
    RegistraObjeto(u"dmAchaSimilar"_s, [](QObject *owner) { return new TdmAchaSimilar(owner); });
    RegistraFormulario(u"FrmAchaSimilar"_s, [](QWidget *parent) { return new TFrmAchaSimilar(parent); });
    RegistraObjeto(u"dmlccla"_s, [](QObject *owner) { return new Tdmlccla(owner); });
    RegistraFormulario(u"frmlccla"_s, [](QWidget *parent) { return new Tfrmlccla(parent); });
    RegistraObjeto(u"dmAchaGra"_s, [](QObject *owner) { return new TdmAchaGra(owner); });
    RegistraFormulario(u"frmAchaGra"_s, [](QWidget *parent) { return new TfrmAchaGra(parent); });
    RegistraObjeto(u"dmBuscaProdRef"_s, [](QObject *owner) { return new TdmBuscaProdRef(owner); });
    RegistraFormulario(u"FrmBuscaProdRef"_s, [](QWidget *parent) { return new TFrmBuscaProdRef(parent); });
    RegistraObjeto(u"dmAchaRef"_s, [](QObject *owner) { return new TdmAchaRef(owner); });
    RegistraFormulario(u"frmAchaRef"_s, [](QWidget *parent) { return new TfrmAchaRef(parent); });
    RegistraObjeto(u"dmAchaPro"_s, [](QObject *owner) { return new TdmAchaPro(owner); });
    RegistraFormulario(u"frmAchaPro"_s, [](QWidget *parent) { return new TfrmAchaPro(parent); });
    RegistraObjeto(u"dmAchaOrd"_s, [](QObject *owner) { return new TdmAchaOrd(owner); });
    RegistraFormulario(u"frmAchaOrd"_s, [](QWidget *parent) { return new TfrmAchaOrd(parent); });
    RegistraObjeto(u"dmAchaLot"_s, [](QObject *owner) { return new TdmAchaLot(owner); });
    RegistraFormulario(u"frmAchaLot"_s, [](QWidget *parent) { return new TfrmAchaLot(parent); });
    RegistraObjeto(u"dmLocalizaNF"_s, [](QObject *owner) { return new TdmLocalizaNF(owner); });
    RegistraFormulario(u"frmLocalizaNF"_s, [](QWidget *parent) { return new TfrmLocalizaNF(parent); });
}
