// Showing a product's stored e-commerce text, as the product screen and the editor's preview do
// (TfrmEditorHTML::MostraHTML into a 800 x 600 browser, laid out and painted): texts whose layout
// took seconds to minutes before the cost bounds (shown as plain text now), texts just within the
// bounds (laid out), and, as floors in the same run, a short paragraph and 65,536 characters of
// plain text (what a text past the bounds costs at most). The counter "formatado" is 1 for a
// text laid out, 0 for one shown as plain text.
// Run only these with: bench/run.sh --benchmark_filter=TextoHTML
#include "fumaca.h"
#include "products/ljfedihtml.h"
#include "platform/widgets/storedtextbrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTextDocument>
#include <QTextOption>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace texto_html_bench {

QString arvore(int niveis, int celulas)
{
    QString t = u"x"_s;
    for (int i = 0; i < niveis; ++i)
        t = u"<table><tr>"_s + QString(u"<td>"_s + t + u"</td>"_s).repeated(celulas) + u"</tr></table>"_s;
    return t;
}

QString letras(int n)
{
    QString t;
    t.reserve(n);
    for (int i = 0; i < n; ++i)
        t += QChar(u'a' + i % 26);
    return t;
}

void mostra(benchmark::State &state, const QString &texto, bool simples = false)
{
    StoredTextBrowser navegador;
    navegador.resize(800, 600);
    navegador.show();
    QApplication::processEvents();
    bool formatado = false;
    for (auto _ : state) {
        navegador.clear();
        QElapsedTimer relogio;
        relogio.start();
        if (simples) {
            navegador.setWordWrapMode(QTextOption::WrapAnywhere);
            navegador.setPlainText(texto);
        }
        else
            TfrmEditorHTML::MostraHTML(&navegador, texto);
        navegador.document()->documentLayout()->documentSize();
        navegador.grab();
        state.SetIterationTime(relogio.nsecsElapsed() / 1e9);
        formatado = !simples && !navegador.toPlainText().startsWith(u"HTML "_s);
    }
    state.counters["formatado"] = formatado ? 1 : 0;
    state.counters["caracteres"] = double(texto.size());
}

// floors
void BM_TextoHTML_Piso_Paragrafo(benchmark::State &s) { mostra(s, u"<p>Camiseta de algodão, gola careca.</p>"_s); }
void BM_TextoHTML_Piso_TextoSimples64K(benchmark::State &s) { mostra(s, letras(65536), true); }
// the shapes that froze
void BM_TextoHTML_Tabelas8x3(benchmark::State &s) { mostra(s, arvore(8, 3)); }
void BM_TextoHTML_Tabelas8x4(benchmark::State &s) { mostra(s, arvore(8, 4)); }
void BM_TextoHTML_Tabelas6x3(benchmark::State &s) { mostra(s, arvore(6, 3)); }
void BM_TextoHTML_Linha256K(benchmark::State &s) { mostra(s, QString(262144, u'a')); }
void BM_TextoHTML_Linha1M(benchmark::State &s) { mostra(s, QString(1048576, u'a')); }
void BM_TextoHTML_Linha20000(benchmark::State &s) { mostra(s, letras(20000)); }
void BM_TextoHTML_Negrito10MB(benchmark::State &s) { mostra(s, u"<b>x</b>"_s.repeated(1310720)); }
void BM_TextoHTML_Negrito12000(benchmark::State &s) { mostra(s, u"<b>x</b>"_s.repeated(12000)); }
void BM_TextoHTML_Colspan1e8(benchmark::State &s) { mostra(s, u"<table><tr><td colspan=\"100000000\">x</td></tr></table>"_s); }
void BM_TextoHTML_Imagens3000(benchmark::State &s) { mostra(s, u"<img src=\"https://loja.example/f.png\">"_s.repeated(3000)); }
void BM_TextoHTML_Nobr20000(benchmark::State &s) { mostra(s, u"<nobr>"_s + u"abc "_s.repeated(5000) + u"</nobr>"_s); }
// just within the bounds
void BM_TextoHTML_Limite_Palavras131K(benchmark::State &s) { mostra(s, u"abc "_s.repeated(32700)); }
void BM_TextoHTML_Limite_Tabela2000Celulas(benchmark::State &s)
{
    mostra(s, u"<table>"_s + QString(u"<tr>"_s + u"<td>celula</td>"_s.repeated(100) + u"</tr>"_s).repeated(20) + u"</table>"_s);
}
void BM_TextoHTML_Limite_Tabelas5x2(benchmark::State &s) { mostra(s, arvore(5, 2)); }
void BM_TextoHTML_Limite_Sequencias16K(benchmark::State &s)
{
    mostra(s, QString(u"<p>"_s + letras(16384) + u"</p>"_s).repeated(7));
}
void BM_TextoHTML_Limite_10000Marcacoes(benchmark::State &s) { mostra(s, u"<b>xy</b> "_s.repeated(10000)); }
void BM_TextoHTML_Limite_256Imagens(benchmark::State &s) { mostra(s, u"<img src=\"https://loja.example/f.png\">"_s.repeated(256)); }
void BM_TextoHTML_Limite_Colspan2048(benchmark::State &s)
{
    mostra(s, u"<table><tr><td colspan=\"2047\">x</td></tr><tr><td>a</td></tr></table>"_s);
}

#define TEXTO_HTML(nome) BENCHMARK(nome)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3))->UseManualTime()
TEXTO_HTML(BM_TextoHTML_Piso_Paragrafo);
TEXTO_HTML(BM_TextoHTML_Piso_TextoSimples64K);
TEXTO_HTML(BM_TextoHTML_Tabelas8x3);
TEXTO_HTML(BM_TextoHTML_Tabelas8x4);
TEXTO_HTML(BM_TextoHTML_Tabelas6x3);
TEXTO_HTML(BM_TextoHTML_Linha256K);
TEXTO_HTML(BM_TextoHTML_Linha1M);
TEXTO_HTML(BM_TextoHTML_Linha20000);
TEXTO_HTML(BM_TextoHTML_Negrito10MB);
TEXTO_HTML(BM_TextoHTML_Negrito12000);
TEXTO_HTML(BM_TextoHTML_Colspan1e8);
TEXTO_HTML(BM_TextoHTML_Imagens3000);
TEXTO_HTML(BM_TextoHTML_Nobr20000);
TEXTO_HTML(BM_TextoHTML_Limite_Palavras131K);
TEXTO_HTML(BM_TextoHTML_Limite_Tabela2000Celulas);
TEXTO_HTML(BM_TextoHTML_Limite_Tabelas5x2);
TEXTO_HTML(BM_TextoHTML_Limite_Sequencias16K);
TEXTO_HTML(BM_TextoHTML_Limite_10000Marcacoes);
TEXTO_HTML(BM_TextoHTML_Limite_256Imagens);
TEXTO_HTML(BM_TextoHTML_Limite_Colspan2048);
#undef TEXTO_HTML

} // namespace texto_html_bench
