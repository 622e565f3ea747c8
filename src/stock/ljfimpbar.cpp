/*
 * Builds the one-page chart print-out of the product history and runs its print previews. The
 * constructor does all the work: it reads the item's texts and the period columns from the data
 * module's queries, lays out one tall page header and draws three plots into images. Axis values,
 * period labels, point values and legend are page texts placed with the same millimetre geometry
 * the plots are painted with, so text and picture must change together. The pictures reach the
 * page as PNG fields of a one-row memory pipeline. The printing routine works from a form class,
 * so bars and lines share it.
 */
#include "stock/ljfimpbar.h"

#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "stock/ljdhispro.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPrintDialog>
#include <QPrinter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Pixels per millimetre: a plot of 168 by 60 mm becomes a picture of 1680 by 600 pixels.
constexpr double kPontosPorMm = 10;   // resolution of the drawn plots
// Each name is both a column of plDesenhos and the suffix of its chart's element names, so it must
// differ from chart to chart.
const QString kCampoValores = u"VALORES"_s, kCampoQuantidades = u"QUANTIDADES"_s, kCampoGiro = u"GIRO"_s;

// Hands back the element it was given, so a label can be added and styled in one expression.
report::Element &Com(report::Element &e, const QFont &fonte, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
{
    e.font = fonte;
    e.alignment = alinhamento;
    return e;
}

// The width in millimetres a text takes in a font.
double Largura(const QString &texto, const QFont &fonte)
{
    // Measuring on a 300 dpi image ties the font metrics to a known resolution and not to the
    // screen's. 300 dpi is 11.811 pixels per millimetre, so an advance of 118.11 pixels comes back
    // as 10 mm. The image is made once and reused.
    static const QImage medida = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(11811);   // 300 dpi
        i.setDotsPerMeterY(11811);
        return i;
    }();
    return QFontMetricsF(fonte, &medida).horizontalAdvance(texto) / 11.811;
}

// A closed or empty query or an absent field gives an empty text, so the page can be laid out
// without an item; the division and subdivision captions then shrink to the colon alone.
QString Texto(Query *q, const char *campo)
{
    if (!q->Active() || q->IsEmpty())
        return QString();
    Field *f = q->FindField(QString::fromLatin1(campo));
    return f ? f->AsString() : QString();
}

// The values of a column and the labels of TITULO over every row, the cursor kept.
QList<double> Coluna(Query *q, const QString &coluna, QStringList *titulos = nullptr)
{
    QList<double> valores;
    // A closed query gives an empty list, and AdicionaGrafico then draws an empty chart on the
    // default scale.
    if (!q->Active())
        return valores;
    // The loop below leaves the query at its end, and this is the same query object that feeds
    // plGrafico, so the row is noted here and set again afterwards.
    const int rec = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) {
        valores << q->FieldByName(coluna).AsFloat();
        if (titulos)
            *titulos << q->FieldByName(u"TITULO"_s).AsString();
    }
    if (rec > 0)
        q->SetRecNo(rec);
    return valores;
}

// Encodes in memory, as the picture columns of plDesenhos hold PNG bytes and not images.
QByteArray Png(const QImage &imagem)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// A plain colour square for the legend; its pixel size hardly matters, since the legend stretches
// it to 3 by 2.5 mm.
QImage Amostra(const QColor &cor)
{
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(cor);
    return i;
}

// The value axis: from the lowest to the highest value (zero always inside), in round steps.
struct Escala {
    double minimo = 0, maximo = 1, passo = 0.2;
};

