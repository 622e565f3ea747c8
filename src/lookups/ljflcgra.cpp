/*
 * Finds a grade item from a typed code or through a dialog of filters, and hands back its
 * reference, its key or a list of marked references. LocalizaGrade first looks the code up
 * directly and opens the dialog when that does not settle on one item; SelecionaGrades goes to the
 * dialog with multiple selection on. Both show it through Mostra, which puts AoMostrar before the
 * modal run and AoFechar after it. In the dialog, ExecutaPesquisa has Valida check the filters,
 * turns them into one paged statement and opens it on qrDin_Grade of the data module, the result
 * that the grid, the choice and the stock and lot panels share. The options an entry stores in the
 * form must be set before the search, which reads them from there.
 */
#include "lookups/ljflcgra.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_saldos.h"
#include "foundation/ljusqlad.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljflccla.h"
#include "lookups/ljflcsim.h"
#include "lookups/ljflotpsq.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stoppable.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/verticalscroll.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// Set by the constructor to the newest form and cleared by the destructor when it still points to
// that form, so it is null whenever no form has taken the place.
TfrmAchaGra *frmAchaGra = nullptr;

namespace {

// Also the title put back on the window at each LocalizaGrade and at each close.
const QString kTitulo = u"Pesquisa grade"_s;

// The sort choices: the columns of each (expression of the view, result field, the blank of a
// null), and how many of them lead the index that serves the order.
struct ColunaOrdemGrade {
    // A null vazio means the column has no blank to stand for a null; OrdemDaEscolha then passes a
    // null string. The key columns below are declared that way, the text columns use '' and the
    // two order numbers use 0.
    const char16_t *expressao, *campo, *vazio;
};
const ColunaOrdemGrade kOrdemNome[] = {{u"IPR.DESMAT", u"DESMAT", u"''"}, {u"IPR.ESPMAT", u"ESPMAT", u"''"}};
const ColunaOrdemGrade kOrdemBasica[] = {{u"IPR.REFBAS", u"REFBAS", u"''"}};
const ColunaOrdemGrade kOrdemNomesGrade[] = {{u"IPR.ITEDIV", u"DIVISAO", u"''"}, {u"IPR.ITESUB", u"SUBDIVISAO", u"''"}};
const ColunaOrdemGrade kOrdemOrdensGrade[] = {{u"IPR.ORDDIV", u"ORDDIV", u"0"}, {u"IPR.ORDSUB", u"ORDSUB", u"0"}};
const ColunaOrdemGrade kOrdemReferencia[] = {{u"IPR.REFPRO", u"REFPRO", u"''"}};
// The four columns that identify one grade item. Every sort choice ends with them so that no two
// items tie; without them a page that starts after the last row read could skip or repeat items
// with equal names.
const ColunaOrdemGrade kOrdemChave[] = {{u"IPR.FILMAT", u"FILMAT", nullptr}, {u"IPR.CODMAT", u"CODMAT", nullptr},
                                   {u"IPR.CODCOR", u"CODCOR", nullptr}, {u"IPR.CODTAM", u"CODTAM", nullptr}};

// A pointer and a length over one of the static arrays above, taken from the array's own type so
// the length cannot disagree with it. The default is an empty part: a choice written with two
// parts leaves the third with n = 0, and the loop in OrdemDaEscolha passes over it.
struct ParteOrdemGrade {
    const ColunaOrdemGrade *colunas = nullptr;
    size_t n = 0;
    ParteOrdemGrade() = default;
    template <size_t N>
    constexpr ParteOrdemGrade(const ColunaOrdemGrade (&c)[N]) : colunas(c), n(N)
    {
    }
};
// One entry of the "Ordenar por" list: the text shown and up to three groups of columns, applied
// from left to right.
struct OrdemGrade {
    const char16_t *texto;
    ParteOrdemGrade partes[3];
    int indexadas;   // the leading columns of the index that walks the items in this order
};
// The position in this array is the index in the combo and the number stored in the INI file under
// "Ordena", so moving or inserting an entry changes what a stored number selects. The last figure
// counts leading columns: the first choice gives 2 for DESMAT and ESPMAT, and the last gives 5 for
// REFPRO plus the four key columns.
const OrdemGrade kOrdens[] = {
    {u"Nome do produto, Nome divisão e Nome subdivisão", {kOrdemNome, kOrdemNomesGrade, kOrdemChave}, 2},
    {u"Referência básica, Nome divisão e Nome subdivisão", {kOrdemBasica, kOrdemNomesGrade, kOrdemChave}, 1},
    {u"Nome do produto, Ordem divisão e Ordem subdivisão", {kOrdemNome, kOrdemOrdensGrade, kOrdemChave}, 2},
    {u"Referência básica, Ordem divisão e Ordem subdivisão", {kOrdemBasica, kOrdemOrdensGrade, kOrdemChave}, 1},
    {u"Referência de grade", {kOrdemReferencia, kOrdemChave}, 5},
};

// The order of a sort choice, made total by the item's key.
OrdemPaginada OrdemDaEscolha(int escolha)
{
    // The index is forced into the array: a combo with nothing chosen (-1) gives entry 0, and a 9
    // would give entry 4.
    const OrdemGrade &o = kOrdens[qBound(0, escolha, int(std::size(kOrdens)) - 1)];
    OrdemPaginada ordem;
    // The parts are flattened in order. Choice 0 gives eight columns: DESMAT, ESPMAT, DIVISAO,
    // SUBDIVISAO, FILMAT, CODMAT, CODCOR, CODTAM; choice 4 gives five, REFPRO and the key.
    for (const ParteOrdemGrade &p : o.partes)
        for (size_t i = 0; i < p.n; ++i)
            ordem.Por(QString::fromUtf16(p.colunas[i].expressao), QString::fromUtf16(p.colunas[i].campo),
                         p.colunas[i].vazio ? QString::fromUtf16(p.colunas[i].vazio) : QString());
    ordem.Indexadas(o.indexadas);
    return ordem;
}

QComboBox *Combo(const QString &nome, QWidget *pai)
{
    return Nomeado(new QComboBox(pai), nome);
}

QGroupBox *Grupo(const QString &nome, const QString &titulo, QWidget *pai)
{
    return Nomeado(new QGroupBox(titulo, pai), nome);
}

// Enabled fields take the window colour, disabled ones the button face.
void Habilita(QWidget *w, bool on, bool informacao = false)
{
    // The informacao flag swaps the colour of the enabled field for the one of a mandatory field.
    // MarcaReferencia asks for it because a ticked reference box must have its text filled.
    HabilitaCampo(w, on, informacao ? CorObrigatorio() : CorHabilitado());
}

// A price typed into a filter, read as every typed number is read (Field::TypedNumber, two
// decimals): false when nothing is typed or the reader refuses the text (its refusal, naming
// the filter by the title, in recusa).
bool Decimal(const QString &texto, double &valor, const QString &titulo = QString(), QString *recusa = nullptr)
{
    try {
        // Nothing typed comes back as a null value, with recusa left as it was, while a refused
        // text arrives as an exception. Valida relies on that difference: an empty recusa gets the
        // standard message, a filled one is shown as it is. In both cases valor keeps its earlier
        // content.
        const QVariant lido = Field::TypedNumber(texto, titulo, FieldType::BCD, 0, 0, 2);
        if (lido.isNull())
            return false;
        valor = lido.toString().toDouble();
        return true;
    } catch (const EFieldValueError &e) {
        if (recusa)
            *recusa = e.Message();
        return false;
    }
}

// How a column is compared with a typed pattern: LIKE, or "=" when the text holds none of
// LIKE's special characters (the same rows, and a comparison the server plans once for every
// value).
QString Comparacao(const QString &padrao)
{
    // The backslash counts too, because it is LIKE's escape character. "ABC" is compared with "=",
    // "ABC%" with LIKE.
    for (const QChar c : padrao)
        if (c == u'%' || c == u'_' || c == u'\\')
            return u"LIKE"_s;
    return u"="_s;
}

bool SoDigitos(const QString &codigo)
{
    // Compiled once and kept for later calls. The plus sign makes an empty text fail.
    static const QRegularExpression digitos(u"^[0-9]+$"_s);
    return digitos.match(codigo).hasMatch();
}

// The words typed, each once, in the order typed.
QStringList Palavras(const QString &texto)
{
    static const QRegularExpression branco(u"\\s+"_s);
    // Runs of blanks count as one separator and duplicates are compared with case: "tinta  azul
    // tinta" gives tinta and azul, while "Tinta tinta" keeps both.
    QStringList palavras = texto.split(branco, Qt::SkipEmptyParts);
    palavras.removeDuplicates();
    return palavras;
}

}  // namespace

// The server's guess whether the words are in so many items that walking the items in the
// search's order fills a page sooner than reading every matching item first; nothing when the
// user stopped it with Esc (it runs as the search's first statement, stoppable as the rest).
std::optional<bool> TfrmAchaGra::PalavrasComuns(const QString &grafia, const QString &palavras)
{
    // A query of its own on the form's connection, so that the estimate does not disturb the text
    // or the rows of the result query.
    Query q(&dm_->Conexao());
    q.SQL().SetText(u"SELECT produtos_nomes_comuns(CAST(:GRAFIA AS INTEGER), :PALAVRAS, CAST(:LINHAS AS INTEGER)) AS COMUNS"_s);
    q.ParamByName(u"GRAFIA"_s).SetAsString(grafia);
    q.ParamByName(u"PALAVRAS"_s).SetAsString(palavras);
    q.ParamByName(u"LINHAS"_s).SetAsInteger(kLinhasPorPagina);
    // Only the user's stop is turned into an empty answer; any other database error goes on to the
    // caller. An empty result counts as "not common", which leads to the plain form of the search.
    try {
        const WaitCursor espera;
        const StoppableRuns paravel(q);
        q.Open();
    } catch (const EStatementStopped &) {
        return std::nullopt;
    }
    return !q.IsEmpty() && q.Fields(0).AsBoolean();
}

