// Number and text formatting of the program: the regional settings (Brazilian by default)
// and the printf-like Format of the SQL builder and the messages.
#pragma once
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

// The text with each directive replaced by its argument. A directive is "%" [index ":"]
// ["-"] [width] ["." precision] type, type one of d u e f g n m s x (and "%%" for a percent
// sign). Floats use the regional decimal separator. A directive that does not fit its
// argument, or a missing argument, raises EConvertError.
QString Format(const QString &format, const QVariantList &args);

// The one quoting helper for values that must be written into SQL text (where a statement
// cannot bind them): the text between single quotes, each quote inside doubled.
// Bind parameters wherever the statement allows it.
QString QuotedStr(const QString &text);
