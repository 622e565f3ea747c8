/*
 * Builds the printed DAV and the events that run while it prints. The constructor creates
 * pipelines that know their data source by name, registers the handlers and lays out rpGraficoDAV;
 * SetDMFormReport then connects the pipelines to a data module. During printing, the handlers
 * filter the services down to the current item and add up totals in report variables, which they
 * find by element name. Those variables are the state the handlers share, so both their names and
 * the order in which they run matter.
 */
#include "documents/ljrhiorc.h"

#include "documents/datasource.h"
#include "documents/ljdhiorc.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/ljfdummy.h"

#include <QCoreApplication>
#include <QFont>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Negative amounts print in parentheses instead of with a minus.
const QString kMoeda = u"$#,0.00;($#,0.00)"_s;
const QString kValor = u"#,0.00"_s;
// Shows up to four decimals and drops the ones not needed: 1.5 keeps one, 2 has none.
const QString kQuantidade = u"#,0.####"_s;
const QString kFonte = u"DejaVu Sans"_s;

// Places the elements of one band: labels, fields and variables at (x, y) in millimetres, in
// the layout's small type; names are made unique within the report.
class Faixa {
public:
    // Only references are kept, so the band and the counter must outlive the object. One counter
    // passes through the whole layout, subreports included.
    Faixa(report::Band &band, int &contador) : band_(band), contador_(contador) {}

    report::Element &Rotulo(double x, double y, double w, const QString &texto, bool negrito = false,
                    Qt::Alignment alinhamento = Qt::AlignLeft)
    {
        return ajusta(band_.Add(report::MakeLabel(u"ppLabel%1"_s.arg(++contador_), {x, y, w, 4}, texto)), negrito,
                      alinhamento);
    }
    // A field that other code has to find is given its own nome; the rest get a generated one from
    // the field and the counter, such as pdbtxtREFPRO_57. A given nome leaves the counter as it
    // is, and its uniqueness is up to the caller.
    report::Element &Campo(double x, double y, double w, const QString &pipeline, const QString &campo,
                   const QString &formato = QString(), Qt::Alignment alinhamento = Qt::AlignLeft,
                   const QString &nome = QString())
    {
        const QString n = nome.isEmpty() ? u"pdbtxt%1_%2"_s.arg(campo).arg(++contador_) : nome;
        return ajusta(band_.Add(report::MakeField(n, {x, y, w, 4}, pipeline, campo, formato)), false, alinhamento);
    }
    // Has no field and no calculation: the value or text is put in by whoever finds the variable
    // by its name, or by an event.
    report::Element &Variavel(double x, double y, double w, const QString &nome, const QString &formato = QString(),
                      Qt::Alignment alinhamento = Qt::AlignRight)
    {
        return ajusta(band_.Add(MakeVariable(nome, {x, y, w, 4}, QString(), QString(), report::CalcKind::None,
                                             report::ResetKind::Report, QString(), formato)),
                      false, alinhamento);
    }
    // Adds up campo row by row and starts again from zero with each new grupo, so the named group
    // must exist in the same report.
    report::Element &Soma(double x, double y, double w, const QString &nome, const QString &campo, const QString &grupo)
    {
        return ajusta(band_.Add(MakeVariable(nome, {x, y, w, 4}, QString(), campo, report::CalcKind::Sum, report::ResetKind::Group,
                                             grupo, kValor)),
                      true, Qt::AlignRight);
    }
    report::Element &Linha(double x, double y, double w)
    {
        return band_.Add(MakeLine(u"ppLine%1"_s.arg(++contador_), {x, y, w, 0.5}, report::LineKind::Top));
    }
    // The default width is the full printable width of the page.
    report::Element &SubRelatorio(double y, const QString &nome, const QString &pipeline, double x = 0, double w = 197.3)
    {
        // no height of its own: its rows flow below its top
        return band_.Add(report::MakeSubReport(nome, {x, y, w, 0}, pipeline));
    }

private:
    // Gives elements their common look of 7 points aligned to the top. Callers change the returned
    // element afterwards when they need something else, as the heading does.
    report::Element &ajusta(report::Element &e, bool negrito, Qt::Alignment alinhamento)
    {
        e.font = QFont(kFonte, 7, negrito ? QFont::Bold : QFont::Normal);
        e.alignment = alinhamento | Qt::AlignTop;
        return e;
    }
    report::Band &band_;
    int &contador_;
};