TfrmAchaGra::TfrmAchaGra(QWidget *parent) : TfrmLocalizador(u"frmAchaGra"_s, kTitulo, parent), dm_(dmAchaGra)
{
    // The form uses the data module that already exists; when there is none it creates one with
    // itself as parent.
    if (!dm_)
        dm_ = new TdmAchaGra(this);
    // This name is part of the section that SecaoGrade builds, so changing it would leave the
    // stored column layouts behind.
    Grade()->setObjectName(u"GridItens"_s);
    btOK()->setObjectName(u"btOk"_s);
    btOK()->setText(u"   O&K"_s);

    // page "&Geral"
    pgGeral_ = new QWidget;
    pgGeral_->setObjectName(u"tsGeral"_s);
    auto *lg = new QVBoxLayout(ScrollingContents(pgGeral_));
    auto *busca = Grupo(u"gbBusca"_s, u"&Busca:"_s, pgGeral_);
    auto *lb = new QGridLayout(busca);
    CheckBoxRef_ = CaixaMarcacao(u"CheckBoxRef"_s, u"Referência Grade"_s, busca);
    ckREFBAS_ = CaixaMarcacao(u"ckREFBAS"_s, u"Referência Básica"_s, busca);
    ckREFEAN_ = CaixaMarcacao(u"ckREFEAN"_s, u"Referência Venda"_s, busca);
    ckREFFOR_ = CaixaMarcacao(u"ckREFFOR"_s, u"Ref. Fornecedor"_s, busca);
    edReferencia_ = CaixaTexto(u"edReferencia"_s, 30, Maiusculas::Nao, busca);
    edREFBAS_ = CaixaTexto(u"edREFBAS"_s, 20, Maiusculas::Nao, busca);
    edREFBAS_->setToolTip(u"Utilize o sinal % para indicar referência parcial"_s);
    edREFEAN_ = CaixaTexto(u"edREFEAN"_s, 20, Maiusculas::Nao, busca);
    edREFFOR_ = CaixaTexto(u"edREFFOR"_s, 30, Maiusculas::Nao, busca);
    int linha = 0;
    // The four reference boxes are handled apart from the other filters because they exclude one
    // another; MarcaReferencia does that. The fields start disabled to agree with boxes that start
    // unticked.
    for (auto [caixa, edicao] : {std::pair{CheckBoxRef_, edReferencia_}, std::pair{ckREFBAS_, edREFBAS_},
                                 std::pair{ckREFEAN_, edREFEAN_}, std::pair{ckREFFOR_, edREFFOR_}}) {
        lb->addWidget(caixa, linha, 0);
        lb->addWidget(edicao, linha++, 1);
        Habilita(edicao, false);
        QCheckBox *c = caixa;
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) { MarcaReferencia(c, on); });
    }
    ckAtivos_ = CaixaMarcacao(u"ckAtivos"_s, u"Desconsidera produtos desativados"_s, busca);
    ckAtivos_->setChecked(true);
    lb->addWidget(ckAtivos_, linha++, 0, 1, 2);
    lg->addWidget(busca);

    // Lays out two captioned fields, one above the other, for the groups that hold a pair of
    // texts.
    auto par = [&](QGroupBox *g, QLineEdit *a, const QString &ra, QLineEdit *b, const QString &rb) {
        auto *l = new QGridLayout(g);
        l->addWidget(new QLabel(ra, g), 0, 0);
        l->addWidget(a, 0, 1);
        l->addWidget(new QLabel(rb, g), 1, 0);
        l->addWidget(b, 1, 1);
    };
    gbNome_ = Grupo(u"gbNome"_s, u"&Nome do produto:"_s, pgGeral_);
    edGradeInicia_ = CaixaTexto(u"edGradeInicia"_s, 30, Maiusculas::Nao, gbNome_);
    edGradeCom_ = CaixaTexto(u"edGradeCom"_s, 30, Maiusculas::Nao, gbNome_);
    par(gbNome_, edGradeInicia_, u"Inicia com"_s, edGradeCom_, u"Contém"_s);
    lg->addWidget(gbNome_);
    gbGrade_ = Grupo(u"gbGrade"_s, u"&Grade:"_s, pgGeral_);
    edDivisao_ = CaixaTexto(u"edDivisao"_s, 10, Maiusculas::Nao, gbGrade_);
    edSubdivisao_ = CaixaTexto(u"edSubdivisao"_s, 10, Maiusculas::Nao, gbGrade_);
    par(gbGrade_, edDivisao_, u"Divisão"_s, edSubdivisao_, u"Subdivisão"_s);
    lg->addWidget(gbGrade_);
    gbMarca_ = Grupo(u"gbMarca"_s, u"&Marca:"_s, pgGeral_);
    edMarIni_ = CaixaTexto(u"edMarIni"_s, 30, Maiusculas::Nao, gbMarca_);
    edMarCon_ = CaixaTexto(u"edMarCon"_s, 30, Maiusculas::Nao, gbMarca_);
    par(gbMarca_, edMarIni_, u"Inicia com"_s, edMarCon_, u"Contém"_s);
    lg->addWidget(gbMarca_);
    gbEspecificacao_ = Grupo(u"gbEspecificacao"_s, u"&Especificação:"_s, pgGeral_);
    edEspeIni_ = CaixaTexto(u"edEspeIni"_s, 30, Maiusculas::Nao, gbEspecificacao_);
    edEspeCom_ = CaixaTexto(u"edEspeCom"_s, 30, Maiusculas::Nao, gbEspecificacao_);
    par(gbEspecificacao_, edEspeIni_, u"Inicia com"_s, edEspeCom_, u"Contém"_s);
    lg->addWidget(gbEspecificacao_);
    gbPalavras_ = Grupo(u"gbPalavras"_s, u"Palavras &associadas ao produto:"_s, pgGeral_);
    auto *lp = new QHBoxLayout(gbPalavras_);
    edFonetica_ = CaixaTexto(u"edFonetica"_s, 30, Maiusculas::Nao, gbPalavras_);
    ckGrafia_ = CaixaMarcacao(u"ckGrafia"_s, u"Ignora grafia"_s, gbPalavras_);
    ckGrafia_->setChecked(true);
    lp->addWidget(edFonetica_, 1);
    lp->addWidget(ckGrafia_);
    lg->addWidget(gbPalavras_);
    auto *ordem = Grupo(u"gbOrdenar"_s, u"Ordenar por:"_s, pgGeral_);
    auto *lo = new QVBoxLayout(ordem);
    dbOrdenar_ = Combo(u"dbOrdenar"_s, ordem);
    // The entries go in without sorting, so the current index can be used directly as an index of
    // kOrdens.
    for (const auto &o : kOrdens)
        dbOrdenar_->addItem(QString::fromUtf16(o.texto));
    lo->addWidget(dbOrdenar_);
    lg->addWidget(ordem);
    lg->addStretch();
    Paginas()->addTab(pgGeral_, u"&Geral"_s);

    // page "&Outros Filtros"
    pgOutros_ = new QWidget;
    pgOutros_->setObjectName(u"tsOutros"_s);
    auto *lt = new QVBoxLayout(pgOutros_);
    gbOutros_ = Grupo(u"gbOutros"_s, u"&Outros Filtros:"_s, pgOutros_);
    auto *lf = new QGridLayout(gbOutros_);
    linha = 0;
    CheckBoxProdutor_ = CaixaMarcacao(u"CheckBoxProdutor"_s, u"Produtor"_s, gbOutros_);
    edMarcaFil_ = Combo(u"edMarcaFil"_s, gbOutros_);
    ComboDlgMarca_ = CaixaTexto(u"ComboDlgMarca"_s, 6, Maiusculas::Nao, gbOutros_);
    DBNOMMAR_ = new QLabel(gbOutros_);
    DBNOMMAR_->setObjectName(u"DBNOMMAR"_s);
    lf->addWidget(CheckBoxProdutor_, linha, 0);
    lf->addWidget(edMarcaFil_, linha, 1);
    lf->addWidget(ComboDlgMarca_, linha++, 2);
    lf->addWidget(DBNOMMAR_, linha++, 1, 1, 2);
    CheckBoxDepto_ = CaixaMarcacao(u"CheckBoxDepto"_s, u"Departamento"_s, gbOutros_);
    ComboDepto_ = Combo(u"ComboDepto"_s, gbOutros_);
    lf->addWidget(CheckBoxDepto_, linha, 0);
    lf->addWidget(ComboDepto_, linha++, 1, 1, 2);
    // The arrays count from 0 while object names, captions and database columns count from 1:
    // position 0 is CheckBoxClasse1 and IPR.CLASS1. The captions given here last until
    // PreparaFiltros puts in the configured ones.
    for (int n = 0; n < 4; ++n) {
        CheckBoxClasse_[n] = CaixaMarcacao(u"CheckBoxClasse%1"_s.arg(n + 1), QString(), gbOutros_);
        DBTextClass_[n] = new QLabel(u"%1ª Classe"_s.arg(n + 1), gbOutros_);
        DBTextClass_[n]->setObjectName(u"DBTextClass%1"_s.arg(n + 1));
        ComboClasse_[n] = Combo(u"ComboClasse%1"_s.arg(n + 1), gbOutros_);
        auto *rot = new QHBoxLayout;
        rot->addWidget(CheckBoxClasse_[n]);
        rot->addWidget(DBTextClass_[n], 1);
        lf->addLayout(rot, linha, 0);
        lf->addWidget(ComboClasse_[n], linha++, 1, 1, 2);
    }
    ck_cla_ = CaixaMarcacao(u"ck_cla"_s, u"Classificação"_s, gbOutros_);
    cb_filcla_ = Combo(u"cb_filcla"_s, gbOutros_);
    cb_seqcla_ = CaixaTexto(u"cb_seqcla"_s, 10, Maiusculas::Nao, gbOutros_);
    ed_descla_ = CaixaTexto(u"ed_descla"_s, 0, Maiusculas::Nao, gbOutros_);
    ed_descla_->setReadOnly(true);
    lf->addWidget(ck_cla_, linha, 0);
    lf->addWidget(cb_filcla_, linha, 1);
    lf->addWidget(cb_seqcla_, linha++, 2);
    lf->addWidget(ed_descla_, linha++, 1, 1, 2);
    ck_lpc_ = CaixaMarcacao(u"ck_lpc"_s, u"Prod. Controlado"_s, gbOutros_);
    cb_lpc_ = Combo(u"cb_lpc"_s, gbOutros_);
    lf->addWidget(ck_lpc_, linha, 0);
    lf->addWidget(cb_lpc_, linha++, 1, 1, 2);
    ck_ProprioTerceiro_ = CaixaMarcacao(u"ck_ProprioTerceiro"_s, u"Produção"_s, gbOutros_);
    cb_ProprioTerceiro_ = Combo(u"cb_ProprioTerceiro"_s, gbOutros_);
    // The second value is what the search compares with IPR.IIPTPR; the first is only shown.
    cb_ProprioTerceiro_->addItem(u"Produção Própria"_s, u"P"_s);
    cb_ProprioTerceiro_->addItem(u"Terceiro"_s, u"T"_s);
    // Adding an item to an empty combo makes it the current one, so the choice is taken back.
    // Valida reads a negative index as "no restriction", and an index of 0 would let an empty
    // search through.
    cb_ProprioTerceiro_->setCurrentIndex(-1);
    lf->addWidget(ck_ProprioTerceiro_, linha, 0);
    lf->addWidget(cb_ProprioTerceiro_, linha++, 1, 1, 2);
    lt->addWidget(gbOutros_);

    gbFornecedor_ = Grupo(u"gbFornecedor"_s, u"&Fornecedor:"_s, pgOutros_);
    auto *lfo = new QGridLayout(gbFornecedor_);
    ckFornecedor_ = CaixaMarcacao(u"ckFornecedor"_s, u"Código"_s, gbFornecedor_);
    edFilFor_ = Combo(u"edFilFor"_s, gbFornecedor_);
    edCodFor_ = CaixaTexto(u"edCodFor"_s, 6, Maiusculas::Nao, gbFornecedor_);
    DBNOMCLI_ = new QLabel(gbFornecedor_);
    DBNOMCLI_->setObjectName(u"DBNOMCLI"_s);
    DBULTNOM_ = new QLabel(gbFornecedor_);
    DBULTNOM_->setObjectName(u"DBULTNOM"_s);
    lfo->addWidget(ckFornecedor_, 0, 0);
    lfo->addWidget(edFilFor_, 0, 1);
    lfo->addWidget(edCodFor_, 0, 2);
    lfo->addWidget(DBNOMCLI_, 1, 1, 1, 2);
    lfo->addWidget(DBULTNOM_, 2, 1, 1, 2);
    lt->addWidget(gbFornecedor_);

    gbValor_ = Grupo(u"gbValor"_s, u"&Valor de Venda:"_s, pgOutros_);
    auto *lv = new QHBoxLayout(gbValor_);
    ckPrecoVenda_ = CaixaMarcacao(u"ckPrecoVenda"_s, QString(), gbValor_);
    edPrecoDe_ = CaixaTexto(u"edPrecoDe"_s, 16, Maiusculas::Nao, gbValor_);
    edPrecoAte_ = CaixaTexto(u"edPrecoAte"_s, 16, Maiusculas::Nao, gbValor_);
    // what is typed stays as typed: the search's check reads it (Decimal), refusing what is no price
    lv->addWidget(ckPrecoVenda_);
    lv->addWidget(new QLabel(u"De"_s, gbValor_));
    lv->addWidget(edPrecoDe_);
    lv->addWidget(new QLabel(u"Até"_s, gbValor_));
    lv->addWidget(edPrecoAte_);
    lt->addWidget(gbValor_);
    lt->addStretch();
    Paginas()->addTab(pgOutros_, u"&Outros Filtros"_s);

    // every other filter box enables its fields
    const std::pair<QCheckBox *, QList<QWidget *>> caixas[] = {
        {CheckBoxProdutor_, {edMarcaFil_, ComboDlgMarca_}},
        {CheckBoxDepto_, {ComboDepto_}},
        {CheckBoxClasse_[0], {ComboClasse_[0]}},
        {CheckBoxClasse_[1], {ComboClasse_[1]}},
        {CheckBoxClasse_[2], {ComboClasse_[2]}},
        {CheckBoxClasse_[3], {ComboClasse_[3]}},
        {ck_cla_, {cb_filcla_, cb_seqcla_}},
        {ck_lpc_, {cb_lpc_}},
        {ck_ProprioTerceiro_, {cb_ProprioTerceiro_}},
        {ckFornecedor_, {edFilFor_, edCodFor_}},
        {ckPrecoVenda_, {edPrecoDe_, edPrecoAte_}},
    };
    // The boxes start unticked, so their fields are disabled here by hand; the handler runs on
    // later changes only.
    for (const auto &[caixa, campos] : caixas) {
        for (QWidget *w : campos)
            Habilita(w, false);
        // Unticking the department or a class also drops its choice, because ExecutaPesquisa adds
        // those conditions from the combo's value alone. The other filters in this list have their
        // box tested in the search, so their values may stay for the next tick.
        const bool limpa = caixa == CheckBoxDepto_ || caixa->objectName().startsWith(u"CheckBoxClasse"_s);
        // The handler outlives the local array, so it captures this copy of the list instead of a
        // reference into it.
        const QList<QWidget *> lista = campos;
        connect(caixa, &QCheckBox::toggled, this, [lista, limpa](bool on) {
            for (QWidget *w : lista) {
                Habilita(w, on);
                if (!on && limpa)
                    if (auto *c = qobject_cast<QComboBox *>(w))
                        c->setCurrentIndex(-1);
            }
        });
    }
    // These run when the user presses Enter in the field or leaves it, and complete the code and
    // the name shown next to it.
    connect(ComboDlgMarca_, &QLineEdit::editingFinished, this, [this] { SaiProdutor(); });
    connect(edCodFor_, &QLineEdit::editingFinished, this, [this] { SaiFornecedor(); });
    connect(cb_seqcla_, &QLineEdit::editingFinished, this, [this] { SaiClassificacao(); });

    // result side: the grid above the stock and lot panels
    auto *externo = qobject_cast<QSplitter *>(Grade()->parentWidget());
    auto *st_Saldo = new QSplitter(Qt::Vertical);
    st_Saldo->setObjectName(u"st_Saldo"_s);
    if (externo)
        externo->replaceWidget(externo->indexOf(Grade()), st_Saldo);
    st_Saldo->addWidget(Grade());
    pn_Saldo_ = new QWidget(st_Saldo);
    pn_Saldo_->setObjectName(u"pn_Saldo"_s);
    auto *ls = new QVBoxLayout(pn_Saldo_);
    ls->setContentsMargins(0, 0, 0, 0);
    gd_Saldo_ = new DBGrid(pn_Saldo_);
    gd_Saldo_->setObjectName(u"gd_Saldo"_s);
    gd_Saldo_->SetReadOnly(true);
    ls->addWidget(gd_Saldo_);
    pLote_ = new QWidget(st_Saldo);
    pLote_->setObjectName(u"pLote"_s);
    auto *ll = new QVBoxLayout(pLote_);
    ll->setContentsMargins(0, 0, 0, 0);
    freLotes1_ = new TfreLotes(dm_->Conexao(), pLote_);
    freLotes1_->setObjectName(u"freLotes1"_s);
    ll->addWidget(freLotes1_);
    st_Saldo->addWidget(pn_Saldo_);
    st_Saldo->addWidget(pLote_);
    st_Saldo->setStretchFactor(0, 1);
    // Both panels start hidden, and AtualizaPaineis reads no stock or lot while they are.
    pn_Saldo_->setVisible(false);
    pLote_->setVisible(false);

    auto *rodape = new QHBoxLayout;
    auto botao = [this](const QString &nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        // In a dialog Enter can press an auto-default button that has the focus; switching this
        // off keeps Enter for the search and the choice.
        b->setAutoDefault(false);
        return b;
    };
    bt_MostraSaldo_ = botao(u"bt_MostraSaldo"_s, u"Saldo de Estoque"_s);
    bt_MostraLote_ = botao(u"bt_MostraLote"_s, u"Lotes"_s);
    // The buttons are checkable to show whether their panel is open, and stay disabled until a
    // search brings rows.
    for (QPushButton *b : {bt_MostraSaldo_, bt_MostraLote_}) {
        b->setCheckable(true);
        b->setEnabled(false);
    }
    btSimilar_ = botao(u"btSimilar"_s, u"&Similar"_s);
    btSimilar_->setEnabled(false);
    btCancelar_ = botao(u"btCancelar"_s, u"&Cancelar"_s);
    btCancelar_->setEnabled(false);
    rodape->addWidget(bt_MostraSaldo_);
    rodape->addWidget(bt_MostraLote_);
    rodape->addStretch();
    rodape->addWidget(btSimilar_);
    rodape->addWidget(btCancelar_);
    if (auto *raiz = qobject_cast<QVBoxLayout *>(layout()))
        raiz->addLayout(rodape);
    connect(bt_MostraSaldo_, &QPushButton::clicked, this, [this] { AlternaSaldo(); });
    connect(bt_MostraLote_, &QPushButton::clicked, this, [this] { AlternaLote(); });
    connect(btSimilar_, &QPushButton::clicked, this, [this] { MostraSimilares(); });
    connect(btCancelar_, &QPushButton::clicked, this, [this] { CancelaPesquisa(); });

    LigaResultado(&dm_->qrDin_Grade());
    // Every move to another row refreshes the open panels, so they describe the current item.
    connect(&dm_->qrDin_Grade(), &Query::scrolled, this, [this] { AtualizaPaineis(); });
    LigaTeclas();
    DefineSetasRolam(true);
    resize(1100, 640);

    // The newest form takes over the global pointer and the program's hook. The hook captures this
    // form, which is why the destructor must remove it. Through the hook the search runs with no
    // service flag and the default options.
    frmAchaGra = this;
    LocalizadoresPrograma().LocalizaGrade = [this](QString &ref, bool uniao) {
        return LocalizaGrade(ref, false, QString(), uniao);
    };
}

