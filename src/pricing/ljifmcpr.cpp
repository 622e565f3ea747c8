/*
 * Builds a banded report in code over an open query and shows it in a modal viewer. The form binds
 * the query as a pipeline and places the labels and fields once; during the run a per-row event
 * changes just the profit label. The figures come ready from the query's columns, and no price or
 * share is calculated here. The print entry checks the printer and hands over to the preview,
 * which posts a pending edit, disables the query's controls while the report runs, then restores
 * the cursor. Screen, pipeline and event share that one query, which must outlive the form.
 */
#include "pricing/ljifmcpr.h"

#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufuncoesimpressora.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The part after the semicolon is the mask for negative numbers, so a loss keeps its minus sign.
// Totals and percentages use two decimals here; unit values use the four decimals of kPreco.
const QString kValor = u"#,##0.00;-#,##0.00"_s;
const QString kPreco = u"#,##0.0000;-#,##0.0000"_s;
const QString kData = u"dd/mm/yyyy"_s;
const Qt::Alignment kEsquerda = Qt::AlignLeft | Qt::AlignTop;
const Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignTop;
const QString kSemImpressora =
    u"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows."_s;
const QString kLucroAtual = u"Lucro atual:"_s;
const QString kPrejuizoAtual = u"Prejuízo atual:"_s;

constexpr double kLinha = 3.6;   // height of one printed line, mm

// Returns the same element it was given, so a call can wrap Add and still let the caller set more,
// as the displayFormat of the date elements does.
report::Element &Com(report::Element &e, const QFont &fonte, Qt::Alignment alinhamento = kEsquerda)
{
    e.font = fonte;
    e.alignment = alinhamento;
    return e;
}

} // namespace

// The query is held by reference and not owned. The name given to plItens is the one MontaLayout
// sets as the report's pipeline, so the two strings must change together.
TRelFmcPre::TRelFmcPre(Query &itens, QObject *parent)
    : TFormRelatorio(parent), plItens(u"plItens"_s, &itens), QuickRep1(AdicionaRelatorio(u"QuickRep1"_s)),
      itens_(itens)
{
    setObjectName(u"RelFmcPre"_s);
    bindings.AddPipeline(&plItens);
    // The key must equal the onBeforePrint name that MontaLayout gives the bItem band, since the
    // string is the link between the band and the method. The component argument is not needed,
    // because the method looks up its label by name.
    bindings.AddPrintEvent(u"bItemBeforePrint"_s, [this](report::Component &) { bItemBeforePrint(); });
    MontaLayout();
}

