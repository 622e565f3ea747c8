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

    // The memo's text read as the inner HTML of a blank document's body: the outer HTML of the
    // document's root, every carriage-return/line-feed pair removed. No text is left out: a
    // text the parser cannot read to its end, or nested past the bounds above, gives false (and
    // an empty text from the first form).
    static QString DocumentoHTML(const QString &corpo);
    static bool LeDocumentoHTML(const QString &corpo, QString &documento);
    // The text read so is within the bounds above.
    static bool AninhamentoAceito(const QString &corpo);
    // Shows a stored text in a browser: laid out when it is within the bounds, else as plain text
    // under a notice, never laid out.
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
    enum class Leitura { Lido, Ilegivel, AninhadoDemais };
    // Reads the text; the document is written only when it was read within the bounds.
    static Leitura le(const QString &corpo, QString *documento);
    void carregaVisualizacao();

    Ui::TfrmEditorHTML *ui;
    int maximo_ = -1;
    QString documento_;   // read by OK
};
