#include "stock/ljrimplan.h"

#include "foundation/ljuversao.h"
#include "platform/data/query.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc_sessao.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These names are the link between pipelines and layout: the constructor gives them to the
// pipelines and repeats them in the report and its identification fields, so both sides must use
// the same constant.
const QString kLancamentos = u"plLanEst"_s;
const QString kIdentificacao = u"plIDFCFG"_s;
const QString kMoeda = u"$#,0.00;-$#,0.00"_s;

// The identification row the login prepares, opened when closed; null when no login did.
Query *Identificacao()
{
    if (!DUMMY)
        return nullptr;
    Query &q = DUMMY->IDFCFG();
    // Without SQL text there is nothing to open, so the caller falls back to the session's own
    // values.
    if (q.SQL().Count() == 0)
        return nullptr;
    if (!q.Active())
        q.Open();
    return &q;
}

// Changes the element in place and returns the same reference, so it can wrap an Add call
// directly.
report::Element &Fonte(report::Element &e, int pontos, bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
{
    e.font = report::ReportFont(pontos, negrito);
    e.alignment = alinhamento;
    return e;
}

}  // namespace

// Owns both sources for the form's lifetime. The header only declares it, which keeps the report
// pipeline types out of there.
struct TfrmImpLan::Pipelines {
    std::unique_ptr<report::Pipeline> lancamentos;
    std::unique_ptr<report::Pipeline> identificacao;
};

