// Showing a product's stored e-commerce text, as the product screen and the editor's preview do
// (TfrmEditorHTML::MostraHTML into an 800 x 600 browser: the text rewritten into its subset, laid
// out and painted), for every shape that froze or drained a station (support/formashtml.h: style
// rules over nested elements, sizes, margins, line heights, thousands of list items, wide and
// nested tables of long words, SVG pictures, megabytes of markup) and for shapes that fill every
// bound of the subset, beside a short paragraph as the floor. The counters say what the subset
// held: its elements, characters and table cells.
// Run only these with: bench/run.sh --benchmark_filter=TextoHTML
#include "fumaca.h"
#include "platform/storedhtml.h"
#include "platform/widgets/storedtextbrowser.h"
#include "products/ljfedihtml.h"
#include "support/formashtml.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <string>

using namespace Qt::StringLiterals;

namespace texto_html_bench {

void mostra(benchmark::State &state, const QString &texto)
{
    StoredTextBrowser navegador;
    navegador.resize(800, 600);
    navegador.show();
    QApplication::processEvents();
    for (auto _ : state) {
        navegador.clear();
        QElapsedTimer relogio;
        relogio.start();
        TfrmEditorHTML::MostraHTML(&navegador, texto);
        navegador.document()->documentLayout()->documentSize();
        navegador.grab();
        state.SetIterationTime(double(relogio.nsecsElapsed()) / 1e9);
    }
    const storedhtml::Subset s = storedhtml::Rewrite(texto);
    state.counters["elementos"] = s.elements;
    state.counters["caracteres"] = s.characters;
    state.counters["celulas"] = s.cells;
}

[[maybe_unused]] const bool registrados = [] {
    QList<FormaHtml> formas{{"Piso_Paragrafo", u"<p>Camiseta de algodão, gola careca.</p>"_s}};
    formas << FormasHtml();
    for (const FormaHtml &f : formas)
        benchmark::RegisterBenchmark((std::string("BM_TextoHTML_") + f.nome).c_str(),
                                     [texto = f.texto](benchmark::State &s) { mostra(s, texto); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(Vezes(3))
            ->UseManualTime();
    return true;
}();

} // namespace texto_html_bench
