/*
 * Supplies the program's general helpers: decimal rounding, text padding and searching, integer
 * conversion, folder creation, a dated log, and the mask and bounds of numeric fields. The
 * functions keep no state between calls; what varies beyond their arguments comes from the
 * platform's format settings, folders and clock. Most failures come back as an empty text, zero,
 * null or false, while a malformed integer throws EConvertError. A log entry passes from GravaLog
 * through PastaLogDatada to CriaCaminhoDiretorios, and an empty folder text coming back ends the
 * write quietly.
 */
#include "foundation/ljufnger_geral.h"

#include "platform/data/field.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "platform/sysutils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// 10^n in extended precision, exact for the decimals the program uses.
long double powerOfTen(int n)
{
    // The power is built with the sign ignored and inverted at the end: -2 multiplies up to 100
    // and returns 1/100. Zero skips the loop and gives 1.
    long double result = 1.0L;
    for (int i = 0; i < std::abs(n); ++i)
        result *= 10.0L;
    return n < 0 ? 1.0L / result : result;
}

// The text without the characters up to the blank (control characters and blanks) at both ends.
QString trimControls(const QString &text)
{
    // Both ends stop on the same index when the text is all blanks, so the result is empty. Only
    // codes up to 0x20 are cut; a no-break space (0xA0) stays, which QString::trimmed would
    // remove.
    int begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// Accented letters and digits of other scripts are refused, unlike with QChar::isLetterOrNumber.
bool isAsciiAlphanumeric(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

[[noreturn]] void notAnInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
}

// The starting point of a backward search: the last position where the substring may begin.
int backwardLimit(const QString &text, const QString &sub, int start)
{
    // The result is 1-based, and a negative start moves it left. For 6 characters and a substring
    // of 2, start 0 gives 5 and start -1 gives 4. It can fall below 1, which the caller must test.
    return int(text.size()) - int(sub.size()) + 1 + start;
}

// NumeroRelease, TextoRelease and TextoBuild all take their numbers from these two constants.
constexpr int kRelease = 3;
constexpr int kBuild = 245;

} // namespace

// ---- rounding ----

double ArredondaDecimais(double valor, int decimais)
{
    // Only the fraction is scaled, so a large whole part does not use up the precision of the
    // product. For 1234.565 at 2 decimals, the fraction 0.565 becomes about 56.500000001, rounds
    // to 57 and gives 1234.57.
    const long double value = valor;
    const long double whole = std::trunc(value);
    const long double fraction = value - whole;
    const long double scale = powerOfTen(decimais);
    const double product = static_cast<double>(scale * (fraction + 1e-11L));
    // nearbyint follows the processor's rounding mode: to nearest, ties to even.
    const double rounded = std::nearbyint(product);
    // A fraction that rounds up to a full unit carries by this addition: 1.999 at 2 decimals gives
    // 100 / 100 + 1 = 2.
    return static_cast<double>(rounded / scale + whole);
}

double TruncaDecimais(double valor, int decimais)
{
    const long double value = valor;
    const long double whole = std::trunc(value);
    const long double fraction = value - whole;
    const long double scale = powerOfTen(decimais);
    // The whole part and the fraction share the value's sign, so the cut goes toward zero on both
    // sides: -1.239 at 2 decimals scales to about -23.9, is cut to -23 and gives -1.23.
    const double product = static_cast<double>(scale * fraction);
    return static_cast<double>(std::trunc(product) / scale + whole);
}

// ---- texts ----

QString PreencheEsquerda(const QString &texto, QChar preenchimento, int largura)
{
    // Trimming comes before the count, so outer blanks take up no width: " 7 " filled with "0" to
    // 3 gives "007".
    const QString trimmed = trimControls(texto);
    const int missing = largura - int(trimmed.size());
    return missing > 0 ? QString(missing, preenchimento) + trimmed : trimmed;
}

QString PreencheDireita(const QString &texto, QChar preenchimento, int largura)
{
    const QString trimmed = trimControls(texto);
    const int missing = largura - int(trimmed.size());
    return missing > 0 ? trimmed + QString(missing, preenchimento) : trimmed;
}

