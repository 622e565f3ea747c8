/*
 * Builds the printed product labels: one report over a query of label rows, with four further
 * queries attached as detail data. LinkedDetailPipeline narrows a detail query to the rows that
 * belong to the current label. It tests the row under the query's cursor against the master's
 * present values, so nothing is cached when the master moves on. The form's constructor links the
 * details, registers the five pipelines, sets page and band sizes, and turns the table in Linhas()
 * into the elements of the band. The designer is added last, over the finished report.
 */
#include "shipping/ljfretiq.h"

#include "platform/data/query.h"
#include "platform/report/report.h"
#include <QFont>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QVariant>

using namespace Qt::StringLiterals;

TFormRelatorio *frmEtiquetasProdutos = nullptr;

// ---------------------------------------------------------------- linked detail pipeline

LinkedDetailPipeline::LinkedDetailPipeline(const QString &name, Query *query, const Pipeline &master,
                                           const QList<QPair<QString, QString>> &links)
    : QueryPipeline(name, query), master_(master), links_(links)
{
}

// Tests only the row the query stands on. Values are compared as they are stored, so padding
// counts: a code "  12" does not link to "12". Past the end of the query the answer is false,
// which also makes Value and DisplayText come out blank.
bool LinkedDetailPipeline::Matches() const
{
    if (QueryPipeline::Eof())
        return false;
    // a link field the rows lack (a search without partner columns, say) links nothing
    for (const auto &[mestre, detalhe] : links_)
        if (!master_.HasField(mestre) || !HasField(detalhe)
            || master_.Value(mestre).toString() != QueryPipeline::Value(detalhe).toString())
            return false;
    return true;
}

// Moves forward to the next linked row, or to the end when none is left. The end test must stay in
// the condition, since Matches is false there too and the loop would not stop on it.
void LinkedDetailPipeline::SkipUnmatched()
{
    while (!QueryPipeline::Eof() && !Matches())
        QueryPipeline::Next();
}

// The first row of the query may belong to another label, so the search for a linked one starts at
// it. If no row links, the query ends up at its end and the detail reads as empty.
void LinkedDetailPipeline::First()
{
    QueryPipeline::First();
    SkipUnmatched();
}

void LinkedDetailPipeline::Next()
{
    QueryPipeline::Next();
    SkipUnmatched();
}

// Counts by making each row current in turn, because Matches sees only the current row. This moves
// the query's own cursor even though the method is const, hence the return to the starting row.
// The cost is one pass over the whole query per call.
int LinkedDetailPipeline::RecordCount() const
{
    Query *q = DataSet();
    if (!q || !q->Active())
        return 0;
    const int atual = q->RecNo();
    int linhas = 0;
    for (int i = 1; i <= q->RecordCount(); ++i) {
        q->SetRecNo(i);
        linhas += Matches() ? 1 : 0;
    }
    // Record numbers start at 1, so a value of 0 or less gives no row to go back to.
    if (atual > 0)
        q->SetRecNo(atual);
    return linhas;
}

// The check is repeated on each read because the cursor may stand on a row of another label. Such
// a row gives an invalid QVariant, so the label shows a blank instead of someone else's data.
QVariant LinkedDetailPipeline::Value(const QString &field) const
{
    return Matches() ? QueryPipeline::Value(field) : QVariant();
}

QString LinkedDetailPipeline::DisplayText(const QString &field, const QString &displayFormat) const
{
    return Matches() ? QueryPipeline::DisplayText(field, displayFormat) : QString();
}

// ---------------------------------------------------------------- the report form

namespace {

QFont Fonte(double pontos)
{
    QFont f(u"Arial"_s);
    f.setPointSizeF(pontos);
    return f;
}

// One piece of a label line: a caption, or a field of the label row with its display format.
struct Peca {
    const char *nome;
    const char *texto;   // a caption, or the field
    // Chooses the element made from the piece: MakeField when true, with texto as the field name,
    // and MakeLabel when false, with texto as the caption.
    bool campo;
    // Horizontal place and width inside the band; the vertical place comes from the line the piece
    // is in.
    double x, largura;
    QString formato = {};
    Qt::Alignment alinhamento = Qt::AlignLeft;
};

// The three lines of the built-in label, inside its frame. Prices read as reais; the unit
// price is the label row's VLRUNT (the package's price over its conversion factor).
const QList<QList<Peca>> &Linhas()
{
    // Built once, on the first call. In the price formats the part after the semicolon serves
    // negative values: PRECOV shows them with a minus sign, VLRUNT in parentheses.
    static const QList<QList<Peca>> linhas = {
        {{"lbReferencia", "Referência:", false, 2, 21},
         {"dbREFPRO", "REFPRO", true, 23, 28, {}, Qt::AlignRight},
         {"lbRefBasica", "Ref. Básica:", false, 53, 22},
         {"dbREFBAS", "REFBAS", true, 75, 24},
         {"dbDESECF", "DESECF", true, 101, 68},
         {"dbCLASS1", "CLASS1", true, 171, 23}},
        {{"lbLocalizacao", "Localização:", false, 2, 23},
         {"dbLOCALI", "LOCALI", true, 25, 26},
         {"lbPesoBruto", "Peso Bruto:", false, 53, 22},
         {"dbPESBRU", "PESBRU", true, 75, 24},
         {"dbDESMAT", "DESMAT", true, 101, 68},
         {"dbCLASS2", "CLASS2", true, 171, 23}},
        {{"lbUnidade", "Uni. med.:", false, 2, 19},
         {"dbMEDUNI", "MEDUNI", true, 21, 10},
         {"lbPesoLiquido", "Peso Líq.:", false, 32, 19},
         {"dbPESLIQ", "PESLIQ", true, 51, 13},
         {"lbPrecoVenda", "Preço de venda:", false, 66, 29},
         {"dbPRECOV", "PRECOV", true, 95, 20, u"R$ #,0.00;-R$ #,0.00"_s},
         {"dbCLASS4", "CLASS4", true, 116, 22},
         {"lbPrecoUnitario", "Preço unit.:", false, 139, 22},
         {"dbPrecoUnitario", "VLRUNT", true, 161, 17, u"R$ #,0.00;(R$ #,0.00)"_s},
         {"dbCLASS3", "CLASS3", true, 179, 15}},
    };
    return linhas;
}

using Ligacoes = QList<QPair<QString, QString>>;

}  // namespace

