// Feeds arbitrary text (up to 100,000 characters) to the rewrite of stored HTML into the subset a
// browser shows: any crash, or a subset outside its bounds (read again by libxml2 and checked
// element by element, or as the rewrite counts it), is a failure.
#include "platform/storedhtml.h"
#include "support/verificasubconjunto.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).left(100000);
    const storedhtml::Subset s = storedhtml::Rewrite(text);
    QStringList errors = ForaDoSubconjunto(s.html);
    using namespace storedhtml;
    if (s.elements > kMaxElements || s.listItems > kMaxListItems || s.depth > kMaxDepth || s.cells > kMaxCells
        || s.longestRun > kMaxRun || s.characters > kMaxCharacters || s.pictures > kMaxPictures)
        errors << QStringLiteral("counted past the bounds");
    if (!errors.isEmpty()) {
        std::fprintf(stderr, "fuzz_texto_html: %s\n%s\n", qPrintable(errors.join(QStringLiteral("; "))),
                     qPrintable(s.html.left(2000)));
        std::abort();
    }
    return 0;
}
