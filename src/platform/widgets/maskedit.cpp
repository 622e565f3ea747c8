/*
 * A line edit that takes an edit mask, translates it to Qt's mask language and exchanges its text
 * without the mask's literals. Setting the mask records which shown positions are literals and
 * which character marks a blank; reading and writing the text both walk that record, so it must
 * always match the mask Qt holds.
 */
#include "platform/widgets/maskedit.h"
#include "platform/sysutils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace {

// Characters Qt's input masks give a meaning to: a literal with one of them is escaped.
const QString kQtEspeciais = QStringLiteral("AaNnXx90Dd#HhBb><!\\");

struct Mascara {
    QString qt;             // the Qt input mask
    QList<bool> literal;    // per shown position
    QChar vazio = u' ';     // the blank of an empty position
};

// An empty mask leaves the literal list empty, which the methods below take as no mask. Otherwise
// the list gets one entry per shown position; case switches take no position and add none. Items
// 0, 0, literal /, 0, 0 give "99/99", then a semicolon and the blank.
Mascara Converte(const QString &editMask)
{
    Mascara m;
    if (editMask.isEmpty())
        return m;
    const EditMaskParts partes = ReadEditMask(editMask);
    m.vazio = partes.blank;
    for (const EditMaskItem &item : partes.items) {
        switch (item.kind) {
        case EditMaskItem::AnyCase: m.qt += u'!'; continue;
        case EditMaskItem::Upper: m.qt += u'>'; continue;
        case EditMaskItem::Lower: m.qt += u'<'; continue;
        case EditMaskItem::Literal:
            if (kQtEspeciais.contains(item.ch))
                m.qt += u'\\';
            m.qt += item.ch;
            m.literal << true;
            continue;
        case EditMaskItem::Input:
            break;
        }
        QChar qt;
        // Qt swaps the two digit signs: its 9 demands a digit and its 0 allows a blank. For
        // letters, Qt's capital is the required form.
        switch (item.ch.unicode()) {
        case '9': qt = u'0'; break;
        case '0': qt = u'9'; break;
        case 'c': qt = u'x'; break;
        case 'C': qt = u'X'; break;
        case 'a': qt = u'n'; break;
        case 'A': qt = u'N'; break;
        case 'l': qt = u'a'; break;
        case 'L': qt = u'A'; break;
        default: qt = item.ch; break;   // '#' means the same to Qt
        }
        m.qt += qt;
        m.literal << false;
    }
    m.qt += u';';
    m.qt += m.vazio;
    return m;
}

}  // namespace

MaskEdit::MaskEdit(QWidget *parent) : QLineEdit(parent) {}

MaskEdit::MaskEdit(const QString &editMask, QWidget *parent) : QLineEdit(parent)
{
    SetEditMask(editMask);
}

QString MaskEdit::QtInputMask(const QString &editMask)
{
    return Converte(editMask).qt;
}

void MaskEdit::SetEditMask(const QString &editMask)
{
    editMask_ = editMask;
    const Mascara m = Converte(editMask);
    literal_ = m.literal;
    vazio_ = m.vazio;
    setInputMask(m.qt);
}

// Blanks become spaces and keep their place, so with blank _ a shown "12/_4" reads as "12 4".
QString MaskEdit::Texto() const
{
    if (literal_.isEmpty())
        return text();
    const QString shown = displayText();
    QString texto;
    for (int i = 0; i < literal_.size(); ++i) {
        if (literal_.at(i))
            continue;
        const QChar c = i < shown.size() ? shown.at(i) : QChar(u' ');
        texto += c == vazio_ ? QChar(u' ') : c;
    }
    return texto;
}

// The reverse walk: "12 4" becomes "12/_4". Short text is padded with blanks, and characters
// beyond the last input position are dropped.
void MaskEdit::DefineTexto(const QString &texto)
{
    if (literal_.isEmpty()) {
        setText(texto);
        return;
    }
    QString shown;
    int j = 0;
    for (int i = 0; i < literal_.size(); ++i) {
        if (literal_.at(i)) {
            shown += u'\x01';   // replaced below by the literal
            continue;
        }
        const QChar c = j < texto.size() ? texto.at(j) : QChar(u' ');
        ++j;
        shown += c == u' ' ? vazio_ : c;
    }
    // The literals as the mask shows them.
    const QString semTexto = [this] {
        // An empty edit with the same mask shows just literals and blanks, so Qt resolves the
        // escapes and this widget's text stays untouched.
        QLineEdit vazioEdit;
        vazioEdit.setInputMask(inputMask());
        return vazioEdit.displayText();
    }();
    for (int i = 0; i < shown.size(); ++i)
        if (shown.at(i) == u'\x01')
            shown[i] = i < semTexto.size() ? semTexto.at(i) : QChar(u' ');
    setText(shown);
}

// The resent event carries Key_Return, so it fails this test and the call cannot loop.
void MaskEdit::keyPressEvent(QKeyEvent *event)
{
    const QString texto = event->text();
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter
        && (texto == QLatin1String("\r") || texto == QLatin1String("\n"))) {
        // sent again as Return, so the event filters and the line edit see the Enter it is
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, event->modifiers(), QStringLiteral("\r"),
                        event->isAutoRepeat());
        QCoreApplication::sendEvent(this, &enter);
        event->setAccepted(enter.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MaskEdit::mousePressEvent(QMouseEvent *event)
{
    // The base class puts the cursor where the click fell, so the move to the start must come
    // after it.
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !inputMask().isEmpty() && Texto().trimmed().isEmpty())
        setCursorPosition(0);
}

// Right-aligns a short code: "42" with key size 5 gets three leading spaces. Empty codes stay
// empty, and longer ones are not cut.
QString MaskEdit::AlignedCode(const QString &typed, int keySize)
{
    const QString code = typed.trimmed();
    if (code.isEmpty() || code.size() >= keySize)
        return code;
    return code.rightJustified(keySize, u' ');
}
