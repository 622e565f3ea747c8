/*
 * Routes message boxes and modal dialogs through two replaceable hooks. ShowMessageBox packs its
 * arguments into a request for the current answerer, which is the desktop one unless another was
 * set; ExecModal hands a dialog to the installed runner or else to its own exec(). InputQuery
 * builds its box and runs it through ExecModal, so it follows the runner and not the answerer.
 */
#include "platform/answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QVBoxLayout>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Not owned: whoever sets an answerer must keep it alive until it is replaced or reset to null.
Answerer *g_answerer = nullptr;
ModalRunner g_modalRunner;
} // namespace

int DesktopAnswerer::Answer(const MessageRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.caption);
    // the program's texts break lines with carriage returns as often as with line feeds
    QString text = request.text;
    // The pair goes first: "a\r\nb" becomes one line break, while replacing the single '\r' first
    // would make two.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    // shown as it stands: names and descriptions read from the database reach messages, and
    // Qt's automatic format would lay out as rich text one whose first line looks like markup
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // The flags hold the icon in the high four bits and the button set in the low four. For
    // example 36 is ICONQUESTION (32) plus YESNO (4): 36 & 0xF0 gives 32 here and 36 & 0x0F gives
    // 4 below.
    switch (request.flags & 0xF0) {
    case mb::ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case mb::ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case mb::ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case mb::ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton button; int id; const char *text; };
    std::vector<B> buttons;
    switch (request.flags & 0x0F) {
    case mb::OKCANCEL: buttons = {{QMessageBox::Ok, mb::IDOK, "OK"}, {QMessageBox::Cancel, mb::IDCANCEL, "Cancelar"}}; break;
    case mb::ABORTRETRYIGNORE: buttons = {{QMessageBox::Abort, mb::IDABORT, "Anular"}, {QMessageBox::Retry, mb::IDRETRY, "Repetir"}, {QMessageBox::Ignore, mb::IDIGNORE, "Ignorar"}}; break;
    case mb::YESNOCANCEL: buttons = {{QMessageBox::Yes, mb::IDYES, "Sim"}, {QMessageBox::No, mb::IDNO, "Não"}, {QMessageBox::Cancel, mb::IDCANCEL, "Cancelar"}}; break;
    case mb::YESNO: buttons = {{QMessageBox::Yes, mb::IDYES, "Sim"}, {QMessageBox::No, mb::IDNO, "Não"}}; break;
    case mb::RETRYCANCEL: buttons = {{QMessageBox::Retry, mb::IDRETRY, "Repetir"}, {QMessageBox::Cancel, mb::IDCANCEL, "Cancelar"}}; break;
    default: buttons = {{QMessageBox::Ok, mb::IDOK, "OK"}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const B &b : buttons)
        set |= b.button;
    // The buttons must exist before they get their captions, since button() returns null for one
    // that is not in the set.
    box.setStandardButtons(set);
    for (const B &b : buttons)
        box.button(b.button)->setText(QString::fromUtf8(b.text));
    // Runs its own exec(), not ExecModal, so a modal runner does not see message boxes; only an
    // answerer replaces them.
    const int pressed = box.exec();
    for (const B &b : buttons)
        if (pressed == b.button)
            return b.id;
    // closed with Esc or the window's close box
    for (const B &b : buttons)
        if (b.id == mb::IDCANCEL || b.id == mb::IDNO)
            return b.id;
    // Reached by sets with neither Cancel nor No: IDOK for a lone OK, IDABORT for
    // Abort/Retry/Ignore.
    return buttons.front().id;
}

Answerer &CurrentAnswerer()
{
    static DesktopAnswerer desktop;
    return g_answerer ? *g_answerer : desktop;
}

void SetAnswerer(Answerer *answerer) { g_answerer = answerer; }

int ShowMessageBox(const QString &text, const QString &caption, int flags)
{
    return CurrentAnswerer().Answer({text, caption, flags});
}

// The result is passed on unchanged, so a runner must return what exec() would, such as
// QDialog::Accepted.
int ExecModal(QDialog &dialog)
{
    if (g_modalRunner)
        return g_modalRunner(dialog);
    return dialog.exec();
}

void SetModalRunner(ModalRunner runner) { g_modalRunner = std::move(runner); }

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(u"InputQuery"_s);
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText);
    label->setText(prompt);
    layout->addWidget(label);
    auto *edit = new QLineEdit(value, &dialog);
    edit->setObjectName(u"edValor"_s);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Anything but Accepted returns before value is written. An empty text confirmed with OK still
    // returns true, so callers that need a text must check it.
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}
