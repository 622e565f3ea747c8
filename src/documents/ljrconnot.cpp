/*
 * Builds the second copy of a sale document as a report laid out in code. The constructor wraps
 * the data module's queries in named pipelines, registers the text events, and then has
 * MontaLayout place the cells band by band. Cells refer to pipelines and events by name alone, so
 * a name must be spelled alike on both sides. The instalments form a subreport in the detail; the
 * items form another in the summary, whose own closing band carries taxes, additional data,
 * carrier and the value in words.
 */
#include "documents/ljrconnot.h"

#include "documents/ljdconnot.h"
#include "platform/sysutils.h"
#include "shell/ljfdummy.h"
#include <QFont>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These names join the two halves of the code: the constructor registers the pipelines under them
// and MontaLayout gives them to the fields.
const QString kVenda = u"plVenda"_s;
const QString kCliente = u"plCliente"_s;
const QString kFilial = u"pl_fil"_s;
const QString kParcelas = u"plParcelas1"_s;
const QString kBaseICMS = u"BaseICMS"_s;
const QString kItens = u"ItensPedido"_s;
const QString kTransportadora = u"plTransportadora"_s;
const QString kFonte = u"DejaVu Sans"_s;
// The part after the semicolon formats negative values, here with a leading minus.
const QString kValor = u"#,0.00;-#,0.00"_s;
const QString kTotal = u"R$ #,0.00;-#,0.00"_s;
const QString kData = u"dd/mm/yyyy"_s;

// Places the captioned cells of one band (millimetres): a caption in small type over its value,
// each name unique within the report.
class Bloco {
public:
    // Keeps references, so the band and the counter must outlive it. MontaLayout hands the same
    // counter to each Bloco, which keeps the generated names unique across bands.
    Bloco(report::Band &band, int &contador) : band_(band), contador_(contador) {}

    // The height follows the type size, half a millimetre per point: 6 points give 3 mm and 14
    // points give 7 mm. The element is returned so that the caller can change its alignment or
    // bounds.
    report::Element &Rotulo(double x, double y, double w, const QString &texto, double tamanho = 6, bool negrito = false)
    {
        report::Element &e = band_.Add(report::MakeLabel(u"ppLabel%1"_s.arg(++contador_), {x, y, w, tamanho * 0.5}, texto));
        e.font = QFont(kFonte, tamanho, negrito ? QFont::Bold : QFont::Normal);
        return e;
    }
    // An empty pipeline is passed for fields inside a subreport, which read the subreport's own
    // rows. Callers give only the horizontal alignment, since the top alignment is added here.
    report::Element &Campo(double x, double y, double w, const QString &pipeline, const QString &campo,
                   const QString &formato = QString(), Qt::Alignment alinhamento = Qt::AlignLeft)
    {
        report::Element &e = band_.Add(report::MakeField(u"ppDBText%1"_s.arg(++contador_), {x, y, w, 4}, pipeline, campo, formato));
        e.font = QFont(kFonte, 7);
        e.alignment = alinhamento | Qt::AlignTop;
        return e;
    }
    // A caption with its value under it, inside a frame.
    report::Element &Celula(double x, double y, double w, const QString &rotulo, const QString &pipeline, const QString &campo,
                    const QString &formato = QString(), Qt::Alignment alinhamento = Qt::AlignLeft)
    {
        // The parts fill the 8 mm frame without touching: at the default size the caption runs
        // from 0.4 to 3.4 and the value from 3.6 to 7.6. The 0.8 mm inset on each side is why the
        // inner width is w - 1.6.
        Moldura(x, y, w, 8);
        Rotulo(x + 0.8, y + 0.4, w - 1.6, rotulo);
        return Campo(x + 0.8, y + 3.6, w - 1.6, pipeline, campo, formato, alinhamento);
    }
    // Also called by itself, where a box holds several fields side by side or just a caption.
    report::Element &Moldura(double x, double y, double w, double h)
    {
        report::Element &e = band_.Add(MakeShape(u"ppShape%1"_s.arg(++contador_), {x, y, w, h}, report::ShapeKind::Rectangle));
        e.penWidth = 0.2;
        return e;
    }
    report::Element &Titulo(double x, double y, double w, const QString &texto) { return Rotulo(x, y, w, texto, 7, true); }

private:
    report::Band &band_;
    int &contador_;
};

} // namespace