TfrmImpLan::TfrmImpLan(Query *lancamentos, QObject *parent)
    : TFormRelatorio(parent), rpLanEst(AdicionaRelatorio(u"rpLanEst"_s)), pipelines_(std::make_unique<Pipelines>())
{
    setObjectName(u"frmImpLan"_s);
    // Without a query, an empty memory pipeline still declares every field the detail row and the
    // totals name.
    if (lancamentos)
        pipelines_->lancamentos = std::make_unique<report::QueryPipeline>(kLancamentos, lancamentos);
    else
        pipelines_->lancamentos = std::make_unique<report::MemoryPipeline>(
            kLancamentos, QStringList{u"CODFIL"_s, u"DESLAN"_s, u"REFERENCIA"_s, u"DESMAT"_s, u"VLRUNT"_s,
                                      u"QTDMOV"_s, u"VLRMOV"_s, u"DOCUME"_s, u"MULORI"_s, u"MULDES"_s,
                                      u"USUORI"_s, u"USUDES"_s});
    if (Query *idf = Identificacao()) {
        pipelines_->identificacao = std::make_unique<report::QueryPipeline>(kIdentificacao, idf);
    } else {
        auto sessao = std::make_unique<report::MemoryPipeline>(
            kIdentificacao, QStringList{u"NOMEMP"_s, u"CODFIL"_s, u"VEREXE"_s, u"APEUSU"_s});
        // Values follow the order of the field names above. The company name has no session value
        // here, so it stays blank.
        sessao->AddRow({QString(), FilialTrabalho, VersaoSistema, UsuarioApelido});
        pipelines_->identificacao = std::move(sessao);
    }
    // Only raw pointers are handed over; ownership stays in pipelines_.
    bindings.AddPipeline(pipelines_->lancamentos.get());
    bindings.AddPipeline(pipelines_->identificacao.get());

    report::Report &rp = rpLanEst;
    rp.documentName = Caption;
    rp.pipeline = kLancamentos;
    rp.SetPaper(u"A4"_s);
    rp.landscape = true;
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 8;
    // Usable width between the margins, read once paper, orientation and margins are set: 297 - 8
    // - 8 = 281 for A4 on its side.
    const double largura = rp.PageWidth() - rp.marginLeft - rp.marginRight;

    report::Band &cab = rp.PageHeader(22);
    Fonte(cab.Add(report::MakeField(u"dbNOMEMP"_s, {0, 0, largura - 60, 7}, kIdentificacao, u"NOMEMP"_s)), 12, true);
    Fonte(cab.Add(report::MakeLabel(u"lbTitulo"_s, {0, 7, 120, 6}, u"Lançamentos no Estoque"_s)), 10, true);
    Fonte(cab.Add(report::MakeLabel(u"lbFilial"_s, {largura - 60, 0, 14, 5}, u"Filial:"_s)), 8, true);
    Fonte(cab.Add(report::MakeField(u"dbCODFIL"_s, {largura - 46, 0, 46, 5}, kIdentificacao, u"CODFIL"_s)), 8);
    Fonte(cab.Add(report::MakeLabel(u"lbPagina"_s, {largura - 60, 6, 14, 5}, u"Página:"_s)), 8, true);
    Fonte(cab.Add(MakeSystem(u"svPagina"_s, {largura - 46, 6, 46, 5}, report::SystemKind::PageNo)), 8);

    // formato points at a string that must outlive the loop; null means no display format.
    struct Coluna {
        const char *titulo, *campo;
        double largura;
        bool direita;
        const QString *formato;
    };
    const QString quantidade = u"#,##0.####;-#,##0.####"_s;
    // The widths add up to 281, the full usable width, so widening one column means narrowing
    // another.
    const Coluna colunas[] = {
        {"Filial", "CODFIL", 12, false, nullptr},       {"Motivo", "DESLAN", 36, false, nullptr},
        {"Referência", "REFERENCIA", 28, false, nullptr}, {"Produto", "DESMAT", 44, false, nullptr},
        {"Vlr. Unit.", "VLRUNT", 20, true, &kMoeda},      {"Qtd.", "QTDMOV", 16, true, &quantidade},
        {"Vlr. Tot.", "VLRMOV", 22, true, &kMoeda},       {"Documento", "DOCUME", 26, false, nullptr},
        {"De", "MULORI", 22, false, nullptr},             {"Para", "MULDES", 22, false, nullptr},
        {"Res. Origem", "USUORI", 16, false, nullptr},    {"Res. Destino", "USUDES", 17, false, nullptr},
    };
    report::Band &d = rp.Detail(5);
    double x = 0, xQtd = 0, xVlr = 0;
    for (const Coluna &c : colunas) {
        const Qt::Alignment alinhamento = c.direita ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop;
        // Field names are plain ASCII, while the titles carry accents and so are decoded as UTF-8
        // below.
        const QString campo = QString::fromLatin1(c.campo);
        // Each box is 1 narrower than its column, which leaves a gap between neighbours.
        Fonte(cab.Add(report::MakeLabel(u"lb"_s + campo, {x, 15, c.largura - 1, 5}, QString::fromUtf8(c.titulo))), 8, true,
              alinhamento);
        Fonte(d.Add(report::MakeField(u"db"_s + campo, {x, 0, c.largura - 1, 4.5}, QString(), campo,
                              c.formato ? *c.formato : QString())),
              8, false, alinhamento);
        // Left edges kept for the totals: 140 for the quantity (12 + 36 + 28 + 44 + 20) and 156
        // for the value.
        if (campo == u"QTDMOV"_s)
            xQtd = x;
        if (campo == u"VLRMOV"_s)
            xVlr = x;
        x += c.largura;
    }
    cab.Add(MakeLine(u"lnCabecalho"_s, {0, 20.5, largura, 0.5}, report::LineKind::Top));

    report::Band &resumo = rp.Summary(9);
    resumo.Add(MakeLine(u"lnTotais"_s, {0, 0.5, largura, 0.5}, report::LineKind::Top));
    Fonte(resumo.Add(report::MakeLabel(u"lbTotais"_s, {0, 2, 30, 5}, u"Totais"_s)), 8, true);
    // Starts left of its column to give a large sum room, yet keeps its right edge: 130 + 25 =
    // 155, the same as 140 + 15 in the detail row. The value total does likewise, 151 + 26 = 177.
    Fonte(resumo.Add(MakeVariable(u"vaQTDMOV"_s, {xQtd - 10, 2, 25, 5}, QString(), u"QTDMOV"_s, report::CalcKind::Sum,
                                  report::ResetKind::Report, QString(), quantidade)),
          8, true, Qt::AlignRight | Qt::AlignTop);
    Fonte(resumo.Add(MakeVariable(u"vaVLRMOV"_s, {xVlr - 5, 2, 26, 5}, QString(), u"VLRMOV"_s, report::CalcKind::Sum,
                                  report::ResetKind::Report, QString(), kMoeda)),
          8, true, Qt::AlignRight | Qt::AlignTop);

    report::Band &rod = rp.PageFooter(8);
    rod.Add(MakeLine(u"lnRodape"_s, {0, 0.5, largura, 0.5}, report::LineKind::Top));
    Fonte(rod.Add(report::MakeField(u"dbVEREXE"_s, {0, 2, 60, 5}, kIdentificacao, u"VEREXE"_s)), 7);
    // From here the boxes run edge to edge up to the right margin: 18 + 20 + 6 + 18 + 8 + 40 =
    // 110, so changing one width shifts the offsets of the others.
    Fonte(rod.Add(report::MakeLabel(u"lbEmitido"_s, {largura - 110, 2, 18, 5}, u"Emitido em"_s)), 7);
    Fonte(rod.Add(MakeSystem(u"svData"_s, {largura - 92, 2, 20, 5}, report::SystemKind::Date)), 7);
    Fonte(rod.Add(report::MakeLabel(u"lbAs"_s, {largura - 72, 2, 6, 5}, u"às"_s)), 7);
    Fonte(rod.Add(MakeSystem(u"svHora"_s, {largura - 66, 2, 18, 5}, report::SystemKind::Time)), 7);
    Fonte(rod.Add(report::MakeLabel(u"lbPor"_s, {largura - 48, 2, 8, 5}, u"por"_s)), 7);
    Fonte(rod.Add(report::MakeField(u"dbAPEUSU"_s, {largura - 40, 2, 40, 5}, kIdentificacao, u"APEUSU"_s)), 7);

    AdicionaDesigner(u"dsLanEst"_s, rp);
}

// Defined here because destroying the unique_ptr needs the complete Pipelines type.
TfrmImpLan::~TfrmImpLan() = default;
