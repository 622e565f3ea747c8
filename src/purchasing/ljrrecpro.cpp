/*
 * Builds a printable product-receipt report and shows it through a modal viewer.
 * ImprimeRecepcaoProdutos hands the viewer a factory; when that runs, the constructor sets up one
 * pipeline over the item query and one in-memory pipeline for the header values, fills the latter,
 * then lays out the bands. Elements refer to pipelines and text events by name, so the strings
 * used in both places must agree. The data module is held by reference and must outlive the
 * report, with its receipt and supplier queries already on the wanted row.
 */
#include "purchasing/ljrrecpro.h"

#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/sysutils.h"
#include "purchasing/ljdrecpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QDateTime>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;

TFormRelatorio *frmReportRecepcao = nullptr;

namespace {

const QString kCabecalho = u"plRecepcao_Recepcao"_s;
const QString kItens = u"plItens_relat"_s;

// One item column, used for both its heading and its detail field, so the two stay aligned. campo
// is the field name and also the suffix of the element names, so it must be unique in the table.
struct ColunaRelatorio {
    const char *campo;
    const char *titulo;
    double x, largura;
};
// Positions leave a small gap between neighbours: the first column ends at 0 + 10 = 10 and the
// next starts at 11. The last ends at 241 + 40 = 281, which is the A4 landscape width of 297 less
// two margins of 8, so widening a column means shrinking another.
const ColunaRelatorio kColunas[] = {
    {"NUMITE", "Nº", 0, 10},          {"CODBUS", "Busca", 11, 32},        {"DESMAT", "Descrição", 44, 60},
    {"ESPMAT", "Especificação", 105, 40}, {"NOMITDIV", "Divisão(item)", 146, 25}, {"NOMITSUB", "Subdiv(item)", 172, 25},
    {"QTDITE", "Qtd", 198, 16},       {"UNIMED", "UN", 216, 24},          {"LOCALI", "Localização", 241, 40},
};

} // namespace

TfrmReportRecepcao::TfrmReportRecepcao(TdmRecProduto &dados, QObject *parent)
    : TFormRelatorio(parent), dados_(dados)
{
    setObjectName(u"frmReportRecepcao"_s);
    setProperty("Caption", u"Report Builder - Recepcao"_s);
    plItens_relat = std::make_unique<report::QueryPipeline>(kItens, dados.ItensRelat);
    plRecepcao_Recepcao = std::make_unique<report::MemoryPipeline>(
        kCabecalho, QStringList{u"NOMEMP"_s, u"CODFIL"_s, u"CODFOR"_s, u"CODSER"_s, u"SUBSER"_s, u"NUMNOT"_s,
                                u"NOMCLI"_s, u"ULTNOM"_s, u"FILIAL"_s, u"APELIDO"_s});
    bindings.AddPipeline(plItens_relat.get());
    bindings.AddPipeline(plRecepcao_Recepcao.get());
    // The mask is read through this each time the event runs, so registering the event before the
    // mask is loaded does no harm. With an empty mask the text passes through unchanged.
    bindings.AddGetTextEvent(u"MascaraLocalizacao"_s, [this](report::Element &, QString &texto) {
        if (!MascaraLocalizacao.isEmpty())
            texto = FormatMaskText(MascaraLocalizacao, texto);
    });
    bindings.AddGetTextEvent(u"VersaoPrograma"_s, [](report::Element &, QString &texto) { texto = ObtemVersaoSistema(); });
    rpRecepcaoStartFirstPass();
    montaLayout();
}

TfrmReportRecepcao::~TfrmReportRecepcao() = default;

