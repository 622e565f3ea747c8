// Stored HTML texts of the shapes that froze or drained a station that showed them, as the
// editor's OK accepted them: what the tests show under a memory limit and the benchmark times.
// Each keeps within the subset's bounds once rewritten (platform/storedhtml).
#pragma once
#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

struct FormaHtml {
    const char *nome;   // also the benchmark's name
    QString texto;
};

inline QString LetrasSeguidas(int n)
{
    QString t;
    t.reserve(n);
    for (int i = 0; i < n; ++i)
        t += QChar(u'a' + i % 26);
    return t;
}

// An SVG picture inside the text: of the size given, or naming a file as its own picture.
inline QString ImagemSvg(int lado, const QString &arquivo = QString())
{
    const QString corpo = arquivo.isEmpty()
                              ? QStringLiteral("<rect width=\"%1\" height=\"%1\"/>").arg(lado)
                              : QStringLiteral("<image xlink:href=\"%1\" width=\"%2\" height=\"%2\"/>").arg(arquivo).arg(lado);
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"%1\" height=\"%1\">%2</svg>")
                            .arg(lado)
                            .arg(corpo);
    return QStringLiteral("<img src=\"data:image/svg+xml;base64,%1\">").arg(QString::fromLatin1(svg.toUtf8().toBase64()));
}

inline QList<FormaHtml> FormasHtml()
{
    const auto arvore = [](int niveis, int celulas) {
        QString t = QStringLiteral("x");
        for (int i = 0; i < niveis; ++i)
            t = QStringLiteral("<table><tr>") + QString(QStringLiteral("<td>") + t + QStringLiteral("</td>")).repeated(celulas)
                + QStringLiteral("</tr></table>");
        return t;
    };
    QString tabelas1px = LetrasSeguidas(16000);
    for (int i = 0; i < 8; ++i)
        tabelas1px = QStringLiteral("<table width=\"1\"><tr><td width=\"1\">") + tabelas1px + QStringLiteral("</td></tr></table>");
    QString tamanhos, regras;
    for (int i = 1; i <= 2400; ++i)
        tamanhos += QStringLiteral("<span style=\"font-size:%1px\">x </span>").arg(i);
    for (int i = 0; i < 100; ++i)
        regras += QStringLiteral("q div.c%1 { margin: %1px; padding: %1px }").arg(i);
    // 25,000 attributes of distinct names
    QString atributos;
    for (int i = 0; i < 25000; ++i)
        for (const int letra : {i / 17576 % 26, i / 676 % 26, i / 26 % 26, i % 26, -1})
            atributos += letra < 0 ? QChar(u' ') : QChar(u'a' + letra);
    const QString divs500 = QStringLiteral("<div>").repeated(500) + QStringLiteral("x") + QStringLiteral("</div>").repeated(500);
    return {
        // a picture inside the text naming a file of the station
        {"SvgQueNomeiaArquivo", QStringLiteral("<p>foto</p>") + ImagemSvg(10, QStringLiteral("/dev/zero"))},
        // style rules over nested elements, sizes, margins and line heights
        {"RegraQDiv500", QStringLiteral("<style>q div { margin: 1px; padding: 1px }</style>") + divs500},
        {"Regras100QDiv500", QStringLiteral("<style>") + regras + QStringLiteral("</style>") + divs500},
        {"Itens9990", QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(9990) + QStringLiteral("</ul>")},
        {"Celulas12Largura1",
         QStringLiteral("<table><tr>")
             + QString(QStringLiteral("<td width=\"1\">") + LetrasSeguidas(8000) + QStringLiteral("</td>")).repeated(12)
             + QStringLiteral("</tr></table>")},
        {"Tabelas8De1Pixel", tabelas1px},
        {"Tamanhos2400", tamanhos},
        {"Margens1000", QStringLiteral("<p style=\"margin:2000000000px\">x</p>").repeated(1000)},
        {"AlturaDeLinha2000", QStringLiteral("<p style=\"line-height:100000000px\">x</p>").repeated(2000)},
        {"AlturaDeLinha1", QStringLiteral("<p style=\"line-height:100000000px\">x</p>")},
        {"Svg100De2048", ImagemSvg(2048).repeated(100)},
        {"Svg256De2048", ImagemSvg(2048).repeated(256)},
        // shapes of the first round
        {"Tabelas8x3", arvore(8, 3)},
        {"Linha1M", QString(1048576, u'a')},
        {"Negrito10MB", QStringLiteral("<b>x</b>").repeated(1310720)},
        {"Colspan1e8", QStringLiteral("<table><tr><td colspan=\"100000000\">x</td></tr></table>")},
        {"Imagens3000", QStringLiteral("<img src=\"https://loja.example/f.png\">").repeated(3000)},
        // shapes the HTML parser reads in a time that grows with the square of their length: end
        // tags of no open element under thousands of open ones, a tag of thousands of attributes
        {"FechamentosSemPar", QStringLiteral("<q>").repeated(21845) + QStringLiteral("</i>").repeated(16384)},
        {"Atributos25000", QStringLiteral("<p ") + atributos + QStringLiteral(">x</p>")},
        // shapes that fill the subset's bounds: characters, elements, list items, cells, nesting
        {"Cheio_Palavras", QStringLiteral("<p>") + QStringLiteral("camiseta ").repeated(12000) + QStringLiteral("</p>")},
        {"Cheio_Elementos", QStringLiteral("<b>xy</b> <i>z</i> <u>w</u> ").repeated(2000)},
        {"Cheio_Itens", QStringLiteral("<ol>") + QStringLiteral("<li>item de lista com texto").repeated(600) + QStringLiteral("</ol>")},
        {"Cheio_Celulas",
         QStringLiteral("<table border=\"1\">")
             + QString(QStringLiteral("<tr>")
                       + QString(QStringLiteral("<td>") + LetrasSeguidas(60) + QStringLiteral("</td>")).repeated(16)
                       + QStringLiteral("</tr>"))
                   .repeated(70)
             + QStringLiteral("</table>")},
        {"Cheio_Aninhado", QStringLiteral("<ul><li><b><i><u><font color=\"red\">").repeated(10) + QStringLiteral("fundo")},
    };
}
