// Report layouts as template files: the program's own text format (described in README.md),
// kept under the layout extensions ".RTM", ".R80" and ".R40" in the configured folders.
// Loading replaces a report's layout and binds its pipelines and events by name to the
// report form's, so a layout file keeps the form's behaviour.
#pragma once
#include <QString>
#include <QStringList>

namespace report {

class Report;

// The extensions under which layouts are kept (upper case, with the dot).
QStringList TemplateExtensions();

// The layout as template text, and written to a file (raises Exception when it cannot be).
QString TemplateText(const Report &report);
void SaveTemplate(const Report &report, const QString &fileName);

// Replaces the report's layout by the one in the text; the report keeps its bindings.
// Raises Exception naming the file (source), the line and what is wrong: a malformed line,
// an unknown object or property, or a pipeline, field or event the report form lacks. On an
// error the report keeps its layout.
void LoadTemplateText(Report &report, const QString &text, const QString &source = QString());
void LoadTemplate(Report &report, const QString &fileName);

} // namespace report
