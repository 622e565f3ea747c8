/*
 * Builds the picking report's layout in code, on A4 with one detail band per line of the query it
 * is given. The constructor binds the pipeline, places the document's data, the page number and
 * the print time in the page header, then walks the table kColunas, which drives the column
 * titles, the detail fields and the totals alike. A column added to the table therefore appears in
 * each of those bands without other changes. The designer is attached last, over the finished
 * layout.
 */
#include "shipping/ljrsepme.h"

#include "platform/report/report.h"
#include "platform/sysutils.h"
#include <QFont>
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

const QString kFormatoQuantidade = u"#,0.00;-#,0.00"_s;
// Values in the currency of the settings: "R$ 79,80", "(R$ 79,80)" when negative.
const QString kFormatoValor = u"$#,0.00;($#,0.00)"_s;

// The columns of the lines: title, field, left and width (mm), display format.
struct Coluna {
    // esquerda and largura must keep a column inside the printable width, 210 - 2 x 6.35 = 197.3
    // mm on A4; the last one ends at 185 + 12 = 197. An empty formato leaves the value
    // unformatted, and soma adds a total in the summary band.
    const char *titulo;
    const char *campo;
    double esquerda, largura;
    QString formato;
    bool soma;
};
const Coluna kColunas[] = {
    {"Referência", "REFPRO", 0, 22, {}, false},
    {"Descrição", "DESMAT", 23, 44, {}, false},
    {"Especificação", "ESPMAT", 68, 30, {}, false},
    {"Quantidade", "QTDITE", 99, 16, kFormatoQuantidade, true},
    {"Contém", "CONTEM", 116, 16, kFormatoQuantidade, true},
    {"Em Falta", "QTDFAL", 133, 15, kFormatoQuantidade, true},
    {"Separado", "VLRSEP", 149, 17, kFormatoValor, true},
    {"Vlr. Total", "VLRTOT", 167, 17, kFormatoValor, true},
    {"Saldo", "QTDEST", 185, 12, {}, false},
};

// Returns the element it was given, so it can wrap a band's Add call and set font and alignment in
// the same statement.
report::Element &Ajusta(report::Element &e, const QFont &fonte, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    e.font = fonte;
    e.alignment = alinhamento;
    return e;
}

}  // namespace

TfrmReportSeparacao::TfrmReportSeparacao(Query *linhas, QObject *parent)
    : TFormRelatorio(parent), plItemVolume(u"plItemVolume"_s, linhas), rpSeparacao(AdicionaRelatorio(u"rpSeparacao"_s))
{
    setObjectName(u"frmReportSeparacao"_s);
    bindings.AddPipeline(&plItemVolume);

    report::Report &rp = rpSeparacao;
    rp.documentName = u"Relatóro de Separação"_s;
    rp.pipeline = plItemVolume.Name();
    rp.SetPaper(u"A4"_s);
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 6.35;

    const QFont rotulo = report::ReportFont(8, true), valor = report::ReportFont(8), coluna = report::ReportFont(7, true), linha = report::ReportFont(7);
    const QString pipeline = plItemVolume.Name();
    report::Band &cabecalho = rp.PageHeader(22);
    // the document: branch, ECF, series, note or order number; page and time of printing
    const struct {
        const char *nome, *rotulo, *campo;
        double x, larguraRotulo, largura;
    } documento[] = {
        {"Filial", "Filial:", "CODFIL", 0, 11, 10},
        {"NumeroECF", "Número ECF:", "NUMECF", 24, 21, 8},
        {"Serie", "Série:", "CODSER", 56, 11, 6},
        {"NumeroNota", "Número Nota/Pedido:", "NUMNOT", 74, 38, 22},
    };
    // Each field starts where its label ends: the ECF number's label is at 24 and 21 wide, so its
    // field runs from 45 to 53, clear of the next label at 56.
    for (const auto &d : documento) {
        const QString nome = QString::fromLatin1(d.nome);
        Ajusta(cabecalho.Add(report::MakeLabel(u"lb"_s + nome, {d.x, 2, d.larguraRotulo, 5}, QString::fromUtf8(d.rotulo))),
               rotulo);
        Ajusta(cabecalho.Add(report::MakeField(u"db"_s + nome, {d.x + d.larguraRotulo, 2, d.largura, 5}, pipeline,
                                       QString::fromLatin1(d.campo))),
               valor);
    }
    Ajusta(cabecalho.Add(report::MakeLabel(u"lbPagina"_s, {148, 2, 17, 5}, u"Página:"_s)), rotulo);
    Ajusta(cabecalho.Add(MakeSystem(u"svPagina"_s, {166, 2, 31, 5}, report::SystemKind::PageNo)), valor);
    Ajusta(cabecalho.Add(report::MakeLabel(u"lbEmissao"_s, {148, 8, 17, 5}, u"Emissão:"_s)), rotulo);
    Ajusta(cabecalho.Add(MakeSystem(u"svEmissao"_s, {166, 8, 31, 5}, report::SystemKind::DateTime)), valor);
    cabecalho.Add(MakeLine(u"lnCabecalho"_s, {0, 14, 197.3, 1}, report::LineKind::Top));

    report::Band &detalhe = rp.Detail(5);
    report::Band &resumo = rp.Summary(8);
    resumo.Add(MakeLine(u"lnTotal"_s, {0, 0.5, 197.3, 1}, report::LineKind::Top));
    Ajusta(resumo.Add(report::MakeLabel(u"lbTotal"_s, {68, 1.5, 30, 5}, u"Total:"_s)), rotulo);
    for (const Coluna &c : kColunas) {
        const QString campo = QString::fromLatin1(c.campo);
        // QTDEST has no display format, so it is named here to be right-aligned like the other
        // numbers.
        const bool numero = !c.formato.isEmpty() || campo == u"QTDEST"_s;
        // The "$" stands for the currency of the settings and is replaced in both halves of the
        // format: with "R$" the positive half becomes "R$ #,0.00". Quantity formats hold no "$"
        // and pass unchanged.
        const QString formato = QString(c.formato).replace(u"$"_s, FormatSettings().CurrencyString + u' ');
        const Qt::Alignment alinhamento = (numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        Ajusta(cabecalho.Add(report::MakeLabel(u"lbCol"_s + campo, {c.esquerda, 16, c.largura, 5}, QString::fromUtf8(c.titulo))),
               coluna, alinhamento);
        Ajusta(detalhe.Add(report::MakeField(u"db"_s + campo, {c.esquerda, 0, c.largura, 4.5}, pipeline, campo, formato)),
               linha, alinhamento);
        // The total takes the left edge, width and format of its column, so it prints right under
        // the figures it sums; it runs over the whole report, not per page.
        if (c.soma)
            Ajusta(resumo.Add(MakeVariable(u"vr"_s + campo, {c.esquerda, 1.5, c.largura, 5}, pipeline, campo,
                                           report::CalcKind::Sum, report::ResetKind::Report, QString(), formato)),
                   rotulo, alinhamento);
    }
    AdicionaDesigner(u"dsSeparacao"_s, rp);
}