// Aims at about five steps, rounding the step up to 1, 2, 2.5, 5 or 10 times a power of ten and
// widening both ends to whole steps. Values from 0 to 1000 get 6% headroom, 1060; a fifth is 212,
// the step becomes 250 and the axis runs from 0 to 1250. Values from -200 to 1000 give a step of
// 500 and an axis from -500 to 1500.
Escala CalculaEscala(const QList<TFrmimpGrafico::Serie> &series)
{
    // Starting both ends at 0 is what keeps zero inside the axis, which the zero line and the foot
    // of the bars rely on.
    double menor = 0, maior = 0;
    for (const auto &s : series)
        for (double v : s.valores) {
            menor = std::min(menor, v);
            maior = std::max(maior, v);
        }
    Escala e;
    // No values, or nothing but zeros: the default axis from 0 to 1 stays, so the logarithm below
    // never sees 0 and the height of the axis is never 0.
    if (maior - menor <= 0)
        return e;
    // room for the values printed above the highest bar and below the lowest
    const double folga = (maior - menor) * 0.06;
    maior += folga;
    if (menor < 0)
        menor -= folga;
    const double bruto = (maior - menor) / 5;
    const double ordem = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * ordem >= bruto * (1 - 1e-9)) {
            e.passo = m * ordem;
            break;
        }
    // The small tolerance stops rounding noise from adding a whole step when an end already lies
    // on one.
    e.minimo = std::floor(menor / e.passo + 1e-9) * e.passo;
    e.maximo = std::ceil(maior / e.passo - 1e-9) * e.passo;
    if (e.maximo <= e.minimo)
        e.maximo = e.minimo + e.passo;
    return e;
}

} // namespace

// The column names given to plDesenhos fix the order in which MontaLayout must fill its row.
// linhas_ has to be set before MontaLayout runs, because the charts are drawn there.
TFrmimpGrafico::TFrmimpGrafico(TDmhispro &dados, const QString &referencia, bool linhas, const QString &titulo,
                               QObject *parent)
    : TFormRelatorio(parent), plGrafico(u"plGrafico"_s, dados.qrDin_Grafico),
      plDesenhos(u"plDesenhos"_s, {kCampoValores, kCampoQuantidades, kCampoGiro, u"AZUL"_s, u"VERMELHO"_s}),
      QuickRep1(AdicionaRelatorio(u"QuickRep1"_s)), linhas_(linhas)
{
    bindings.AddPipeline(&plGrafico);
    bindings.AddPipeline(&plDesenhos);
    QuickRep1.documentName = titulo;
    MontaLayout(dados, referencia);
}

// Everything sits in a page header of 272 mm, which fits the 277 mm that A4 leaves between the 10
// mm margins. The three chart areas are 82 mm high with 1 mm between them and end at 271 mm. Item
// texts are copied into labels here, so the form shows the item as it was when constructed.
void TFrmimpGrafico::MontaLayout(TDmhispro &dados, const QString &referencia)
{
    report::Report &rp = QuickRep1;
    rp.pipeline = u"plGrafico"_s;
    rp.SetPaper(u"A4"_s);
    rp.landscape = false;
    rp.marginLeft = rp.marginTop = rp.marginRight = rp.marginBottom = 10;
    const QFont texto = report::ReportFont(8), negrito = report::ReportFont(8, true);

    Query *p = dados.Produto;
    report::Band &cab = rp.PageHeader(272);
    Com(cab.Add(report::MakeLabel(u"QRLabel1"_s, {0, 0, 25, 5}, u"Referência:"_s)), negrito);
    Com(cab.Add(report::MakeLabel(u"QrReferencia"_s, {25, 0, 60, 5}, referencia)), texto);
    Com(cab.Add(report::MakeLabel(u"QRLabel2"_s, {140, 0, 10, 5}, u"Data:"_s)), negrito);
    report::Element &agora = Com(cab.Add(MakeSystem(u"QrData"_s, {150, 0, 40, 5}, report::SystemKind::DateTime)), texto);
    agora.displayFormat = u"dd/mm/yyyy hh:nn"_s;
    Com(cab.Add(report::MakeLabel(u"QRLabel3"_s, {0, 5, 25, 5}, u"Descrição:"_s)), negrito);
    Com(cab.Add(report::MakeLabel(u"QRDBText1"_s, {25, 5, 165, 5}, Texto(p, "DESMAT"))), texto);
    Com(cab.Add(report::MakeLabel(u"QRLabel4"_s, {0, 10, 25, 5}, u"Especificação:"_s)), negrito);
    Com(cab.Add(report::MakeLabel(u"QRDBText2"_s, {25, 10, 165, 5}, Texto(p, "ESPMAT"))), texto);
    Com(cab.Add(report::MakeLabel(u"lblnomdiv"_s, {0, 15, 25, 5}, Texto(p, "NOMDIV").trimmed() + u":"_s)), negrito);
    Com(cab.Add(report::MakeLabel(u"QRDBText3"_s, {25, 15, 67, 5}, Texto(p, "ITEDIV"))), texto);
    Com(cab.Add(report::MakeLabel(u"lblnomsub"_s, {95, 15, 25, 5}, Texto(p, "NOMSUB").trimmed() + u":"_s)), negrito);
    Com(cab.Add(report::MakeLabel(u"QRDBText4"_s, {120, 15, 70, 5}, Texto(p, "ITESUB"))), texto);
    cab.Add(MakeLine(u"QRShape1"_s, {0, 21, 190, 0.5}, report::LineKind::Top));

    // The first read of the period query also collects the labels; its other columns come in the
    // same row order and share them. The turn comes from another query and so brings its own
    // labels.
    QStringList periodos, periodosGiro;
    Query *g = dados.qrDin_Grafico;
    const QList<double> vlrven = Coluna(g, u"VLRVEN"_s, &periodos);
    const QList<double> giro = Coluna(dados.qrDin_Giro, u"VLRGIR"_s, &periodosGiro);
    const QColor azul(Qt::blue), vermelho(Qt::red);
    const QImage valores = AdicionaGrafico(
        cab, kCampoValores, {0, 23, 190, 82}, u"Valores:"_s, periodos,
        {{u"Vendas"_s, azul, vlrven}, {u"Compras"_s, vermelho, Coluna(g, u"VLRCOM"_s)}}, u"#,##0.00"_s);
    const QImage quantidades = AdicionaGrafico(
        cab, kCampoQuantidades, {0, 106, 190, 82}, u"Quantidades:"_s, periodos,
        {{u"Vendas"_s, azul, Coluna(g, u"QTDVEN"_s)}, {u"Compras"_s, vermelho, Coluna(g, u"QTDCOM"_s)}},
        u"#,##0.###"_s);
    const QImage turn = AdicionaGrafico(cab, kCampoGiro, {0, 189, 190, 82}, u"Giro:"_s, periodosGiro,
                                        {{u"Giro de Estoque"_s, azul, giro}}, u"#,##0.###"_s);
    // The order must match the column names given in the constructor. The row can only be added
    // now, since each AdicionaGrafico call returns its picture.
    plDesenhos.AddRow({Png(valores), Png(quantidades), Png(turn), Png(Amostra(azul)), Png(Amostra(vermelho))});

    // The detail band has no height, so the rows of plGrafico take no room below the header.
    rp.Detail(0);
}