// Gives null for a missing report as well as for an unknown name. The handlers test for it, so a
// layout without one of these elements still prints.
report::Element *elemento(report::Report *rp, const QString &nome) { return rp ? rp->FindElement(nome) : nullptr; }

// A missing pipeline, a missing field and a blank value all come back as an empty string, so
// callers handle the three alike.
QString textoDoCampo(const report::Pipeline *pipeline, const QString &campo)
{
    if (!pipeline || !pipeline->HasField(campo))
        return QString();
    return pipeline->Value(campo).toString().trimmed();
}

} // namespace

// The pipeline is created with this form as its parent and registered in the bindings. It gets no
// rows here, just the name by which its data source is found later.
TDataPipeline *TfrmImpMovDav::pipeline(const QString &name, const QString &dataSource)
{
    auto *p = new TDataPipeline(name, dataSource, this);
    bindings.AddPipeline(p);
    return p;
}

TfrmImpMovDav::TfrmImpMovDav(QObject *parent) : TFormRelatorio(parent)
{
    setObjectName(u"frmImpMovDav"_s);
    plOrderPedido = pipeline(u"plOrderPedido"_s, u"dsPedido"_s);
    plOrderItens = pipeline(u"plOrderItens"_s, u"dsItem"_s);
    plDocFis = pipeline(u"plDocFis"_s, u"dsDocFis"_s);
    plSugestao = pipeline(u"plSugestao"_s, u"ds_Sug"_s);
    plind_cli = pipeline(u"plind_cli"_s, u"ds_IndCli"_s);
    plIDFCFG = pipeline(u"plIDFCFG"_s, u"dsIDFCFG"_s);
    plParentes = pipeline(u"plParentes"_s, u"ds_Parentes"_s);
    plContatos = pipeline(u"plContatos"_s, u"ds_Contatos"_s);
    plTarefas = pipeline(u"plTarefas"_s, u"ds_Tarefas"_s);
    plServicos = pipeline(u"plServicos"_s, u"ds_Servicos"_s);
    plMultVendedor = pipeline(u"plMultVendedor"_s, u"ds_MultVendedor"_s);
    plServicoAdicional = pipeline(u"plServicoAdicional"_s, u"ds_SrvAdicionais"_s);

    // True only on the application's own thread. A form built on another thread still gets its
    // pipelines, events and layout, but neither the shared row of DUMMY nor the designer, which
    // belong to the window's side.
    const bool janela = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // the shared identification row of the report footers, on the window's side only
    if (janela && DUMMY)
        plIDFCFG->SetDataSet(DUMMY->dsIDFCFG());

    // The layout refers to handlers by these names, so a renamed one must be changed in the
    // layouts as well.
    bindings.AddPrintEvent(u"dsGraficoDAVCreate"_s, [this](report::Component &) { dsGraficoDAVCreate(); });
    bindings.AddPrintEvent(u"SubServicoPrint"_s, [this](report::Component &) { SubServicoPrint(); });
    bindings.AddPrintEvent(u"SubServicoAdicionalPrint"_s, [this](report::Component &) { SubServicoAdicionalPrint(); });
    bindings.AddPrintEvent(u"ppVarServicoPrint"_s, [this](report::Component &) { ppVarServicoPrint(); });
    bindings.AddPrintEvent(u"ppVarTotalOrcPrint"_s, [this](report::Component &) { ppVarTotalOrcPrint(); });
    bindings.AddGetTextEvent(u"ppVarAprovaGetText"_s, [this](report::Element &, QString &text) { ppVarAprovaGetText(text); });
    bindings.AddCalcEvent(u"ppVarTotalBrutoOldOnCalc"_s,
                          [this](report::Element &e, QVariant &value) { ppVarTotalBrutoOldOnCalc(e, value); });

    // The report is built on either thread, since printing needs it; only the designer below
    // depends on janela.
    rpGraficoDAV = &AdicionaRelatorio(u"rpGraficoDAV"_s);
    MontaLayout(*rpGraficoDAV);
    if (janela) {
        dsGraficoDAV = &AdicionaDesigner(u"dsGraficoDAV"_s, *rpGraficoDAV);
        // Does nothing unless plOrderPedido already has an open dataset.
        dsGraficoDAVCreate();
    }
}

