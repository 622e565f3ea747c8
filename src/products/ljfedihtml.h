// The HTML text editor: the source typed in a memo, a preview of it, and on OK the text read
// as the body of a blank document and given back as that whole document, serialised on one
// line. Used for a product's e-commerce text.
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

    // How deep a text may nest to be laid out (the document's html and body count): tables
    // inside tables, each level of which doubles the layout's time, and elements inside elements.
    static constexpr int kMaximoTabelasAninhadas = 8;
    static constexpr int kMaximoElementosAninhados = 512;
    // What else a text laid out may hold, each bound a layout cost that grows faster than the
    // text: its length (also the longest document OK gives back), its elements, the characters of one line the layout can break nowhere (blanks inside <nobr>
    // and non-breaking spaces do not break it; a picture counts as a character), its table cells
    // (a cell of a table inside n other tables weighs 2^n, a merged cell the cells it spans) and
    // its pictures.
    static constexpr int kMaximoTextoHTML = 131072;
    static constexpr int kMaximoElementos = 10000;
    static constexpr int kMaximoCaracteresSeguidos = 16384;
    static constexpr int kMaximoCelulas = 2048;
    static constexpr int kMaximoImagens = 256;
    // The longest text the product screen takes on PostgreSQL: its document, the text with the
    // tags it left open closed, stays within kMaximoTextoHTML.
    static constexpr int kMaximoTextoGuardado = 100000;
    // A text shown as plain text is shown up to this many characters.
    static constexpr int kMaximoTextoSimples = 65536;

    // The memo's text read as the inner HTML of a blank document's body: the outer HTML of the
    // document's root, every carriage-return/line-feed pair removed. No text is left out: a
    // text the parser cannot read to its end, or past the bounds above, gives false (and an
    // empty text from the first form).
    static QString DocumentoHTML(const QString &corpo);
    static bool LeDocumentoHTML(const QString &corpo, QString &documento);
    // The text read so is within the bounds above: it is laid out when shown.
    static bool AninhamentoAceito(const QString &corpo);
    // Shows a stored text in a browser: laid out when it is within the bounds, else as plain text
    // (its first kMaximoTextoSimples characters) under a notice, never laid out.
    static void MostraHTML(QTextBrowser *navegador, const QString &texto);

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
    enum class Leitura { Lido, Ilegivel, AninhadoDemais, CustosoDemais };
    // Reads the text; the document is written only when it was read within the bounds. A text
    // past a cost bound gets the sentence naming it; a source the text names on this station's
    // disks (a picture, style sheet or background by a path or a file: address), the first one.
    static Leitura le(const QString &corpo, QString *documento, QString *custo = nullptr,
                      QString *arquivoLocal = nullptr);
    void carregaVisualizacao();

    Ui::TfrmEditorHTML *ui;
    int maximo_ = -1;
    QString documento_;   // read by OK
};
