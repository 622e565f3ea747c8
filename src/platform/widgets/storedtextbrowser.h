// A browser for HTML kept in the database: it shows the text rewritten into the subset of
// platform/storedhtml (paragraphs, breaks, bold, italic, underline, headings, lists, simple
// tables, a few colours) and loads nothing: no picture, style sheet or background is ever read,
// from the station or from inside the text; a picture shows as the sign of a picture not shown.
#pragma once
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>
#include <QWidget>

class StoredTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit StoredTextBrowser(QWidget *parent = nullptr);

    // Shows a stored HTML text through its subset; the text itself is not kept.
    void ShowStoredHtml(const QString &text);

    // A picture: the sign of a picture not shown, whatever it names; anything else: nothing.
    QVariant loadResource(int type, const QUrl &name) override;
};