// The DAV's body is one nested report over plOrderPedido. Its title carries the items, its detail
// the payment, its group footer the suggestions and its summary the signatures, and this choice of
// bands is what sets their order on paper.
void TfrmImpMovDav::MontaLayout(report::Report &rp)
{
    int n = 0;
    rp.documentName = u"DAV"_s;
    rp.SetPaper(u"A4"_s);
    // Leaves 210 - 2 * 6.35 = 197.3 mm, the width written as a number throughout the layout.
    // Changing paper or margins means changing those numbers too.
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 6.35;

    // ---- page header: the document, the issuer and the addressee
    {
        Faixa f(rp.PageHeader(52), n);
        report::Element &titulo = f.Rotulo(0, 0, 72, u"DOCUMENTO AUXILIAR DE VENDA – "_s, true);
        // Raised from the 7 points that Faixa gives; the type of document beside it copies this
        // font, so both read as one heading.
        titulo.font.setPointSize(10);
        f.Campo(72, 0, 80, u"plOrderPedido"_s, u"DES_TIPPED"_s).font = titulo.font;
        f.Rotulo(0, 6, 197.3,
                 u"NÃO É DOCUMENTO FISCAL - NÃO É VÁLIDO COMO RECIBO E COMO GARANTIA DE MERCADORIA - NÃO COMPROVA PAGAMENTO"_s,
                 true);
        f.Rotulo(0, 11, 28, u"Nº do Documento:"_s, true);
        f.Campo(28, 11, 30, u"plOrderPedido"_s, u"NUMPED2"_s);
        f.Rotulo(70, 11, 34, u"Nº do Documento Fiscal:"_s, true);
        // One row per fiscal document, placed beside the caption. At 4 mm a row, three rows end at
        // 11 + 12 = 23, just above the rule at 24.
        report::Element &docs = f.SubRelatorio(11, u"SubDocFis"_s, u"plDocFis"_s, 104, 90);
        {
            Faixa d(docs.sub->Detail(4), n);
            // The empty pipeline makes these fields read the rows of plDocFis, the subreport's
            // own.
            d.Campo(0, 0, 12, QString(), u"numnot"_s, QString(), Qt::AlignRight);
            d.Rotulo(12.5, 0, 2, u"-"_s);
            d.Campo(15, 0, 4, QString(), u"codser"_s);
            d.Rotulo(19, 0, 2, u"-"_s);
            d.Campo(21.5, 0, 8, QString(), u"numecf"_s);
        }
        f.Linha(0, 24, 197.3);
        f.Rotulo(0, 25, 100, u"Identificação do Estabelecimento Emitente"_s, true);
        f.Rotulo(0, 29, 20, u"Denominação:"_s);
        f.Campo(20, 29, 95, u"plOrderPedido"_s, u"RAZSOC"_s);
        f.Rotulo(120, 29, 12, u"CNPJ:"_s);
        f.Campo(132, 29, 60, u"plOrderPedido"_s, u"CGCFIL"_s);
        f.Rotulo(0, 33, 20, u"Endereço:"_s);
        f.Rotulo(120, 33, 20, u"Cidade/UF:"_s);
        f.Rotulo(0, 37, 20, u"Fone:"_s);
        f.Campo(20, 37, 60, u"plOrderPedido"_s, u"FONFIL"_s);
        f.Rotulo(120, 37, 25, u"Data de Emissão:"_s);
        f.Linha(0, 41.5, 197.3);
        f.Rotulo(0, 42, 100, u"Identificação do Destinatário"_s, true);
        f.Rotulo(0, 46, 20, u"Nome:"_s);
        f.Campo(20, 46, 95, u"plOrderPedido"_s, u"NOMCLI"_s);
        f.Rotulo(120, 46, 17, u"CNPJ/CPF:"_s);
        f.Campo(137, 46, 60, u"plOrderPedido"_s, u"CLI_NUMDOC"_s);
        f.Linha(0, 51, 197.3);
    }

    // ---- the DAV: items, payment, suggestions, indicators and signatures, one below the other
    report::Element &pedido = Faixa(rp.Detail(0), n).SubRelatorio(0, u"SubPedido"_s, u"plOrderPedido"_s);
    report::Report &p = *pedido.sub;

    // 1. items, grouped by their state, each with its services and additional services
    report::Element &itens = Faixa(p.Title(0), n).SubRelatorio(0, u"SubItens"_s, u"plOrderItens"_s);
    report::Report &it = *itens.sub;
    {
        Faixa t(it.Title(8), n);
        t.Rotulo(0, 1, 26, u"Código"_s, true);
        t.Rotulo(26, 1, 56, u"Descrição:"_s, true);
        t.Rotulo(82, 1, 8, u"UN"_s, true);
        t.Rotulo(90, 1, 14, u"Qtd."_s, true, Qt::AlignRight);
        t.Rotulo(104, 1, 20, u"Vlr. unit."_s, true, Qt::AlignRight);
        t.Rotulo(124, 1, 22, u"Vlr.Total "_s, true, Qt::AlignRight);
        // Named because dsGraficoDAVCreate shows or hides this caption together with its column,
        // pdbtxtDESTIPENT.
        t.Rotulo(148, 1, 26, u"Tipo de Entrega"_s, true).name = u"plbl1"_s;
        t.Rotulo(174, 1, 23, u"Localização"_s, true);
        t.Linha(0, 6, 197.3);
    }
    // A group ends when SITITE changes from one row to the next, so items of the same state must
    // come one after another in the query, or a state gets more than one total.
    report::Group &situacao = it.AddGroup(u"grSitite"_s, u"SITITE"_s, 0, 7);
    {
        Faixa g(*situacao.footer, n);
        g.Campo(0, 1, 60, QString(), u"SITITE"_s).font.setBold(true);
        g.Rotulo(100, 1, 24, u"Total Líquido"_s, true, Qt::AlignRight);
        // Starts again with each state: two items of 10.00 and 15.50 give 25.50 under that state.
        g.Soma(124, 1, 22, u"ppVarTotalGrupo"_s, u"VLRCUS"_s, u"grSitite"_s);
    }
    // each item: its line (the description wraps), then its services and additional services
    report::Group &item = it.AddGroup(u"grItem"_s, u"NUMITE"_s, 4.5, 0);
    {
        Faixa d(*item.header, n);
        d.Campo(0, 0, 26, QString(), u"REFPRO"_s);
        report::Element &descricao = d.Campo(26, 0, 56, QString(), u"NOMPRO"_s);
        descricao.kind = report::ElementKind::Memo;
        descricao.stretch = true;
        d.Campo(82, 0, 8, QString(), u"UNIMED"_s);
        d.Campo(90, 0, 14, QString(), u"QTDITE"_s, kQuantidade, Qt::AlignRight);
        d.Campo(104, 0, 20, QString(), u"VLRITE"_s, kValor, Qt::AlignRight);
        d.Campo(124, 0, 22, QString(), u"VLRCUS"_s, kValor, Qt::AlignRight);
        d.Campo(148, 0, 26, QString(), u"DESTIPENT"_s, QString(), Qt::AlignLeft, u"pdbtxtDESTIPENT"_s);
        d.Campo(174, 0, 19, QString(), u"LOCALI"_s);
        // Ends exactly at the right margin: 193 + 4.3 = 197.3.
        d.Campo(193, 0, 4.3, QString(), u"SEREQP"_s);
    }
    {
        Faixa d(it.Detail(0), n);
        d.Campo(0, 0, 4, QString(), u"FLGEST"_s, QString(), Qt::AlignLeft, u"ppFLGEST"_s).visible = false;
        d.Campo(0, 0, 4, QString(), u"VLRCUS"_s, QString(), Qt::AlignLeft, u"ppVLRCUS"_s).visible = false;
    }
    {
        // Indented to the description column: 26 + 171.3 reaches the right margin.
        report::Element &servicos = Faixa(*item.footer, n).SubRelatorio(0.5, u"SubServico"_s, u"plServicos"_s, 26, 171.3);
        // plServicos is narrowed to the current item before the subreport runs; without this the
        // services of other items would print here too.
        servicos.onBeforePrint = u"SubServicoPrint"_s;
        report::Report &sv = *servicos.sub;
        report::Group &gs = sv.AddGroup(u"grServico"_s, u"SERITE"_s, 4, 5);
        {
            Faixa h(*gs.header, n);
            h.Rotulo(0, 0, 78, u"Serviço"_s, true);
            h.Rotulo(78, 0, 42, u"Valor do Serviço"_s, true, Qt::AlignRight);
            Faixa r(*gs.footer, n);
            r.Rotulo(0, 0.5, 78, u"Valor Total Serviços"_s, true);
            // The total comes ready in the TOTAL field of the services, whereas the additional
            // services below are summed by the report.
            r.Campo(78, 0.5, 42, QString(), u"TOTAL"_s, kValor, Qt::AlignRight);
            report::Element &servico = r.Variavel(124, 0.5, 20, u"ppVarServico"_s, kValor);
            servico.visible = false;
            servico.onBeforePrint = u"ppVarServicoPrint"_s;
        }
        {
            Faixa l(sv.Detail(4), n);
            l.Campo(0, 0, 78, QString(), u"DESMAT"_s);
            l.Campo(78, 0, 42, QString(), u"VLRCUS"_s, kValor, Qt::AlignRight);
        }
        // the additional services follow the services of the item
        report::Element &adicionais = Faixa(sv.Summary(0), n).SubRelatorio(0, u"SubServicoAdicional"_s,
                                                                  u"plServicoAdicional"_s, 0, 171.3);
        // Filters in the same way, but on plServicoAdicional and by its NUMITE.
        adicionais.onBeforePrint = u"SubServicoAdicionalPrint"_s;
        report::Report &sa = *adicionais.sub;
        report::Group &ga = sa.AddGroup(u"grServicoAdicional"_s, u"NUMITE"_s, 4, 5);
        {
            Faixa h(*ga.header, n);
            h.Rotulo(0, 0, 70, u"Serviço Adicional"_s, true);
            h.Rotulo(70, 0, 40, u"Valor do Serviço Adicional"_s, true, Qt::AlignRight);
            h.Rotulo(112, 0, 59.3, u"Número de Série do Produto Vinculado"_s, true);
            Faixa r(*ga.footer, n);
            r.Rotulo(0, 0.5, 70, u"Valor Total Serviços Adicional"_s, true);
            // Summed over the group, which is the item, so it starts again for the next one.
            r.Soma(70, 0.5, 40, u"ppVarTotalServicoAdicional"_s, u"valsad"_s, u"grServicoAdicional"_s);
        }
        {
            Faixa l(sa.Detail(4), n);
            l.Campo(0, 0, 70, QString(), u"VALIDADE"_s);
            l.Campo(70, 0, 40, QString(), u"VALSAD"_s, kValor, Qt::AlignRight);
            l.Campo(112, 0, 59.3, QString(), u"NUMSER"_s);
        }
    }
    {
        Faixa s(it.Summary(22), n);
        s.Linha(0, 0.5, 197.3);
        s.Rotulo(100, 1, 24, u"Total Bruto:"_s, true, Qt::AlignRight);
        s.Variavel(124, 1, 22, u"ppVarTotalBruto"_s, kValor);
        s.Rotulo(100, 5, 24, u"Desconto"_s, true, Qt::AlignRight);
        s.Variavel(124, 5, 12, u"ppVarPerDesconto"_s, u"0.00 %"_s);
        s.Variavel(136, 5, 20, u"ppVarVlrDesconto"_s, kValor);
        s.Rotulo(100, 9, 24, u"Acréscimo"_s, true, Qt::AlignRight);
        s.Variavel(124, 9, 12, u"ppVarPerAcrescimo"_s, u"0.00 %"_s);
        s.Variavel(136, 9, 20, u"ppVarVlrAcrescimo"_s, kValor);
        s.Rotulo(100, 13, 24, u"Frete:"_s, true, Qt::AlignRight);
        s.Campo(124, 13, 22, u"plOrderPedido"_s, u"VLRFRE"_s, kValor, Qt::AlignRight);
        s.Rotulo(100, 17, 24, u"Total Líquido:"_s, true, Qt::AlignRight);
        // The net total, like the freight above it, is read from the DAV's header. It is not
        // worked out from the variables printed on the lines above.
        s.Campo(124, 17, 22, u"plOrderPedido"_s, u"VLRTOT"_s, kValor, Qt::AlignRight).font.setBold(true);
        // These two stay hidden and only carry amounts between handlers. ppVarServicoPrint adds to
        // the first and ppVarTotalOrcPrint writes the second; if either element is removed, the
        // handlers that need it do nothing.
        s.Variavel(0, 1, 20, u"ppVarTotalItens"_s, kValor).visible = false;
        s.Variavel(0, 1, 20, u"ppVarTotalOrc"_s, kValor).visible = false;
    }

    // 2. payment, over the DAV header
    {
        const QString pl = u"plOrderPedido"_s;
        Faixa d(p.Detail(47), n);
        d.Linha(0, 0.5, 197.3);
        d.Rotulo(0, 1, 60, u"Condições de Pagamento"_s, true);
        d.Rotulo(0, 6, 12, u"Plano:"_s);
        d.Campo(12, 6, 62, pl, u"PLA_DESPGT"_s);
        d.Rotulo(78, 6, 16, u"1ª Parcela"_s);
        d.Campo(94, 6, 22, pl, u"DATPRI"_s, u"dd/mm/yyyy"_s);
        d.Rotulo(122, 6, 16, u"Desc/Acr"_s);
        d.Campo(138, 6, 25, pl, u"VLRDES"_s, kMoeda, Qt::AlignRight);
        d.Rotulo(0, 10, 16, u"1ª Parcela"_s);
        d.Campo(16, 10, 25, pl, u"SINAL"_s, kMoeda, Qt::AlignRight);
        d.Rotulo(45, 10, 14, u"Nº Vezes"_s);
        d.Campo(59, 10, 8, pl, u"QTDPAR"_s, QString(), Qt::AlignRight);
        d.Rotulo(68, 10, 3, u"x"_s);
        d.Rotulo(72, 10, 24, u"Demais Parcelas"_s);
        d.Campo(96, 10, 25, pl, u"VLRPAR"_s, kMoeda, Qt::AlignRight);
        d.Rotulo(126, 10, 10, u"Total"_s);
        d.Campo(136, 10, 27, pl, u"VLRTOT"_s, kMoeda, Qt::AlignRight);
        d.Rotulo(0, 14, 16, u"Aprovação"_s);
        // The variable holds no value of its own; the handler turns the APROVA code into words.
        d.Variavel(16, 14, 30, u"ppVarAprova"_s, QString(), Qt::AlignLeft).onGetText = u"ppVarAprovaGetText"_s;
        d.Rotulo(50, 14, 16, u"Vendedor:"_s);
        d.Campo(66, 14, 56, pl, u"VEND_NOMUSU"_s);
        d.Rotulo(124, 14, 18, u"Supervisor:"_s);
        d.Campo(142, 14, 55, pl, u"SUP_NOMUSU"_s);
        d.Rotulo(0, 19, 20, u"Entrega:"_s, true);
        d.Rotulo(0, 23, 18, u"Endereço.:"_s);
        d.Campo(18, 23, 80, pl, u"ECOB_ENDERE"_s);
        d.Rotulo(100, 23, 14, u"Número:"_s);
        d.Campo(114, 23, 18, pl, u"ECOB_NUMERO"_s);
        d.Rotulo(134, 23, 14, u"Bairro...:"_s);
        d.Campo(148, 23, 49, pl, u"ECOB_BAIRRO"_s);
        d.Rotulo(0, 27, 22, u"Complemento..:"_s);
        d.Campo(22, 27, 76, pl, u"ECOB_COMPLE"_s);
        d.Rotulo(100, 27, 20, u"Próximo a..:"_s);
        d.Campo(120, 27, 77, pl, u"ECOB_LOCTRA"_s);
        d.Rotulo(0, 31, 12, u"Cep...:"_s);
        d.Campo(12, 31, 10, pl, u"ECOB_CODCEP"_s);
        d.Rotulo(22, 31, 2, u"-"_s);
        d.Campo(24, 31, 8, pl, u"ECOB_CODLOG"_s);
        d.Rotulo(40, 31, 12, u"Cidade:"_s);
        d.Campo(52, 31, 60, pl, u"ECOB_NOMCID"_s);
        d.Rotulo(114, 31, 7, u"UF:"_s);
        d.Campo(121, 31, 8, pl, u"ECOB_SIGEST"_s);
        d.Rotulo(0, 35, 12, u"Placa:"_s);
        d.Campo(12, 35, 20, pl, u"PLACAS"_s);
        d.Rotulo(40, 35, 8, u"Km:"_s);
        d.Campo(48, 35, 16, pl, u"QTD_KM"_s);
        d.Rotulo(70, 35, 12, u"E-mail:"_s);
        d.Campo(82, 35, 115, pl, u"E_MAIL"_s);
        d.Rotulo(0, 40, 20, u"Observação:"_s);
        // Made directly, because Faixa offers no rich text. It stretches with long observations
        // and is the last element of the band, from 40 to 44 of its 47 mm, so nothing below it in
        // the band can be overprinted.
        auto obs = report::MakeField(u"ppRichObservacao"_s, {20, 40, 177.3, 4}, pl, u"OBSORC"_s);
        obs->kind = report::ElementKind::RichText;
        obs->stretch = true;
        obs->font = QFont(kFonte, 7);
        // Adding moves the element into the band, so obs is null from here on and its properties
        // must be set before.
        p.detail->Add(std::move(obs));
    }

    // 3. payment suggestions, after the payment
    report::Group &grPedido = p.AddGroup(u"grPedido"_s, u"NUMPED"_s, 0, 16);
    report::Element &sugestoes = Faixa(*grPedido.footer, n).SubRelatorio(2, u"SubSugestao"_s, u"plSugestao"_s);
    {
        report::Report &sg = *sugestoes.sub;
        Faixa t(sg.Title(9), n);
        t.Rotulo(0, 0, 80, u"Outras sugestões de pagamentos"_s, true);
        t.Rotulo(0, 4.5, 60, u"Plano"_s);
        t.Rotulo(60, 4.5, 25, u"Data 1ª Parcela"_s);
        t.Rotulo(88, 4.5, 25, u"1ª Parcela"_s, false, Qt::AlignRight);
        t.Rotulo(118, 4.5, 14, u"Nº Vezes"_s, false, Qt::AlignRight);
        t.Rotulo(138, 4.5, 30, u"Demais Parcelas"_s, false, Qt::AlignRight);
        Faixa d(sg.Detail(4), n);
        d.Campo(0, 0, 60, QString(), u"DESPGT"_s);
        d.Campo(60, 0, 25, QString(), u"PED_DATPRI"_s, u"dd/mm/yyyy"_s);
        d.Campo(88, 0, 25, QString(), u"PED_VLRENT"_s, kMoeda, Qt::AlignRight);
        d.Campo(118, 0, 10, QString(), u"PED_QTDPAR"_s, QString(), Qt::AlignRight);
        d.Rotulo(129, 0, 3, u"x"_s);
        d.Campo(138, 0, 30, QString(), u"PED_VLRPAR"_s, kMoeda, Qt::AlignRight);
    }

    // 4. the client's indicators (for layouts that print them) and 5. the signatures
    {
        Faixa s(p.Summary(24), n);
        s.SubRelatorio(0, u"SubIndCli"_s, u"plind_cli"_s);
        // Two signature lines of 80 mm, from 5 to 85 and from 110 to 190. The names below have the
        // same x and width and are centred, so each stands in the middle of its line.
        s.Linha(5, 16, 80);
        s.Campo(5, 17, 80, u"plOrderPedido"_s, u"VEND_NOMUSU"_s, QString(), Qt::AlignHCenter);
        s.Linha(110, 16, 80);
        s.Campo(110, 17, 80, u"plOrderPedido"_s, u"NOME_COMPLETO"_s, QString(), Qt::AlignHCenter);
    }

    // ---- page footer
    {
        Faixa f(rp.PageFooter(7), n);
        f.Linha(0, 0.5, 197.3);
        f.Rotulo(0, 1.5, 120, u"É vedada a autenticação deste documento"_s);
        // Right-aligned up to the margin, as 150 + 47.3 = 197.3. It is added through
        // rp.pageFooter, which the PageFooter call above has set.
        auto pagina = MakeSystem(u"ppSystemVariable1"_s, {150, 1.5, 47.3, 4}, report::SystemKind::PageNoOfCount);
        pagina->font = QFont(kFonte, 7);
        pagina->alignment = Qt::AlignRight | Qt::AlignTop;
        rp.pageFooter->Add(std::move(pagina));
    }
}

