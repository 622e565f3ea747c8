// The product history's chart print-outs: one A4 portrait page with the item (reference, date,
// description, ESPMAT text, division and subdivision) and three charts drawn from the
// history's period sums and stock turn: values and quantities of sales and purchases, and the
// turn. TFrmimpBar draws bars, TFrmimpLin (ljfimplin) lines. The printed charts carry their
// period labels, axis values and each point's value as text.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class TDmhispro;
class QWidget;

class TFrmimpGrafico : public TFormRelatorio {
    Q_OBJECT
public:
    // The page over the data module's chart queries (qrDin_Grafico, qrDin_Giro) and item
    // (Produto); referencia is the text of the screen's reference box.
    TFrmimpGrafico(TDmhispro &dados, const QString &referencia, bool linhas, const QString &titulo,
                   QObject *parent = nullptr);

    report::QueryPipeline plGrafico;      // qrDin_Grafico: the report's rows (an empty detail band)
    report::MemoryPipeline plDesenhos;    // one row: the three plots and the colour samples, as PNG
    report::Report &QuickRep1;

    // The printer dialog (through ExecModal); confirmed with N copies, the preview of one copy
    // N times, each over a new print form of the class; cancelled, nothing.
    static void Imprime(const ClasseFormRelatorio &classe, QWidget *owner);

    // One series of a printed chart.
    struct Serie {
        QString titulo;
        QColor cor;
        QList<double> valores;
    };

private:
    void MontaLayout(TDmhispro &dados, const QString &referencia);
    // Adds the chart's title, axis values, period labels, value marks and legend as texts in
    // the area given of the band, and its plot as the picture of plDesenhos' field campo;
    // returns the plot.
    QImage AdicionaGrafico(report::Band &banda, const QString &campo, const QRectF &area, const QString &titulo,
                           const QStringList &rotulos, const QList<Serie> &series, const QString &formato);

    bool linhas_;
};

class TFrmimpBar : public TFrmimpGrafico {
    Q_OBJECT
public:
    TFrmimpBar(TDmhispro &dados, const QString &referencia, QObject *parent = nullptr);
    static inline const QString Caption = QStringLiteral("Imprime Gráficos de Barras");
};