TfrmAchaGra::~TfrmAchaGra()
{
    // When a newer form has replaced this one, pointer and hook belong to it and are left alone.
    // Otherwise both are cleared, since the hook would call into a destroyed form.
    if (frmAchaGra == this) {
        frmAchaGra = nullptr;
        LocalizadoresPrograma().LocalizaGrade = nullptr;
    }
}

Query *TfrmAchaGra::Resultado() const { return &dm_->qrDin_Grade(); }

QString TfrmAchaGra::TextoPesquisa() const { return dm_->qrDin_Grade().SQL().Text(); }

void TfrmAchaGra::TomaEscolha()
{
    // With multiple selection the answer is the list of marked rows, read by SelecionaGrades
    // through Marcados, so the single choice is not touched.
    if (MultiSelecao())
        return;
    Query &q = dm_->qrDin_Grade();
    // With no current row, an earlier reference is dropped so that it cannot be returned as this
    // search's choice.
    if (!q.Active() || q.IsEmpty()) {
        escolhida_.clear();
        return;
    }
    escolhida_ = q.FieldByName(u"REFPRO"_s).AsString();
    // The similar search starts from escolhida_, so its button is enabled once there is one.
    btSimilar_->setEnabled(true);
}

void TfrmAchaGra::LimpaEscolha() { escolhida_.clear(); }

// The grade reference stands for the row, the same field that TomaEscolha returns for a single
// choice.
QString TfrmAchaGra::ChaveLinha() const { return dm_->qrDin_Grade().FieldByName(u"REFPRO"_s).AsString(); }

// One section per user, holding the spelling option and the sort choice. AoFechar erases it whole
// before writing, so another value kept here must be written there too.
QString TfrmAchaGra::Secao() const { return u"_frmAchaGra"_s + UsuarioApelido + u"ckGrafia"_s; }

QString TfrmAchaGra::SecaoGrade(const QString &apelido) const
{
    // Single and multiple selection get separate sections, ending in False and True, because the
    // multiple one has the extra VIRTUAL column and its layout would not fit the other.
    return u"_"_s + objectName() + Grade()->objectName() + apelido + (MultiSelecao() ? u"True"_s : u"False"_s);
}

// ---------------------------------------------------------------- filters while editing

void TfrmAchaGra::MarcaReferencia(QCheckBox *caixa, bool marcada)
{
    // The last branch stands for ckREFFOR_, so a fifth reference box would need its own test here.
    QLineEdit *edicao = caixa == CheckBoxRef_ ? edReferencia_
                        : caixa == ckREFBAS_  ? edREFBAS_
                        : caixa == ckREFEAN_  ? edREFEAN_
                                              : edREFFOR_;
    Habilita(edicao, marcada, true);
    // Ticking one box unticks the others. Each untick calls this method again with marcada false;
    // that call disables the other field and unticks nothing further, so the recursion ends after
    // one level. The text of the other field stays.
    if (marcada) {
        for (QCheckBox *outra : {CheckBoxRef_, ckREFBAS_, ckREFEAN_, ckREFFOR_})
            if (outra != caixa)
                outra->setChecked(false);
        // A basic reference still combines with the other filters in the search, so what was left
        // in them is cleared and the reference starts alone. The user can fill them again
        // afterwards to narrow it.
        if (caixa == ckREFBAS_)
            LimpaCamposBasica();
        edicao->setFocus();
    }
    AtualizaGrupos();
}

void TfrmAchaGra::AtualizaGrupos()
{
    // These are the same two boxes that make mascarado false in ExecutaPesquisa, so the text
    // filters of hidden groups are left out of the search. Change the two tests together.
    const bool referencia = CheckBoxRef_->isChecked() || ckREFEAN_->isChecked();
    for (QGroupBox *g : {gbNome_, gbEspecificacao_, gbMarca_, gbGrade_, gbOutros_, gbFornecedor_, gbPalavras_, gbValor_})
        g->setVisible(!referencia);
}