QString ZerosEsquerda(qint64 numero, int largura)
{
    const QString digits = QString::number(numero);
    const int missing = largura - int(digits.size());
    return missing > 0 ? QString(missing, QLatin1Char('0')) + digits : digits;
}

QString SubstituiTexto(const QString &texto, const QString &padrao, const QString &substituto,
                       bool ignoraCaixa)
{
    // An empty pattern matches at every position, so with a non-empty replacement the loop below
    // would insert text without end.
    if (padrao.isEmpty())
        return texto;
    const Qt::CaseSensitivity cs = ignoraCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = texto;
    qsizetype at = result.indexOf(padrao, 0, cs);
    while (at >= 0) {
        result.replace(at, padrao.size(), substituto);
        // The search resumes after the inserted text, so a replacement that contains the pattern
        // still ends: "a" to "aa" turns "aba" into "aabaa".
        at = result.indexOf(padrao, at + substituto.size(), cs);
    }
    return result;
}

QString SomenteAlfanumericos(const QString &texto)
{
    QString result;
    result.reserve(texto.size());
    for (QChar c : texto)
        if (isAsciiAlphanumeric(c))
            result += c;
    return result;
}

QString FiltraPorMascara(const QString &texto, const QString &mascara)
{
    // The mask is only a switch for the whole text; its length and the order of its characters do
    // not shape the result.
    if (mascara.contains(QLatin1Char('9')) || mascara.contains(QLatin1Char('A'))
        || mascara.contains(QLatin1Char('a')))
        return SomenteAlfanumericos(texto);
    return QString();
}

int Posicao(const QString &texto, const QString &subtexto)
{
    // Without this test an empty subtext would be found at position 1, since indexOf reports it at
    // index 0.
    if (subtexto.isEmpty())
        return 0;
    return int(texto.indexOf(subtexto)) + 1;
}

int PosicaoAPartir(const QString &texto, const QString &subtexto, int inicio)
{
    return PosicaoOcorrencia(texto, subtexto, inicio, 1);
}

int PosicaoOcorrencia(const QString &texto, const QString &subtexto, int inicio, int ocorrencia)
{
    if (subtexto.isEmpty() || ocorrencia <= 0)
        return 0;
    int found = 0;
    if (inicio > 0) {
        int from = inicio;   // 1-based
        for (int n = 0; n < ocorrencia; ++n) {
            if (from > texto.size())
                return 0;
            const qsizetype at = texto.indexOf(subtexto, from - 1);
            if (at < 0)
                return 0;
            found = int(at) + 1;
            // Moving on by one character, not by the subtext's length, is what counts overlaps:
            // "aa" in "aaaa" is found at 1, 2 and 3.
            from = found + 1;
        }
        return found;
    }
    // Searching "bc" in "abcabc" from 0 starts with limit 5 and finds 5; the limit then drops to 4
    // and the second occurrence is 2.
    int limit = backwardLimit(texto, subtexto, inicio);   // 1-based, last allowed start
    for (int n = 0; n < ocorrencia; ++n) {
        // This must come before the search: a limit of 0 would pass -1 to lastIndexOf, which reads
        // it as the last character and would start again from the end.
        if (limit < 1)
            return 0;
        const qsizetype at = texto.lastIndexOf(subtexto, limit - 1);
        if (at < 0)
            return 0;
        found = int(at) + 1;
        limit = found - 1;
    }
    return found;
}

