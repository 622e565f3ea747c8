// A browser for HTML kept in the database: it shows the text and loads nothing from the station.
// Pictures, style sheets and backgrounds the text names by a path or a file: address are never
// opened (a device or a named pipe named there would freeze the window, any file would be read
// whole); a picture given inside the text itself (a data: address) is shown when it is small.
#pragma once
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>
#include <QWidget>

class StoredTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit StoredTextBrowser(QWidget *parent = nullptr);

    // The largest picture a data: address may hold, in pixels each way.
    static constexpr int kMaximumPictureSide = 2048;

    // A picture: the one a data: address holds, else the small sign of a picture not shown
    // (what a browser shows for an address it cannot open); anything else: nothing.
    QVariant loadResource(int type, const QUrl &name) override;
};