// Shows the delivery type column unless the DAV says "F" in ENVIAR_ENTREGA. A query without that
// field, or with it blank, shows the column.
void TfrmImpMovDav::dsGraficoDAVCreate()
{
    const Query *pedido = plOrderPedido->DataSet();
    // With no open DAV the column stays as it was.
    if (!pedido || !pedido->Active())
        return;
    const Field *enviar = pedido->FindField(u"ENVIAR_ENTREGA"_s);
    const bool mostra = !enviar || enviar->AsString().trimmed() != u"F"_s;
    // Written in both cases, so a column hidden for one DAV comes back for the next.
    for (const QString &nome : {u"plbl1"_s, u"pdbtxtDESTIPENT"_s})
        if (report::Element *e = elemento(rpGraficoDAV, nome))
            e->visible = mostra;
}

namespace {
// The item number of the current item, "0" when it has none.
QString numeroDoItem(const report::Pipeline *itens)
{
    const QString numero = textoDoCampo(itens, u"NUMITE"_s);
    return numero.isEmpty() ? u"0"_s : numero;
}

// Replaces the filter left by the previous item. A pipeline without an open dataset is left alone,
// so a DAV read without services causes no error.
void filtra(TDataPipeline *pipeline, const QString &filtro)
{
    Query *q = pipeline->DataSet();
    if (!q || !q->Active())
        return;
    q->SetFilter(filtro);
    q->SetFiltered(true);
}
} // namespace

