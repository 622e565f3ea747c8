/*
 * Lays out a landscape manifest whose main report runs on the header query and whose sub-report
 * prints one block per row of the notes query. The constructor creates four pipelines over the
 * data module's queries, registers them with the text events, builds the layout and only then adds
 * the designer. Elements refer to pipelines and events by name, so a name changed on one side must
 * change on the other. The small helpers above the class code give captions, values and rich text
 * their common look and their element names.
 */
#include "shipping/ljrroman.h"

#include "foundation/ljufnger_texto.h"
#include "foundation/ljuversao.h"
#include "platform/sysutils.h"
#include "shipping/ljdroman.h"
#include <QObject>
#include <QRectF>
#include <QString>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These names link each pipeline registered in the constructor to the fields that read it in
// MontaLayout.
const QString kCabecalho = u"plRomaneio_Romaneio"_s;
const QString kMotorista = u"pl_motora"_s;
const QString kTransporte = u"pl_trans"_s;
const QString kData = u"dd/mm/yyyy"_s;
const QString kQuantidade = u"#,0.00;"_s;

// Money as the sheet prints it: the currency symbol before the value.
QString FormatoMoeda()
{
    // Each $ in the pattern is a placeholder, in the positive and the negative section alike. With
    // the symbol "R$" the result is "R$#,0.00;-R$#,0.00"; the $ inside the inserted symbol is not
    // replaced again.
    return u"$#,0.00;-$#,0.00"_s.replace(u'$', FormatSettings().CurrencyString);
}

// Rich text as plain text, the same whether or not the program installed the engine's
// converter (a text already converted is no longer rich text and stays as it is).
void TextoDoRTF(report::Element &, QString &texto)
{
    // Leading blanks are ignored for the test only: text without the marker keeps its blanks,
    // while converted text comes back trimmed.
    if (texto.trimmed().startsWith(u"{\\rtf"_s))
        texto = ConverteRTFTexto(texto).trimmed();
}

// Builds a rich text element that names the TextoDoRTF event; the constructor must register that
// event under the same name for the conversion to run.
std::unique_ptr<report::Element> Rico(const QString &nome, const QRectF &area, const QString &pipeline, const QString &campo)
{
    auto e = std::make_unique<report::Element>(report::ElementKind::RichText);
    e->name = nome;
    e->bounds = area;
    e->pipeline = pipeline;
    e->field = campo;
    e->onGetText = u"TextoDoRTF"_s;
    e->font = report::ReportFont(8);
    return e;
}

// A caption and its value on one line.
void Par(report::Band &banda, const QString &nome, double x, double y, double larguraRotulo, const QString &rotulo,
         double larguraValor, const QString &pipeline, const QString &campo, const QString &formato = QString())
{
    // The value starts where the caption ends: x 70 with a caption width of 27 puts the freight
    // value at 97. The prefixes "lb" and "db" make the element names, and the end of MontaLayout
    // looks some of them up again, "dbNUMNOT" for instance.
    report::Element &r = banda.Add(report::MakeLabel(u"lb"_s + nome, {x, y, larguraRotulo, 5}, rotulo));
    r.font = report::ReportFont(8, true);
    report::Element &v = banda.Add(report::MakeField(u"db"_s + nome, {x + larguraRotulo, y, larguraValor, 5}, pipeline, campo, formato));
    v.font = report::ReportFont(8);
}

}  // namespace