void TfrmAchaGra::LimpaCamposBasica()
{
    // Clears values and names but leaves the ticks and the four reference fields as they are. For
    // a combo, index -1 means that nothing is chosen.
    for (QLineEdit *e : {edGradeInicia_, edGradeCom_, edEspeIni_, edEspeCom_, edMarIni_, edMarCon_, edDivisao_,
                         edSubdivisao_, edPrecoDe_, edPrecoAte_, edCodFor_, ComboDlgMarca_, cb_seqcla_, ed_descla_,
                         edFonetica_})
        e->clear();
    for (QComboBox *c : {edFilFor_, edMarcaFil_, cb_filcla_, ComboDepto_, ComboClasse_[0], ComboClasse_[1],
                         ComboClasse_[2], ComboClasse_[3], cb_lpc_, cb_ProprioTerceiro_})
        c->setCurrentIndex(-1);
    DBNOMMAR_->clear();
    DBNOMCLI_->clear();
    DBULTNOM_->clear();
}

void TfrmAchaGra::SaiProdutor()
{
    // The code is completed to the six positions in which the queries take it: "123" becomes three
    // blanks and 123. LocalizaProdutor receives branch and code by reference, so what it returns
    // is written back to both fields before the name is read with the same key. When it returns
    // false the fields stay as typed.
    QString filial = ValorComboDominio(edMarcaFil_);
    QString codigo = ComboDlgMarca_->text().trimmed();
    if (codigo.isEmpty())
        return;
    codigo = codigo.rightJustified(6, u' ');
    if (!LocalizaProdutor(filial, codigo))
        return;
    DefineValorComboDominio(edMarcaFil_, filial);
    ComboDlgMarca_->setText(codigo);
    Query &m = dm_->Marca();
    // The query is closed before its parameters change and then opened again, which makes it read
    // the new key.
    m.Close();
    m.ParamByName(u"FILMAR"_s).SetAsString(filial);
    m.ParamByName(u"CODMAR"_s).SetAsString(codigo);
    m.Open();
    DBNOMMAR_->setText(m.IsEmpty() ? QString() : m.FieldByName(u"NOMCLI"_s).AsString());
}

void TfrmAchaGra::SaiFornecedor()
{
    // Works like SaiProdutor on the supplier's fields: pad to six positions, locate, write the key
    // back, then read the names. An unknown key leaves both labels empty.
    QString filial = ValorComboDominio(edFilFor_);
    QString codigo = edCodFor_->text().trimmed();
    if (codigo.isEmpty())
        return;
    codigo = codigo.rightJustified(6, u' ');
    if (!LocalizaFornecedor(filial, codigo))
        return;
    DefineValorComboDominio(edFilFor_, filial);
    edCodFor_->setText(codigo);
    Query &f = dm_->Fornecedor();
    f.Close();
    f.ParamByName(u"FILCLI"_s).SetAsString(filial);
    f.ParamByName(u"CODCLI"_s).SetAsString(codigo);
    f.Open();
    DBNOMCLI_->setText(f.IsEmpty() ? QString() : f.FieldByName(u"NOMCLI"_s).AsString());
    DBULTNOM_->setText(f.IsEmpty() ? QString() : f.FieldByName(u"ULTNOM"_s).AsString());
}

void TfrmAchaGra::SaiClassificacao()
{
    // Without the classification lookup there is nothing to complete the code with, and the field
    // stays as typed.
    if (!frmlccla)
        return;
    QString filial = ValorComboDominio(cb_filcla_);
    // The sequence is padded on the left to ten positions, "42" becoming eight blanks and 42, and
    // padded again after the lookup so that field and query hold the same form. A blank field
    // turns into ten blanks, which is why Valida and the search trim it before asking whether it
    // is empty.
    QString sequen = cb_seqcla_->text().trimmed().rightJustified(10, u' ');
    frmlccla->LocalizaClassificacao(filial, sequen);
    DefineValorComboDominio(cb_filcla_, filial);
    sequen = sequen.trimmed().rightJustified(10, u' ');
    cb_seqcla_->setText(sequen);
    // The lookup's answer is not tested; the description is read again by the resulting key, so a
    // key that does not exist leaves it empty.
    Query q(&dm_->Conexao());
    TSqlAdd sql(q);
    sql.Add(u"SELECT CLA.DESCLA"_s);
    sql.Add(u"FROM TT_CLA CLA"_s);
    sql.Add(u"WHERE CLA.CODFIL = "_s + QuotedStr(filial));
    sql.Add(u"AND CLA.SEQUEN = "_s + QuotedStr(sequen));
    q.Open();
    ed_descla_->setText(q.IsEmpty() ? QString() : q.FieldByName(u"DESCLA"_s).AsString());
}

// ---------------------------------------------------------------- entries

bool TfrmAchaGra::LocalizaGrade(QString &referencia, bool flag, const QString &flgser, bool uniao, int opcoes,
                                bool excluiServicos, bool somenteServicos, const QString &usabon)
{
    // A second call while the dialog is open is refused, because it would change the options and
    // the result under the running one. The method returns true with the reference found or
    // chosen, and leaves the caller's text alone when it returns false.
    if (Exibindo())
        return false;
    // The search reads the service options from the form. They are set at every call so that
    // nothing remains from the one before.
    flag_ = flag;
    flgser_ = flgser;
    opcoes_ = opcoes;
    excluiServicos_ = excluiServicos;
    somenteServicos_ = somenteServicos;
    usabon_ = usabon;
    setWindowTitle(kTitulo);

    QString preBasica, preVenda;
    if (!referencia.trimmed().isEmpty()) {
        Query &q = dm_->qrBuscas();
        q.Close();
        TSqlAdd sql(q);
        // Each branch returns the same columns plus ORIGEM, which tells how the code matched: 1
        // grade reference, 2 basic reference, 3 barcode, 4 grade reference after conversion to
        // capitals. UNION ALL may repeat an item; the set below counts it once.
        const QString colunas = u"SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.USABON, GRA.QTDBON, GRA.REFPRO, "_s;
        sql.Add(colunas + u"1 AS ORIGEM"_s);
        sql.Add(u"FROM TT_GRA GRA"_s);
        sql.Add(u"WHERE GRA.REFPRO = :CODIGO"_s);
        // a grade reference typed in small letters: the item's reference as stored
        sql.Add(u"UNION ALL"_s);
        sql.Add(colunas + u"4 AS ORIGEM"_s);
        sql.Add(u"FROM TT_GRA GRA"_s);
        // The second test leaves out what the first branch already found. "ab1" finds AB1 here
        // with origin 4, while "AB1" finds it above with origin 1 and nothing here.
        sql.Add(u"WHERE GRA.REFPRO = UPPER(CAST(:CODIGO AS VARCHAR)) AND GRA.REFPRO <> CAST(:CODIGO AS VARCHAR)"_s);
        if (uniao) {
            sql.Add(u"UNION ALL"_s);
            sql.Add(colunas + u"2 AS ORIGEM"_s);
            sql.Add(u"FROM TT_GRA GRA INNER JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT"_s);
            sql.Add(u"AND PRO.CODMAT = GRA.CODMAT"_s);
            sql.Add(u"WHERE PRO.REFBAS = :CODIGO"_s);
            sql.Add(u"UNION ALL"_s);
            sql.Add(colunas + u"3 AS ORIGEM"_s);
            sql.Add(u"FROM TT_GRA GRA INNER JOIN TT_EAN EAN ON EAN.FILMAT = GRA.FILMAT"_s);
            sql.Add(u"AND EAN.CODMAT = GRA.CODMAT AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM"_s);
            // A barcode may be given as a pattern: with a % in the code this becomes LIKE,
            // otherwise a plain comparison.
            sql.Add(u"WHERE EAN.CODEAN %1 :CODIGO"_s.arg(Comparacao(referencia)));
            if (SoDigitos(referencia)) {
                // a barcode typed without its leading zeros, or as a GTIN-14
                sql.Add(u"UNION ALL"_s);
                sql.Add(colunas + u"3 AS ORIGEM"_s);
                sql.Add(u"FROM TT_GRA GRA INNER JOIN TT_EAN EAN ON EAN.FILMAT = GRA.FILMAT"_s);
                sql.Add(u"AND EAN.CODMAT = GRA.CODMAT AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM"_s);
                // Zeros are removed from the left on both sides, so a typed 789 finds a stored
                // 000789. The inequality excludes the barcodes equal to the typed text, which the
                // branch above returns.
                sql.Add(u"WHERE LTRIM(EAN.CODEAN, '0') = LTRIM(CAST(:CODIGO AS VARCHAR), '0') AND EAN.CODEAN <> CAST(:CODIGO AS VARCHAR)"_s);
            }
        }
        // One value serves every place where the statement names :CODIGO, however many branches
        // were added.
        q.ParamByName(u"CODIGO"_s).SetAsString(referencia);
        q.Open();
        if (!q.IsEmpty()) {
            // the distinct items found, and how the code matched
            QSet<QString> itens;
            bool basica = false, venda = false, maiusculas = false;
            QString refpro;
            for (q.First(); !q.Eof(); q.Next()) {
                // The bars keep colour and size apart: colour 1 with size 23 gives "1|23" and
                // colour 12 with size 3 gives "12|3", which would be the same text without them.
                itens.insert(q.FieldByName(u"FILMAT"_s).AsString() + q.FieldByName(u"CODMAT"_s).AsString() + u'|'
                             + q.FieldByName(u"CODCOR"_s).AsString() + u'|' + q.FieldByName(u"CODTAM"_s).AsString());
                // Holds the reference of the last row read. It is used only when all rows are the
                // same item, so it does not matter which row that was.
                refpro = q.FieldByName(u"REFPRO"_s).AsString();
                // The numbers written as ORIGEM in the statement must stay equal to the values of
                // this enumeration.
                const int origem = q.FieldByName(u"ORIGEM"_s).AsInteger();
                basica = basica || origem == int(Origem::Basica);
                venda = venda || origem == int(Origem::Barras);
                maiusculas = maiusculas || origem == int(Origem::Maiusculas);
            }
            q.Close();
            if (itens.size() == 1) {
                // a grade reference stays as typed; a basic reference, a barcode or a reference
                // in small letters gives the item's
                if (basica || venda || maiusculas)
                    referencia = refpro;
                return true;
            }
            // When some item matched by basic reference the dialog opens with that filter, even if
            // a barcode matched as well. Otherwise the code goes to the sale reference filter.
            if (basica)
                preBasica = referencia;
            else
                preVenda = referencia;
        } else {
            // A code that matches nothing is not an error: the dialog opens below with the filters
            // the user had left.
            q.Close();
        }
    }

    if (!PreparaFiltros())
        return false;
    int resultado = QDialog::Rejected;
    if (!preBasica.isEmpty() || !preVenda.isEmpty()) {
        // Several items share the code: the dialog opens on them, and the filters the user
        // had are back when the call ends, so the next call searches with them.
        const FiltrosGuardados guardados(*this);
        // The tick comes before the text because it enables the field and, for the basic
        // reference, clears the other filters. The guard above must already hold them at that
        // point.
        QCheckBox *caixa = preBasica.isEmpty() ? ckREFEAN_ : ckREFBAS_;
        caixa->setChecked(true);
        (preBasica.isEmpty() ? edREFEAN_ : edREFBAS_)->setText(preBasica.isEmpty() ? preVenda : preBasica);
        // Set before the search, since ExecutaPesquisa chooses the grid's columns by it. The
        // search runs before the dialog is shown, so the window opens with the rows in place.
        DefineMultiSelecao(false);
        ExecutaPesquisa();
        resultado = Mostra();
    } else {
        resultado = Mostra();
    }
    if (resultado != QDialog::Accepted)
        return false;
    // escolhida_ was filled by TomaEscolha, or by MostraSimilares when the user took a similar
    // item.
    referencia = escolhida_;
    return true;
}