// Here and in the three functions below, both alternatives are evaluated before the call, whatever
// the condition. An expression that is valid only under the condition needs a plain if or the ?:
// operator.
QString EscolheTexto(bool condicao, const QString &seVerdadeiro, const QString &seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

QString SeTexto(bool condicao, const QString &seVerdadeiro, const QString &seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

int SeInteiro(bool condicao, int seVerdadeiro, int seFalso) { return condicao ? seVerdadeiro : seFalso; }

double SeReal(bool condicao, double seVerdadeiro, double seFalso) { return condicao ? seVerdadeiro : seFalso; }

// ---- conversions and dates ----

int ConverteInteiroPadrao(const QString &texto, int padrao)
{
    // Only a truly empty text takes the default. One made of blanks goes on to toInt, fails there
    // and throws, as does a number outside the range of int.
    if (texto.isEmpty())
        return padrao;
    bool ok = false;
    const int value = texto.toInt(&ok, 10);
    if (!ok)
        notAnInteger(texto);
    return value;
}

int ConverteInteiro(const QString &texto) { return ConverteInteiroPadrao(texto, 0); }

qint64 ConverteInteiro64(const QString &texto)
{
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = texto.toLongLong(&ok, 10);
    if (!ok)
        notAnInteger(texto);
    return value;
}

int DiaDaData(const QDate &data) { return data.day(); }

QString PeriodoSQL(const QString &coluna, const QDate &inicio, const QDate &fim)
{
    // The dates are written with this setting but read by the fixed mask DD/MM/YYYY, so the
    // condition relies on the short date format giving day, month and four-digit year in that
    // order.
    const QString format = FormatSettings().ShortDateFormat;
    return coluna + QStringLiteral(" BETWEEN TO_DATE('") + inicio.toString(format)
           + QStringLiteral(" 00:00:00','DD/MM/YYYY HH24:MI:SS'") + QStringLiteral(") AND TO_DATE('")
           + fim.toString(format) + QStringLiteral(" 23:59:59") + QStringLiteral("','DD/MM/YYYY HH24:MI:SS')");
}

// ---- folders and files ----

QString IncluiBarraFinal(const QString &caminho)
{
    if (caminho.endsWith(QLatin1Char('/')))
        return caminho;
    return caminho + QLatin1Char('/');
}

QString IncluiBarraDiretorio(const QString &caminho) { return IncluiBarraFinal(caminho); }

QString PastaExecutavel() { return ProgramFolder(); }

QString PastaAplicacao(const QString &subPasta)
{
    QString sub = subPasta;
    sub.replace(QLatin1Char('\\'), QLatin1Char('/'));   // sub folders written the Windows way
    QString path = IncluiBarraFinal(ProgramFolder() + sub);
    // A sub folder that begins with a separator meets the program folder's own trailing one; this
    // joins the two.
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

QString PastaTemporaria() { return UserTemporaryFolder(); }

bool CriaCaminhoDiretorios(const QString &caminho)
{
    if (caminho.isEmpty())
        return false;
    // The added separator makes the last folder a level too: "/a/b" becomes "/a/b/", and the loop
    // visits "/a" and then "/a/b".
    const QString path = IncluiBarraFinal(caminho);
    bool lastResult = true;
    // Level by level: every prefix that ends at a separator (the root is taken as existing).
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (path.at(i) != QLatin1Char('/') || path.at(i - 1) == QLatin1Char('/'))
            continue;
        const QString level = path.left(i);
        if (QFileInfo(level).isDir())
            continue;
        // mkdir creates one level only, so parents must come first. A failure does not stop the
        // loop; existing levels leave the last result unchanged.
        lastResult = QDir().mkdir(level);
    }
    return lastResult;
}

QObject *LocalizaComponente(QObject *aplicacao, const QString &nome)
{
    if (!aplicacao)
        return nullptr;
    // Only direct children are compared, not their descendants, and they win over a window of the
    // same name.
    for (QObject *child : aplicacao->children())
        if (child->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return child;
    // Top-level windows are not children of the application object, so they need their own search.
    // The cast leaves out a program running without widgets.
    if (aplicacao == QCoreApplication::instance() && qobject_cast<QApplication *>(aplicacao)) {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName().compare(nome, Qt::CaseInsensitive) == 0)
                return window;
    }
    return nullptr;
}

bool PreparaDiretorioPrivadoBDE()
{
    const QString temp = PastaTemporaria();
    if (temp.isEmpty())
        return false;
    const QString folder = temp + QStringLiteral("Paradox/")
                           + ChangeFileExtension(ProgramFileName(), QString()) + QLatin1Char('/');
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return false;
    QDir dir(folder);
    for (const QString &name : {QStringLiteral("PARADOX.LCK"), QStringLiteral("PDOXUSRS.LCK")})
        dir.remove(name);
    const QStringList masks = {QStringLiteral("SQL*.LOG"), QStringLiteral("BDES*.*"),
                               QStringLiteral("DEL*.MB"), QStringLiteral("DEL*.DB")};
    // The Files filter keeps folders that match a mask out of the list. The names come without a
    // path and are resolved against the private folder.
    for (const QString &name : dir.entryList(masks, QDir::Files))
        dir.remove(name);
    // Nothing else holds the folder: created and cleared, it is ready.
    return true;
}

QString PastaLogDatada(const QString &subPasta, const QDate &data)
{
    const QString base = UserDataFolder();
    if (base.isEmpty())
        return QString();
    QString path = base + QStringLiteral("Logs/");
    if (!subPasta.isEmpty())
        path += IncluiBarraFinal(subPasta);
    // The pattern gives zero-padded folders and its own final separator: 5 March 2024 becomes
    // "2024/03/05/".
    path += data.toString(QStringLiteral("yyyy/MM/dd/"));
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (!CriaCaminhoDiretorios(path))
        return QString();
    return path;
}

void GravaLog(const QString &texto, bool habilitado)
{
    if (!habilitado)
        return;
    try {
        // The clock is read once, so an entry written around midnight has its folder and its time
        // stamp on the same day.
        const QDateTime now = QDateTime::currentDateTime();
        const QString folder = PastaLogDatada(QString(), now.date());
        if (folder.isEmpty())
            return;
        QFile file(folder + ChangeFileExtension(ProgramFileName(), QStringLiteral(".log")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        const FormatSettingsData &fs = FormatSettings();
        QTextStream out(&file);
        out << '\n'
            << now.toString(fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat) << '\n'
            << texto << '\n';
        out.flush();
        file.close();
    } catch (...) {
        // The log must never disturb its caller.
    }
}

// ---- numeric field format ----

void FormataCampoNumerico(Field *campo, quint8 digitos, quint8 decimais, bool negativos,
                          quint8 maximoDecimais)
{
    if (!campo || digitos == 0)
        return;
    QString mask;
    // The position counter runs down to 1, and only that last position gets "0", the placeholder
    // that shows a digit even for zero.
    for (int n = digitos; n >= 1; --n) {
        mask += n == 1 ? QLatin1Char('0') : QLatin1Char('#');
        if (n != 1 && n % 3 == 0)
            mask += QLatin1Char(',');
    }
    if (decimais > 0) {
        mask += QLatin1Char('.');
        // With 2 decimals and a maximum of 4 the mask ends in ".#0##". A maximum not above
        // decimais adds nothing.
        mask += QString(decimais - 1, QLatin1Char('#')) + QLatin1Char('0');
        if (maximoDecimais >= decimais + 1)
            mask += QString(maximoDecimais - decimais, QLatin1Char('#'));
    }
    if (negativos)
        mask = mask + QStringLiteral(";-") + mask;
    campo->SetDisplayFormat(mask);

    // The digit count includes the decimals, so 10 digits with 2 decimals leave 8 integer digits
    // and a default bound of 100000000 - 0.01 = 99999999.99. An integer field of 5 digits and no
    // decimals stops at 99999.
    const int integerDigits = int(digitos) - int(decimais);
    const double top = std::pow(10.0, integerDigits);
    double maximum;
    switch (campo->DataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        maximum = top - 1;
        break;
    case FieldType::BCD:
        // A BCD bound holds four decimals: finer decimals are cut, never rounded up past
        // the column's range.
        maximum = top - 1 / std::pow(10.0, std::min<int>(decimais, 4));
        break;
    default:
        maximum = top - 1 / std::pow(10.0, decimais);
        break;
    }
    campo->SetMaxValue(maximum);
    // The lower bound mirrors the upper one whatever negativos says; that flag changes only the
    // mask.
    campo->SetMinValue(-maximum);
}

// ---- release and build ----

int NumeroRelease() { return kRelease; }

QString TextoRelease(bool semPrefixo)
{
    const QString number = QString::number(NumeroRelease());
    if (number.isEmpty())
        return QString();
    return semPrefixo ? number : QStringLiteral("r") + number;
}

QString TextoBuild() { return QStringLiteral("build ") + QString::number(kBuild); }