void TRelFmcPre::MontaLayout()
{
    report::Report &rp = QuickRep1;
    rp.documentName = Titulo;
    rp.pipeline = u"plItens"_s;
    // Paper, orientation and margins come before the width is taken from them: 297 mm less two
    // margins of 10 gives 277, and the right-hand elements are placed from that figure.
    rp.SetPaper(u"A4"_s);
    rp.landscape = true;
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 10;
    const double largura = rp.PageWidth() - rp.marginLeft - rp.marginRight;   // 277 mm
    const QFont texto = report::ReportFont(7), negrito = report::ReportFont(7, true), titulo = report::ReportFont(11, true);

    auto rotulo = [&](report::Band &b, const QString &nome, double x, double y, double w, const QString &t,
                      bool forte = false, Qt::Alignment a = kEsquerda) -> report::Element & {
        return Com(b.Add(report::MakeLabel(nome, {x, y, w, kLinha}, t)), forte ? negrito : texto, a);
    };
    // The element takes its name from the column, so DOCUME becomes QRDOCUME. Each column is
    // placed once in this layout; placing one twice would give two elements the same name, while
    // FindElement searches by name.
    auto campo = [&](report::Band &b, const QString &f, double x, double y, double w, const QString &formato = QString(),
                     Qt::Alignment a = kEsquerda) -> report::Element & {
        return Com(b.Add(report::MakeField(u"QR"_s + f, {x, y, w, kLinha}, QString(), f, formato)), texto, a);
    };
    // Right alignment keeps the decimals under one another down a column, provided the rows share
    // x, width and mask.
    auto numero = [&](report::Band &b, const QString &f, double x, double y, double w,
                      const QString &formato = kValor) -> report::Element & { return campo(b, f, x, y, w, formato, kDireita); };

    // Page header: the heading, the company's place and the moment of printing.
    report::Band &cab = rp.PageHeader(14);
    Com(cab.Add(report::MakeLabel(u"QRLabelTitulo"_s, {0, 0, 150, 6}, u"Preços de venda"_s)), titulo);
    Com(cab.Add(report::MakeLabel(u"QRLabelEmpresa"_s, {0, 6.5, 150, 5}, u"Nome da Empresa"_s)), negrito);
    report::Element &agora = Com(cab.Add(MakeSystem(u"QRSysDataHora"_s, {largura - 60, 0, 60, 5}, report::SystemKind::DateTime)),
                         texto, kDireita);
    agora.displayFormat = u"dd/mm/yyyy hh:nn:ss"_s;
    cab.Add(MakeLine(u"QRLinhaCab"_s, {0, 13, largura, 0.5}, report::LineKind::Top));

    // Group header: the purchase document with its supplier, dates and totals.
    report::Group &doc = rp.AddGroup(u"QRGroupDocumento"_s, u"DOCUME"_s, 5 * kLinha + 6, 0);
    doc.keepTogether = true;   // a document's heading is never left alone at the foot of a page
    report::Band &g = *doc.header;
    g.name = u"bDocumento"_s;
    double y = 1;
    rotulo(g, u"QRLabelDocumento"_s, 0, y, 18, u"Documento:"_s, true);
    campo(g, u"DOCUME"_s, 18, y, 70);
    rotulo(g, u"QRLabelFornecedor"_s, 92, y, 18, u"Fornecedor:"_s, true);
    campo(g, u"FILFOR"_s, 110, y, 8);
    campo(g, u"CODFOR"_s, 118, y, 12);
    campo(g, u"NOMCLI"_s, 131, y, 100);
    y += kLinha;
    rotulo(g, u"QRLabelEntrada"_s, 0, y, 18, u"Entrada:"_s, true);
    campo(g, u"DATOPE"_s, 18, y, 25, kData);
    rotulo(g, u"QRLabelCompra"_s, 46, y, 16, u"Compra:"_s, true);
    campo(g, u"DATCMP"_s, 62, y, 25, kData);
    rotulo(g, u"QRLabelDigitacao"_s, 92, y, 18, u"Digitação:"_s, true);
    campo(g, u"ATU_EM"_s, 110, y, 25, kData);
    y += kLinha;
    // One entry places a bold label and, right after it, a value box of 20 mm. The x of the next
    // entry must leave room for both: the first ends at 0 + 18 + 20 = 38, before the next at 46.
    struct Total {
        const char *nome, *rotulo, *campo;
        double x, larguraRotulo;
    };
    const Total linha1[] = {
        {"QRLabelFrete", "Frete:", "VLRFRE", 0, 18},
        {"QRLabelSeguro", "Seguro:", "VLRSEG", 46, 16},
        {"QRLabelICMS", "ICMS:", "ICMCOM", 92, 18},
        {"QRLabelICMSSub", "ICMS substituído:", "VLRSUB", 138, 26},
        {"QRLabelIPI", "IPI:", "IPICOM", 192, 12},
    };
    const Total linha2[] = {
        {"QRLabelValorCompra", "Valor da compra:", "VLRTOT", 0, 24},
        {"QRLabelDesconto", "Desconto:", "DESCON", 46, 16},
        {"QRLabelOutrasTaxas", "Outras taxas:", "OUTTAX", 92, 18},
        {"QRLabelTotalLiquido", "Total líquido:", "VLRLIQ", 138, 26},
    };
    // The two arrays differ in length, so the loop runs over pointers to their first entries and
    // finds the matching end by comparison. Whatever is not linha1 gets the end of linha2, so a
    // third array would need its own case here.
    for (const auto *linha : {std::begin(linha1), std::begin(linha2)}) {
        const Total *fim = linha == std::begin(linha1) ? std::end(linha1) : std::end(linha2);
        for (const Total *t = linha; t != fim; ++t) {
            // The captions hold accented letters and are read as UTF-8; element and column names
            // are plain ASCII, for which Latin-1 gives the same text.
            rotulo(g, QString::fromLatin1(t->nome), t->x, y, t->larguraRotulo, QString::fromUtf8(t->rotulo), true);
            numero(g, QString::fromLatin1(t->campo), t->x + t->larguraRotulo, y, 20);
        }
        y += kLinha;
    }
    // Built by hand because the helpers above make labels and fields, not rich text. Ownership
    // moves into the band at Add, so the pointer is empty afterwards and later settings must go
    // through the reference that Add returns.
    auto observacao = std::make_unique<report::Element>(report::ElementKind::RichText);
    observacao->name = u"QRRichObservacao"_s;
    observacao->bounds = {0, y, largura, kLinha};
    observacao->field = u"OBSERV"_s;
    observacao->stretch = true;
    Com(g.Add(std::move(observacao)), texto);
    y += kLinha + 1;
    g.Add(MakeLine(u"QRLinhaDocumento"_s, {0, y, largura, 0.5}, report::LineKind::Top));

    // Detail: one block per row in four columns.
    const double topo = kLinha + 1.5;          // under the item's top line
    // The height follows the longest column, the acquisition cost: one title row and nine cost
    // rows, ten lines in all. They start at 5.1 and end at 5.1 + 36 = 41.1 in a band of 43.1 mm,
    // leaving room for the closing line at 42.3. A tenth cost row needs a larger factor.
    report::Band &d = rp.Detail(topo + 10 * kLinha + 2);
    d.name = u"bItem"_s;
    d.onBeforePrint = u"bItemBeforePrint"_s;

    // 1. the item
    rotulo(d, u"QRLabelDescricao"_s, 0, 0.5, 18, u"Descrição:"_s, true);
    campo(d, u"DESMAT"_s, 18, 0.5, 80);
    rotulo(d, u"QRLabelEspecificacao"_s, 100, 0.5, 20, u"Especificação:"_s, true);
    campo(d, u"ESPMAT"_s, 120, 0.5, 80);
    rotulo(d, u"QRLabelDivisao"_s, 202, 0.5, 12, u"Divisão:"_s, true);
    campo(d, u"ITEDIV"_s, 214, 0.5, 22);
    rotulo(d, u"QRLabelSubdivisao"_s, 236, 0.5, 17, u"Subdivisão:"_s, true);
    campo(d, u"ITESUB"_s, 254, 0.5, 23);
    struct Linha {
        const char *rotulo, *campo;
        bool numero;
    };
    const Linha item[] = {
        {"Item:", "NUMITE", false},     {"Filial:", "FILMAT", false},        {"Código:", "CODMAT", false},
        {"Divisão:", "CODCOR", false},  {"Subdivisão:", "CODTAM", false},    {"Quantidade:", "QTDMOV", true},
        {"Valor total:", "VLRMOV", true},
    };
    // This column has no title of its own; it starts one line lower so that its first row stands
    // level with the first rows of the other three.
    double ly = topo + kLinha;
    int n = 0;
    for (const Linha &l : item) {
        // Numbered names keep the elements distinct whatever their captions say. The counter
        // restarts for each column, which works because each column has its own prefix.
        rotulo(d, u"QRLabelItem%1"_s.arg(++n), 0, ly, 22, QString::fromUtf8(l.rotulo), true);
        const QString f = QString::fromLatin1(l.campo);
        // Of the two numeric entries the quantity takes four decimals and the total value two; the
        // codes stay left-aligned text.
        if (l.numero)
            numero(d, f, 22, ly, 30, f == u"QTDMOV"_s ? kPreco : kValor);
        else
            campo(d, f, 22, ly, 30);
        ly += kLinha;
    }

    // 2. acquisition cost: value and share
    const double x2 = 60;
    rotulo(d, u"QRLabelCustoAquisicao"_s, x2, topo, 34, u"Custo de aquisição"_s, true);
    // Each heading has the same x, width and right alignment as the values below it, here 94 to
    // 114 mm and then 115 to 129, so a column must be moved together with its heading.
    rotulo(d, u"QRLabelAqValor"_s, x2 + 34, topo, 20, u"Valor"_s, true, kDireita);
    rotulo(d, u"QRLabelAqPart"_s, x2 + 55, topo, 14, u"Part. %"_s, true, kDireita);
    struct Parte {
        const char *rotulo, *valor, *parte;
    };
    // The (-) in the ICMS caption is text only: the value prints with whatever sign its column
    // holds, and nothing is added up here.
    const Parte custo[] = {
        {"Valor unitário:", "VLRUNI", "PARVLR"},  {"Desconto:", "DESITE", "PARDES"},
        {"IPI:", "VLRIPI", "PARIPI"},             {"ICMS da compra (-):", "VLRICM", "PARICM"},
        {"ICMS substituído:", "SUBITE", "PARSUB"}, {"Frete:", "FREITE", "PARFRE"},
        {"Seguro:", "SEGITE", "PARSEG"},          {"Outras taxas:", "TAXITE", "PARTAX"},
        {"PIS/COFINS", "VLR_PISCOF", "PAR_PISCOF"},
    };
    ly = topo + kLinha;
    n = 0;
    for (const Parte &p : custo) {
        rotulo(d, u"QRLabelAq%1"_s.arg(++n), x2, ly, 34, QString::fromUtf8(p.rotulo));
        numero(d, QString::fromLatin1(p.valor), x2 + 34, ly, 20, kPreco);
        numero(d, QString::fromLatin1(p.parte), x2 + 55, ly, 14);
        ly += kLinha;
    }

    // 3. sale cost: percentage, value and share
    const double x3 = 134;
    rotulo(d, u"QRLabelCustoVenda"_s, x3, topo, 28, u"Custo de venda"_s, true);
    rotulo(d, u"QRLabelVePerc"_s, x3 + 28, topo, 12, u"%"_s, true, kDireita);
    rotulo(d, u"QRLabelVeValor"_s, x3 + 41, topo, 20, u"Valor"_s, true, kDireita);
    rotulo(d, u"QRLabelVePart"_s, x3 + 62, topo, 14, u"Part. %"_s, true, kDireita);
    struct Venda {
        const char *rotulo, *perc, *valor, *parte;
    };
    const Venda venda[] = {
        {"PIS:", "VENPIS", "VLR_VENPIS", "PAR_VENPIS"},
        {"Cofins:", "VENCOF", "VLR_VENCOF", "PAR_VENCOF"},
        {"Contr. Social:", "PERSOC", "VLRSOC", "PARCTS"},
        {"ICMS da venda:", "PERIVE", "VLRIVE", "PARIVE"},
        {"Comissão:", "PERCOM", "VLRCOM", "PARCOM"},
        {"Desp. operacional:", "PEROPE", "VLROPE", "PAROPE"},
    };
    ly = topo + kLinha;
    n = 0;
    for (const Venda &v : venda) {
        rotulo(d, u"QRLabelVe%1"_s.arg(++n), x3, ly, 28, QString::fromUtf8(v.rotulo));
        numero(d, QString::fromLatin1(v.perc), x3 + 28, ly, 12);
        numero(d, QString::fromLatin1(v.valor), x3 + 41, ly, 20, kPreco);
        numero(d, QString::fromLatin1(v.parte), x3 + 62, ly, 14);
        ly += kLinha;
    }

    // 4. final values
    const double x4 = 215;
    rotulo(d, u"QRLabelValoresFinais"_s, x4, topo, 36, u"Valores finais"_s, true);
    rotulo(d, u"QRLabelFiValor"_s, x4 + 48, topo, 14, u"Valor"_s, true, kDireita);
    ly = topo + kLinha;
    rotulo(d, u"QRLabelCustoFinal"_s, x4, ly, 40, u"Custo final:"_s);
    numero(d, u"CUSFIN"_s, x4 + 44, ly, 18, kPreco);
    ly += kLinha;
    rotulo(d, u"QRLabelLucroProjetado"_s, x4, ly, 24, u"Lucro projetado:"_s);
    numero(d, u"PERLUC"_s, x4 + 24, ly, 12);
    rotulo(d, u"QRLabelLucroProjPerc"_s, x4 + 36, ly, 4, u"%"_s);
    numero(d, u"VLRLUC"_s, x4 + 44, ly, 18, kPreco);
    ly += kLinha;
    rotulo(d, u"QRLabelPrecoCalculado"_s, x4, ly, 40, u"Preço de venda calculado:"_s);
    numero(d, u"PRECAL"_s, x4 + 44, ly, 18, kPreco);
    ly += kLinha;
    rotulo(d, u"QRLabelPrecoAtual"_s, x4, ly, 40, u"Preço de venda atual:"_s);
    numero(d, u"EDPRECAL"_s, x4 + 44, ly, 18, kPreco);
    ly += kLinha;
    rotulo(d, u"QRLabelDiferenca"_s, x4, ly, 42, u"Diferença de preços de venda:"_s);
    // The difference is a column of its own, not a subtraction of the two prices printed above it.
    numero(d, u"DIFPRE"_s, x4 + 44, ly, 18, kPreco);
    ly += kLinha;
    // The text is a starting value that bItemBeforePrint replaces for each row. The method finds
    // this label by its name, so renaming it here alone would leave the caption fixed.
    rotulo(d, u"QRLabelLucro"_s, x4, ly, 24, kLucroAtual);
    numero(d, u"EDPERLUC"_s, x4 + 24, ly, 12);
    rotulo(d, u"QRLabelLucroPerc"_s, x4 + 36, ly, 4, u"%"_s);
    numero(d, u"LUCATU"_s, x4 + 44, ly, 18, kPreco);

    d.Add(MakeLine(u"QRLinhaItem"_s, {0, d.height - 0.8, largura, 0.5}, report::LineKind::Top));

    // Page footer: the moment of printing and the page.
    report::Band &rod = rp.PageFooter(7);
    rod.Add(MakeLine(u"QRLinhaRod"_s, {0, 0.5, largura, 0.5}, report::LineKind::Top));
    report::Element &quando = Com(rod.Add(MakeSystem(u"QRSysRodape"_s, {0, 1.5, 60, 4}, report::SystemKind::DateTime)), texto);
    quando.displayFormat = u"dd/mm/yyyy hh:nn:ss"_s;
    Com(rod.Add(MakeSystem(u"QRSysPagina"_s, {largura - 40, 1.5, 40, 4}, report::SystemKind::PageNoOfCount)), texto,
        kDireita);
}