void TfrmImpMovDav::SubServicoPrint()
{
    // SERITE is compared as quoted text and NUMITE, in the handler below, as a plain number: for
    // item 3 the filters are SERITE = '3' and NUMITE = 3.
    filtra(plServicos, u"SERITE = '"_s + numeroDoItem(plOrderItens) + u"'"_s);
}

void TfrmImpMovDav::SubServicoAdicionalPrint()
{
    filtra(plServicoAdicional, u"NUMITE = "_s + numeroDoItem(plOrderItens));
}

// Adds the current service amount to the running total of items: 100 followed by 20 leaves 120.
// Each call adds again, so it must run once per service total. A variable without a value counts
// as 0.
void TfrmImpMovDav::ppVarServicoPrint()
{
    report::Element *itens = elemento(rpGraficoDAV, u"ppVarTotalItens"_s);
    report::Element *servico = elemento(rpGraficoDAV, u"ppVarServico"_s);
    if (itens && servico)
        itens->value = itens->value.toDouble() + servico->value.toDouble();
}

// Any other code leaves the text as it came in.
void TfrmImpMovDav::ppVarAprovaGetText(QString &text)
{
    const QString aprova = textoDoCampo(plOrderPedido, u"APROVA"_s);
    if (aprova == u"A"_s)
        text = u"Aprovado"_s;
    else if (aprova == u"E"_s)
        text = u"Em Aberto"_s;
    else if (aprova == u"R"_s)
        text = u"Reprovado"_s;
}

