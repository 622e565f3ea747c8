// What a subset written by storedhtml::Rewrite may hold, checked on its own: the subset read
// again by libxml2 and every element, attribute and count compared with the subset's bounds.
// Used by the tests and the fuzz target of the rewrite.
#pragma once
#include "platform/storedhtml.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>

// The ways the subset leaves its bounds; empty when it keeps to them.
inline QStringList ForaDoSubconjunto(const QString &subconjunto)
{
    using namespace storedhtml;
    // Breaches are gathered instead of stopping at the first, so a failed test shows them all;
    // only a text that gives no document returns at once.
    QStringList erros;
    // The outer div is the root of the walk, which starts at its children, so the wrapper counts
    // neither as an element nor as a level.
    const QByteArray texto = "<html><body><div id=\"raiz\">" + subconjunto.toUtf8() + "</div></body></html>";
    htmlDocPtr doc = htmlReadMemory(texto.constData(), int(texto.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE);
    if (!doc)
        return {QStringLiteral("ilegível")};
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    // Goes down through first children: html, body, then the div.
    while (raiz && !(raiz->type == XML_ELEMENT_NODE && xmlStrcmp(raiz->name, BAD_CAST "div") == 0))
        raiz = raiz->children;
    const auto nome = [](xmlNodePtr n) { return QString::fromUtf8(reinterpret_cast<const char *>(n->name)); };
    const auto valor = [](xmlNodePtr n, const char *a) {
        // xmlGetProp returns a copy that must be freed. A missing attribute becomes an empty
        // string, which toInt() turns into 0.
        xmlChar *v = xmlGetProp(n, BAD_CAST a);
        const QString r = v ? QString::fromUtf8(reinterpret_cast<const char *>(v)) : QString();
        xmlFree(v);
        return r;
    };
    // These elements break a run of characters where they begin and end, and they alone may carry
    // "align".
    static const QSet<QString> blocos{QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("h1"),
                                      QStringLiteral("h2"), QStringLiteral("h3"),  QStringLiteral("h4"),
                                      QStringLiteral("h5"), QStringLiteral("h6"),  QStringLiteral("ul"),
                                      QStringLiteral("ol"), QStringLiteral("li"),  QStringLiteral("table"),
                                      QStringLiteral("tr"), QStringLiteral("td"),  QStringLiteral("th"),
                                      QStringLiteral("br")};
    static const QSet<QString> permitidos = blocos + QSet<QString>{QStringLiteral("b"), QStringLiteral("i"),
                                                                   QStringLiteral("u"), QStringLiteral("font"),
                                                                   QStringLiteral("img")};
    static const QSet<QString> alinhamentos{QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"),
                                            QStringLiteral("justify")};
    int imagens = 0, elementos = 0, itens = 0, celulas = 0, caracteres = 0, sequencia = 0, maiorSequencia = 0, nivel = 0,
        maiorNivel = 0, tabelas = 0;
    // Closes the current run of characters, keeping the longest seen. It is harmless to call twice
    // in a row, as the run is then 0.
    const auto fimDaSequencia = [&] {
        maiorSequencia = std::max(maiorSequencia, sequencia);
        sequencia = 0;
    };
    // the table being read: its rows and its widest row
    struct Tabela {
        int linhas = 0, largura = 0;
    };
    // A stack, so rows go to the innermost open table even when tables are wrongly nested.
    QList<Tabela> abertas;
    // Walks the tree depth first without recursion, so deep nesting costs no stack. A node with
    // children leads to its first child; otherwise the loop at the end climbs until it finds a
    // next sibling, or ends the walk on reaching the root.
    for (xmlNodePtr n = raiz ? raiz->children : nullptr; n;) {
        bool desce = false;
        if (n->type == XML_ELEMENT_NODE) {
            const QString e = nome(n);
            ++elementos;
            if (!permitidos.contains(e))
                erros << QStringLiteral("elemento %1").arg(e);
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                const QString atributo = QString::fromUtf8(reinterpret_cast<const char *>(a->name));
                const QString v = valor(n, reinterpret_cast<const char *>(a->name));
                // Each line pairs an attribute with the elements and values it may have; whatever
                // fits none is a breach. A colspan of 1 is refused too, since the accepted range
                // starts at 2.
                const bool ok =
                    (atributo == QStringLiteral("align") && blocos.contains(e) && alinhamentos.contains(v))
                    || (atributo == QStringLiteral("color") && e == QStringLiteral("font")
                        && v.contains(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$"))))
                    || (atributo == QStringLiteral("colspan") && (e == QStringLiteral("td") || e == QStringLiteral("th"))
                        && v.toInt() >= 2 && v.toInt() <= kMaxColumns)
                    || (atributo == QStringLiteral("border") && e == QStringLiteral("table") && v == QStringLiteral("1"))
                    || (atributo == QStringLiteral("src") && e == QStringLiteral("img")
                        && v == QString::fromUtf16(kPicturePlaceholder));
                if (!ok)
                    erros << QStringLiteral("atributo %1=\"%2\" em %3").arg(atributo, v.left(40), e);
            }
            if (e == QStringLiteral("li"))
                ++itens;
            if (e == QStringLiteral("table")) {
                // Counts the tables open now, as leaving one takes it off again: two tables side
                // by side never pass 1, a nested one makes 2.
                if (++tabelas > 1)
                    erros << QStringLiteral("tabela dentro de tabela");
                abertas << Tabela{};
            }
            if (e == QStringLiteral("tr") && !abertas.isEmpty()) {
                ++abertas.last().linhas;
                int largura = 0;
                // Only direct cells of the row count, each by its colspan and at least 1: a plain
                // cell and one with colspan 3 make 4 columns.
                for (xmlNodePtr c = n->children; c; c = c->next)
                    if (c->type == XML_ELEMENT_NODE && (nome(c) == QStringLiteral("td") || nome(c) == QStringLiteral("th")))
                        largura += std::max(1, valor(c, "colspan").toInt());
                if (largura > kMaxColumns)
                    erros << QStringLiteral("linha de %1 colunas").arg(largura);
                abertas.last().largura = std::max(abertas.last().largura, largura);
            }
            if (e == QStringLiteral("img")) {
                // A picture counts as one more character and does not break the run: 4 letters, a
                // picture and 3 letters make a run of 8.
                ++sequencia;
                ++imagens;
            }
            if (blocos.contains(e))
                fimDaSequencia();
            // a line break and a picture hold nothing
            const bool vazio = e == QStringLiteral("br") || e == QStringLiteral("img");
            // At this point the level is the number of open elements above this one. In a div
            // holding a b holding a br, the deepest level is 2, because the br adds none.
            maiorNivel = std::max(maiorNivel, nivel + (vazio ? 0 : 1));
            // Raised for empty elements as well, because leaving any element lowers it again.
            ++nivel;
            desce = n->children != nullptr;
        } else if (n->type == XML_TEXT_NODE) {
            // Counts UTF-16 units, so a character outside the basic plane counts as two.
            for (const QChar c : QString::fromUtf8(reinterpret_cast<const char *>(n->content))) {
                // A zero-width space is a place where a line may break: it ends the run and is not
                // counted as a character.
                if (c == QChar(0x200B)) {
                    fimDaSequencia();
                    continue;
                }
                ++caracteres;
                // Qt takes the no-break spaces U+00A0, U+2007 and U+202F for spaces, but a line
                // cannot break at them, so they lengthen the run: five letters, U+00A0 and five
                // letters make 11.
                if (c.isSpace() && c != QChar(0x00A0) && c != QChar(0x2007) && c != QChar(0x202F))
                    fimDaSequencia();
                else
                    ++sequencia;
            }
        }
        if (desce) {
            n = n->children;
            continue;
        }
        // leave the node, and every parent whose last child it was
        for (;;) {
            if (n->type == XML_ELEMENT_NODE) {
                --nivel;
                // The end of a block breaks the run as its start does, so text after the block
                // does not join the text inside it.
                if (blocos.contains(nome(n)))
                    fimDaSequencia();
                if (nome(n) == QStringLiteral("table") && !abertas.isEmpty()) {
                    const Tabela t = abertas.takeLast();
                    // Counts the full grid, not the cells written: 3 rows with a widest row of 4
                    // make 12 cells even if the other rows hold one each. Rows without cells still
                    // count as one column wide.
                    celulas += t.linhas * std::max(t.largura, 1);
                    --tabelas;
                }
            }
            if (n->next) {
                n = n->next;
                break;
            }
            n = n->parent;
            // The root itself is never left through this loop, so the level, raised for its
            // descendants only, comes back to 0.
            if (!n || n == raiz) {
                n = nullptr;
                break;
            }
        }
    }
    // A run that reaches the end of the last text has met no break yet.
    fimDaSequencia();
    xmlFreeDoc(doc);
    // Filled after the walk, because the counts are copied here. A count equal to its maximum is
    // still within bounds.
    const struct {
        const char *o;
        int valor, maximo;
    } limites[] = {{"elementos", elementos, kMaxElements},       {"itens de lista", itens, kMaxListItems},
                   {"níveis", maiorNivel, kMaxDepth},           {"células", celulas, kMaxCells},
                   {"imagens", imagens, kMaxPictures},
                   {"caracteres seguidos", maiorSequencia, kMaxRun},
                   // the notice of a text cut comes on top
                   {"caracteres", caracteres, kMaxCharacters + 64}};
    for (const auto &l : limites)
        if (l.valor > l.maximo)
            erros << QStringLiteral("%1 %2 de %3").arg(QString::fromUtf8(l.o)).arg(l.valor).arg(l.maximo);
    return erros;
}