// Reads LUCATU straight from the query, so it depends on the cursor standing on the row being
// printed.
void TRelFmcPre::bItemBeforePrint()
{
    report::Element *rotulo = QuickRep1.FindElement(u"QRLabelLucro"_s);
    if (!rotulo)
        return;
    const bool prejuizo = itens_.FieldByName(u"LUCATU"_s).AsFloat() < 0;
    // One label element serves all rows, so text and colour are both set in either case. After a
    // row with -2.50, a row with 1.00 would otherwise keep the red loss caption.
    rotulo->text = prejuizo ? kPrejuizoAtual : kLucroAtual;
    rotulo->color = prejuizo ? QColor(Qt::red) : QColor(Qt::black);
}

void VisualizaFormacaoPreco(QWidget *parent, Query &itens)
{
    if (!itens.Active())
        return;
    // A row still being edited is posted before the report starts, so that its new values are the
    // ones printed.
    if (itens.Editing())
        itens.Post();
    // The report walks the rows: the grid stays still and the cursor comes back to its row.
    const int linha = itens.RecNo();
    itens.DisableControls();
    // The destructor does the restoring, so it also runs when the viewer throws. The viewer is
    // declared later and is therefore destroyed first, before the cursor moves back.
    struct Volta {
        Query &q;
        int linha;
        ~Volta()
        {
            // A query closed or emptied in the meantime has no row to return to. The position is a
            // row number, not a key, and it is set before EnableControls so that the grid wakes up
            // on the old row.
            if (q.Active() && !q.IsEmpty())
                q.SetRecNo(linha);
            q.EnableControls();
        }
    } volta{itens, linha};
    TFormRelatorio *form = nullptr;
    Query *q = &itens;
    // The viewer receives a function that creates the form, not a finished form. The cast gives
    // the lambda the base pointer as its return type, and the report name repeats the one used in
    // the constructor.
    TFRMRELATORIOS visualizador(
        parent, [q] { return static_cast<TFormRelatorio *>(new TRelFmcPre(*q)); }, form, u"QuickRep1"_s,
        QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), false, true,
        QString());
    ExecModal(visualizador);
}

void ImprimeFormacaoPreco(QWidget *parent, Query &itens)
{
    // Taking the focus away lets the current editor finish its input before VisualizaFormacaoPreco
    // looks for a pending edit. With no parent or no focused widget there is nothing to end.
    if (parent)
        if (QWidget *foco = parent->focusWidget())
            foco->clearFocus();
    // Checked before the preview opens. Code that calls VisualizaFormacaoPreco directly does not
    // pass through this check.
    if (!TFuncoesImpressora::ExisteImpressoraPadrao()) {
        ExibeMensagem(kSemImpressora, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    VisualizaFormacaoPreco(parent, itens);
}