// The detail pipelines keep a reference to plEtiquetasProd, so it has to be declared before them
// in the class: members are built in order of declaration, not in the order of this list. The
// address link is the one with differing names: FILCLI_1 of the label row meets FILEND of the
// address.
TfrmEtiquetasProdutos::TfrmEtiquetasProdutos(Query *etiquetas, Query *produto, Query *grade, Query *cliente,
                                             Query *endereco, QObject *parent)
    : TFormRelatorio(parent),
      plEtiquetasProd(u"plEtiquetasProd"_s, etiquetas),
      pl_CaracterizacaoPro(u"pl_CaracterizacaoPro"_s, produto, plEtiquetasProd,
                           Ligacoes{{u"filmat"_s, u"filmat"_s}, {u"codmat"_s, u"codmat"_s}}),
      pl_CaracterizacaoGra(u"pl_CaracterizacaoGra"_s, grade, plEtiquetasProd,
                           Ligacoes{{u"filmat"_s, u"filmat"_s},
                                    {u"codmat"_s, u"codmat"_s},
                                    {u"codcor"_s, u"codcor"_s},
                                    {u"codtam"_s, u"codtam"_s}}),
      pl_CaracterizacaoCli(u"pl_CaracterizacaoCli"_s, cliente, plEtiquetasProd,
                           Ligacoes{{u"filcli"_s, u"filcli"_s}, {u"codcli"_s, u"codcli"_s}}),
      pl_CaracterizacaoEnd(u"pl_CaracterizacaoEnd"_s, endereco, plEtiquetasProd,
                           Ligacoes{{u"filcli"_s, u"filcli"_s},
                                    {u"codcli"_s, u"codcli"_s},
                                    {u"filcli_1"_s, u"filend"_s},
                                    {u"numend"_s, u"numend"_s}}),
      rpEtiquetasProd(AdicionaRelatorio(u"rpEtiquetasProd"_s))
{
    setObjectName(u"frmEtiquetasProdutos"_s);
    for (report::Pipeline *p : std::initializer_list<report::Pipeline *>{&plEtiquetasProd, &pl_CaracterizacaoPro, &pl_CaracterizacaoGra,
                                                         &pl_CaracterizacaoCli, &pl_CaracterizacaoEnd})
        bindings.AddPipeline(p);

    report::Report &rp = rpEtiquetasProd;
    rp.documentName = u"Etiquetas de Produtos"_s;
    rp.pipeline = plEtiquetasProd.Name();
    rp.SetPaper(u"A4"_s);
    // On A4, 210 wide, two margins of 6.35 leave 197.3, which is the width of the frame below.
    // Changing the margins means changing the frame as well.
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 6.35;
    rp.PageHeader(0);
    rp.PageFooter(0);

    // Of the 297 of an A4 page, 284.3 remain between the margins, and with header and footer at
    // zero height ten bands of 27.781 fit (277.81).
    report::Band &detalhe = rp.Detail(27.781);
    report::Element &moldura = detalhe.Add(MakeShape(u"shMoldura"_s, {0, 0.5, 197.3, 26.5}, report::ShapeKind::RoundRect));
    moldura.radius = 3;
    const QFont fonte = Fonte(10);
    double y = 3;
    for (const QList<Peca> &linha : Linhas()) {
        for (const Peca &p : linha) {
            const QRectF area(p.x, y, p.largura, 5);
            // The captions carry accents and are read as UTF-8; the element names are plain ASCII.
            const QString nome = QString::fromLatin1(p.nome), texto = QString::fromUtf8(p.texto);
            report::Element &e = p.campo ? detalhe.Add(report::MakeField(nome, area, plEtiquetasProd.Name(), texto, p.formato))
                                 : detalhe.Add(report::MakeLabel(nome, area, texto));
            e.font = fonte;
            e.alignment = p.alinhamento | Qt::AlignVCenter;
        }
        // The three lines start at 3, 11 and 19. Each is 5 high, so the last ends at 24, inside
        // the frame that ends at 27.
        y += 8;
    }
    AdicionaDesigner(u"dsgEtiquetasProd"_s, rp);
}
