// Where a report's pages go: the session's current printer (with or without the print
// dialog) and the export devices of the viewer, each writing files their format's readers
// open. Device names are the viewer's: "Printer", "GraphicFile" (BMP or JPG by the file's
// extension), "HTMLFile", "HTMLLayerFile", "RTFFile", "LotusFile" (WK1), "ExcelFile" (SYLK in
// the .xls file), "QuattroFile" (WQ1), "PDFFile", "ArchiveFile" (the engine's page file) and
// "ReportTextFile". The page devices (pictures and HTML) write one file per page: the
// "xxxxx" of the name (as in "IMGxxxxx.bmp") becomes the page number.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

class Document;

// The printer the session prints to: the system's default until a screen chooses another.
QString CurrentPrinter();
void SetCurrentPrinter(const QString &name);   // empty: back to the system default

// A folder standing in for the printer: each print job becomes one PDF file there
// ("0001 <document>.pdf", numbered in job order). Set by SetPrinterFolder or, when that was
// not called, by the environment variable LJ_PRINTER_FOLDER. Empty: the real printer.
QString PrinterFolder();
void SetPrinterFolder(const QString &folder);

// Prints the pages to the current printer, or to the printer named (for a print that chose
// its printer earlier, such as a worker thread handed the session's printer by its window).
// With the dialog (shown through ExecModal) the user may choose the printer, the pages and the
// copies; a cancelled dialog prints nothing and returns false. Raises Exception when there is
// no printer to print to, or no printer of the name given is installed (a printer folder, when
// set, still takes the job). The dialog needs the window thread; without it any thread can print.
bool Print(const Document &doc, bool showDialog, QString *jobFile = nullptr, const QString &printerName = QString());

// The pages as a PDF file.
void WritePdf(const Document &doc, const QString &fileName);
// One picture per page (format by the extension: bmp, jpg, png); returns the files written.
QStringList WriteImages(const Document &doc, const QString &fileName, int dpi = 96);
// One HTML file per page: "HTMLFile" flows the texts as table rows, "HTMLLayerFile" places
// every text, frame and picture where it is on the page. Returns the files written.
QStringList WriteHtml(const Document &doc, const QString &fileName, bool layers);
// The texts in a character grid of 10 columns and 6 lines per inch, pages separated by a form feed.
void WriteText(const Document &doc, const QString &fileName);
// Rich Text: one paragraph per line of the page, texts at tab stops where they are on the page.
void WriteRtf(const Document &doc, const QString &fileName);
// Worksheets: one row per line of the pages, one column per position across the page,
// numbers as numbers. Lotus 1-2-3 (WK1), Quattro (WQ1), SYLK for the .xls item.
void WriteLotus(const Document &doc, const QString &fileName);
void WriteQuattro(const Document &doc, const QString &fileName);
void WriteSylk(const Document &doc, const QString &fileName);

// Sends the pages to a device by its name; returns the files written (none for "Printer").
// Raises Exception for an unknown device.
QStringList PrintToDevice(const Document &doc, const QString &device, const QString &fileName);

// The worksheet cells of the pages (row, column, text or number), as the spreadsheet
// writers lay them out; exposed for the viewer's and the tests' use.
struct Cell {
    int row = 0, column = 0;
    QString text;
    bool number = false;
    double value = 0;
};
std::vector<Cell> SheetCells(const Document &doc);

} // namespace report
