/*
 * Builds the two purchase suggestion reports, general and per branch, from lists of columns. Each
 * view lists its columns, dispoe gives them positions that fit the page, and titulo, linha and
 * rodape then draw titles, rows and sums from that same list, which keeps them aligned. The
 * constructor registers the pipelines and events under the names the bands use before it builds
 * the views. The flag tituloImpresso_ is shared by three print events and decides whether the page
 * header repeats the column titles.
 */
#include "purchasing/ljfrsuge.h"

#include "platform/data/query.h"
#include "platform/report/report.h"
#include "purchasing/ljdsgcom.h"
#include "shell/ljfdummy.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

TFormRelatorio *frmReportSugestao = nullptr;

namespace {

const QString kGeral = u"SrcPesquisa"_s;
const QString kPorFilial = u"dsSugFilial"_s;
const QString kFiltros = u"plFiltros"_s;
// The filter text keeps its lines apart with carriage returns: printed one line each.
const QString kLinhasFiltro = u"LinhasDoFiltro"_s;
// The column titles of the page header are left out on the first page, where the title band
// ends with them.
const QString kTituloImpresso = u"TituloImpresso"_s;
// The event names link a band's onBeforePrint to the handlers the constructor registers; a name
// without a handler would leave the header's visibility undecided.
const QString kCabecalhoPagina = u"CabecalhoPagina"_s;
const QString kFimRelatorio = u"FimRelatorio"_s;

const QString kQuantidade = u"#,0.00;-#,0.00"_s;
const QString kMedia = u"#,0.000;-#,0.000"_s;
const QString kDias = u"#,0;-#,0"_s;
const QString kInteiro = u"0"_s;
const QString kData = u"dd/mm/yyyy"_s;

// A column of the listing: the field, its title (a field of the month labels when it begins
// with "PERI"), its width and format; sumada: summed at the end.
struct Coluna {
    // campo is both the column read and the ending of the element names, so it must not repeat
    // within a list. x stays 0 until dispoe has run, and an empty formato marks a text column.
    QString campo, titulo;
    double largura;
    QString formato;
    bool somada = false;
    double x = 0;
};

// The six month columns, from VENDA01 titled by PERI01 to VENDA06 titled by PERI06. The number is
// padded to two digits to match those field names, and all six are summed.
QList<Coluna> meses()
{
    QList<Coluna> c;
    for (int m = 1; m <= 6; ++m)
        c << Coluna{u"VENDA%1"_s.arg(m, 2, 10, QChar(u'0')), u"PERI%1"_s.arg(m, 2, 10, QChar(u'0')), 9, kQuantidade, true};
    return c;
}

// The columns laid side by side across the width, narrowed alike when they do not fit.
void dispoe(QList<Coluna> &colunas, double largura)
{
    const double espaco = 0.4;
    double total = 0;
    for (const Coluna &c : colunas)
        total += c.largura + espaco;
    // The general view asks for 264 of width plus 25 gaps of 0.4, so 274. Letter landscape leaves
    // 279.4 - 12.7 = 266.7, which gives a factor of about 0.973 and narrows a column of 9 to about
    // 8.76. Columns that already fit keep their widths.
    const double fator = total > largura ? largura / total : 1.0;
    double x = 0;
    for (Coluna &c : colunas) {
        c.largura *= fator;
        c.x = x;
        // The gap shrinks by the same factor as the columns; if it stayed at 0.4, the last column
        // would run past the right margin.
        x += c.largura + espaco * fator;
    }
}

// Moves the element into the band and returns the band's own copy of the reference, so that
// callers can chain the alignment after the font is set.
report::Element &texto(report::Band &b, std::unique_ptr<report::Element> e, double pontos, bool negrito = false)
{
    report::Element &r = b.Add(std::move(e));
    r.font = report::ReportFont(pontos, negrito);
    return r;
}

// A format other than the date one means a number. Titles, rows and sums share this rule, so a
// heading is aligned like the figures under it.
bool numerica(const Coluna &c) { return !c.formato.isEmpty() && c.formato != kData; }

// The column titles (wrapping in two lines) from y on, and a rule under them.
void titulosColunas(report::Band &b, const QList<Coluna> &colunas, double largura, double y, const QString &prefixo)
{
    int n = 0;
    for (const Coluna &col : colunas) {
        ++n;
        const QRectF r{col.x, y, col.largura, 8};
        // Month titles change with the search, so they are read from the data, while the others
        // are fixed text. The field names no pipeline, which lets the same helper serve both
        // reports, each with its own rp.pipeline. prefixo keeps the names apart, as the helper
        // runs once for the title and once for the page header.
        std::unique_ptr<report::Element> e = col.titulo.startsWith(u"PERI"_s)
                                         ? report::MakeField(prefixo + u"Mes%1"_s.arg(n), r, QString(), col.titulo)
                                         : report::MakeMemo(prefixo + u"%1"_s.arg(n), r, col.titulo);
        // the month labels are long for their columns: not in bold
        texto(b, std::move(e), 5, !col.titulo.startsWith(u"PERI"_s)).alignment =
            (numerica(col) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom;
    }
    b.Add(MakeLine(prefixo + u"Linha"_s, {0, y + 8.7, largura, 0.3}, report::LineKind::Top));
}

// The title band of both views: title, branch, the search's filter text (its fourteen lines at
// most), legends, print time, and the column titles under them. The page header repeats the
// column titles on the pages after the first.
void titulo(report::Report &rp, const QList<Coluna> &colunas, double largura, const QString &textoTitulo,
            const QString &legendaTVPA)
{
    // Fourteen lines of 2.6 make 36.4, so the band is 60.4 high. The column titles start at 50.4
    // and their rule ends at 59.4, just inside the band.
    const double alturaFiltro = 14 * 2.6;
    report::Band &t = rp.Title(14 + alturaFiltro + 10);
    t.onBeforePrint = kTituloImpresso;
    texto(t, report::MakeLabel(u"lbTitulo"_s, {0, 0, largura - 60, 7}, textoTitulo), 12, true);
    texto(t, MakeSystem(u"svImpressao"_s, {largura - 60, 0, 60, 5}, report::SystemKind::DateTime), 7).alignment =
        Qt::AlignRight | Qt::AlignTop;
    texto(t, report::MakeLabel(u"lbFilial"_s, {0, 8, 12, 5}, u"Filial:"_s), 8, true);
    texto(t, report::MakeField(u"dbFILIAL"_s, {12, 8, 60, 5}, QString(), u"FILIAL"_s), 8);
    // The memo starts empty because its text comes from the FILTROS column of kFiltros. It takes
    // 62% of the width and the legends start at 64%, so the two do not overlap.
    auto filtro = report::MakeMemo(u"mmFiltros"_s, {0, 14, largura * 0.62, alturaFiltro}, QString());
    filtro->pipeline = kFiltros;
    filtro->field = u"FILTROS"_s;
    filtro->onGetText = kLinhasFiltro;
    texto(t, std::move(filtro), 6.5);
    const QString legendas[] = {legendaTVPA, u"MDPA - Média por Dia do Período Avaliado"_s,
                                u"DECP - Dias para Esgotamento com Pedido"_s, u"DESP - Dias para Esgotamento sem Pedido"_s};
    double y = 8;
    int n = 0;
    // The four legends stand at 8, 12.5, 17 and 21.5, beside the filter text.
    for (const QString &l : legendas) {
        texto(t, report::MakeLabel(u"lbLegenda%1"_s.arg(++n), {largura * 0.64, y, largura * 0.36, 4.5}, l), 7);
        y += 4.5;
    }
    titulosColunas(t, colunas, largura, 14 + alturaFiltro, u"lbTituloCol"_s);
    // A height of 9 is exactly what the titles need here: the rule starts at 8.7 and is 0.3 high.
    report::Band &c = rp.PageHeader(9);
    c.onBeforePrint = kCabecalhoPagina;
    titulosColunas(c, colunas, largura, 0, u"lbCabecalhoCol"_s);
}

// Draws the columns named in campos and skips the rest, but at the x that dispoe gave them within
// the full list. This lets the group header and the detail band share out the columns while each
// value stays under its own title.
void linha(report::Band &b, const QList<Coluna> &colunas, const QStringList &campos, const QString &prefixo)
{
    for (const Coluna &col : colunas) {
        if (!campos.contains(col.campo))
            continue;
        report::Element &e = texto(b, report::MakeField(prefixo + col.campo, {col.x, 0, col.largura, 4}, QString(), col.campo, col.formato),
                           5.5);
        if (numerica(col))
            e.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

// The sums at the end and, on every page, the user and the page number.
void rodape(report::Report &rp, const QList<Coluna> &colunas, double largura)
{
    report::Band &s = rp.Summary(7);
    s.onBeforePrint = kFimRelatorio;
    s.Add(MakeLine(u"lnTotais"_s, {0, 0.5, largura, 0.3}, report::LineKind::Top));
    texto(s, report::MakeLabel(u"lbTotais"_s, {0, 1.5, 30, 4}, u"Totais:"_s), 6, true);
    // Sums run over the whole report and stand at the x of their column. Columns such as stock or
    // price are left out because their somada is false.
    for (const Coluna &col : colunas)
        if (col.somada)
            texto(s,
                  MakeVariable(u"vrSoma"_s + col.campo, {col.x, 1.5, col.largura, 4}, QString(), col.campo, report::CalcKind::Sum,
                               report::ResetKind::Report, QString(), col.formato),
                  6, true)
                .alignment = Qt::AlignRight | Qt::AlignTop;
    report::Band &r = rp.PageFooter(7);
    r.Add(MakeLine(u"lnRodape"_s, {0, 0.5, largura, 0.3}, report::LineKind::Top));
    texto(r, report::MakeLabel(u"lbUsuario"_s, {0, 1.5, 14, 4.5}, u"Usuário:"_s), 7, true);
    texto(r, report::MakeField(u"dbNOMEUSU"_s, {14, 1.5, 60, 4.5}, QString(), u"NOMEUSU"_s), 7);
    texto(r, report::MakeLabel(u"lbPagina"_s, {largura - 30, 1.5, 14, 4.5}, u"Página:"_s), 7, true);
    texto(r, MakeSystem(u"svPagina"_s, {largura - 16, 1.5, 16, 4.5}, report::SystemKind::PageNo), 7).alignment =
        Qt::AlignRight | Qt::AlignTop;
}

report::Report &pagina(TFormRelatorio &form, const QString &nome, const QString &pipeline, const QString &documento)
{
    report::Report &rp = form.AdicionaRelatorio(nome);
    rp.documentName = documento;
    rp.pipeline = pipeline;
    // Paper, orientation and margins are set before the report is returned because the callers
    // work out the usable width from them straight away.
    rp.SetPaper(u"Letter"_s);
    rp.landscape = true;
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 6.35;
    return rp;
}

} // namespace

TfrmReportSugestao::TfrmReportSugestao(TDmsugcom &dados, QObject *parent) : TFormRelatorio(parent)
{
    setObjectName(u"frmReportSugestao"_s);
    setProperty("Caption", u"Report Builder - Sugestao"_s);
    SrcPesquisa = std::make_unique<report::QueryPipeline>(kGeral, dados.qrDim_Pesquisa);
    dsSugFilial = std::make_unique<report::QueryPipeline>(kPorFilial, dados.qrSugFilial);
    if (DUMMY) {
        plFiltros = std::make_unique<report::QueryPipeline>(kFiltros, DUMMY->dsFiltros());
    } else {
        // Without DUMMY a single blank row stands in for the filter text, so the memo in the title
        // still finds a pipeline with that name and column.
        auto vazio = std::make_unique<report::MemoryPipeline>(kFiltros, QStringList{u"FILTROS"_s});
        vazio->AddRow({QString()});
        plFiltros = std::move(vazio);
    }
    bindings.AddPipeline(SrcPesquisa.get());
    bindings.AddPipeline(dsSugFilial.get());
    bindings.AddPipeline(plFiltros.get());
    bindings.AddGetTextEvent(kLinhasFiltro, [](report::Element &, QString &t) {
        // The pair is replaced first: done the other way round, "A\r\nB" would become two line
        // breaks and print an empty line between A and B.
        t.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    });
    bindings.AddPrintEvent(kTituloImpresso, [this](report::Component &) { tituloImpresso_ = true; });
    // The page header is shown only once the title band has set the flag. On the first page the
    // flag is still false, so the titles appear once there and again on the pages after it.
    bindings.AddPrintEvent(kCabecalhoPagina, [this](report::Component &c) { c.visible = tituloImpresso_; });
    // The summary clears the flag, so that another run, of either report, starts with the first
    // page's header hidden again.
    bindings.AddPrintEvent(kFimRelatorio, [this](report::Component &) { tituloImpresso_ = false; });
    montaGeral();
    montaPorFilial();
}

TfrmReportSugestao::~TfrmReportSugestao() = default;

void TfrmReportSugestao::montaGeral()
{
    report::Report &rp = pagina(*this, u"rpSugestao"_s, kGeral, u"Sugestão de Compra - Visão Geral"_s);
    const double largura = rp.PageWidth() - rp.marginLeft - rp.marginRight;
    QList<Coluna> colunas{
        {u"REFPRO"_s, u"Referência"_s, 17, QString()},    {u"DESMAT"_s, u"Descrição"_s, 22, QString()},
        {u"ESPMAT"_s, u"Especificação"_s, 24, QString()}, {u"ITEDIV"_s, u"Divisão"_s, 10, QString()},
        {u"ITESUB"_s, u"Subdivisão"_s, 10, QString()},    {u"UNICOM"_s, u"Un. Com."_s, 9, QString()},
        {u"NECESS"_s, u"Neces."_s, 9, kQuantidade},       {u"QTDEST"_s, u"Saldo"_s, 9, kQuantidade},
        {u"QTDPEN"_s, u"Ped Pend"_s, 9, kQuantidade},     {u"RESERV"_s, u"Reserv"_s, 9, kQuantidade},
        {u"SALREA"_s, u"Sal.Real"_s, 9, kQuantidade, true},
    };
    colunas << meses();
    colunas << QList<Coluna>{
        {u"VENPER"_s, u"TVPA"_s, 9, kQuantidade, true},   {u"MEDVEN"_s, u"Méd Mês"_s, 9, kQuantidade, true},
        {u"PRECOM"_s, u"Preço de Compra"_s, 10, kQuantidade}, {u"DATCOM"_s, u"Última Compra"_s, 12, kData},
        {u"DIASAV"_s, u"Dias Avaliados"_s, 10, kDias},     {u"MEDPERAVA"_s, u"MDPA"_s, 9, kMedia},
        {u"TMPEST2"_s, u"DECP"_s, 7, kInteiro},           {u"TMPEST"_s, u"DESP"_s, 7, kInteiro},
    };
    dispoe(colunas, largura);
    titulo(rp, colunas, largura, u"Sugestão de Compra - Visão Geral"_s, u"TVPA - Total de Vendas no Período Avaliado"_s);
    // This view has no groups, so all the columns go to the detail band.
    QStringList campos;
    for (const Coluna &c : colunas)
        campos << c.campo;
    linha(rp.Detail(4), colunas, campos, u"db"_s);
    rodape(rp, colunas, largura);
    AdicionaDesigner(u"dsSugestao"_s, rp);
}

void TfrmReportSugestao::montaPorFilial()
{
    report::Report &rp = pagina(*this, u"rpSugestao2"_s, kPorFilial, u"Sugestão de Compra - Visão Por Filial"_s);
    const double largura = rp.PageWidth() - rp.marginLeft - rp.marginRight;
    QList<Coluna> colunas{
        {u"REFPRO"_s, u"Referência"_s, 19, QString()},    {u"DESMAT"_s, u"Descrição"_s, 21, QString()},
        {u"ESPMAT"_s, u"Especificação"_s, 21, QString()}, {u"ITEDIV"_s, u"Divisão"_s, 10, QString()},
        {u"ITESUB"_s, u"Subdivisão"_s, 10, QString()},    {u"UNICOM"_s, u"Un. Com."_s, 9, QString()},
        {u"NECEMP"_s, u"Neces. Emp."_s, 9, kQuantidade},  {u"CODFIL"_s, u"Filial"_s, 7, QString()},
        {u"NECESS"_s, u"Neces."_s, 9, kQuantidade},       {u"QTDEST"_s, u"Saldo"_s, 9, kQuantidade},
        {u"QTDPEN"_s, u"Ped Pend"_s, 9, kQuantidade},     {u"RESERV"_s, u"Reser."_s, 9, kQuantidade},
        {u"SALREA"_s, u"Sal.Real"_s, 9, kQuantidade, true},
    };
    colunas << meses();
    colunas << QList<Coluna>{
        {u"VENPER"_s, u"TVPA"_s, 9, kQuantidade, true},   {u"MEDVEN"_s, u"Med Mês"_s, 9, kQuantidade, true},
        {u"PRECOM"_s, u"Vlr. Compra"_s, 10, kQuantidade}, {u"DATCOM"_s, u"Últ. Compra"_s, 12, kData},
        {u"DIASAV"_s, u"Dias Aval."_s, 10, kDias},         {u"MEDPERAVA"_s, u"MDPA"_s, 9, kMedia},
        {u"TMPEST2"_s, u"DECP"_s, 7, kInteiro},           {u"TMPEST"_s, u"DESP"_s, 7, kInteiro},
    };
    dispoe(colunas, largura);
    titulo(rp, colunas, largura, u"Sugestão de Compra - Visão Por Filial"_s,
           u"TVPA - Total de Vendas do Período Avaliado"_s);
    // one group per reference: what the reference has whatever the branch, and the company's need
    report::Group &g = rp.AddGroup(u"grReferencia"_s, u"REFPRO"_s, 5, 1);
    linha(*g.header, colunas,
          {u"REFPRO"_s, u"DESMAT"_s, u"ESPMAT"_s, u"ITEDIV"_s, u"ITESUB"_s, u"UNICOM"_s, u"PRECOM"_s, u"DATCOM"_s,
           u"DIASAV"_s, u"NECEMP"_s},
          u"gr"_s);
    // linha draws in normal weight, so the header's elements are set to bold afterwards, making
    // the reference stand out from its branch lines.
    for (const auto &e : g.header->elements)
        e->font = report::ReportFont(5.5, true);
    // The header list has 10 fields and this one 17, which together cover the view's 27 columns. A
    // column added to colunas gets a title at once but prints no value until it is named in one of
    // the two lists.
    linha(rp.Detail(4), colunas,
          {u"CODFIL"_s, u"NECESS"_s, u"QTDEST"_s, u"QTDPEN"_s, u"RESERV"_s, u"SALREA"_s, u"VENDA01"_s, u"VENDA02"_s,
           u"VENDA03"_s, u"VENDA04"_s, u"VENDA05"_s, u"VENDA06"_s, u"VENPER"_s, u"MEDVEN"_s, u"MEDPERAVA"_s,
           u"TMPEST2"_s, u"TMPEST"_s},
          u"db"_s);
    // The sums count the detail rows, so a reference with three branches adds three values to each
    // total.
    rodape(rp, colunas, largura);
    AdicionaDesigner(u"dsSugestao2"_s, rp);
}