// Adds the item's VLRCUS to the gross total. Items whose FLGEST is "C" are left out, and so is a
// value that does not read as a number; in both cases the total stays unchanged.
void TfrmImpMovDav::ppVarTotalBrutoOldOnCalc(report::Element &variable, QVariant &value)
{
    if (textoDoCampo(plOrderItens, u"FLGEST"_s) == u"C"_s)
        return;
    bool ok = false;
    const double vlrcus = textoDoCampo(plOrderItens, u"VLRCUS"_s).toDouble(&ok);
    if (!ok)
        return;
    // When the event belongs to ppVarTotalBruto itself, the sum goes through value, the result of
    // the calculation: 40 and an item of 12.50 give 52.50. When another variable carries the
    // event, the sum goes straight to ppVarTotalBruto and value is not touched.
    if (variable.name.compare(u"ppVarTotalBruto"_s, Qt::CaseInsensitive) == 0)
        value = value.toDouble() + vlrcus;
    else if (report::Element *bruto = elemento(rpGraficoDAV, u"ppVarTotalBruto"_s))
        bruto->value = bruto->value.toDouble() + vlrcus;
}

// Computed afresh from the two totals, so a repeated call does no harm: 120 in items and 300 gross
// give 420. Both must be complete by then, as later additions do not reach ppVarTotalOrc.
void TfrmImpMovDav::ppVarTotalOrcPrint()
{
    report::Element *orc = elemento(rpGraficoDAV, u"ppVarTotalOrc"_s);
    report::Element *itens = elemento(rpGraficoDAV, u"ppVarTotalItens"_s);
    report::Element *bruto = elemento(rpGraficoDAV, u"ppVarTotalBruto"_s);
    if (orc && itens && bruto)
        orc->value = itens->value.toDouble() + bruto->value.toDouble();
}

// Connects the form's pipelines to the data sources of dados by the names given in the
// constructor. Call it after building the form and before printing, because until then those
// pipelines have no rows of the DAV.
void SetDMFormReport(TFormRelatorio &form, TdmHistoricoOrcamento &dados)
{
    BindPipelinesByDataSource(form, dados);
}