TfrmAchaGra::FiltrosGuardados::FiltrosGuardados(TfrmAchaGra &form)
{
    // The search covers children at any depth, so a new filter placed on either page is saved
    // without a change here. The name labels are listed by hand and a new one must be added.
    // Combos are kept by position, which fits because AoMostrar refills each from the same list.
    for (QWidget *pagina : {form.pgGeral_, form.pgOutros_}) {
        for (QCheckBox *c : pagina->findChildren<QCheckBox *>())
            caixas_.append({c, c->isChecked()});
        for (QComboBox *c : pagina->findChildren<QComboBox *>())
            combos_.append({c, c->currentIndex()});
        for (QLineEdit *e : pagina->findChildren<QLineEdit *>())
            textos_.append({e, e->text()});
    }
    for (QLabel *l : {form.DBNOMMAR_, form.DBNOMCLI_, form.DBULTNOM_})
        rotulos_.append({l, l->text()});
}

// The ticks first (a tick runs its box's handler, which may clear fields), then the choices
// and the texts.
TfrmAchaGra::FiltrosGuardados::~FiltrosGuardados()
{
    // Example: if the user had the basic reference ticked, restoring that tick runs
    // LimpaCamposBasica; texts put back earlier would be wiped.
    for (const auto &[caixa, marcada] : caixas_)
        caixa->setChecked(marcada);
    for (const auto &[combo, indice] : combos_)
        combo->setCurrentIndex(indice);
    for (const auto &[edicao, texto] : textos_)
        edicao->setText(texto);
    for (const auto &[rotulo, texto] : rotulos_)
        rotulo->setText(texto);
}

bool TfrmAchaGra::ObtemChaveGrade(const QString &referencia, QString &filmat, QString &codmat, int &codcor, int &codtam)
{
    // Looks the key up without a window. The outputs are written only when a row is found, so on
    // false the caller's variables are as they were.
    if (referencia.trimmed().isEmpty())
        return false;
    Query &q = dm_->qrBuscas();
    q.Close();
    TSqlAdd sql(q);
    sql.Add(u"SELECT FILMAT,CODMAT,CODCOR,CODTAM "_s);
    sql.Add(u"FROM TT_GRA "_s);
    // as stored, else typed in small letters
    sql.Add(u"WHERE REFPRO IN (CAST(:REFPRO AS VARCHAR), UPPER(CAST(:REFPRO AS VARCHAR)))"_s);
    // False sorts before true, so the reference stored exactly as typed comes first. With both
    // "ab1" and "AB1" stored, typing "ab1" gives the first and not its capital form.
    sql.Add(u"ORDER BY REFPRO <> CAST(:REFPRO AS VARCHAR)"_s);
    q.ParamByName(u"REFPRO"_s).SetAsString(referencia);
    q.Open();
    const bool achou = !q.IsEmpty();
    if (achou) {
        filmat = q.FieldByName(u"FILMAT"_s).AsString();
        codmat = q.FieldByName(u"CODMAT"_s).AsString();
        codcor = q.FieldByName(u"CODCOR"_s).AsInteger();
        codtam = q.FieldByName(u"CODTAM"_s).AsInteger();
    }
    q.Close();
    return achou;
}

bool TfrmAchaGra::SelecionaGrades(QStringList &resultado, QStringList *, const QString &, bool flag, int opcoes,
                                  const QString &, const QString &, int, const QString &, const QString &, bool,
                                  bool excluiServicos, bool somenteServicos, const QString &filfor,
                                  const QString &codfor, const QString &)
{
    // Multiple selection has no direct lookup: the dialog opens and the marked references come
    // back in resultado. The parameters without a name in the signature have no effect.
    if (Exibindo())
        return false;
    flag_ = flag;
    opcoes_ = opcoes;
    excluiServicos_ = excluiServicos;
    somenteServicos_ = somenteServicos;
    // These two belong to LocalizaGrade; a service flag left from such a call would otherwise
    // still restrict this search.
    flgser_.clear();
    usabon_.clear();
    // The supplier is applied only when both its branch and its code are given.
    const bool comFornecedor = !filfor.isEmpty() && !codfor.isEmpty();
    if (!PreparaFiltros())
        return false;
    // The tick is set before the values because its handler enables or disables the fields. A call
    // without a supplier keeps the box off and disabled until the dialog ends, when it is enabled
    // again.
    ckFornecedor_->setChecked(comFornecedor);
    ckFornecedor_->setEnabled(comFornecedor);
    if (comFornecedor) {
        // The list must be loaded before a branch can be selected in it, as AoMostrar runs later.
        // AoMostrar refills the combo but puts the selected value back.
        PreencheComboDominio(edFilFor_, 31);
        DefineValorComboDominio(edFilFor_, filfor);
        edCodFor_->setText(codfor);
        Query &f = dm_->Fornecedor();
        f.Close();
        f.ParamByName(u"FILCLI"_s).SetAsString(filfor);
        f.ParamByName(u"CODCLI"_s).SetAsString(codfor);
        f.Open();
        DBNOMCLI_->setText(f.IsEmpty() ? QString() : f.FieldByName(u"NOMCLI"_s).AsString());
        DBULTNOM_->setText(f.IsEmpty() ? QString() : f.FieldByName(u"ULTNOM"_s).AsString());
    } else {
        edFilFor_->setCurrentIndex(-1);
        edCodFor_->clear();
    }
    DefineMultiSelecao(true);
    // The rows of an earlier search have no marking column, so the dialog starts without a result.
    dm_->qrDin_Grade().Close();
    ResultadoFechado();
    const int r = Mostra();
    // The marks are read while multiple selection is still on and the result still open; the lines
    // below undo both. A cancelled dialog empties the caller's list.
    resultado = r == QDialog::Accepted ? Marcados() : QStringList();
    DefineMultiSelecao(false);
    ckFornecedor_->setEnabled(true);
    dm_->qrDin_Grade().Close();
    ResultadoFechado();
    return r == QDialog::Accepted;
}