// The pipelines hold pointers to the queries of dados, so the data module has to outlive this form
// while it prints.
TfrmReportConNot::TfrmReportConNot(TDmConsultaNota &dados, std::function<QString()> valorExtenso, QObject *parent)
    : TFormRelatorio(parent), valorExtenso_(std::move(valorExtenso))
{
    setObjectName(u"frmReportConNot"_s);
    // Each pair ties a pipeline name to its query. Instalments come in three queries; the built-in
    // layout takes the first, and the others can be named by another layout.
    const std::pair<QString, Query *> fontes[] = {
        {kVenda, dados.Venda},
        {kCliente, dados.qrCliente},
        {kFilial, dados.qr_fil},
        {kParcelas, dados.qrRec1},
        {u"plParcelas2"_s, dados.qrRec2},
        {u"plParcelas3"_s, dados.qrRec3},
        {kBaseICMS, dados.qrBaseICMS},
        {kItens, dados.qrItensPedido},
        {kTransportadora, dados.qrTra},
        {u"plServicosAdicionaisVendidos"_s, dados.qr_Consulta_SAV},
    };
    // Held by unique_ptr, so a pipeline keeps its address when the vector grows; the bindings
    // below receive raw pointers.
    for (const auto &[nome, query] : fontes)
        pipelines_.push_back(std::make_unique<report::QueryPipeline>(nome, query));
    // Without DUMMY there is no plIDFCFG pipeline at all, and the rest of the form works as usual.
    if (DUMMY)
        pipelines_.push_back(std::make_unique<report::QueryPipeline>(u"plIDFCFG"_s, DUMMY->dsIDFCFG()));
    for (const auto &p : pipelines_)
        bindings.AddPipeline(p.get());
    // The function is called when the text is needed, not when the form is built, so it gives the
    // words for the document being printed. An empty function gives an empty text.
    bindings.AddGetTextEvent(u"ppVariable3GetText"_s, [this](report::Element &, QString &texto) {
        texto = valorExtenso_ ? valorExtenso_() : QString();
    });
    bindings.AddGetTextEvent(u"SemBrancos"_s, [](report::Element &, QString &texto) { texto = texto.trimmed(); });
    // Compares the trimmed code: "1" prints as the issuer's freight, and any other content, a
    // blank included, as the recipient's.
    bindings.AddGetTextEvent(u"FretePorConta"_s, [](report::Element &, QString &texto) {
        texto = texto.trimmed() == u"1"_s ? u"1 - Emit."_s : u"2 - Dest."_s;
    });
    // MontaLayout must come before the designer, because it sets rpConNot_, which is null until
    // then.
    MontaLayout();
    AdicionaDesigner(u"dsConNot"_s, *rpConNot_);
}

// Defined here because the header only forward-declares QueryPipeline, and destroying the
// unique_ptr elements needs the complete type.
TfrmReportConNot::~TfrmReportConNot() = default;