// The plot leaves 20 mm at the left of the area for axis values, 7 mm above for the title and 15
// mm below for period labels and legend: an area of 190 by 82 mm gives a plot of 168 by 60 mm. All
// positions are millimetres in the band, for the texts and the painter alike.
QImage TFrmimpGrafico::AdicionaGrafico(report::Band &banda, const QString &campo, const QRectF &area, const QString &titulo,
                                       const QStringList &rotulos, const QList<Serie> &series,
                                       const QString &formato)
{
    const QFont fonteTitulo = report::ReportFont(9, true), fonteEixo = report::ReportFont(6), fonteMarca = report::ReportFont(5);
    Com(banda.Add(report::MakeLabel(u"Titulo"_s + campo, {area.left(), area.top(), 60, 5}, titulo)), fonteTitulo);

    // the plot: axis values on its left, period labels and the legend below it
    const QRectF plot(area.left() + 20, area.top() + 7, area.width() - 22, area.height() - 22);
    // the picture first: the texts print over it
    report::Element &desenho = banda.Add(report::MakeImage(u"Grafico"_s + campo, plot, QString()));
    desenho.pipeline = u"plDesenhos"_s;
    desenho.field = campo;
    // The picture must fill the plot rectangle exactly, or its grid would drift from the axis
    // values printed beside it.
    desenho.keepAspect = false;
    const Escala escala = CalculaEscala(series);
    // Turns a value into a height on the page, growing downwards. On an axis from 0 to 1250 and a
    // plot 60 mm high, 250 lies 48 mm below the top.
    auto y = [&](double v) {
        return plot.top() + (escala.maximo - v) / (escala.maximo - escala.minimo) * plot.height();
    };
    int n = 0;
    // The extra half step keeps the last label when repeated addition ends slightly above the
    // maximum; 0 to 1250 in steps of 250 gives six labels. The grid loop further down must run the
    // same way.
    for (double v = escala.minimo; v <= escala.maximo + escala.passo / 2; v += escala.passo, ++n) {
        // Repeated addition can miss zero by a tiny amount; such a remainder is printed as a plain
        // 0.
        const double valor = std::abs(v) < escala.passo / 1e6 ? 0 : v;
        Com(banda.Add(report::MakeLabel(u"Eixo%1%2"_s.arg(campo).arg(n), {area.left(), y(valor) - 1.5, 19, 3},
                                report::FormatValue(valor, formato))),
            fonteEixo, Qt::AlignRight | Qt::AlignVCenter);
    }

    const int periodos = int(rotulos.size());
    const double faixa = periodos > 0 ? plot.width() / periodos : plot.width();
    // labels that would overlap are left out, keeping the first of every few
    double larguraRotulo = 0;
    for (const QString &r : rotulos)
        larguraRotulo = std::max(larguraRotulo, Largura(r, fonteEixo));
    // With 24 periods in 168 mm each slot is 7 mm wide; labels of 9 mm plus 1 mm of space need
    // 1.43 slots, so every second one is printed.
    const int salto = std::max(1, int(std::ceil((larguraRotulo + 1) / faixa)));
    for (int i = 0; i < periodos; i += salto) {
        const double centro = plot.left() + (i + 0.5) * faixa;
        const double largura = larguraRotulo + 1;
        Com(banda.Add(report::MakeLabel(u"Periodo%1%2"_s.arg(campo).arg(i),
                                {centro - largura / 2, plot.bottom() + 1, largura, 3}, rotulos.at(i))),
            fonteEixo, Qt::AlignHCenter | Qt::AlignTop);
    }

    // each point's value above its bar or point (below a negative bar), when the marks fit
    const int nSeries = int(series.size());
    // The bars of a period share 70% of its slot and the rest separates the periods. With two
    // series and a 14 mm slot, each bar is 4.9 mm wide.
    const double grupo = faixa * 0.7;
    const double barra = nSeries > 0 ? grupo / nSeries : grupo;
    double larguraMarca = 0;
    for (const Serie &s : series)
        for (double v : s.valores)
            larguraMarca = std::max(larguraMarca, Largura(report::FormatValue(v, formato), fonteMarca));
    // The widest mark of all series decides, so a chart shows either all its marks or none.
    const bool marcas = larguraMarca + 0.5 <= (linhas_ ? faixa : std::max(barra, faixa / nSeries));
    for (int k = 0; marcas && k < nSeries; ++k) {
        const Serie &s = series.at(k);
        // Both limits are needed because values and labels are separate lists that may differ in
        // length; the drawing loops below use the same pair.
        for (int i = 0; i < s.valores.size() && i < periodos; ++i) {
            const double v = s.valores.at(i);
            // The centre of the point or bar, which must agree with the positions the painter uses
            // below.
            const double x = linhas_ ? plot.left() + (i + 0.5) * faixa
                                     : plot.left() + i * faixa + (faixa - grupo) / 2 + (k + 0.5) * barra;
            const double topo = v >= 0 ? y(v) - 3.2 : y(v) + 0.3;
            Com(banda.Add(report::MakeLabel(u"Marca%1%2_%3"_s.arg(campo).arg(k).arg(i),
                                    {x - larguraMarca / 2 - 0.5, topo, larguraMarca + 1, 3}, report::FormatValue(v, formato))),
                fonteMarca, Qt::AlignHCenter | Qt::AlignTop);
        }
    }

    // the legend, centred below the period labels
    double larguraLegenda = 0;
    for (const Serie &s : series)
        larguraLegenda += 4 + Largura(s.titulo, fonteEixo) + 5;
    // The width of each entry counted above, text plus 9 mm, equals the advance at the end of the
    // loop; if they differ, the legend is off centre.
    double x = area.left() + (area.width() - larguraLegenda) / 2;
    const double yLegenda = area.bottom() - 5;
    for (int k = 0; k < nSeries; ++k) {
        const Serie &s = series.at(k);
        report::Element &amostra =
            banda.Add(report::MakeImage(u"Legenda%1%2"_s.arg(campo).arg(k), {x, yLegenda + 0.5, 3, 2.5}, QString()));
        amostra.pipeline = u"plDesenhos"_s;
        // Only these two samples exist in plDesenhos, and a colour other than red shows the blue
        // one. A series in a new colour needs its own sample column.
        amostra.field = s.cor == QColor(Qt::red) ? u"VERMELHO"_s : u"AZUL"_s;
        amostra.keepAspect = false;
        const double largura = Largura(s.titulo, fonteEixo) + 1;
        Com(banda.Add(report::MakeLabel(u"NomeSerie%1%2"_s.arg(campo).arg(k), {x + 4, yLegenda, largura, 3.5}, s.titulo)),
            fonteEixo);
        x += 4 + largura + 4;
    }

    // the plot's picture: grid, zero line, bars or lines, frame
    const QSize tamanho(qRound(plot.width() * kPontosPorMm), qRound(plot.height() * kPontosPorMm));
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    // After scaling and shifting, the painter takes the same page millimetres as the labels, pen
    // widths included. The shift is given in millimetres, so it has to follow the scaling.
    pintor.scale(kPontosPorMm, kPontosPorMm);
    pintor.translate(-plot.left(), -plot.top());
    pintor.setPen(QPen(QColor(210, 210, 210), 0.15));
    for (double v = escala.minimo; v <= escala.maximo + escala.passo / 2; v += escala.passo)
        pintor.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
    pintor.setPen(QPen(Qt::black, 0.2));
    pintor.drawLine(QPointF(plot.left(), y(0)), QPointF(plot.right(), y(0)));
    for (int k = 0; k < nSeries; ++k) {
        const Serie &s = series.at(k);
        if (linhas_) {
            QPainterPath caminho;
            for (int i = 0; i < s.valores.size() && i < periodos; ++i) {
                const QPointF ponto(plot.left() + (i + 0.5) * faixa, y(s.valores.at(i)));
                if (i == 0)
                    caminho.moveTo(ponto);
                else
                    caminho.lineTo(ponto);
            }
            pintor.setPen(QPen(s.cor, 0.5));
            // Without this the path would be filled with the brush left over from the previous
            // series.
            pintor.setBrush(Qt::NoBrush);
            pintor.drawPath(caminho);
            // The dots also make a series with a single period visible, as its path has no line to
            // draw.
            pintor.setBrush(s.cor);
            for (int i = 0; i < s.valores.size() && i < periodos; ++i)
                pintor.drawEllipse(QPointF(plot.left() + (i + 0.5) * faixa, y(s.valores.at(i))), 0.6, 0.6);
        } else {
            pintor.setPen(Qt::NoPen);
            pintor.setBrush(s.cor);
            for (int i = 0; i < s.valores.size() && i < periodos; ++i) {
                const double esquerda = plot.left() + i * faixa + (faixa - grupo) / 2 + k * barra;
                // A negative value lies below the zero line and gives a rectangle of negative
                // height, which normalized() turns upright.
                pintor.drawRect(QRectF(QPointF(esquerda, y(s.valores.at(i))), QPointF(esquerda + barra, y(0))).normalized());
            }
        }
    }
    // Drawn last so that the frame stays on top of the bars and lines touching the edge.
    pintor.setPen(QPen(Qt::black, 0.25));
    pintor.setBrush(Qt::NoBrush);
    pintor.drawRect(plot);
    // Ends painting explicitly, so the image is no longer in use by the painter when it is
    // returned.
    pintor.end();

    return imagem;
}

void TFrmimpGrafico::Imprime(const ClasseFormRelatorio &classe, QWidget *owner)
{
    QPrinter impressora;
    QPrintDialog dialogo(&impressora, owner);
    // A cancelled dialog counts as 0 copies, so the loop does not run; 3 copies open three
    // previews, one after the other.
    const int copias = ExecModal(dialogo) == QDialog::Accepted ? impressora.copyCount() : 0;
    for (int i = 0; i < copias; ++i) {
        TFormRelatorio *form = nullptr;
        TFRMRELATORIOS visualizador(owner, classe, form, u"QuickRep1"_s, QString(), QString(), QString(), QString(),
                                    QString(), QString(), QString(), QString(), false, true, QString());
        ExecModal(visualizador);
    }
}

// The base constructor has already laid out and drawn the page in bars when the body runs; only
// the object name is left to set.
TFrmimpBar::TFrmimpBar(TDmhispro &dados, const QString &referencia, QObject *parent)
    : TFrmimpGrafico(dados, referencia, false, Caption, parent)
{
    setObjectName(u"FrmimpBar"_s);
}