// The class-level boxes follow the configured class names (step 3 of the direct hit).
bool TfrmAchaGra::PreparaFiltros()
{
    try {
        Query &cfg = dm_->CFG();
        // Closed and reopened so that the class names are the ones configured now.
        cfg.Close();
        cfg.Open();
        for (int n = 0; n < 4; ++n) {
            // A class level exists when its configured size is above zero. The box of a level that
            // does not exist is disabled; with no configuration row all four are, under their
            // numbered captions.
            const bool existe = !cfg.IsEmpty() && cfg.FieldByName(u"TAMCL%1"_s.arg(n + 1)).AsInteger() > 0;
            CheckBoxClasse_[n]->setEnabled(existe);
            DBTextClass_[n]->setText(cfg.IsEmpty() ? u"%1ª Classe"_s.arg(n + 1)
                                                   : cfg.FieldByName(u"CLASS%1"_s.arg(n + 1)).AsString());
        }
    } catch (const std::exception &) {
        // Both entries give up when this returns false, so the dialog is not shown after the
        // message.
        ExibeMensagem(u"Não foi possível preparar os filtros"_s, u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    return true;
}

void TfrmAchaGra::AoMostrar()
{
    // Refills a combo while keeping its choice: the value is read first and selected again
    // afterwards, since reloading the list may change the positions.
    auto enche = [](QComboBox *c, int lista) {
        const QString atual = ValorComboDominio(c);
        try {
            PreencheComboDominio(c, lista);
        } catch (const std::exception &) {
            c->clear();   // a list this database lacks leaves its filter empty
        }
        DefineValorComboDominio(c, atual);
    };
    for (QComboBox *c : {edMarcaFil_, edFilFor_, cb_filcla_})
        enche(c, 31);
    // The list number of each class level is the level's own index, 0 to 3.
    enche(ComboDepto_, 4);
    for (int n = 0; n < 4; ++n)
        enche(ComboClasse_[n], n);
    enche(cb_lpc_, 79);
    Query &preco = dm_->qrVarPreco();
    preco.Close();
    preco.Open();
    Paginas()->setCurrentWidget(pgGeral_);
    IniFile ini(ArquivoIni());
    ckGrafia_->setChecked(ini.ReadBool(Secao(), u"Grafia"_s, true));
    // The stored number is forced into the range of existing choices: a 7 left in the INI file
    // selects entry 4.
    dbOrdenar_->setCurrentIndex(qBound(0, ini.ReadInteger(Secao(), u"Ordena"_s, 0), int(std::size(kOrdens)) - 1));
    // Until a search runs, the grid's layout is tied to the current user. ExecutaPesquisa ties it
    // to the owner that DonoLayout gives.
    Grade()->SetKeepsLayout(true, SecaoGrade(UsuarioApelido));
    PreparaFiltros();
    // Only the caption of the classification box depends on this query. If it fails or gives
    // nothing, the caption stays as it was.
    try {
        Query cla(&dm_->Conexao());
        cla.SQL() << u"SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO"_s << u"FROM TT_CFG"_s;
        cla.Open();
        if (!cla.IsEmpty() && !cla.Fields(0).AsString().isEmpty())
            ck_cla_->setText(cla.Fields(0).AsString());
    } catch (const std::exception &) {
    }
    // The result may already hold rows, as when LocalizaGrade searched before showing the dialog,
    // so the panel buttons follow it.
    const bool vazio = !dm_->qrDin_Grade().Active() || dm_->qrDin_Grade().IsEmpty();
    bt_MostraSaldo_->setEnabled(!vazio);
    bt_MostraLote_->setEnabled(!vazio);
    CheckBoxRef_->setFocus();
}

void TfrmAchaGra::AoFechar()
{
    // A layout that cannot be saved must not keep the rest of the closing from running.
    try {
        SalvaLayoutGrid(Grade());
    } catch (const std::exception &) {
    }
    IniFile ini(ArquivoIni());
    // The section is written anew, with just the two values below.
    if (ini.SectionExists(Secao()))
        ini.EraseSection(Secao());
    ini.WriteBool(Secao(), u"Grafia"_s, ckGrafia_->isChecked());
    ini.WriteInteger(Secao(), u"Ordena"_s, dbOrdenar_->currentIndex());
    setWindowTitle(kTitulo);
    dm_->qr_SaldoEstoque().Close();
    // The panels are hidden and their buttons released together, so the next opening starts with
    // both in agreement.
    for (QWidget *p : {pn_Saldo_, pLote_})
        p->setVisible(false);
    bt_MostraSaldo_->setChecked(false);
    bt_MostraLote_->setChecked(false);
    for (Query *q : {&dm_->CFG(), &dm_->Marca(), &dm_->Fornecedor(), &dm_->qrVarPreco()})
        q->Close();
}

int TfrmAchaGra::Mostra()
{
    // Both entries show the dialog through here, so preparation and closing go with every run.
    // AoFechar leaves the choice as it is, and the caller reads it afterwards.
    AoMostrar();
    const int resultado = MostraModal();
    AoFechar();
    return resultado;
}

// ---------------------------------------------------------------- search

bool TfrmAchaGra::Valida()
{
    // Reports a failed check and brings the user to the field. The page is changed before the
    // focus, because a field on a page that is not showing cannot be seen. It returns false so
    // that a check can end with it in one statement.
    auto falha = [this](const QString &texto, QWidget *pagina, QWidget *foco, bool erro) {
        ExibeMensagem(texto, erro ? u"Erro"_s : u"Aviso"_s, erro ? TipoMensagem::Erro : TipoMensagem::Aviso);
        Paginas()->setCurrentWidget(pagina);
        if (foco && foco->isEnabled())
            foco->setFocus();
        return false;
    };
    // A ticked reference box decides the whole check: with text in its field the search is
    // accepted at once, and the tests below are not made. The boxes exclude one another, so at
    // most one applies.
    const std::tuple<QCheckBox *, QLineEdit *, const char16_t *> referencias[] = {
        {CheckBoxRef_, edReferencia_, u"Entre com o código da referência"},
        {ckREFBAS_, edREFBAS_, u"Entre com o código da referência básica"},
        {ckREFEAN_, edREFEAN_, u"Entre com o código da referência de venda"},
        {ckREFFOR_, edREFFOR_, u"Entre com o código da referência fornecedor"},
    };
    for (const auto &[caixa, edicao, texto] : referencias) {
        if (!caixa->isChecked())
            continue;
        if (edicao->text().trimmed().isEmpty())
            return falha(QString::fromUtf16(texto), pgGeral_, edicao, true);
        return true;
    }
    const QString filProdutor = ValorComboDominio(edMarcaFil_), codProdutor = ComboDlgMarca_->text().trimmed();
    // Refused only when branch and code are both blank; one of them is enough to pass this test.
    if (CheckBoxProdutor_->isChecked() && filProdutor.isEmpty() && codProdutor.isEmpty())
        return falha(u"Entre com a Filial e o Produtor"_s, pgOutros_, edMarcaFil_, true);
    const QString filFor = ValorComboDominio(edFilFor_), codFor = edCodFor_->text().trimmed();
    if (ckFornecedor_->isChecked() && filFor.isEmpty() && codFor.isEmpty())
        return falha(u"Entre com a Filial e o Fornecedor"_s, pgOutros_, edFilFor_, true);
    if (ckPrecoVenda_->isChecked()) {
        double de = 0, ate = 0;
        QString recusaDe, recusaAte;
        // Both fields are read before either is judged, and the first one is reported first. The
        // reader's own refusal takes precedence over the standard text.
        const bool temDe = Decimal(edPrecoDe_->text(), de, u"Preço de venda inicial"_s, &recusaDe);
        const bool temAte = Decimal(edPrecoAte_->text(), ate, u"Preço de venda final"_s, &recusaAte);
        if (!temDe)
            return falha(recusaDe.isEmpty() ? u"Informe o preço do venda inicial."_s : recusaDe, pgOutros_, edPrecoDe_,
                         false);
        if (!temAte)
            return falha(recusaAte.isEmpty() ? u"Informe o preço do venda final."_s : recusaAte, pgOutros_, edPrecoAte_,
                         false);
        // Equal prices are accepted; 10 to 5 is refused.
        if (ate < de)
            return falha(u"O preço do venda inicial não pode ser maior que o final."_s, pgOutros_, edPrecoAte_, false);
    }
    bool algumaClasse = false;
    // A level counts as used when its box is ticked or its combo has a value.
    for (int n = 0; n < 4; ++n)
        algumaClasse = algumaClasse || CheckBoxClasse_[n]->isChecked() || !ValorComboDominio(ComboClasse_[n]).isEmpty();
    // True when nothing on the second page restricts the search. The price is not part of this
    // test; it starts the next one.
    const bool semRestricao = !CheckBoxProdutor_->isChecked() && ValorComboDominio(cb_filcla_).isEmpty()
                              && cb_seqcla_->text().trimmed().isEmpty() && !ck_cla_->isChecked()
                              && ValorComboDominio(ComboDepto_).isEmpty() && !CheckBoxDepto_->isChecked()
                              && !algumaClasse && ValorComboDominio(cb_lpc_).isEmpty() && !ckFornecedor_->isChecked()
                              && cb_ProprioTerceiro_->currentIndex() < 0;
    bool semTexto = !ckPrecoVenda_->isChecked();
    for (QLineEdit *e : {edGradeInicia_, edGradeCom_, edMarIni_, edMarCon_, edDivisao_, edSubdivisao_, edEspeIni_,
                         edEspeCom_, edREFEAN_, edFonetica_})
        semTexto = semTexto && e->text().trimmed().isEmpty();
    if (semRestricao && semTexto) {
        ExibeMensagem(u"Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa"_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        Paginas()->setCurrentWidget(pgGeral_);
        CheckBoxRef_->setFocus();
        // An open result is closed along with the refusal, so that old rows do not stay next to
        // filters that were not accepted.
        Query &q = dm_->qrDin_Grade();
        if (q.Active() && !q.IsEmpty()) {
            q.Close();
            ResultadoFechado();
        }
        return false;
    }
    // With no other restriction, a beginning of one or two characters selects a great part of the
    // items, so the user has to confirm: "AB" asks and "ABC" does not. An answer of 7 gives up the
    // search. The question may come twice, once for the name and once for the specification.
    if (semRestricao) {
        for (QLineEdit *e : {edGradeInicia_, edEspeIni_}) {
            const int n = int(e->text().trimmed().size());
            if (n >= 1 && n <= 2
                && ExibeMensagem(u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, kTitulo,
                                 TipoMensagem::Pergunta)
                       == 7)
                return false;
        }
    }
    return true;
}

void TfrmAchaGra::ExecutaPesquisa()
{
    if (!Valida())
        return;
    // False when the search goes by grade or sale reference. The text filters tested through
    // preenchido then count as empty, so text left in the hidden groups does not narrow the
    // search.
    const bool mascarado = !CheckBoxRef_->isChecked() && !ckREFEAN_->isChecked();
    auto texto = [](QLineEdit *e) { return e->text(); };
    auto preenchido = [mascarado](QLineEdit *e) { return mascarado && !e->text().trimmed().isEmpty(); };

    const QString filFor = ValorComboDominio(edFilFor_), codFor = edCodFor_->text();
    // This flag and those below are used twice, for a join and for the conditions on its table.
    // Both must use the same flag: a condition without its join would name a table the statement
    // does not have.
    const bool fornecedor = ckFornecedor_->isChecked() && !filFor.isEmpty() && !codFor.isEmpty() && mascarado;
    const bool especificacao = preenchido(edEspeIni_) || preenchido(edEspeCom_);
    const QString lpc = ValorComboDominio(cb_lpc_);
    const bool controlado = ck_lpc_->isChecked() && !lpc.isEmpty() && mascarado;
    const QString filCla = ValorComboDominio(cb_filcla_), seqCla = cb_seqcla_->text();
    const bool classificacao = ck_cla_->isChecked() && !filCla.isEmpty() && !seqCla.trimmed().isEmpty() && mascarado;
    const bool venda = ckREFEAN_->isChecked() && !edREFEAN_->text().isEmpty();
    const bool refFornecedor = ckREFFOR_->isChecked() && !edREFFOR_->text().isEmpty();
    const bool marca = preenchido(edMarIni_) || preenchido(edMarCon_);

    // words the server expects in a great many items: a page walks the items in the search's
    // order, checking each word on them, until the page is full
    const QString grafia = ckGrafia_->isChecked() ? u"1"_s : u"0"_s;
    Query &q = dm_->qrDin_Grade();
    // The old result goes first, so a search stopped by the user further down leaves the grid
    // without rows instead of with the previous ones.
    q.Close();
    ResultadoFechado();
    bool palavrasComuns = false;
    // The estimate is asked on database type 1 alone, and only when words were typed. Elsewhere
    // palavrasComuns stays false and the single branch is used.
    if (preenchido(edFonetica_) && TipoBanco() == 1) {
        const std::optional<bool> comuns = PalavrasComuns(grafia, texto(edFonetica_));
        if (!comuns)
            return;
        palavrasComuns = *comuns;
    }
    // Typed values are bound, never written into the text: a search of the same shape runs
    // the statement the server has already planned.
    TextoComValores sql;
    // each common word's pattern, the word and the spelling, as the word functions take them
    QStringList argumentosPalavras;
    if (palavrasComuns) {
        const QString valorGrafia = sql.Valor(u"GRAFIA"_s, grafia);
        int n = 0;
        // "azul 42" binds PALAVRA1 and PALAVRA2, both sharing the one GRAFIA value. Each entry
        // holds the three arguments that the word functions below take.
        for (const QString &palavra : Palavras(texto(edFonetica_))) {
            const QString valor = sql.Valor(u"PALAVRA%1"_s.arg(++n), palavra);
            argumentosPalavras << u"produtos_nomes_padrao(produtos_nomes_dobra(%1)), %1, CAST(%2 AS INTEGER) = 1"_s.arg(
                valor, valorGrafia);
        }
    }
    // The grade items the conditions select, found first from the tables their conditions
    // read, so that the most selective condition leads, with the columns those tables give;
    // then the columns looked up elsewhere, for those items only. For words in most items the
    // items come from two branches: a page walks the items in order (the other branch holds
    // nothing then), and reading every row left takes the words' items at once (the walk holds
    // nothing then).
    enum class Ramo { Unico, Caminha, Conjunto };
    // The same object gives the order of the branches, the condition for the next page and the
    // order of the final rows, so the three cannot differ.
    const OrdemPaginada ordem = OrdemDaEscolha(dbOrdenar_->currentIndex());
    // Writes the SELECT of one branch. It runs once for the single form and twice for common
    // words; the two results are joined by UNION ALL, so the column list is the same for every
    // branch.
    const auto chaves = [&](Ramo ramo) {
        // the item's key and the columns its tables give (those looked up elsewhere come later)
        sql.Add(u"SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT,"_s);
        sql.Add(u"IPR.ITEDIV, IPR.ITESUB, IPR.ORDDIV, IPR.ORDSUB, IPR.SIGNAT, IPR.REFBAS, PRE.PRECOV, IPR.FLGSER,"_s);
        sql.Add(u"IPR.USABON, IPR.QTDBON, IPR.QTDMUL, IPR.FILMAR, IPR.CODMAR, IPR.ITEMAR, IPR.TIPMAR"_s);
        if (ramo == Ramo::Conjunto) {
            // the words' keys first, in their order; then each item's row by its key, in a
            // subquery of its own, so that it is read by the key however many items the server
            // guesses the words hold
            sql.Add(u"FROM (SELECT filmat, codmat, codcor, codtam FROM produtos_nomes(:GRAFIA,%1) ORDER BY 1, 2, 3, 4) NOM"_s.arg(
                sql.Valor(u"PALAVRAS"_s, texto(edFonetica_))));
            sql.Add(u"CROSS JOIN LATERAL (SELECT * FROM TV_IPR_BUSCA ITEM WHERE ITEM.FILMAT = NOM.FILMAT AND ITEM.CODMAT = NOM.CODMAT"_s);
            // OFFSET 0 keeps the server from merging the subquery into the outer query, which
            // would let it choose another way to read the items.
            sql.Add(u"AND ITEM.CODCOR = NOM.CODCOR AND ITEM.CODTAM = NOM.CODTAM OFFSET 0) IPR"_s);
            sql.Add(u"INNER JOIN TT_PRE PRE ON PRE.FILMAT = IPR.FILMAT"_s);
        } else {
            sql.Add(u"FROM TV_IPR_BUSCA IPR INNER JOIN TT_PRE PRE ON PRE.FILMAT = IPR.FILMAT"_s);
        }
        // Completes the ON clause that both alternatives above leave open after FILMAT; a table
        // joined in between would break the statement.
        sql.Add(u"AND PRE.CODMAT = IPR.CODMAT AND PRE.CODCOR = IPR.CODCOR AND PRE.CODTAM = IPR.CODTAM"_s);
        sql.AddIf(u"LEFT OUTER JOIN TT_MAR MAR ON IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR AND IPR.ITEMAR = MAR.ITEMAR"_s,
                  marca);
        // An inner join: with a supplier chosen, items without a row for that supplier drop out.
        if (fornecedor) {
            sql.Add(u"INNER JOIN TT_PXF PXF ON IPR.FILMAT = PXF.FILMAT AND IPR.CODMAT = PXF.CODMAT"_s);
            sql.Add(u"AND IPR.CODCOR = PXF.CODCOR AND IPR.CODTAM = PXF.CODTAM"_s);
        }
        sql.AddIf(u"LEFT OUTER JOIN TT_PRO PRO ON IPR.FILMAT = PRO.FILMAT AND IPR.CODMAT = PRO.CODMAT"_s,
                  especificacao || controlado || classificacao);
        sql.AddIf(u"INNER JOIN TT_EAN EAN ON EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM"_s,
                  venda);
        sql.AddIf(u"INNER JOIN TT_REF REF ON REF.FILMAT = IPR.FILMAT AND REF.CODMAT = IPR.CODMAT AND REF.CODCOR = IPR.CODCOR AND REF.CODTAM = IPR.CODTAM"_s,
                  refFornecedor);
        if (ramo == Ramo::Caminha) {
            // whether each word is in the product's own texts or brand, checked once per product
            // walked (its colour and size are the item's: checked below)
            sql.Add(u"CROSS JOIN LATERAL (SELECT"_s);
            // One true or false column per word, PALAVRA1, PALAVRA2 and so on, with no comma after
            // the last. The list is not empty, since this branch is chosen only when the field
            // holds some text other than blanks.
            for (int i = 0; i < argumentosPalavras.size(); ++i)
                sql.Add(u"  produtos_nomes_item(%1, IPR.DESMAT, IPR.ESPMAT, IPR.FILMAR, IPR.CODMAR, IPR.ITEMAR,"
                        " NULL, NULL, '{}', '{}', (SELECT produtos_nomes_marcas(%1))) AS PALAVRA%2%3"_s
                            .arg(argumentosPalavras[i])
                            .arg(i + 1)
                            .arg(i + 1 < argumentosPalavras.size() ? u","_s : QString()));
            sql.Add(u"OFFSET 0) PAL"_s);
        }
        // Leaves out the auxiliary item of the configuration. When none is configured its fields
        // are null, and comparing with nulls alone would give neither true nor false, which would
        // reject every row. The '000' makes the first field differ for items of other branches, so
        // they pass.
        sql.Add(u"WHERE (PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM) not in"_s);
        sql.Add(u"(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX, CODCOR_AUX, CODTAM_AUX from TT_CFG)"_s);
        // the price row of the configured price table (its code is text in TT_CFG)
        sql.Add(u"AND PRE.FILPRE = (SELECT CFG.FILPRE FROM TT_CFG CFG)"_s);
        sql.Add(u"AND PRE.CODPRE = (SELECT CAST(CFG.CODPRE AS INTEGER) FROM TT_CFG CFG)"_s);
        // The arguments of AddIf are evaluated before the call, so Valor runs even for a line that
        // is not added. A name used in more than one place must therefore carry the same value in
        // all of them.
        sql.AddIf(u"AND EAN.CODEAN %1 "_s.arg(Comparacao(edREFEAN_->text())) + sql.Valor(u"CODEAN"_s, edREFEAN_->text()), venda);
        sql.AddIf(u"AND REF.REFFOR %1 "_s.arg(Comparacao(edREFFOR_->text())) + sql.Valor(u"REFFOR"_s, edREFFOR_->text()),
                  refFornecedor);
        // Narrows the supplier's reference to one supplier when that box is ticked too. It shares
        // the name CODFOR, and the value, with the supplier condition below.
        sql.AddIf(u"AND REF.CODFOR = "_s + sql.Valor(u"CODFOR"_s, codFor),
                  refFornecedor && ckFornecedor_->isChecked() && !codFor.trimmed().isEmpty());
        sql.AddIf(u"AND IPR.TIPPRO <> '1'"_s, excluiServicos_);
        sql.AddIf(u"AND IPR.TIPPRO =  '1'"_s, somenteServicos_);

        sql.AddIf(u"AND IPR.SIGNAT > 0 "_s, ckAtivos_->isChecked());
        sql.AddIf(u"AND IPR.REFPRO = "_s + sql.Valor(u"REFPRO"_s, texto(edReferencia_)), CheckBoxRef_->isChecked());
        sql.AddIf(u"AND IPR.DESMAT LIKE "_s + sql.Valor(u"NOMEINICIA"_s, texto(edGradeInicia_) + u'%'), preenchido(edGradeInicia_));
        // Name and specification are searched as one text with nothing between them: CAMISA and
        // AZUL give CAMISAAZUL, which "SAAZ" also matches. COALESCE is needed because a null
        // specification would make the whole text null and hide the item.
        sql.AddIf(u"AND RTRIM(LTRIM(COALESCE(IPR.DESMAT,'')))||RTRIM(LTRIM(COALESCE(IPR.ESPMAT,''))) LIKE "_s
                      + sql.Valor(u"NOMECONTEM"_s, u'%' + texto(edGradeCom_) + u'%'),
                  preenchido(edGradeCom_));
        // Both sides are in capitals and trimmed, so the specification is found however it was
        // typed. It is the product's own, from TT_PRO.
        sql.AddIf(u"AND UPPER(TRIM(PRO.ESPMAT)) LIKE "_s + sql.Valor(u"ESPINICIA"_s, texto(edEspeIni_).trimmed().toUpper() + u'%'),
                  preenchido(edEspeIni_));
        sql.AddIf(u"AND UPPER(TRIM(PRO.ESPMAT)) LIKE "_s
                      + sql.Valor(u"ESPCONTEM"_s, u'%' + texto(edEspeCom_).trimmed().toUpper() + u'%'),
                  preenchido(edEspeCom_));
        if (fornecedor) {
            sql.Add(u"AND PXF.FILFOR = "_s + sql.Valor(u"FILFOR"_s, filFor) + u" "_s);
            sql.Add(u"AND PXF.CODFOR = "_s + sql.Valor(u"CODFOR"_s, codFor) + u" "_s);
        }
        sql.AddIf(u"AND IPR.ITEDIV LIKE "_s + sql.Valor(u"DIVISAO"_s, texto(edDivisao_) + u'%'), preenchido(edDivisao_));
        sql.AddIf(u"AND IPR.ITESUB LIKE "_s + sql.Valor(u"SUBDIVISAO"_s, texto(edSubdivisao_) + u'%'), preenchido(edSubdivisao_));
        const QString filProdutor = ValorComboDominio(edMarcaFil_), codProdutor = ComboDlgMarca_->text();
        // Unlike Valida, which accepts one of the two, the condition needs both branch and code.
        if (CheckBoxProdutor_->isChecked() && !filProdutor.isEmpty() && !codProdutor.isEmpty() && mascarado) {
            sql.Add(u"AND IPR.FILMAR = "_s + sql.Valor(u"FILMAR"_s, filProdutor));
            sql.Add(u"AND IPR.CODMAR = "_s + sql.Valor(u"CODMAR"_s, codProdutor));
        }
        const QString depto = ValorComboDominio(ComboDepto_);
        sql.AddIf(u"AND IPR.DEPART = "_s + sql.Valor(u"DEPART"_s, depto), !depto.isEmpty());
        for (int n = 0; n < 4; ++n) {
            const QString classe = ValorComboDominio(ComboClasse_[n]);
            sql.AddIf(u"AND IPR.CLASS%1 = "_s.arg(n + 1) + sql.Valor(u"CLASS%1"_s.arg(n + 1), classe), !classe.isEmpty());
        }
        // Set by LocalizaGrade for a caller that wants one kind of item, and empty in
        // SelecionaGrades.
        sql.AddIf(u"AND IPR.FLGSER = "_s + sql.Valor(u"FLGSER"_s, flgser_), !flgser_.isEmpty());
        sql.AddIf(u"AND IPR.REFBAS %1 "_s.arg(Comparacao(texto(edREFBAS_))) + sql.Valor(u"REFBAS"_s, texto(edREFBAS_)),
                  ckREFBAS_->isChecked());
        // Gives the P or T stored with the entry, and an empty text when nothing is chosen.
        const QString proprio = cb_ProprioTerceiro_->currentData().toString();
        sql.AddIf(u"AND IPR.IIPTPR = "_s + sql.Valor(u"IIPTPR"_s, proprio),
                  ck_ProprioTerceiro_->isChecked() && !proprio.isEmpty() && mascarado);
        sql.AddIf(u"AND PRO.CODLPC = "_s + sql.Valor(u"CODLPC"_s, lpc), controlado);
        if (classificacao) {
            sql.Add(u"AND PRO.FILCLA = "_s + sql.Valor(u"FILCLA"_s, filCla));
            sql.Add(u"AND PRO.SEQCLA = "_s + sql.Valor(u"SEQCLA"_s, seqCla));
        }
        if (preenchido(edFonetica_)) {
            if (ramo == Ramo::Caminha) {
                // each word in the product's texts or brand (checked once per product) or in the
                // item's colour or size (its colours and sizes read once)
                sql.Add(u"AND NOT "_s + LendoTudo());
                // Words are joined by AND, the places of one word by OR. For "camisa azul" an item
                // passes when its product's text holds camisa and its colour is azul.
                for (int i = 0; i < argumentosPalavras.size(); ++i) {
                    sql.Add(u"AND (PAL.PALAVRA%1 OR IPR.CODCOR = ANY (CAST((SELECT produtos_nomes_cores(%2)) AS INTEGER[]))"
                            " OR IPR.CODTAM = ANY (CAST((SELECT produtos_nomes_tamanhos(%2)) AS INTEGER[])))"_s.arg(i + 1).arg(argumentosPalavras[i]));
                    // the same of the product alone: when no colour or size holds the word, a
                    // product whose texts and brand lack it is passed over before its items are read
                    sql.Add(u"AND (PAL.PALAVRA%1 OR cardinality(CAST((SELECT produtos_nomes_cores(%2)) AS INTEGER[])) > 0"
                            " OR cardinality(CAST((SELECT produtos_nomes_tamanhos(%2)) AS INTEGER[])) > 0)"_s.arg(i + 1).arg(argumentosPalavras[i]));
                }
            } else if (ramo == Ramo::Conjunto) {
                // The opposite of the walking branch's test, so one branch gives rows and the
                // other none. Without the pair the union would return each item twice.
                sql.Add(u"AND "_s + LendoTudo());
            } else {
                const QString valorGrafia = sql.Valor(u"GRAFIA"_s, grafia);
                const QString palavras = sql.Valor(u"PALAVRAS"_s, texto(edFonetica_));
                sql.Add(u"and (IPR.filmat,IPR.codmat,IPR.codcor,IPR.codtam) in"_s);
                // The two databases call a function that returns rows differently: directly in
                // FROM, or wrapped in table().
                if (TipoBanco() == 1)
                    sql.Add(u"(select filmat,codmat,codcor,codtam from produtos_nomes(%1,%2))"_s.arg(valorGrafia, palavras));
                else
                    sql.Add(u"(select filmat,codmat,codcor,codtam from table (produtos_nomes(%1,%2)))"_s.arg(valorGrafia, palavras));
            }
        }
        // The brand was joined with an outer join, but an item without a brand has a null DESMAR,
        // which fails LIKE and drops the item.
        sql.AddIf(u"AND MAR.DESMAR LIKE "_s + sql.Valor(u"MARINICIA"_s, texto(edMarIni_) + u'%'), preenchido(edMarIni_));
        sql.AddIf(u"AND MAR.DESMAR LIKE "_s + sql.Valor(u"MARCONTEM"_s, u'%' + texto(edMarCon_) + u'%'), preenchido(edMarCon_));
        double de = 0, ate = 0;
        if (ckPrecoVenda_->isChecked() && Decimal(edPrecoDe_->text(), de)) {
            Decimal(edPrecoAte_->text(), ate);
            // Both limits are included. The numbers are written with a point and two decimals
            // whatever the system's locale: 10.5 goes as 10.50.
            sql.Add(u"AND PRE.PRECOV BETWEEN "_s + sql.Valor(u"PRECODE"_s, QString::number(de, 'f', 2)) + u" AND "_s
                    + sql.Valor(u"PRECOATE"_s, QString::number(ate, 'f', 2)));
        }
        // one page of the items, in the order chosen (made total by the key), after the last row read
        sql.Add(u"AND "_s + ordem.Apos());
        // The branch that takes the whole set is not cut to a page, since it serves the reading of
        // all remaining rows; its order comes from the final ORDER BY.
        if (ramo != Ramo::Conjunto) {
            sql.Add(u"ORDER BY %1"_s.arg(ordem.Expressoes()));
            sql.Add(LimitePagina());
        }
    };
    // MATERIALIZED makes the server compute the selected items once, before the lookups of the
    // outer SELECT, which then run for those items alone.
    sql.Add(u"WITH CHAVES AS MATERIALIZED ("_s);
    if (palavrasComuns) {
        // The parentheses let the first branch keep its own ORDER BY and page limit; without them
        // these would apply to the union or be refused.
        sql.Add(u"("_s);
        chaves(Ramo::Caminha);
        sql.Add(u") UNION ALL ("_s);
        chaves(Ramo::Conjunto);
        sql.Add(u")"_s);
    } else {
        chaves(Ramo::Unico);
    }
    sql.Add(u")"_s);
    // The order identifies its columns by result field too, so DIVISAO and SUBDIVISAO must keep
    // the names used in kOrdemNomesGrade.
    sql.Add(u"SELECT "_s + MarcaPagina() + u", IPR.REFPRO,IPR.DESMAT,IPR.ESPMAT, IPR.ITEDIV AS DIVISAO,IPR.ITESUB AS SUBDIVISAO,"_s);
    // Brand and producer are read by subqueries instead of joins: an item without them shows
    // blanks and stays in the list.
    sql.Add(u"(SELECT MAR.DESMAR FROM TT_MAR MAR"_s);
    sql.Add(u"  WHERE IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR AND IPR.ITEMAR = MAR.ITEMAR) AS MARCA,"_s);
    for (const QString &coluna : {u"NOMCLI"_s, u"ULTNOM"_s}) {
        sql.Add(u"(SELECT CLI.%1 FROM TT_REL REL INNER JOIN TT_CLI CLI ON REL.FILPAR = CLI.FILCLI AND REL.CODPAR = CLI.CODCLI"_s.arg(coluna));
        sql.Add(u"  WHERE IPR.FILMAR = REL.FILPAR AND IPR.CODMAR = REL.CODPAR AND IPR.TIPMAR = REL.TIPPAR) AS %1,"_s.arg(coluna));
    }
    sql.Add(u"IPR.FILMAT,IPR.CODMAT,IPR.CODCOR,IPR.CODTAM,IPR.SIGNAT,IPR.REFBAS,IPR.PRECOV,"_s);
    sql.Add(u"IPR.FLGSER,IPR.USABON,IPR.QTDBON,"_s);
    // An item may have several barcodes; the smallest is shown, so the row does not repeat for
    // each.
    sql.Add(u"CAST((SELECT MIN(EAN.CODEAN)"_s);
    sql.Add(u"FROM TT_EAN EAN"_s);
    sql.Add(u"WHERE EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM"_s);
    sql.Add(u")AS VARCHAR(20)) AS CODEAN, IPR.QTDMUL, (SELECT CFG.ARREDONDAM FROM TT_CFG CFG) AS ARREDONDAM,"_s);
    // Not shown in the grid, but two of the sort choices use them as result fields to find where
    // the next page starts.
    sql.Add(u"IPR.ORDDIV, IPR.ORDSUB"_s);
    // The selected items take the alias IPR, the one the view has inside, so the same order
    // expressions work in both places. Every column used for sorting must therefore be in the list
    // of the branches.
    sql.Add(u"FROM CHAVES IPR"_s);
    // Sorted again, because neither the union nor the lookups promise to keep the order of the
    // branches.
    sql.Add(u"ORDER BY %1 "_s.arg(ordem.Expressoes()));
    sql.Aplica(q);

    // the result
    QStringList colunas;
    // The marking column exists only with multiple selection and comes first. Each entry gives
    // field, width, title and a flag, separated by tabs.
    if (MultiSelecao())
        colunas << u"VIRTUAL\t10\tSelecionar\tF"_s;
    colunas << u"REFPRO\t20\tReferência\tT"_s << u"SIGNAT\t2\t \tT"_s << u"DESMAT\t30\tDescrição\tT"_s
            << u"ESPMAT\t30\tEspecificação\tT"_s << u"DIVISAO\t15\tDivisão\tT"_s << u"SUBDIVISAO\t10\tSubdivisão\tT"_s
            << u"REFBAS\t20\tRef. Básica\tT"_s << u"MARCA\t30\tMarca\tT"_s << u"NOMCLI\t44\tProdutor\tT"_s
            << u"ULTNOM\t30\tNome Fantasia\tT"_s << u"CODEAN\t10\tReferência da venda\tT"_s;
    Grade()->SetSelected(colunas);
    ConfiguraColunas();
    Grade()->setEnabled(false);
    // the first page at once; the others as the grid reaches them; Esc stops the search
    if (!AbrePaginas(q, ordem)) {
        // A search the user stopped ends here with no message, as if the result had been closed.
        ResultadoFechado();
        return;
    }
    // Every field is read-only except VIRTUAL under multiple selection, so the user can mark rows
    // but not change item data.
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).SetReadOnly(!MultiSelecao() || q.Fields(i).FieldName().compare(u"VIRTUAL"_s, Qt::CaseInsensitive) != 0);
    if (Field *preco = q.FindField(u"PRECOV"_s))
        preco->SetDisplayFormat(u"#,##0.00"_s);
    Grade()->SetReadOnly(!MultiSelecao());
    // The choice of the previous search is dropped before the new rows can be taken.
    LimpaEscolha();
    if (q.IsEmpty()) {
        q.Close();
        ExibeMensagem(u"Nenhum item de grade satisfaz a condição"_s, u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    // The section is named before the layout is loaded. A layout that cannot be loaded is passed
    // over, and the grid keeps the columns set above.
    Grade()->SetKeepsLayout(true, SecaoGrade(DonoLayout(dm_->Conexao())));
    try {
        CarregaLayoutGrid(Grade(), false);
    } catch (const std::exception &) {
    }
    bt_MostraSaldo_->setEnabled(true);
    bt_MostraLote_->setEnabled(true);
    btCancelar_->setEnabled(true);
    ResultadoAberto();
    // A panel may still be open from the search before, so it is filled for the first row now.
    AtualizaPaineis();
}

// ---------------------------------------------------------------- side panels, similar, cancel

void TfrmAchaGra::AtualizaPaineis()
{
    // Called at each change of row, at the end of a search and when a panel opens. Hidden panels
    // are skipped, so moving through the grid costs no extra queries while they are closed. Stock
    // is read by the grade reference, lots by the four parts of the key.
    Query &q = dm_->qrDin_Grade();
    if (!q.Active() || q.IsEmpty())
        return;
    if (pn_Saldo_->isVisible())
        CarregaSaldosGrid(dm_->qr_SaldoEstoque(), *gd_Saldo_, q.FieldByName(u"REFPRO"_s).AsString());
    if (pLote_->isVisible()) {
        try {
            freLotes1_->CarregaLotes(q.FieldByName(u"FILMAT"_s).AsString(), q.FieldByName(u"CODMAT"_s).AsString(),
                                     q.FieldByName(u"CODCOR"_s).AsString(), q.FieldByName(u"CODTAM"_s).AsString());
        } catch (const std::exception &) {
            // the frame has shown its message
        }
    }
}

void TfrmAchaGra::AlternaSaldo()
{
    // The panel's own visibility decides, and the button is then set to match it. The panel must
    // be shown before AtualizaPaineis, which passes over a hidden one.
    const bool mostra = !pn_Saldo_->isVisible();
    pn_Saldo_->setVisible(mostra);
    bt_MostraSaldo_->setChecked(mostra);
    if (mostra)
        AtualizaPaineis();
}

void TfrmAchaGra::AlternaLote()
{
    // Follows the same steps as AlternaSaldo; the two panels are independent and may be open
    // together.
    const bool mostra = !pLote_->isVisible();
    pLote_->setVisible(mostra);
    bt_MostraLote_->setChecked(mostra);
    if (mostra)
        AtualizaPaineis();
}

void TfrmAchaGra::MostraSimilares()
{
    // F6 comes here without going through the button, so the button's state is tested again:
    // without it the key would start from an item that was not chosen.
    if (!btSimilar_->isEnabled())
        return;
    if (!TemPermissao(312)) {
        ExibeMensagem(u"Usuário sem permissão \"312 - Acessar produtos similares\""_s, u"Aviso Permissão"_s,
                      TipoMensagem::Aviso);
        return;
    }
    if (!FrmAchaSimilar)
        return;
    QString similar;
    // A similar item takes the place of the choice and closes the dialog as accepted, so
    // LocalizaGrade returns it to its caller. When the user picks none, dialog and choice stay as
    // they were.
    if (FrmAchaSimilar->LocalizaSimilar(escolhida_, similar)) {
        escolhida_ = similar;
        done(QDialog::Accepted);
    }
}

void TfrmAchaGra::CancelaPesquisa()
{
    // Drops the result but leaves the dialog open with its filters, ready for another search. The
    // buttons that need a row are disabled and the panels hidden, since there is no longer an item
    // for them to describe.
    dm_->qrDin_Grade().Close();
    dm_->qr_SaldoEstoque().Close();
    ResultadoFechado();
    btCancelar_->setEnabled(false);
    for (QWidget *p : {pn_Saldo_, pLote_})
        p->setVisible(false);
    for (QPushButton *b : {bt_MostraSaldo_, bt_MostraLote_}) {
        b->setChecked(false);
        b->setEnabled(false);
    }
    btOK()->setEnabled(false);
}

bool TfrmAchaGra::eventFilter(QObject *objeto, QEvent *evento)
{
    // F6 is consumed here even when the similar search cannot start, so the field or grid with the
    // focus does not receive it. All other events go on to the base class.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F6) {
        MostraSimilares();
        return true;
    }
    return TfrmLocalizador::eventFilter(objeto, evento);
}
