/*
 * Builds the layout of the load report in code. The constructor names the two pipelines and the
 * text event first, then MontaLayout creates the bands and groups, which refer to them only by
 * name: a changed name has to change in both places. Groups are added from the load through
 * customer and address down to the document, and the sums restart by document or by page. Com sets
 * font and alignment on an element just added and hands it back for further settings.
 */
#include "logistics/ljrimpcar.h"

#include "foundation/ljufnger_texto.h"
#include "logistics/ljdimpcar.h"
#include <QFont>
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TFormRelatorio *frmRIMPCAR = nullptr;

namespace {

// The part after the semicolon is the form for negative numbers: -5 prints as -5.00 here and as
// (5.00) with kValor.
const QString kQuantidade = u"#,0.00;-#,0.00"_s;
const QString kValor = u"#,0.00;(#,0.00)"_s;

// An element in a font, aligned.
report::Element &Com(report::Element &e, const QFont &fonte, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
{
    e.font = fonte;
    e.alignment = alinhamento;
    return e;
}

const Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignTop;

} // namespace

TfrmRIMPCAR::TfrmRIMPCAR(TdmIMPCAR &dados, QObject *parent)
    : TFormRelatorio(parent), pp_con(u"pp_con"_s, dados.qr_con), pp_fil(u"pp_fil"_s, dados.qr_fil),
      rp_conf(AdicionaRelatorio(u"rp_conf"_s))
{
    setObjectName(u"frmRIMPCAR"_s);
    bindings.AddPipeline(&pp_con);
    bindings.AddPipeline(&pp_fil);
    // the DAV's observation is kept as rich text: it prints as its plain text
    bindings.AddGetTextEvent(u"ObservacaoTexto"_s, [](report::Element &, QString &texto) {
        // Line ends become a single line feed and outer blanks go, so an observation made of blank
        // lines alone prints as an empty text.
        texto = ConverteRTFTexto(texto).replace(u"\r\n"_s, u"\n"_s).trimmed();
    });
    MontaLayout();
    AdicionaDesigner(u"ds_conf"_s, rp_conf);
}

void TfrmRIMPCAR::MontaLayout()
{
    report::Report &rp = rp_conf;
    rp.documentName = u"Conferência de Carga"_s;
    // The other fields pass an empty pipeline name; only the company name states its own, pp_fil,
    // because it comes from the second query.
    rp.pipeline = u"pp_con"_s;
    rp.SetPaper(u"A4"_s);
    rp.landscape = false;
    const QFont texto = report::ReportFont(8), negrito = report::ReportFont(8, true);

    // The 25 units of height hold the column titles, from 19 to 24, and the rule under them, from
    // 24 to 25.
    report::Band &cab = rp.PageHeader(25);
    Com(cab.Add(report::MakeLabel(u"lbTitulo"_s, {0, 0, 197, 7}, u"Conferência de Carga"_s)), report::ReportFont(12, true),
        Qt::AlignHCenter | Qt::AlignTop);
    Com(cab.Add(report::MakeField(u"dbRazSoc"_s, {0, 8, 130, 5}, u"pp_fil"_s, u"RAZSOC"_s)), report::ReportFont(9, true));
    Com(cab.Add(report::MakeLabel(u"lbData"_s, {150, 8, 12, 5}, u"Data:"_s)), texto);
    report::Element &data = Com(cab.Add(MakeSystem(u"svData"_s, {162, 8, 35, 5}, report::SystemKind::Date)), texto);
    data.displayFormat = u"dd/mm/yyyy"_s;
    Com(cab.Add(report::MakeLabel(u"lbFolha"_s, {150, 13, 12, 5}, u"Folha:"_s)), texto);
    Com(cab.Add(MakeSystem(u"svFolha"_s, {162, 13, 35, 5}, report::SystemKind::PageNo)), texto);
    struct Titulo {
        const char *nome, *texto;
        double x, largura;
        bool direita;
    };
    // Positions and widths repeat those of the detail fields, Produto at 36 and 69 wide like
    // dbNomPro, and the right-aligned titles stand over the right-aligned numbers: moving a column
    // means changing it here and in the detail band.
    const Titulo titulos[] = {
        {"lbQtde", "Qtde", 0, 16, true},        {"lbUnidade", "Un", 18, 16, false},
        {"lbProduto", "Produto", 36, 69, false}, {"lbCor", "Cor", 107, 20, false},
        {"lbTamanho", "Tamanho", 129, 16, false}, {"lbPeso", "Peso", 146, 16, true},
        {"lbUnitario", "Unitário", 163, 16, true}, {"lbTotal", "Total", 180, 17, true},
    };
    for (const Titulo &t : titulos)
        Com(cab.Add(report::MakeLabel(QString::fromLatin1(t.nome), {t.x, 19, t.largura, 5}, QString::fromUtf8(t.texto))),
            negrito, t.direita ? kDireita : Qt::AlignLeft | Qt::AlignTop);
    cab.Add(MakeLine(u"lnCabecalho"_s, {0, 24, 197, 1}, report::LineKind::Top));

    // groups without printed fields: the load's key (two loads without a plate share an empty
    // label), the customer and the address keys, the document label (notes have no NUMPED)
    auto semImpressao = [&rp](const QString &nome, const QString &campo) {
        // Height 0 and hidden bands: the group exists only to start anew when its field changes.
        report::Group &g = rp.AddGroup(nome, campo, 0, 0);
        g.header->visible = false;
        g.footer->visible = false;
        return &g;
    };
    semImpressao(u"gpFilRom"_s, u"FILROM"_s);
    semImpressao(u"gpSeqRom"_s, u"SEQROM"_s);

    report::Group &carga = rp.AddGroup(u"gpCargas"_s, u"CARGAS"_s, 9, 0);
    carga.footer->visible = false;
    report::Band &hc = *carga.header;
    hc.Add(MakeLine(u"lnCarga"_s, {0, 0.5, 197, 1}, report::LineKind::Top));
    Com(hc.Add(report::MakeLabel(u"lbPlaca"_s, {0, 2, 12, 5}, u"Placa:"_s)), negrito);
    Com(hc.Add(report::MakeField(u"dbPlacas"_s, {12, 2, 24, 5}, QString(), u"PLACAS"_s)), negrito);
    Com(hc.Add(report::MakeLabel(u"lbMotorista"_s, {38, 2, 18, 5}, u"Motorista:"_s)), negrito);
    Com(hc.Add(report::MakeField(u"dbMotora"_s, {56, 2, 92, 5}, QString(), u"MOTORA"_s)), negrito);
    Com(hc.Add(report::MakeLabel(u"lbCarga"_s, {150, 2, 12, 5}, u"Carga:"_s)), negrito);
    Com(hc.Add(report::MakeField(u"dbSeqRom"_s, {162, 2, 35, 5}, QString(), u"SEQROM"_s)), negrito);

    // The order of this list matters beyond the nesting: gpNumEnt has to stay last, because
    // groups.back() after the loop must be the address group.
    for (const auto &[nome, campo] : {std::pair{u"gpFilCli"_s, u"filcli"_s}, std::pair{u"gpCodCli"_s, u"codcli"_s},
                                      std::pair{u"gpFilEnt"_s, u"filent"_s}, std::pair{u"gpNumEnt"_s, u"nument"_s}})
        semImpressao(nome, campo);
    // what goes to one address stays on one page
    rp.groups.back()->keepTogether = true;

    // Only this address group prints a line; the hidden ones before it separate customers and
    // addresses whose chvend text is the same.
    report::Group &endereco = rp.AddGroup(u"gpChvEnd"_s, u"chvend"_s, 5.5, 0);
    endereco.footer->visible = false;
    report::Band &he = *endereco.header;
    Com(he.Add(report::MakeField(u"dbFilEnt"_s, {0, 0.5, 8, 4.5}, QString(), u"filent"_s)), texto);
    Com(he.Add(report::MakeField(u"dbNumEnt"_s, {9, 0.5, 8, 4.5}, QString(), u"nument"_s)), texto);
    Com(he.Add(report::MakeField(u"dbChvEnd"_s, {19, 0.5, 150, 4.5}, QString(), u"chvend"_s)), texto);
    Com(he.Add(report::MakeField(u"dbCodVen"_s, {172, 0.5, 25, 4.5}, QString(), u"CODVEN"_s)), texto, kDireita);

    semImpressao(u"gpDocume"_s, u"DOCUME"_s);
    // The document's printed group: its header names the document, and its 11 units of footer hold
    // the totals at 0.5 and the observation at 5.5.
    report::Group &documento = rp.AddGroup(u"gpNumPed"_s, u"NUMPED"_s, 5.5, 11);
    report::Band &hd = *documento.header;
    Com(hd.Add(report::MakeField(u"dbDocume"_s, {4, 0.5, 46, 4.5}, QString(), u"docume"_s)), negrito);
    Com(hd.Add(report::MakeLabel(u"lbCliente"_s, {52, 0.5, 14, 4.5}, u"Cliente:"_s)), texto);
    Com(hd.Add(report::MakeField(u"dbNomCli"_s, {66, 0.5, 96, 4.5}, QString(), u"NOMCLI"_s)), texto);
    Com(hd.Add(report::MakeField(u"dbDatDoc"_s, {165, 0.5, 32, 4.5}, QString(), u"DATDOC"_s, u"m/d/yy h:nn"_s)), texto,
        kDireita);
    report::Band &rd = *documento.footer;
    Com(rd.Add(report::MakeLabel(u"lbPesoDoc"_s, {120, 0.5, 10, 4.5}, u"Peso:"_s)), negrito);
    // The sum restarts with each group gpNumPed, named here as a text that must match AddGroup
    // above: lines of 2.50 and 3.00 give 5.50.
    Com(rd.Add(MakeVariable(u"vrPesoDoc"_s, {130, 0.5, 22, 4.5}, QString(), u"PESBRU"_s, report::CalcKind::Sum,
                            report::ResetKind::Group, u"gpNumPed"_s, kQuantidade)),
        negrito, kDireita);
    Com(rd.Add(report::MakeLabel(u"lbTotalDoc"_s, {157, 0.5, 10, 4.5}, u"Total:"_s)), negrito);
    Com(rd.Add(MakeVariable(u"vrTotalDoc"_s, {167, 0.5, 30, 4.5}, QString(), u"VLRNOT"_s, report::CalcKind::Sum,
                            report::ResetKind::Group, u"gpNumPed"_s, kQuantidade)),
        negrito, kDireita);
    Com(rd.Add(report::MakeLabel(u"lbObservacao"_s, {4, 5.5, 20, 4.5}, u"Observação:"_s)), texto);
    // Made as a memo and turned into rich text, bound to obsorc; stretch lets a long observation
    // grow past its 4.5 units, and the event, found by name, replaces the RTF with plain text
    // before printing.
    report::Element &obs = Com(rd.Add(report::MakeMemo(u"rtObsOrc"_s, {24, 5.5, 173, 4.5}, QString())), texto);
    obs.kind = report::ElementKind::RichText;
    obs.field = u"obsorc"_s;
    obs.stretch = true;
    obs.onGetText = u"ObservacaoTexto"_s;

    report::Band &d = rp.Detail(5);
    Com(d.Add(report::MakeField(u"dbContem"_s, {0, 0, 16, 4.5}, QString(), u"CONTEM"_s, kQuantidade)), texto, kDireita);
    Com(d.Add(report::MakeField(u"dbUniMed"_s, {18, 0, 16, 4.5}, QString(), u"UNIMED"_s)), texto);
    Com(d.Add(report::MakeField(u"dbNomPro"_s, {36, 0, 69, 4.5}, QString(), u"nompro"_s)), texto);
    Com(d.Add(report::MakeField(u"dbNomDiv"_s, {107, 0, 20, 4.5}, QString(), u"NOMDIV"_s)), texto);
    Com(d.Add(report::MakeField(u"dbNomSub"_s, {129, 0, 16, 4.5}, QString(), u"NOMSUB"_s)), texto);
    Com(d.Add(report::MakeField(u"dbPesBru"_s, {146, 0, 16, 4.5}, QString(), u"PESBRU"_s, kQuantidade)), texto, kDireita);
    Com(d.Add(report::MakeField(u"dbVlrIte"_s, {163, 0, 16, 4.5}, QString(), u"VLRITE"_s, kValor)), texto, kDireita);
    Com(d.Add(report::MakeField(u"dbVlrNot"_s, {180, 0, 17, 4.5}, QString(), u"VLRNOT"_s, kValor)), texto, kDireita);

    // rp_ is the page footer, rp the report. The sums below restart on each page and need no group
    // name, so a load spread over two pages shows one part of its weight and value on each.
    report::Band &rp_ = rp.PageFooter(8);
    rp_.Add(MakeLine(u"lnRodape"_s, {0, 0.5, 197, 1}, report::LineKind::Top));
    Com(rp_.Add(report::MakeLabel(u"lbPesoPag"_s, {120, 1.5, 10, 5}, u"Peso:"_s)), negrito);
    Com(rp_.Add(MakeVariable(u"vrPesoPag"_s, {130, 1.5, 22, 5}, QString(), u"PESBRU"_s, report::CalcKind::Sum,
                             report::ResetKind::Page, QString(), kQuantidade)),
        negrito, kDireita);
    Com(rp_.Add(report::MakeLabel(u"lbTotalPag"_s, {157, 1.5, 10, 5}, u"Total:"_s)), negrito);
    Com(rp_.Add(MakeVariable(u"vrTotalPag"_s, {167, 1.5, 30, 5}, QString(), u"VLRNOT"_s, report::CalcKind::Sum,
                             report::ResetKind::Page, QString(), kQuantidade)),
        negrito, kDireita);
}