// Takes its rows from the queries of the data module passed in; nothing here opens them.
TfrmReportRomaneio::TfrmReportRomaneio(TdmRomaneio &dados, QObject *parent) : TFormRelatorio(parent)
{
    setObjectName(u"frmReportRomaneio"_s);
    plRomaneio_Romaneio = std::make_unique<report::QueryPipeline>(kCabecalho, dados.qrRomaneio);
    plRomaneio_Itens = std::make_unique<report::QueryPipeline>(u"plRomaneio_Itens"_s, dados.qrRelatorio);
    pl_motora = std::make_unique<report::QueryPipeline>(kMotorista, dados.qrMotorista);
    pl_trans = std::make_unique<report::QueryPipeline>(kTransporte, dados.qrTransporte);
    for (report::Pipeline *p : {static_cast<report::Pipeline *>(plRomaneio_Romaneio.get()), static_cast<report::Pipeline *>(plRomaneio_Itens.get()),
                        static_cast<report::Pipeline *>(pl_motora.get()), static_cast<report::Pipeline *>(pl_trans.get())})
        bindings.AddPipeline(p);
    bindings.AddGetTextEvent(u"TextoDoRTF"_s, TextoDoRTF);
    bindings.AddGetTextEvent(u"SemBrancos"_s, [](report::Element &, QString &texto) { texto = texto.trimmed(); });
    // Ignores the incoming text and supplies the version instead, which is why the footer's label
    // can be created empty.
    bindings.AddGetTextEvent(u"VersaoPrograma"_s, [](report::Element &, QString &texto) { texto = ObtemVersaoSistema(); });
    // Must come before the designer is added, since it is what sets rpRomaneio_, dereferenced on
    // the next line.
    MontaLayout();
    AdicionaDesigner(u"dsRomaneio"_s, *rpRomaneio_);
}

TfrmReportRomaneio::~TfrmReportRomaneio() = default;

