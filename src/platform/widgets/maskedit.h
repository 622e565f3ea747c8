// A line edit driven by an edit mask in the three-part notation ("999;1; ", ">aa;1; "): the mask's
// first part gives one character per position, "9" an optional digit, "0" a required digit, "c" any
// character (optional), "C" any character (required), "a"/"A" a letter or digit (optional /
// required), "l"/"L" a letter (optional / required), "#" a digit or sign, ">" upper case and "<"
// lower case from there on ("<>" neither), "!" a flag that is never shown, "\" the next character
// as a literal; every other character is a literal, shown in its place but never part of the text.
// The second part (literals saved or not) is read but literals are never in the text; the third
// part is the character shown in an empty position (a blank when absent).
// A key that types a carriage return or a line feed without being Return or Enter (the end of
// a barcode scanner's code, as some scanners and the X server deliver it) acts as Return.
// A click into an edit with nothing typed puts the cursor at its first position, wherever the
// click fell among the blanks, so the digits typed next go in.
#pragma once
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

class MaskEdit : public QLineEdit {
public:
    explicit MaskEdit(QWidget *parent = nullptr);
    MaskEdit(const QString &editMask, QWidget *parent = nullptr);

    void SetEditMask(const QString &editMask);
    const QString &EditMask() const { return editMask_; }

    // The characters of the input positions in order, an empty position as a blank, the
    // literals left out ("  1" for "1" typed at the end of "999").
    QString Texto() const;
    // Puts the characters into the input positions in order (a blank leaves its position
    // empty); characters a position does not accept are dropped.
    void DefineTexto(const QString &texto);

    // The Qt input mask of an edit mask (empty for an empty mask).
    static QString QtInputMask(const QString &editMask);

    // A code typed shorter than its key, as the key is stored: the characters typed, right-aligned
    // and blank-filled to the key's size ("6" in "99999" is "    6"); a code as long as the key or
    // longer, or an empty one, as typed (trimmed).
    static QString AlignedCode(const QString &typed, int keySize);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString editMask_;
    QList<bool> literal_;   // per shown position: a literal
    QChar vazio_ = u' ';    // shown in an empty position
};