// Positions are millimetres from the band's top left corner. An element moved beyond its band's
// height also needs a taller band.
void TfrmReportConNot::MontaLayout()
{
    report::Report &rp = AdicionaRelatorio(u"rpConNot"_s);
    rpConNot_ = &rp;
    rp.documentName = u"Nota Fiscal - 2ª Via"_s;
    rp.pipeline = kVenda;
    rp.SetPaper(u"A4"_s);
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 8;
    // The usable width, read after the paper and margins are set: A4 gives 210 - 8 - 8 = 194 mm.
    // Cells that end at the right edge take L minus their x, so they follow a change of margin; at
    // x = 150 that is 44 mm.
    const double L = rp.PageWidth() - rp.marginLeft - rp.marginRight;
    // The $ is a placeholder for the currency of the format settings: with "R$" the pattern
    // becomes "R$#,0.00;-R$#,0.00". It is read once, when the layout is built.
    const QString moeda = u"$#,0.00;-$#,0.00"_s.replace(u'$', FormatSettings().CurrencyString);
    int n = 0;

    // ---- page header: the copy's mark, the issuer, the nature and the recipient
    {
        report::Band &cab = rp.PageHeader(75);
        Bloco b(cab, n);
        report::Element &logo = cab.Add(report::MakeImage(u"LogoEmpresa"_s, {0, 0, 30, 22}, QString()));
        // Keeps the logo's proportions inside the 30 by 22 mm box.
        logo.keepAspect = true;
        b.Titulo(32, 0, 60, u"EMISSOR"_s);
        b.Celula(32, 4, 100, u"Razão Social"_s, kFilial, u"RAZSOC"_s);
        b.Celula(132, 4, 34, u"CNPJ"_s, kFilial, u"CGCFIL"_s);
        b.Celula(32, 12, 80, u"Endereço"_s, kFilial, u"ENDERECO"_s);
        b.Celula(112, 12, 34, u"Bairro"_s, kFilial, u"BAIRRO"_s);
        b.Celula(146, 12, 20, u"CEP"_s, kFilial, u"CEP"_s);
        b.Celula(32, 20, 50, u"Município"_s, kFilial, u"NOMCID"_s);
        b.Celula(82, 20, 36, u"Inscrição Estadual"_s, kFilial, u"INSEST"_s);
        // Area code and number are two fields sharing one box, so the frame, caption and values
        // are placed separately instead of through Celula.
        b.Moldura(118, 20, 38, 8);
        b.Rotulo(118.8, 20.4, 36, u"Fone/Fax"_s);
        b.Campo(118.8, 24, 8, kFilial, u"CODDDD"_s);
        b.Campo(127, 24, 28, kFilial, u"NUMFON"_s);
        b.Celula(156, 20, 10, u"U.F."_s, kFilial, u"SIGEST"_s);

        report::Element &via = b.Rotulo(168, 0, L - 168, u"2ª VIA"_s, 14, true);
        via.alignment = Qt::AlignRight | Qt::AlignTop;
        via.bounds.setHeight(7);
        b.Rotulo(168, 9, 8, u"Nº"_s, 8, true);
        report::Element &numero = b.Campo(176, 9, L - 176, kVenda, u"NUMNOT"_s, QString(), Qt::AlignRight);
        // Trimmed because the number is right-aligned: trailing blanks would push it away from the
        // edge.
        numero.onGetText = u"SemBrancos"_s;
        numero.font = QFont(kFonte, 10, QFont::Bold);
        // The caption takes what is left beside the 6 mm field at the edge: 194 - 168 - 6 = 20 mm.
        b.Rotulo(168, 16, L - 168 - 6, u"Entrada/Saída/Troca"_s);
        b.Campo(L - 6, 16, 6, kVenda, u"TIPOVENDA"_s, QString(), Qt::AlignRight);

        b.Celula(0, 30, 90, u"Natureza da Operação"_s, kVenda, u"NATURE"_s);
        b.Celula(90, 30, 20, u"C.F.O.P."_s, kVenda, u"CFOP"_s);
        b.Moldura(110, 30, L - 110, 8);
        b.Rotulo(110.8, 30.4, L - 112, u"Insc. Est. do Substituto Tributário"_s);

        b.Titulo(0, 40, 90, u"DESTINATÁRIO / REMETENTE"_s);
        b.Celula(0, 44, 110, u"Nome/Razão Social"_s, kCliente, u"NOME"_s);
        b.Celula(110, 44, 40, u"CNPJ/CPF"_s, kCliente, u"NUMDOC"_s);
        b.Celula(150, 44, L - 150, u"Data Emissão"_s, kVenda, u"DATHOR"_s, kData);
        b.Celula(0, 52, 90, u"Endereço"_s, kCliente, u"ENDERECO"_s);
        b.Celula(90, 52, 40, u"Bairro"_s, kCliente, u"BAIRRO"_s);
        b.Celula(130, 52, 20, u"CEP"_s, kCliente, u"CEP"_s);
        b.Celula(150, 52, L - 150, u"Data de Saída / Entrada"_s, kVenda, u"DATSAI"_s, kData);
        b.Celula(0, 60, 60, u"Município"_s, kCliente, u"NOMCID"_s);
        b.Moldura(60, 60, 40, 8);
        b.Rotulo(60.8, 60.4, 38, u"Fone/Fax"_s);
        b.Rotulo(60.8, 64, 2, u"("_s, 7);
        b.Campo(62.5, 63.6, 8, kCliente, u"CODDDD"_s);
        b.Rotulo(70, 64, 2, u")"_s, 7);
        b.Campo(72, 63.6, 27, kCliente, u"NUMFON"_s);
        b.Celula(100, 60, 10, u"U.F."_s, kCliente, u"SIGEST"_s);
        b.Celula(110, 60, 40, u"Inscrição Estadual/RG"_s, kCliente, u"INSEST"_s);
        // The same DATSAI field as the exit date above, here for its time. Minutes are nn in these
        // patterns, as mm is the month in kData.
        b.Celula(150, 60, L - 150, u"Hora da Saída"_s, kVenda, u"DATSAI"_s, u"hh:nn"_s);
        cab.Add(MakeLine(u"lnCabecalho"_s, {0, 72, L, 0.5}, report::LineKind::Top));
    }

    // ---- detail: the instalments
    {
        report::Band &detalhe = rp.Detail(1);
        // The rows come from plParcelas1, while the report itself runs over plVenda. The 1 mm
        // height is only a start, as the subreport brings its own title and rows.
        report::Element &sub = detalhe.Add(report::MakeSubReport(u"srParcelas"_s, {0, 0, 90, 1}, kParcelas));
        report::Band &titulo = sub.sub->Title(9);
        Bloco t(titulo, n);
        t.Titulo(0, 0, 40, u"FATURA"_s);
        t.Rotulo(0, 4.5, 16, u"Nº"_s, 7, true);
        t.Rotulo(18, 4.5, 24, u"Vencimento"_s, 7, true);
        report::Element &valor = t.Rotulo(44, 4.5, 30, u"Valor"_s, 7, true);
        valor.alignment = Qt::AlignRight | Qt::AlignTop;
        report::Band &linha = sub.sub->Detail(4.5);
        Bloco d(linha, n);
        // Number, dash and sub-number read as one: NUMPAR 2 and SUBPAR 1 print as 2-1.
        d.Campo(0, 0, 7, QString(), u"NUMPAR"_s);
        d.Rotulo(7, 0.3, 2, u"-"_s, 7);
        d.Campo(9, 0, 7, QString(), u"SUBPAR"_s).onGetText = u"SemBrancos"_s;
        d.Campo(18, 0, 24, QString(), u"DATVEN"_s);
        d.Campo(44, 0, 30, QString(), u"VLRPAR"_s, moeda, Qt::AlignRight);
    }

    // ---- summary: the items, the taxes, the additional data, the carrier and the value in words
    {
        report::Band &resumo = rp.Summary(1);
        // Placed in the report's summary, so the items follow the instalments; it starts 2 mm down
        // to leave a gap.
        report::Element &sub = resumo.Add(report::MakeSubReport(u"srItens"_s, {0, 2, L, 1}, kItens));
        report::Band &titulo = sub.sub->Title(10);
        Bloco t(titulo, n);
        t.Titulo(0, 0, 60, u"DADOS DO PRODUTO"_s);
        // The positions and widths repeat those of the item fields further down, so a column has
        // to be changed in both places. Each one starts where the last ended: 0 + 22 = 22, 22 + 62
        // = 84, up to 180, and ICMS takes the remaining 14 mm. The flag direita matches the
        // right-aligned fields.
        const struct {
            double x, w;
            const char *texto;
            bool direita;
        } cabecalhos[] = {
            {0, 22, "Código", false},           {22, 62, " Descrição dos produtos", false}, {84, 20, "Sit. Tri.", false},
            {104, 8, "Un", false},              {112, 14, "Qtde", true},                    {126, 20, "     Valor Unit.", true},
            {146, 12, "% Desc", true},          {158, 22, "Valor Total", true},             {180, L - 180, "ICMS", true},
        };
        for (const auto &c : cabecalhos) {
            report::Element &e = t.Rotulo(c.x, 5, c.w, QString::fromUtf8(c.texto), 6.5, true);
            if (c.direita)
                e.alignment = Qt::AlignRight | Qt::AlignTop;
        }
        titulo.Add(MakeLine(u"lnItens"_s, {0, 9.5, L, 0.5}, report::LineKind::Top));
        report::Band &item = sub.sub->Detail(4.5);
        Bloco d(item, n);
        d.Campo(0, 0, 22, QString(), u"REFPRO"_s);
        d.Campo(22, 0, 62, QString(), u"NOMPRO"_s);
        d.Campo(84, 0, 20, QString(), u"SITUACAO"_s);
        d.Campo(104, 0, 8, QString(), u"MEDUNI"_s);
        // Decimals appear only when the quantity has them, up to two: 2 prints without any, 2.5
        // with one.
        d.Campo(112, 0, 14, QString(), u"QTDMOV"_s, u"#,0.##"_s, Qt::AlignRight);
        d.Campo(126, 0, 20, QString(), u"PRECOV"_s, u"#,0.00"_s, Qt::AlignRight);
        d.Campo(146, 0, 12, QString(), u"DESCONTO"_s, u"#,0.00"_s, Qt::AlignRight);
        d.Campo(158, 0, 22, QString(), u"TOTITE"_s, kValor, Qt::AlignRight);
        d.Campo(180, 0, L - 180, QString(), u"ICMS"_s, u"0.00"_s, Qt::AlignRight);

        // Closes the items subreport, so these blocks come after the last item. Their order down
        // the 98 mm is taxes from 2, additional data from 24, carrier from 46 and the value in
        // words from 78.
        report::Band &fim = sub.sub->Summary(98);
        Bloco s(fim, n);
        s.Titulo(0, 2, 80, u"CÁLCULO DO IMPOSTO"_s);
        // Five equal columns of 194 / 5 = 38.8 mm. The last cell of each row takes L - 4 * w, so
        // it ends exactly at the margin.
        const double w = L / 5;
        s.Celula(0, 6, w, u"Base de Cálculo do ICMS"_s, kBaseICMS, u"BASICM"_s, kValor, Qt::AlignRight);
        s.Celula(w, 6, w, u"Valor do ICMS"_s, kVenda, u"VALOR_ICMS"_s, kValor, Qt::AlignRight);
        s.Celula(2 * w, 6, w, u"Base de Cálculo ICMS Substituição"_s, kVenda, u"BASUBS1"_s, kValor, Qt::AlignRight);
        s.Celula(3 * w, 6, w, u"Valor ICMS Substituição"_s, kVenda, u"SUBSTT1"_s, kValor, Qt::AlignRight);
        s.Celula(4 * w, 6, L - 4 * w, u"Valor Total dos Produtos"_s, kVenda, u"VLRNOT"_s, kTotal, Qt::AlignRight);
        s.Celula(0, 14, w, u"Valor do Frete"_s, kVenda, u"VLRFRE1"_s, kValor, Qt::AlignRight);
        s.Celula(w, 14, w, u"Valor do Seguro"_s, kVenda, u"VLRSEG1"_s, kValor, Qt::AlignRight);
        s.Moldura(2 * w, 14, w, 8);
        s.Rotulo(2 * w + 0.8, 14.4, w - 1.6, u"Outras Despesas Acessórias"_s);
        report::Element &outras = s.Rotulo(2 * w + 0.8, 18, w - 1.6, u"0,00"_s, 7);
        outras.alignment = Qt::AlignRight | Qt::AlignTop;
        s.Celula(3 * w, 14, w, u"Valor Total do IPI"_s, kVenda, u"VALOR_IPI"_s, kValor, Qt::AlignRight);
        s.Celula(4 * w, 14, L - 4 * w, u"Valor Total da Nota"_s, kVenda, u"VLRLIQ"_s, kTotal, Qt::AlignRight);

        s.Titulo(0, 24, 80, u"DADOS ADICIONAIS"_s);
        s.Moldura(0, 28, L, 16);
        // Set 1 mm inside the frame drawn just above, on all four sides: 29 to 43 within 28 to 44.
        report::Element &adicionais = fim.Add(report::MakeField(u"rtOBSFIS"_s, {1, 29, L - 2, 14}, kVenda, u"OBSFIS"_s));
        adicionais.kind = report::ElementKind::RichText;   // printed as text by the program's converter
        adicionais.font = QFont(kFonte, 7);

        s.Titulo(0, 46, 120, u"TRANSPORTADOR/VOLUMES TRANSPORTADOS"_s);
        s.Celula(0, 50, 80, u"Nome/Razão Social"_s, kTransportadora, u"NOME"_s);
        // The event replaces the stored code with its short description.
        s.Celula(80, 50, 22, u"Frete Por Conta"_s, kVenda, u"FREPOR"_s).onGetText = u"FretePorConta"_s;
        s.Moldura(102, 50, 30, 8);
        s.Rotulo(102.8, 50.4, 28, u"Placa Veículo"_s);
        s.Moldura(132, 50, 10, 8);
        s.Rotulo(132.8, 50.4, 8, u"U.F."_s);
        s.Celula(142, 50, L - 142, u"CNPJ/CPF"_s, kTransportadora, u"NUMDOC"_s);
        s.Celula(0, 58, 80, u"Endereço"_s, kTransportadora, u"ENDERECO"_s);
        s.Celula(80, 58, 52, u"Município"_s, kTransportadora, u"NOMCID"_s);
        s.Celula(132, 58, 10, u"U.F."_s, kTransportadora, u"SIGEST"_s);
        s.Celula(142, 58, L - 142, u"Inscrição Estadual"_s, kTransportadora, u"INSEST"_s);
        // A second grid, of six columns about 32.3 mm wide; here too the last one takes the
        // remainder.
        const double v = L / 6;
        s.Celula(0, 66, v, u"Quantidade"_s, kVenda, u"NUMVOL"_s);
        s.Celula(v, 66, v, u"Espécie"_s, kVenda, u"ESPECI"_s);
        s.Celula(2 * v, 66, v, u"Marca"_s, kVenda, u"MARCAS"_s);
        s.Celula(3 * v, 66, v, u"Número"_s, kVenda, u"NUMCON"_s);
        s.Celula(4 * v, 66, v, u"Peso Bruto"_s, kVenda, u"PESBRU"_s, kValor, Qt::AlignRight);
        s.Celula(5 * v, 66, L - 5 * v, u"Peso Líqüido"_s, kVenda, u"PESLIQ"_s, kValor, Qt::AlignRight);

        s.Titulo(0, 78, 40, u"VALOR POR EXTENSO:"_s);
        // Has neither field nor calculation: its text comes from the handler registered in the
        // constructor under the name set below.
        report::Element &extenso = fim.Add(MakeVariable(u"ppVariable3"_s, {0, 82, L, 5}, QString(), QString(), report::CalcKind::None,
                                                report::ResetKind::Report));
        extenso.onGetText = u"ppVariable3GetText"_s;
        extenso.font = QFont(kFonte, 8, QFont::Bold);
    }
}