// Takes a snapshot of the header values into a single memory row; later changes in the queries
// don't reach it. Clearing first keeps it at one row if this is called again.
void TfrmReportRecepcao::rpRecepcaoStartFirstPass()
{
    Query cfg(&dados_.Conexao());
    cfg.SQL().SetText(u"SELECT MASK_LOCALI, NOMEMP FROM TT_CFG"_s);
    cfg.Open();
    // Without a configuration row, both the mask and the company name become empty strings.
    MascaraLocalizacao = cfg.IsEmpty() ? QString() : cfg.FieldByName(u"MASK_LOCALI"_s).AsString();
    const QString nomemp = cfg.IsEmpty() ? QString() : cfg.FieldByName(u"NOMEMP"_s).AsString();
    const Query &r = *dados_.qrDin_Recepcao;
    const Query &f = *dados_.Fornecedor;
    // A closed or empty query gives blank header fields instead of a field lookup with no current
    // row.
    const auto v = [&r](const char *c) { return r.Active() && !r.IsEmpty() ? r.FieldByName(QString::fromLatin1(c)).AsString() : QString(); };
    const auto fv = [&f](const char *c) { return f.Active() && !f.IsEmpty() ? f.FieldByName(QString::fromLatin1(c)).AsString() : QString(); };
    plRecepcao_Recepcao->Clear();
    // Values go in by position, so their order must match the field list given to the pipeline in
    // the constructor.
    plRecepcao_Recepcao->AddRow({nomemp, v("CODFIL"), v("CODFOR"), v("CODSER"), v("SUBSER"), v("NUMNOT"), fv("NOMCLI"),
                                 fv("ULTNOM"), FilialInstalacao, UsuarioApelido});
}