// Creates the report and fills its bands from top to bottom. Widths that reach the right edge are
// derived from largura, so they follow the paper and margins, while the left-hand positions are
// fixed.
void TfrmReportRomaneio::MontaLayout()
{
    report::Report &rp = AdicionaRelatorio(u"rpRomaneio"_s);
    rpRomaneio_ = &rp;
    rp.documentName = u"Romaneio"_s;
    rp.pipeline = kCabecalho;
    rp.SetPaper(u"A4"_s);
    rp.landscape = true;
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 6.35;
    const double largura = rp.PageWidth() - rp.marginLeft - rp.marginRight;
    // The currency symbol is read once, here; a later change of the format settings does not reach
    // a form already built.
    const QString moeda = FormatoMoeda();

    // the manifest's header, on every page
    report::Band &cab = rp.PageHeader(50);
    Par(cab, u"Filial"_s, 0, 0, 12, u"Filial:"_s, 20, kCabecalho, u"CODFIL"_s);
    report::Element &pagina = cab.Add(report::MakeLabel(u"lbPagina"_s, {largura - 34, 0, 16, 5}, u"Página:"_s));
    pagina.font = report::ReportFont(8, true);
    report::Element &numeroPagina = cab.Add(MakeSystem(u"svPagina"_s, {largura - 18, 0, 18, 5}, report::SystemKind::PageNo));
    numeroPagina.font = report::ReportFont(8);
    report::Element &titulo = cab.Add(report::MakeLabel(u"lbRomaneio"_s, {0, 7, 62, 7}, u"Nº DO ROMANEIO:"_s));
    titulo.font = report::ReportFont(12, true);
    // Branch, slash and number sit edge to edge (63 to 75, 75 to 79, from 79 on) to read as one
    // code. Trimming the number keeps padding blanks from opening a gap after the slash.
    report::Element &filial = cab.Add(report::MakeField(u"dbRomFilial"_s, {63, 7, 12, 7}, kCabecalho, u"CODFIL"_s));
    report::Element &barra = cab.Add(report::MakeLabel(u"lbBarra"_s, {75, 7, 4, 7}, u"/"_s));
    report::Element &numero = cab.Add(report::MakeField(u"dbRomNumero"_s, {79, 7, 40, 7}, kCabecalho, u"SEQUEN"_s));
    numero.onGetText = u"SemBrancos"_s;
    for (report::Element *e : {&filial, &barra, &numero})
        e->font = report::ReportFont(12, true);
    Par(cab, u"DATOPE"_s, 0, 16, 30, u"Data da Inclusão:"_s, 25, kCabecalho, u"DATOPE"_s, kData);
    Par(cab, u"VLRFRE"_s, 70, 16, 27, u"Valor do Frete:"_s, 35, kCabecalho, u"VLRFRE"_s, moeda);
    Par(cab, u"PLACAS"_s, 145, 16, 16, u"Veículo:"_s, 25, kCabecalho, u"PLACAS"_s);
    // One line for a business partner: caption 0 to 28, branch to 36, slash to 39, code to 53,
    // name from 55. Branch and code come from the manifest's row, but the name comes from the
    // partner's own pipeline, so that query has to stand on the same partner.
    const auto parceiro = [&](const QString &nome, double y, const QString &rotulo, const QString &campoFilial,
                              const QString &campoCodigo, const QString &pipelineNome) {
        Par(cab, campoFilial, 0, y, 28, rotulo, 8, kCabecalho, campoFilial);
        cab.Add(report::MakeLabel(u"lbBarra"_s + nome, {36, y, 3, 5}, u"/"_s)).font = report::ReportFont(8);
        report::Element &codigo = cab.Add(report::MakeField(u"db"_s + campoCodigo, {39, y, 14, 5}, kCabecalho, campoCodigo));
        codigo.onGetText = u"SemBrancos"_s;
        codigo.font = report::ReportFont(8);
        cab.Add(report::MakeField(u"dbNome"_s + nome, {55, y, 140, 5}, pipelineNome, u"NOMCLI"_s)).font =
            report::ReportFont(8);
    };
    parceiro(u"Motorista"_s, 23, u"Motorista:"_s, u"FILMOT"_s, u"CODMOT"_s, kMotorista);
    parceiro(u"Transportadora"_s, 29, u"Transportadora:"_s, u"FILTRA"_s, u"CODTRA"_s, kTransporte);
    report::Element &obs = cab.Add(report::MakeLabel(u"lbOBSERV"_s, {0, 35, 24, 5}, u"Observações:"_s));
    obs.font = report::ReportFont(8, true);
    // Twelve high from 35, the notes end at 47, just above the rule at 48; a taller box would need
    // the rule and the band's 50 moved too.
    cab.Add(Rico(u"rtOBSERV"_s, {24, 35, largura - 24, 12}, kCabecalho, u"OBSERV"_s));
    cab.Add(MakeLine(u"lnCabecalho"_s, {0, 48, largura, 1}, report::LineKind::Top));

    // one boxed block per note
    report::Band &detalhe = rp.Detail(1);
    // The main detail carries nothing but this sub-report, so the notes are listed under the
    // manifest row that drives the page.
    report::Element &sub = detalhe.Add(report::MakeSubReport(u"srItens"_s, {0, 0, largura, 1}, u"plRomaneio_Itens"_s));
    // The frame covers 1 to 34 of the 36, which leaves a gap of 3 between the boxes of two
    // consecutive notes.
    report::Band &nota = sub.sub->Detail(36);
    nota.Add(MakeShape(u"shNota"_s, {0, 1, largura, 33}, report::ShapeKind::Rectangle));
    const QString itens;   // the sub-report's own pipeline
    Par(nota, u"CODFIL"_s, 2, 3, 12, u"Filial:"_s, 10, itens, u"CODFIL"_s);
    Par(nota, u"NUMNOT"_s, 26, 3, 13, u"NF Nº:"_s, 16, itens, u"NUMNOT"_s);
    Par(nota, u"CODSER"_s, 57, 3, 11, u"Série:"_s, 8, itens, u"CODSER"_s);
    Par(nota, u"NUMECF"_s, 78, 3, 14, u"ECF Nº:"_s, 10, itens, u"NUMECF"_s);
    Par(nota, u"DATHOR"_s, 104, 3, 10, u"Data:"_s, 22, itens, u"DATHOR"_s, kData);
    Par(nota, u"QTDMOV"_s, 140, 3, 20, u"Qtde. Mov."_s, 18, itens, u"QTDMOV"_s, kQuantidade);
    Par(nota, u"VLRMOV"_s, 182, 3, 20, u"Valor Mov."_s, 26, itens, u"VLRMOV"_s, moeda);
    // The value begins at 230 + 18 = 248, so a width of largura - 250 ends it 2 short of the
    // frame's right side. The trade name and the district below are worked out the same way.
    Par(nota, u"VLRLIQ"_s, 230, 3, 18, u"Valor Líq."_s, largura - 250, itens, u"VLRLIQ"_s, moeda);
    Par(nota, u"NOMCLI"_s, 2, 9, 37, u"Nome / Razão Social:"_s, 100, itens, u"NOMCLI"_s);
    Par(nota, u"ULTNOM"_s, 142, 9, 47, u"Sobrenome / Nome Fantasia"_s, largura - 191, itens, u"ULTNOM"_s);
    Par(nota, u"ENDERE"_s, 2, 15, 18, u"Endereço:"_s, 90, itens, u"ENDERE"_s);
    Par(nota, u"COMPLE"_s, 112, 15, 24, u"Complemento:"_s, 60, itens, u"COMPLE"_s);
    Par(nota, u"BAIRRO"_s, 198, 15, 13, u"Bairro:"_s, largura - 213, itens, u"BAIRRO"_s);
    Par(nota, u"SIGEST"_s, 2, 21, 14, u"Estado:"_s, 8, itens, u"SIGEST"_s);
    Par(nota, u"CODCEP"_s, 28, 21, 9, u"CEP:"_s, 16, itens, u"CODCEP"_s);
    Par(nota, u"CODDDD"_s, 58, 21, 10, u"Fone:"_s, 10, itens, u"CODDDD"_s);
    // The phone number has no caption of its own: it follows the area code, which ends at 78. The
    // fax number does the same at 134.
    nota.Add(report::MakeField(u"dbNUMFON"_s, {79, 21, 32, 5}, itens, u"NUMFON"_s)).font = report::ReportFont(8);
    Par(nota, u"DDDFAX"_s, 115, 21, 8, u"Fax:"_s, 10, itens, u"DDDFAX"_s);
    nota.Add(report::MakeField(u"dbNUMFAX"_s, {134, 21, 32, 5}, itens, u"NUMFAX"_s)).font = report::ReportFont(8);
    report::Element &obsNota = nota.Add(report::MakeLabel(u"lbOBSROM"_s, {2, 27, 22, 5}, u"Observação:"_s));
    obsNota.font = report::ReportFont(8, true);
    nota.Add(Rico(u"rtOBSROM"_s, {24, 27, largura - 26, 5}, itens, u"OBSROM"_s));
    // Looked up by the name Par made from "NUMNOT", and used without a null test, so that call
    // must come first and keep its name.
    sub.sub->FindElement(u"dbNUMNOT"_s)->onGetText = u"SemBrancos"_s;
    // Right alignment lines up the amounts of successive notes. A name that is not found is passed
    // over and its element keeps its alignment.
    for (const char *numerico : {"dbQTDMOV", "dbVLRMOV", "dbVLRLIQ"})
        if (report::Element *e = rp.FindElement(QString::fromLatin1(numerico)))
            e->alignment = Qt::AlignRight | Qt::AlignTop;

    // the product and the program's version
    report::Band &rodape = rp.PageFooter(8);
    report::Element &produto = rodape.Add(report::MakeLabel(u"lbProduto"_s, {0, 2, 60, 5}, TituloSistema + u" - Versão:"_s));
    produto.font = report::ReportFont(7);
    report::Element &versao = rodape.Add(report::MakeLabel(u"lbVersao"_s, {60, 2, 30, 5}, QString()));
    versao.onGetText = u"VersaoPrograma"_s;
    versao.font = report::ReportFont(7);
}
