// The HTML text editor: the source typed in a memo, a preview of it (the subset a stored text
// shows, platform/storedhtml), and on OK the text read as the body of a blank document and given
// back as that whole document, serialised on one line. Used for a product's e-commerce text.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QHideEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QTabWidget>
#include <QTextBrowser>
#include <QWidget>

namespace Ui {
class TfrmEditorHTML;
}
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class StoredTextBrowser;

class TfrmEditorHTML : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorHTML(QWidget *parent = nullptr);
    ~TfrmEditorHTML() override;

    // Shows the text with that maximum length (negative: any length) and caption (empty keeps
    // "Editor HTML"). OK writes the edited document into resultado and returns true; any other
    // close leaves resultado as it was and returns false.
    bool Edita(const QString &texto, int maximo, const QString &titulo, QString &resultado);

    // OK: refuses a text over the maximum (the dialog stays), else closes accepting.
    void btOKClick();
    void btCancelarClick();

    // The longest text the product screen takes on PostgreSQL (the screen shows the first
    // storedhtml::kMaxSourceCharacters characters of a stored text).
    static constexpr int kMaximoTextoGuardado = 100000;

    // The memo's text read as the inner HTML of a blank document's body: the outer HTML of the
    // document's root, every carriage-return/line-feed pair removed. No text is left out: a
    // text the parser cannot read to its end gives false (and an empty text from the first form).
    static QString DocumentoHTML(const QString &corpo);
    static bool LeDocumentoHTML(const QString &corpo, QString &documento);
    // Shows a stored text in a browser: its subset (platform/storedhtml), whatever it holds.
    static void MostraHTML(StoredTextBrowser *navegador, const QString &texto);

    QTabWidget *pcEditor() const;
    QPlainTextEdit *mmHTML() const;
    QTextBrowser *wbVisualizacao() const;
    QPushButton *btOK() const;
    QPushButton *btCancelar() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Reads the text into its document; false when the parser could not read it to the end. The
    // first source it names on this station's disks (a picture, style sheet or background by a
    // path or a file: address) is given too.
    static bool le(const QString &corpo, QString *documento, QString *arquivoLocal = nullptr);
    void carregaVisualizacao();

    Ui::TfrmEditorHTML *ui;
    int maximo_ = -1;
    QString documento_;   // read by OK
};
