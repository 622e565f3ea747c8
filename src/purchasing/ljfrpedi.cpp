/*
 * Builds the purchase order's printed report and opens it in the modal viewer. ImprimePedidoCompra
 * hands the viewer a factory; the form it creates wraps the data module's queries as named
 * pipelines, registers them and the text event in bindings, and then montaLayout places the bands.
 * Elements refer to data and events by name, so the constants below tie the two halves together.
 * The version line comes from the query a login prepared or, failing that, from a one-row pipeline
 * made from the session. The data module must outlive the print, because the pipelines read its
 * queries.
 */
#include "purchasing/ljfrpedi.h"

#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "purchasing/ljdcdped.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc_sessao.h"

#include <QDateTime>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;

TFormRelatorio *frmReportPedido = nullptr;

namespace {

// These names are used twice, once when a pipeline is created and again in the elements that read
// it. Using the constant in both places keeps a field from pointing at a pipeline that is not
// registered.
const QString kPedido = u"plPedido_Pedido"_s;
const QString kItem = u"plPedido_Item"_s;
const QString kCondicoes = u"plPedido_Condicoes"_s;
const QString kFornecedor = u"plPedido_Fornecedor"_s;
const QString kDescontos = u"plDes_Ped"_s;
const QString kIdentificacao = u"plIDFCFG"_s;

// Formats have two parts, for positive and negative values: -5 prints with a minus under kValor
// and in brackets under kValorParenteses. campo also uses the format to choose the alignment.
const QString kValor = u"#,0.00;-#,0.00"_s;
const QString kValorMoeda = u"$#,0.00;-$#,0.00"_s;
const QString kValorParenteses = u"#,0.00;(#,0.00)"_s;
const QString kData = u"dd/mm/yyyy"_s;
// Key values are blank-padded to their width: printed without the blanks.
const QString kAparado = u"TextoAparado"_s;

// The installation's version line the login prepared, opened when closed; null when no login
// prepared it.
Query *identificacao()
{
    // Without the DUMMY form or without SQL text in its query there is nothing to open, and null
    // sends the constructor to identificacaoDaSessao. A query that is already open is used as it
    // stands, on its current row.
    if (!DUMMY)
        return nullptr;
    Query &q = DUMMY->IDFCFG();
    if (q.SQL().Count() == 0)
        return nullptr;
    if (!q.Active())
        q.Open();
    // The address belongs to DUMMY's query: the caller wraps it in a pipeline and must not delete
    // it.
    return &q;
}

// The same line from the session and the configuration when no login prepared it.
std::unique_ptr<report::Pipeline> identificacaoDaSessao(Connection &conexao)
{
    // The column names and the values given to AddRow below are matched by position: VERSAO takes
    // VersaoSistema, VEREXE takes ObtemVersaoSistema() and so on. A column added here needs its
    // value at the same place there.
    auto p = std::make_unique<report::MemoryPipeline>(
        kIdentificacao,
        QStringList{u"VERSAO"_s, u"VEREXE"_s, u"VERBAS"_s, u"NOMEMP"_s, u"APEUSU"_s, u"CODFIL"_s});
    QString nomemp;
    // The company name is optional for the print: if the query fails or TT_CFG has no row, nomemp
    // stays empty and the row is still added with the session's values.
    try {
        Query cfg(&conexao);
        cfg.SQL().SetText(u"SELECT NOMEMP FROM TT_CFG"_s);
        cfg.Open();
        if (!cfg.IsEmpty())
            nomemp = cfg.FieldByName(u"NOMEMP"_s).AsString();
    } catch (const std::exception &) {
    }
    p->AddRow({VersaoSistema, ObtemVersaoSistema(), VersaoBaseSistema, nomemp, UsuarioApelido, FilialTrabalho});
    return p;
}

// Adds a fixed text to the band, bold unless told otherwise. The returned reference is the element
// already in the band, so a caller can go on to set its alignment.
report::Element &rotulo(report::Band &b, const QString &nome, const QRectF &r, const QString &texto, double pontos = 8,
                bool negrito = true)
{
    report::Element &e = b.Add(report::MakeLabel(nome, r, texto));
    e.font = report::ReportFont(pontos, negrito);
    return e;
}

// Adds a data element that reads column c of the named pipeline. It has no bold option, so a
// caller wanting bold replaces the font on the returned element, as the company name does.
report::Element &campo(report::Band &b, const QString &nome, const QRectF &r, const QString &pipeline, const QString &c,
               const QString &formato = QString(), double pontos = 8)
{
    report::Element &e = b.Add(report::MakeField(nome, r, pipeline, c, formato));
    e.font = report::ReportFont(pontos);
    // A format that is not the date format is taken as numeric and aligned right, so decimals line
    // up. With kValor a column goes right; with kData or no format it keeps the element's default
    // alignment.
    if (!formato.isEmpty() && formato != kData)
        e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

} // namespace

TfrmReportPedido::TfrmReportPedido(TdmPedCompra &dados, QObject *parent) : TFormRelatorio(parent)
{
    setObjectName(u"frmReportPedido"_s);
    setProperty("Caption", u"Report Builder - Pedido"_s);
    // The form owns the pipelines through its members, while bindings receives plain pointers to
    // them. Replacing one of these members later would leave bindings with the old address.
    plPedido_Pedido = std::make_unique<report::QueryPipeline>(kPedido, dados.Pedido);
    plPedido_Item = std::make_unique<report::QueryPipeline>(kItem, dados.Item);
    plPedido_Condicoes = std::make_unique<report::QueryPipeline>(kCondicoes, dados.Condicoes);
    plPedido_Fornecedor = std::make_unique<report::QueryPipeline>(kFornecedor, dados.Fornecedor);
    plDes_Ped = std::make_unique<report::QueryPipeline>(kDescontos, dados.qr_DescPed);
    if (Query *idf = identificacao())
        plIDFCFG = std::make_unique<report::QueryPipeline>(kIdentificacao, idf);
    else
        plIDFCFG = identificacaoDaSessao(dados.Conexao());
    // The casts give the braced list a single element type; with QueryPipeline and Pipeline
    // pointers mixed, the compiler could not deduce it.
    for (report::Pipeline *p : {static_cast<report::Pipeline *>(plPedido_Pedido.get()), static_cast<report::Pipeline *>(plPedido_Item.get()),
                        static_cast<report::Pipeline *>(plPedido_Condicoes.get()),
                        static_cast<report::Pipeline *>(plPedido_Fornecedor.get()), static_cast<report::Pipeline *>(plDes_Ped.get()),
                        plIDFCFG.get()})
        bindings.AddPipeline(p);
    // Runs for the elements whose onGetText is kAparado. A code stored as "   123" prints as
    // "123", which keeps the branch and the order number close to the slash between them.
    bindings.AddGetTextEvent(kAparado, [](report::Element &, QString &texto) { texto = texto.trimmed(); });
    montaLayout();
}

TfrmReportPedido::~TfrmReportPedido() = default;

void TfrmReportPedido::montaLayout()
{
    // The report name here and the designer name at the end of this method are repeated in
    // ImprimePedidoCompra, which passes them to the viewer; a change must be made in both places.
    report::Report &rp = AdicionaRelatorio(u"rpPedido"_s);
    rp.documentName = u"Pedido de Compra"_s;
    rp.pipeline = kPedido;
    rp.SetPaper(u"A4"_s);
    rp.landscape = true;
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 6.35;
    // Read after paper, orientation and margins are set, since it depends on all three. For A4
    // landscape, 297 mm wide, it gives 297 - 6.35 - 6.35 = 284.3.
    const double largura = rp.PageWidth() - rp.marginLeft - rp.marginRight;

    // the page header: company, order, branch, page and a rule
    report::Band &cab = rp.PageHeader(14);
    campo(cab, u"dbNOMEMP"_s, {0, 0, 130, 6}, kIdentificacao, u"NOMEMP"_s, QString(), 11).font = report::ReportFont(11, true);
    rotulo(cab, u"lbPedido"_s, {0, 7, 16, 5}, u"Pedido:"_s, 9);
    campo(cab, u"dbCODFIL"_s, {16, 7, 9, 5}, kPedido, u"CODFIL"_s, QString(), 9).onGetText = kAparado;
    rotulo(cab, u"lbBarra"_s, {25, 7, 3, 5}, u"/"_s, 9, false);
    campo(cab, u"dbNUMPED"_s, {28, 7, 24, 5}, kPedido, u"NUMPED"_s, QString(), 9).onGetText = kAparado;
    rotulo(cab, u"lbFilial"_s, {largura - 80, 0, 12, 5}, u"Filial:"_s);
    campo(cab, u"dbFilial"_s, {largura - 68, 0, 14, 5}, kIdentificacao, u"CODFIL"_s);
    rotulo(cab, u"lbPagina"_s, {largura - 40, 0, 14, 5}, u"Página:"_s);
    cab.Add(MakeSystem(u"svPagina"_s, {largura - 26, 0, 26, 5}, report::SystemKind::PageNo)).font = report::ReportFont(8);
    cab.Add(MakeLine(u"lnCabecalho"_s, {0, 13, largura, 0.5}, report::LineKind::Top));

    // the order's header, once
    report::Band &det = rp.Detail(30);
    // The sub-report names no pipeline of its own; its fields name kPedido themselves.
    report::Element &pedido = det.Add(report::MakeSubReport(u"Pedido"_s, {0, 0, largura, 30}, QString()));
    report::Band &dp = pedido.sub->Detail(28);
    // Each row gives label and value positions: the label takes lr from x, the value the next lv,
    // and the currency, when moeda is set, starts 1 further on. For VLRTOT the label spans 0 to
    // 33, the value 33 to 60 and the currency 61 to 75, which is where the VLRLIQ label begins.
    const struct {
        const char *campo, *titulo, *formato;
        double x, y, lr, lv;
        bool moeda;
    } linhas[] = {
        {"DESMOE", "Moeda:", "", 0, 0, 14, 40, false},
        {"DATENT", "Data de Entrega:", "dd/mm/yyyy", 60, 0, 28, 22, false},
        {"DATPED", "Criação:", "dd/mm/yyyy", 115, 0, 16, 22, false},
        {"DESCON", "Desconto/Acréscimo:", "#,0.00;-#,0.00", 160, 0, 34, 25, true},
        {"FILFOR", "Fornecedor:", "", 0, 6, 20, 9, false},
        {"OUTTAX", "Taxas:", "$#,0.00;-$#,0.00", 60, 6, 12, 25, true},
        {"QTDTOT", "Quantidade:", "#,0.00;-#,0.00", 115, 6, 20, 22, false},
        {"VLRTOT", "Valor dos Produtos:", "#,0.00;(#,0.00)", 0, 12, 33, 27, true},
        {"VLRLIQ", "Valor Líquido:", "#,0.00;-#,0.00", 75, 12, 25, 27, true},
        {"PEDFOR", "Nº do Pedido do Fornecedor:", "", 150, 12, 47, 40, false},
    };
    for (const auto &l : linhas) {
        // campo doubles as the column name and as the ending of the element names, so DATENT gives
        // lbDATENT and dbDATENT. The titles hold accented letters and are therefore read as UTF-8.
        // The date format must stay equal to kData, or campo would align the dates right.
        const QString nome = QString::fromLatin1(l.campo);
        rotulo(dp, u"lb"_s + nome, {l.x, l.y, l.lr, 5}, QString::fromUtf8(l.titulo));
        campo(dp, u"db"_s + nome, {l.x + l.lr, l.y, l.lv, 5}, kPedido, nome, QString::fromLatin1(l.formato));
        if (l.moeda)
            campo(dp, u"dbMoeda"_s + nome, {l.x + l.lr + l.lv + 1, l.y, 14, 5}, kPedido, u"DESMOE"_s);
    }
    // Placed by hand because it has no label: it starts at 29, where the FILFOR value ends (20 +
    // 9), so branch and code read as one supplier key.
    campo(dp, u"dbCODFOR"_s, {29, 6, 16, 5}, kPedido, u"CODFOR"_s).onGetText = kAparado;
    rotulo(dp, u"lbOBSERV"_s, {0, 18, 22, 5}, u"Observação:"_s);
    // Built directly, as the two helpers make only labels and plain fields. stretch lets a long
    // note grow beyond its height of 5.
    auto observacao = std::make_unique<report::Element>(report::ElementKind::RichText);
    observacao->name = u"rtOBSERV"_s;
    observacao->bounds = {22, 18, largura - 22, 5};
    observacao->pipeline = kPedido;
    observacao->field = u"OBSERV"_s;
    observacao->font = report::ReportFont(8);
    observacao->stretch = true;
    dp.Add(std::move(observacao));

    // below it: the instalments on the left, the items on the right
    report::Band &baixo = rp.Summary(12);
    const double larguraParcelas = 62;
    // This sub-report and the items one start at the same height in the summary band, which puts
    // them side by side although each walks its own pipeline.
    report::Element &parcelas = baixo.Add(report::MakeSubReport(u"Parcelas"_s, {0, 2, larguraParcelas, 10}, kCondicoes));
    report::Band &tp = parcelas.sub->Title(6);
    rotulo(tp, u"lbNUMPAR"_s, {0, 0, 8, 5}, u"Nº"_s);
    rotulo(tp, u"lbDATVEN"_s, {9, 0, 22, 5}, u"Vencimento"_s);
    rotulo(tp, u"lbVLRPAR"_s, {32, 0, 28, 5}, u"Valor"_s).alignment = Qt::AlignRight | Qt::AlignTop;
    tp.Add(MakeLine(u"lnParcelas"_s, {0, 5.5, larguraParcelas - 2, 0.3}, report::LineKind::Top));
    report::Band &dpar = parcelas.sub->Detail(5);
    campo(dpar, u"dbNUMPAR"_s, {0, 0, 8, 5}, kCondicoes, u"NUMPAR"_s).onGetText = kAparado;
    campo(dpar, u"dbDATVEN"_s, {9, 0, 22, 5}, kCondicoes, u"DATVEN"_s, kData);
    campo(dpar, u"dbVLRPAR"_s, {32, 0, 28, 5}, kCondicoes, u"VLRPAR"_s, kValorMoeda);

    // The items begin 2 to the right of the instalments, at 64. That leaves 284.3 - 64 = 220.3 on
    // A4 landscape, enough for the titles, which end at 203 + 15 = 218.
    const double xi = larguraParcelas + 2;
    report::Element &itens = baixo.Add(report::MakeSubReport(u"Itens"_s, {xi, 2, largura - xi, 10}, kItem));
    // These positions must agree with the item fields below. The description title is 76 wide
    // because it covers two fields, DESMAT from 38 and ESPMAT up to 114.
    const struct {
        const char *titulo;
        double x, w;
        bool direita;
    } titulos[] = {
        {"Nº", 0, 8, false},     {"Referência", 9, 28, false}, {"Descrição do produto", 38, 76, false},
        {"Un", 115, 10, false},  {"Qtde", 126, 16, true},      {"IPI", 143, 12, true},
        {"ICMS", 156, 12, true}, {"Valor Item", 169, 22, true}, {"Entrega", 203, 15, false},
    };
    report::Band &ti = itens.sub->Title(6);
    int n = 0;
    for (const auto &t : titulos)
        rotulo(ti, u"lbItem%1"_s.arg(++n), {t.x, 0, t.w, 5}, QString::fromUtf8(t.titulo)).alignment =
            (t.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    ti.Add(MakeLine(u"lnItens"_s, {0, 5.5, 218, 0.3}, report::LineKind::Top));
    // Each item takes two text lines, at 0 and 4.5, closed by a rule at 9.2. The second line
    // carries NOMSUB and NOMITSUB under the description and RESICM under the ICMS rate.
    report::Band &di = itens.sub->Detail(9.5);
    campo(di, u"dbNUMITE"_s, {0, 0, 8, 4.5}, kItem, u"NUMITE"_s);
    campo(di, u"dbREFPRO"_s, {9, 0, 28, 4.5}, kItem, u"REFPRO"_s);
    campo(di, u"dbDESMAT"_s, {38, 0, 40, 4.5}, kItem, u"DESMAT"_s);
    campo(di, u"dbESPMAT"_s, {79, 0, 35, 4.5}, kItem, u"ESPMAT"_s);
    campo(di, u"dbNOMSUB"_s, {38, 4.5, 40, 4.5}, kItem, u"NOMSUB"_s);
    campo(di, u"dbNOMITSUB"_s, {79, 4.5, 35, 4.5}, kItem, u"NOMITSUB"_s);
    campo(di, u"dbUNIMEDCOM"_s, {115, 0, 10, 4.5}, kItem, u"UNIMEDCOM"_s);
    campo(di, u"dbQTDITE"_s, {126, 0, 16, 4.5}, kItem, u"QTDITE"_s, u"#,0.####"_s);
    campo(di, u"dbIPIITE"_s, {143, 0, 12, 4.5}, kItem, u"IPIITE"_s, kValor);
    campo(di, u"dbICMITE"_s, {156, 0, 12, 4.5}, kItem, u"ICMITE"_s, kValor);
    campo(di, u"dbRESICM"_s, {156, 4.5, 12, 4.5}, kItem, u"RESICM"_s, kValor);
    campo(di, u"dbVLRITE"_s, {169, 0, 22, 4.5}, kItem, u"VLRITE"_s, kValorParenteses);
    // The item's currency has no title: it fills the gap from 192 to 202 between the value and the
    // delivery branch.
    campo(di, u"dbDESMOE"_s, {192, 0, 10, 4.5}, kItem, u"DESMOE"_s);
    campo(di, u"dbFILENT"_s, {203, 0, 15, 4.5}, kItem, u"FILENT"_s);
    di.Add(MakeLine(u"lnItem"_s, {0, 9.2, 218, 0.3}, report::LineKind::Top));

    // the footer: product and version, when and by whom
    report::Band &rod = rp.PageFooter(8);
    rotulo(rod, u"lbProduto"_s, {0, 2, 50, 5}, u"Lojara VuvoZizize - Versão:"_s, 7, false);
    campo(rod, u"dbVEREXE"_s, {50, 2, 40, 5}, kIdentificacao, u"VEREXE"_s, QString(), 7);
    // The time is taken when the layout is built, so all pages carry the same one. Qt reads MM as
    // month and mm as minutes, so the pattern differs from kData, which goes to the report's
    // formatter.
    const QDateTime agora = QDateTime::currentDateTime();
    rotulo(rod, u"lbEmitido"_s, {largura - 120, 2, 90, 5},
           u"Emitido em "_s + agora.toString(u"dd/MM/yyyy"_s) + u" às "_s + agora.toString(u"HH:mm:ss"_s) + u" por"_s, 7,
           false)
        .alignment = Qt::AlignRight | Qt::AlignTop;
    // Starts 1 after the right-aligned "Emitido em" text ends, so the user's name follows "por" as
    // one sentence.
    campo(rod, u"dbAPEUSU"_s, {largura - 29, 2, 29, 5}, kIdentificacao, u"APEUSU"_s, QString(), 7);
    AdicionaDesigner(u"dsPedido"_s, rp).setWindowTitle(u"Lojara ReportBuilder - Pedidos"_s);
}

void ImprimePedidoCompra(TdmPedCompra &dados, const QString &modelo, const QString &filfor, const QString &codfor)
{
    TdmPedCompra *d = &dados;
    // The viewer builds the form through the lambda, which keeps only the address of dados. That
    // holds because ExecModal does not return before the viewer closes, and the caller's data
    // module is alive until then.
    TFRMRELATORIOS visualizador(
        nullptr, [d] { return static_cast<TFormRelatorio *>(new TfrmReportPedido(*d)); }, frmReportPedido,
        u"rpPedido"_s, u"dsPedido"_s, modelo, QString(), filfor, codfor, QString(), QString(), QString(), false, true,
        QString());
    ExecModal(visualizador);
}
