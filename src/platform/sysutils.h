// Number and text formatting of the program: the regional settings (Brazilian by default),
// the printf-like Format of the SQL builder and the messages, and the display masks of
// numeric fields.
#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct FormatSettingsData {
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QString CurrencyString = QStringLiteral("R$");
};

// The process-wide regional settings.
FormatSettingsData &FormatSettings();
// Brazilian formats for the whole program whatever the machine's locale: the regional settings
// above and Qt's default locale (date and number edits, QLocale()), set once at start.
void UseBrazilianFormats();

// The day stored for "no date" by the program and by the programs that share its database
// (30/12/1899, the zero of their day count): kept as stored, shown as nothing.
QDate ZeroDate();
// Whether the value is that empty date: a date on the zero day, or a date and time on it at
// midnight (a time on the zero day is a real value). A grid, a bound edit and a print show such
// a value as nothing, as they show a null.
bool IsZeroDate(const QVariant &value);

// The text with each directive replaced by its argument. A directive is "%" [index ":"]
// ["-"] [width] ["." precision] type, type one of d u e f g n m s x (and "%%" for a percent
// sign). Floats use the regional decimal separator. A directive that does not fit its
// argument, or a missing argument, raises EConvertError.
QString Format(const QString &format, const QVariantList &args);

// A number in a display mask such as "#,##0.00" or "#0.#0##;-#0.#0##", as grids, bound
// edits and exports show numeric fields. Sections "positive;negative;zero": a value that
// rounds to zero takes the third (or the first), a negative value the second without a
// sign of its own (when there is none, the first behind a "-"). "0" is a digit always
// shown, "#" a digit shown only when it counts: before the point the leftmost "0" sets the
// least number of integer digits; after it the last "0" sets how many decimals are always
// shown and all the placeholders how many at most (the value is rounded there, halves away
// from zero). "." is the regional decimal separator; a "," anywhere groups thousands. Text
// in quotes and other characters before the first or after the last placeholder are
// copied as they stand. The value is a number or its text with a decimal point (NUMERIC
// values as read); one that is not a number comes back as its text.
QString FormatFloat(const QString &format, const QVariant &value);

// An edit mask in the three-part notation ("!L-99-99;0;_") read into its parts, for the masked
// edit and for the text fields shown through a mask. The first part gives, in order: input
// positions ("9", "0", "#", "c", "C", "a", "A", "l", "L"), case switches (">" upper, "<" lower,
// "<>" neither, for what follows), literals (any other character, or any character after "\");
// "!" is a flag that is never shown. The second part says whether stored values keep the
// literals (all but "0" do, and so does a mask without it); the third is the character shown
// in an empty position (a blank when absent). A ";" after "\" belongs to the part it stands in.
struct EditMaskItem {
    enum Kind { Input, Literal, Upper, Lower, AnyCase };
    Kind kind;
    QChar ch;   // Input: the mask character; Literal: the character shown
};
struct EditMaskParts {
    QList<EditMaskItem> items;
    bool literalsStored = true;
    QChar blank = QLatin1Char(' ');
};
EditMaskParts ReadEditMask(const QString &editMask);

// A text as a text field with an edit mask shows it. With the mask's literals left out of
// stored values the characters fill the input positions in order (in the mask's case), the
// literals stand between them; positions left over are blank and trailing blanks are cut.
// With literals kept the value is shown as it is stored. An empty mask gives the value.
QString FormatMaskText(const QString &editMask, const QString &value);

// A text as it is written into a rich-text (RTF) document: "\", "{" and "}" escaped, the
// characters beyond ASCII as Unicode escapes with "?" in their place for older readers, each
// line feed as the control word given (a paragraph "\par " or a line "\line ").
QString RtfEscaped(const QString &text, const QString &lineBreak);

// The one quoting helper for values that must be written into SQL text (where a statement
// cannot bind them): the text between single quotes, each quote inside doubled.
// Bind parameters wherever the statement allows it.
QString QuotedStr(const QString &text);
