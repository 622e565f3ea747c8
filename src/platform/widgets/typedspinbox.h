// Spin boxes that read what is typed into them as the fields of the program read a typed text.
#pragma once

class QAbstractSpinBox;

// A spin box (whole or decimal) that reads what is typed into it as a field of its kind and
// range reads a typed text (Field::TextValue): no key is dropped; plain digits become its value
// as they are typed, any other text when the box is left or Enter is pressed, and a text the
// reader refuses ("1e3", "0.250" in a whole box, a number outside the range) is refused then in
// Portuguese naming the box (ControlTitle), the value before the typing back in the box.
void ReadSpinBoxTyping(QAbstractSpinBox *box);
bool ReadsSpinBoxTyping(const QAbstractSpinBox *box);
// A spin box with this property true keeps its own reading of what is typed.
inline constexpr char kOwnReadingProperty[] = "ReadsOwnTyping";
// Every spin box of the application reads so from its first polish (installed once, at start).
void ReadTypedNumbersInSpinBoxes();