void TfrmReportRecepcao::montaLayout()
{
    report::Report &rp = AdicionaRelatorio(u"rpRecepcao"_s);
    rp.documentName = u"Recepção de Produtos"_s;
    rp.pipeline = kItens;
    rp.SetPaper(u"A4"_s);
    rp.landscape = true;
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 8;
    // Computed after paper, orientation and margins are set, because it depends on them;
    // right-aligned elements are placed from it.
    const double largura = rp.PageWidth() - rp.marginLeft - rp.marginRight;
    // Returns the added element by reference so that callers can chain an alignment or text event
    // onto it.
    const auto rotulo = [](report::Band &b, const QString &nome, const QRectF &r, const QString &texto, double pontos = 8,
                           bool negrito = true) -> report::Element & {
        report::Element &e = b.Add(report::MakeLabel(nome, r, texto));
        e.font = report::ReportFont(pontos, negrito);
        return e;
    };
    const auto campo = [](report::Band &b, const QString &nome, const QRectF &r, const QString &pipeline,
                          const QString &c) -> report::Element & {
        report::Element &e = b.Add(report::MakeField(nome, r, pipeline, c));
        e.font = report::ReportFont(8);
        return e;
    };

    // the page header: branch, page and the column titles
    report::Band &cab = rp.PageHeader(14);
    rotulo(cab, u"lbFilial"_s, {0, 0, 12, 5}, u"Filial:"_s);
    campo(cab, u"dbFilial"_s, {12, 0, 20, 5}, kCabecalho, u"FILIAL"_s);
    rotulo(cab, u"lbPagina"_s, {largura - 30, 0, 14, 5}, u"Página:"_s);
    cab.Add(MakeSystem(u"svPagina"_s, {largura - 16, 0, 16, 5}, report::SystemKind::PageNo)).font = report::ReportFont(8);
    for (const ColunaRelatorio &c : kColunas)
        rotulo(cab, u"lbCol"_s + QString::fromLatin1(c.campo), {c.x, 8, c.largura, 5}, QString::fromUtf8(c.titulo));
    cab.Add(MakeLine(u"lnCabecalho"_s, {0, 13.5, largura, 0.3}, report::LineKind::Top));

    // the title block, once
    report::Band &tit = rp.Title(30);
    rotulo(tit, u"lbTitulo"_s, {0, 0, largura, 7}, u"Recepção de Produtos"_s, 14).alignment = Qt::AlignHCenter;
    campo(tit, u"dbNOMEMP"_s, {0, 7, largura, 5}, kCabecalho, u"NOMEMP"_s).alignment = Qt::AlignHCenter;
    // Each entry places a label at x with width lr and its value straight after it. NOMCLI has its
    // label from 0 to 25 and its value from 25 to 125, clear of the next label at 130.
    const struct {
        const char *campo, *texto;
        double x, y, lr, lv;
    } pares[] = {
        {"CODFIL", "Cod. Filial:", 0, 14, 22, 15},   {"CODFOR", "Cod. Fornecedor:", 40, 14, 28, 20},
        {"CODSER", "Série:", 90, 14, 12, 10},        {"SUBSER", "Subsérie:", 114, 14, 17, 10},
        {"NUMNOT", "Nº Nota:", 143, 14, 15, 25},     {"NOMCLI", "Razão Social:", 0, 20, 25, 100},
        {"ULTNOM", "Nome Fantasia:", 130, 20, 27, 100},
    };
    for (const auto &p : pares) {
        const QString n = QString::fromLatin1(p.campo);
        rotulo(tit, u"lb"_s + n, {p.x, p.y, p.lr, 5}, QString::fromUtf8(p.texto));
        campo(tit, u"db"_s + n, {p.x + p.lr, p.y, p.lv, 5}, kCabecalho, n);
    }

    // one line per item, in stock-location order
    report::Band &det = rp.Detail(5);
    for (const ColunaRelatorio &c : kColunas) {
        report::Element &e = campo(det, u"db"_s + QString::fromLatin1(c.campo), {c.x, 0, c.largura, 5}, kItens,
                           QString::fromLatin1(c.campo));
        if (QString::fromLatin1(c.campo) == u"QTDITE"_s) {
            // Shows at most two decimals and drops trailing zeros, so 5 prints without decimals.
            e.displayFormat = u"#,##0.##"_s;
            e.alignment = Qt::AlignRight | Qt::AlignTop;
        }
        if (QString::fromLatin1(c.campo) == u"LOCALI"_s)
            e.onGetText = u"MascaraLocalizacao"_s;
    }

    // the footer: product, version, when and by whom
    report::Band &rod = rp.PageFooter(8);
    rotulo(rod, u"lbProduto"_s, {0, 2, 50, 5}, u"Lojara VuvoZizize - Versão:"_s, 7, false);
    // Starts empty; the VersaoPrograma event supplies the text.
    rotulo(rod, u"lbVersao"_s, {50, 2, 30, 5}, QString(), 7, false).onGetText = u"VersaoPrograma"_s;
    // Read once so that date and time come from the same instant, which is when the layout is
    // built, not when a page is printed.
    const QDateTime agora = QDateTime::currentDateTime();
    rotulo(rod, u"lbEmitido"_s, {largura - 110, 2, 110, 5},
           u"Emitido em "_s + agora.toString(u"dd/MM/yyyy"_s) + u" às "_s + agora.toString(u"HH:mm:ss"_s) + u" por "_s +
               UsuarioApelido,
           7, false)
        .alignment = Qt::AlignRight | Qt::AlignTop;
    // This name and rpRecepcao are the ones ImprimeRecepcaoProdutos passes to the viewer, so
    // rename them together.
    AdicionaDesigner(u"dsRecepcao"_s, rp);
}

void ImprimeRecepcaoProdutos(TdmRecProduto &dados, const QString &layout)
{
    TdmRecProduto *d = &dados;
    // The factory returns the base pointer type, hence the cast, and captures only the data
    // module's address.
    TFRMRELATORIOS visualizador(
        nullptr, [d] { return static_cast<TFormRelatorio *>(new TfrmReportRecepcao(*d)); }, frmReportRecepcao,
        u"rpRecepcao"_s, u"dsRecepcao"_s, layout, QString(), QString(), QString(), QString(), QString(), QString(),
        false, true, QString());
    // A template file is set only when the caller names one, and before the dialog opens.
    if (!layout.isEmpty())
        visualizador.DefineArquivoModelo(layout);
    ExecModal(visualizador);
}
