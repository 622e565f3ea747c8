// HTML kept in the database (a product's e-commerce text), rewritten for display into a small
// subset: paragraphs, line breaks, bold, italic, underline, headings, lists, simple tables and a
// few colours. Nothing else reaches the text engine: no style sheet, style attribute, size,
// margin, font, link or picture (a placeholder stands where a picture was), so nothing is loaded
// and the layout's cost is bounded by the subset's own counts, whatever the stored text holds.
// The stored text itself is never changed.
#pragma once
#include <QString>

namespace storedhtml {

// The bounds of the subset.
constexpr int kMaxSourceCharacters = 131072;   // the stored text read; the rest is not shown
constexpr int kMaxTagCharacters = 4096;        // a start tag read; from a longer one on, nothing is shown
constexpr int kMaxCharacters = 100000;         // characters of text shown
constexpr int kMaxElements = 4000;             // elements written, the placeholders and breaks included
constexpr int kMaxListItems = 500;             // list items (their numbering costs the square of their count)
constexpr int kMaxDepth = 16;                  // elements inside each other
constexpr int kMaxColumns = 16;                // columns of a table
constexpr int kMaxCells = 1000;                // cells of every table together (rows times columns)
constexpr int kMaxRun = 64;                    // characters a line may hold without a place to break
constexpr int kMaxPictures = 256;              // placeholders of pictures; past them a picture shows nothing

// The address of the placeholder picture; the browser that shows the subset draws its sign.
inline constexpr char16_t kPicturePlaceholder[] = u"lj-imagem:omitida";

// What a stored text shows: the subset and what it holds.
struct Subset {
    QString html;
    int elements = 0;      // elements written
    int listItems = 0;
    int depth = 0;         // the deepest nesting of elements
    int cells = 0;         // table cells (rows times columns of each table)
    int longestRun = 0;    // the most characters written without a place to break
    int characters = 0;    // characters of text
    int pictures = 0;      // placeholders
    bool cut = false;      // the text goes on past what is shown (a notice says so at the end)
};

// The stored text rewritten into the subset, read by libxml2's HTML parser: any text, markup
// broken or whole, gives a subset within the bounds above.
Subset Rewrite(const QString &stored);

}  // namespace storedhtml
