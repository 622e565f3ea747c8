/*
 * Writes numbers as Portuguese words, checks barcodes and plates, converts between RTF and plain
 * text, draws a hatched JPEG, opens files, switches on the SQL trace and answers questions about
 * table rights and record copies. Most functions stand alone; the chains are ValorPorExtenso,
 * which calls NumeroPorExtenso once for each side of the decimal separator, and
 * RTFParaTextoEdicao, which reworks the result of ConverteRTFTexto, itself built on the parser
 * rtfPlainText. Currency names, barcode check and table rights are queried from the database at
 * each call, so these functions need a working connection.
 */
#include "foundation/ljufnger_texto.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>
#include <QWidget>
#include <pwd.h>
#include <unistd.h>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

const char *const kUnidadesMasc[10] = {"", "um", "dois", "tres", "quatro", "cinco", "seis", "sete", "oito", "nove"};
const char *const kUnidadesFem[10] = {"", "uma", "duas", "tres", "quatro", "cinco", "seis", "sete", "oito", "nove"};
const char *const kDezMais[10] = {"dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                                  "dezoito", "dezenove"};
// "-" marks the ten-to-nineteen range: the units place then takes its word from kDezMais.
const char *const kDezenas[10] = {"", "-", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                                  "oitenta", "noventa"};
const char *const kCentenas[10] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos",
                                   "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Indexed by the group of three digits counted from the right, 0 being the units group. From index
// 2 on the entries are stems, to which NumeroPorExtenso adds the singular or plural ending.
const char *const kEscalas[6] = {"", "mil", "milh", "bilh", "trilh", "quatrilh"};

// Throws EConvertError for anything but 0 to 9, signs, blanks and separators included, so callers
// must strip these before asking for words.
int digitValue(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw EConvertError(QStringLiteral("'%1' não é um número válido").arg(c));
    return c.unicode() - '0';
}
} // namespace

// ---- amounts in words ----

QString NumeroPorExtenso(const QString &digitos, bool masculino)
{
    // Goes through the digits from left to right, gathers the words of a group of three in grupo
    // and moves them to resultado with the scale word when the group's last digit is done. "1234"
    // gives "um mil " after the first digit and then "duzentos e trinta e quatro ". The trailing
    // blank matters: ValorPorExtenso compares with it. An empty or all-zero number gives an empty
    // text.
    QString resultado, grupo, palavra;
    const int n = int(digitos.size());
    for (int i = 0; i < n; ++i) {
        const int digito = digitValue(digitos.at(i));
        const int restantes = n - i;   // digits from this one to the end, itself included
        // The place inside the group: 2 hundreds, 1 tens, 0 units. It is counted from the right
        // end, so the first group may be short: in "12345" the first digit has casa 1 and is read
        // as a ten.
        const int casa = (restantes - 1) % 3;
        if (casa == 2)
            palavra = QLatin1String(kCentenas[digito]);
        else if (casa == 1)
            palavra = QLatin1String(kDezenas[digito]);
        else if (palavra == QLatin1String("-"))
            palavra = QLatin1String(kDezMais[digito]);
        else
            palavra = QLatin1String(masculino ? kUnidadesMasc[digito] : kUnidadesFem[digito]);

        // A zero has no word, and "-" waits for the next digit: in "12" the 1 leaves "-" and adds
        // nothing, then the 2 takes "doze" from kDezMais.
        if (!palavra.isEmpty() && palavra != QLatin1String("-")) {
            if (!grupo.isEmpty())
                grupo += casa == 2 ? QStringLiteral(" ") : QStringLiteral(" e ");
            grupo += palavra;
        }
        // A group of zeros leaves grupo empty and adds neither words nor scale, so "1000" ends as
        // "um mil ".
        if (casa == 0 && !grupo.isEmpty()) {
            const int escala = restantes / 3;
            resultado += grupo + QLatin1Char(' ');
            // Keeps the index inside kEscalas; scale 6 is reached from 19 digits on.
            if (escala < 6)
                resultado += QLatin1String(kEscalas[escala]);
            // Ends the stem by number: "1000000" gives "um milhao," and "2000000" gives "dois
            // milhoes,".
            if (escala >= 2)
                resultado += grupo == QLatin1String("um") ? QStringLiteral("ao,") : QStringLiteral("oes,");
            else if (escala == 1)
                resultado += QLatin1Char(' ');
            grupo.clear();
        }
    }
    return resultado;
}

QString ValorPorExtenso(const QString &numero, bool moeda, bool masculino)
{
    // The sign is dropped because digitValue would throw on it. A thousands separator is not
    // removed, so the number must come without one.
    QString texto = numero;
    texto.remove(QLatin1Char('-'));

    QString singularDec, singularInt, pluralDec, pluralInt;
    {
        // With moeda false the four names stay empty and the result holds just the number words.
        // The block destroys the query before the words are built.
        Query q(&SharedDatabase());
        q.SQL().Add(QStringLiteral("SELECT SINGULDEC, SINGULINT, PLURALDEC, PLURALINT FROM TT_CFG"));
        q.Open();
        if (moeda) {
            singularDec = q.FieldByName(QStringLiteral("SINGULDEC")).AsString().toLower();
            singularInt = q.FieldByName(QStringLiteral("SINGULINT")).AsString().toLower();
            pluralDec = q.FieldByName(QStringLiteral("PLURALDEC")).AsString().toLower();
            pluralInt = q.FieldByName(QStringLiteral("PLURALINT")).AsString().toLower();
        }
    }

    QString inteiro = texto, decimal;
    const int separador = int(texto.indexOf(FormatSettings().DecimalSeparator));
    if (separador >= 0) {
        inteiro = texto.left(separador);
        // Digits past the second decimal are cut, not rounded: with a comma as separator, "1,239"
        // keeps "23".
        decimal = texto.mid(separador + 1, 2);
    }

    QString palavrasInteiro = NumeroPorExtenso(inteiro, masculino);
    const QString palavrasDecimal = NumeroPorExtenso(decimal, masculino);
    // The comparison includes the blank that NumeroPorExtenso puts after the units group. "1"
    // gives exactly "um " and takes the singular, while "21" gives "vinte e um " and takes the
    // plural.
    palavrasInteiro += palavrasInteiro == QLatin1String("um ") ? singularInt : pluralInt;
    // Without decimals, or with "00", there are no decimal words, and the joining " e " must be
    // left out too.
    if (palavrasDecimal.isEmpty())
        return palavrasInteiro;
    return palavrasInteiro + QStringLiteral(" e ") + palavrasDecimal
           + (palavrasDecimal == QLatin1String("um ") ? singularDec : pluralDec);
}

// ---- barcodes and plates ----

bool EANValido(const QString &codigo)
{
    // Refuses codes with a capital letter or a length other than 8 or 13 before touching the
    // database, then lets a database function judge the last digit.
    const QString aparado = codigo.trimmed();
    for (QChar c : aparado)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return false;
    if (aparado.size() != 8 && aparado.size() != 13)
        return false;
    // The function name is joined into the statement because a parameter can carry a value but not
    // a name; both possible names are constants here, while the code itself goes in as a
    // parameter.
    const QString funcao = aparado.size() == 8 ? QStringLiteral("EAN8") : QStringLiteral("EAN");
    Query q(&SharedDatabase());
    q.SQL().Add(QStringLiteral("select ") + funcao
                + QStringLiteral("(substr(TRIM(:CODIGO::text), 1, length(TRIM(:CODIGO::text))-1)) as EAN from dual"));
    q.ParamByName(QStringLiteral("CODIGO")).SetAsString(codigo);
    q.Open();
    // The function receives the code without its last digit, and its result must equal the whole
    // code, so a wrong last digit makes the comparison fail.
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("EAN")).AsString() == codigo;
}

bool PlacaValida(const QString &placa)
{
    // Three letters A to Z followed by four digits, as in "ABC1234". Upper-casing first lets
    // "abc1234" pass, and the length test must come before the loops because they read positions 0
    // to 6.
    const QString p = placa.toUpper();
    if (p.size() < 7)
        return false;
    for (int i = 0; i < 3; ++i)
        if (p.at(i) < QLatin1Char('A') || p.at(i) > QLatin1Char('Z'))
            return false;
    for (int i = 3; i < 7; ++i)
        if (p.at(i) < QLatin1Char('0') || p.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

// ---- rich text ----

namespace {
// Characters 0x80..0x9F of Windows-1252 (the rest of the page is Latin-1).
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Windows-1252 departs from Latin-1 between 0x80 and 0x9F, so those bytes go through the table:
// 0x93 is entry 19, the opening double quote U+201C. Other byte values equal their Unicode number.
QChar fromCp1252(int byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kCp1252High[byte - 0x80]);
    return QChar(byte);
}

// Words that open a group holding data, such as fonts, colours or pictures. rtfPlainText drops the
// rest of such a group, which would otherwise show up as stray text.
bool isIgnoredDestination(const QString &word)
{
    static const QStringList kDestinations = {
        QStringLiteral("fonttbl"), QStringLiteral("colortbl"), QStringLiteral("stylesheet"), QStringLiteral("info"),
        QStringLiteral("pict"), QStringLiteral("header"), QStringLiteral("headerl"), QStringLiteral("headerr"),
        QStringLiteral("headerf"), QStringLiteral("footer"), QStringLiteral("footerl"), QStringLiteral("footerr"),
        QStringLiteral("footerf"), QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"), QStringLiteral("generator"), QStringLiteral("xmlnstbl"), QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("datastore"), QStringLiteral("latentstyles"),
        QStringLiteral("object"), QStringLiteral("fldinst"), QStringLiteral("filetbl"), QStringLiteral("revtbl"),
        QStringLiteral("pgdsctbl"), QStringLiteral("field"), QStringLiteral("bkmkstart"), QStringLiteral("bkmkend")};
    return kDestinations.contains(word);
}

// The text of an RTF document: groups and control words dropped, paragraphs and line
// breaks as "\n", tabs, hexadecimal (Windows-1252) and Unicode characters decoded.
// \uN is the UTF-16 unit N (a negative N counts from 65536), after which the \ucN
// characters that stand in for it (1 unless the group says otherwise) are dropped. An
// escape that is not well formed (\' without two hexadecimal digits) is kept as text.
QString rtfPlainText(const QString &rtf)
{
    struct State {
        bool skip = false;
        int uc = 1;
    };
    QList<State> stack{State{}};
    QString out;
    int pendingSkip = 0;   // fallback characters still to drop after a \u
    const int n = int(rtf.size());
    // Adds one character of text. The fallback count is served first, even in a skipped group, so
    // each character passed here uses up one pending drop.
    auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!stack.last().skip)
            out += c;
    };
    auto isDigit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    auto isHex = [&](QChar c) {
        const char16_t u = c.unicode();
        return isDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            stack.append(stack.last());
            // A fallback does not reach across a group boundary; without the reset, a short one
            // would swallow text after the brace.
            pendingSkip = 0;
        } else if (c == QLatin1Char('}')) {
            // The bottom state stays even when the document has more "}" than "{", since last()
            // needs an element.
            if (stack.size() > 1)
                stack.removeLast();
            pendingSkip = 0;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // line ends of the file are not text
        } else if (c != QLatin1Char('\\')) {
            put(c);
        } else if (i + 1 < n) {
            const QChar d = rtf.at(++i);
            if (d.isLetter() && d.unicode() < 128) {
                int j = i;
                while (j < n && rtf.at(j).unicode() < 128 && rtf.at(j).isLetter())
                    ++j;
                const QString word = rtf.mid(i, j - i);
                // the parameter: digits, with a minus sign only when digits follow it
                int k = j;
                if (k + 1 < n && rtf.at(k) == QLatin1Char('-') && isDigit(rtf.at(k + 1)))
                    ++k;
                while (k < n && isDigit(rtf.at(k)))
                    ++k;
                const bool hasParam = k > j;
                bool paramOk = false;
                const int param = hasParam ? rtf.mid(j, k - j).toInt(&paramOk) : 0;
                // One blank after a control word ends the word and is not text: "\tab x" gives a
                // tab and "x". A second blank would be kept.
                if (k < n && rtf.at(k) == QLatin1Char(' '))
                    ++k;
                // The loop's own ++i then lands on k, the first character after the control word.
                i = k - 1;
                if (word == QLatin1String("par") || word == QLatin1String("line") || word == QLatin1String("sect")
                    || word == QLatin1String("page")) {
                    // Written straight to out instead of through put, so a line break does not use
                    // up a pending fallback drop.
                    if (!stack.last().skip)
                        out += QLatin1Char('\n');
                } else if (word == QLatin1String("tab")) {
                    put(QLatin1Char('\t'));
                } else if (word == QLatin1String("uc")) {
                    stack.last().uc = qMax(0, param);
                } else if (word == QLatin1String("u") && hasParam) {
                    // A value outside the 16 bits has no character: its fallback is the text.
                    pendingSkip = 0;
                    if (paramOk && param >= -32768 && param <= 65535) {
                        if (param != 0)
                            put(QChar(char16_t(param < 0 ? param + 65536 : param)));
                        // Set after put, which would otherwise count the decoded character itself
                        // as fallback. A zero value writes nothing but still has its fallback
                        // dropped.
                        pendingSkip = stack.last().uc;
                    }
                } else if (word == QLatin1String("emdash")) {
                    put(QChar(0x2014));
                } else if (word == QLatin1String("endash")) {
                    put(QChar(0x2013));
                } else if (word == QLatin1String("bullet")) {
                    put(QChar(0x2022));
                } else if (word == QLatin1String("lquote")) {
                    put(QChar(0x2018));
                } else if (word == QLatin1String("rquote")) {
                    put(QChar(0x2019));
                } else if (word == QLatin1String("ldblquote")) {
                    put(QChar(0x201C));
                } else if (word == QLatin1String("rdblquote")) {
                    put(QChar(0x201D));
                } else if (isIgnoredDestination(word)) {
                    // Marks the current group; the closing brace restores the state of the group
                    // around it.
                    stack.last().skip = true;
                }
            } else if (d == QLatin1Char('\'')) {
                if (i + 2 < n && isHex(rtf.at(i + 1)) && isHex(rtf.at(i + 2))) {
                    const int byte = rtf.mid(i + 1, 2).toInt(nullptr, 16);
                    i += 2;
                    if (byte != 0)   // a NUL byte is no text
                        put(fromCp1252(byte));
                } else {
                    // Just the backslash and the quote are consumed here; what follows is read
                    // again as ordinary input, so a brace after them still opens or closes a
                    // group.
                    put(QLatin1Char('\\'));
                    put(QLatin1Char('\''));
                }
            } else if (d == QLatin1Char('*')) {
                // In RTF, \* announces a destination that a reader may ignore when it does not
                // know it. Here the group is dropped whatever word follows.
                stack.last().skip = true;
            } else if (d == QLatin1Char('~')) {
                put(QChar(0x00A0));
            } else if (d == QLatin1Char('_')) {
                put(QLatin1Char('-'));
            } else if (d == QLatin1Char('\r') || d == QLatin1Char('\n')) {
                // A backslash before a line end means a paragraph, like \par. With "\r\n" the "\n"
                // falls into the line-end branch above, so one break results, not two.
                if (!stack.last().skip)
                    out += QLatin1Char('\n');
            } else if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
                put(d);
            }
            // other control symbols (\- optional hyphen, \| ...) carry no text
        }
    }
    return out;
}
} // namespace

QString RTFParaTextoEdicao(const QString &rtf)
{
    // ConverteRTFTexto ends each line with CR LF; an edit field wants "\n" between lines and none
    // after the last. "a\r\nb\r\n" becomes "a\nb".
    QString texto = ConverteRTFTexto(rtf);
    texto.replace(kCrLf, QStringLiteral("\n"));
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto;
}

QString ConverteRTFTexto(const QString &rtf, QWidget *form)
{
    // The form takes no part in the conversion. Empty or blank input comes back as it is, without
    // the line end that other texts receive.
    Q_UNUSED(form)
    if (rtf.trimmed().isEmpty())
        return rtf;
    // Text that does not begin with the RTF header counts as plain and only has its line ends made
    // uniform.
    QString texto = rtf.startsWith(QStringLiteral("{\\rtf")) ? rtfPlainText(rtf) : rtf;
    // CR LF must be replaced before the single CR, or each Windows line end would turn into two
    // breaks.
    texto.replace(kCrLf, QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The editor's lines, each followed by a line break; the document's last paragraph mark
    // does not open a line of its own.
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    QString buffer;
    // split gives at least one entry, so even a document without text yields one CR LF.
    for (const QString &linha : texto.split(QLatin1Char('\n')))
        buffer += linha + kCrLf;
    return buffer;
}

QString TextoParaRTF(const QString &texto)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\uc1\\f0\\fs20 ");
    QString linhas = texto;
    linhas.replace(kCrLf, QStringLiteral("\n"));
    linhas.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The closing \par is the last paragraph mark that ConverteRTFTexto takes off again, so a
    // round trip does not gain an empty line.
    return rtf + RtfEscaped(linhas, QStringLiteral("\\par ")) + QStringLiteral("\\par }");
}

// ---- hatched picture ----

QByteArray GeraImagemHachurada(const QRect &retangulo, const QColor &corLinha, const QColor &corFundo)
{
    // A QImage without width or height is null and can be neither painted nor saved, so an empty
    // rectangle gives a picture of at least one pixel each way.
    const int largura = qMax(1, retangulo.width());
    const int altura = qMax(1, retangulo.height());
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(corFundo);
    {
        // The block ends the painter before the image is saved; a QPainter should no longer be
        // active on an image that is being read.
        QPainter pintor(&imagem);
        pintor.setPen(QPen(corLinha, 1));
        // Each line joins the left edge to the top edge at the same distance from the corner:
        // (0,8) to (8,0), then (0,16) to (16,0), which makes parallel diagonals 8 pixels apart.
        for (int k = 8; k <= retangulo.width() + 8; k += 8)
            pintor.drawLine(0, k, k, 0);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "JPEG", 100);
    return jpeg;
}

// ---- system ----

QString NomeUsuarioWindows()
{
    // The login name of the real user id; the USER variable serves when the system has no entry
    // for it. getpwuid returns storage that a later call may overwrite, so the name is copied at
    // once.
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name).left(259);
    return qEnvironmentVariable("USER").left(259);
}

QString NomeComputador() { return QSysInfo::machineHostName().left(99); }

void ExecutaArquivo(const QString &caminho)
{
    // An existing path is made absolute because a file URL needs the full path. Anything else goes
    // to fromUserInput, which also accepts a web address typed without its scheme.
    const QUrl url = QFileInfo::exists(caminho) ? QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath())
                                                : QUrl::fromUserInput(caminho);
    QDesktopServices::openUrl(url);
}

void AtivaTraceSQL()
{
    // The trace is switched on by the mere presence of this file beside the program; its content
    // is not read.
    if (!QFileInfo::exists(PastaExecutavel() + QStringLiteral("ALTERSYS.TXT")))
        return;
    try {
        Connection &db = SharedDatabase();
        // Type 1 gets the PostgreSQL setting, the others the Oracle statement. Inside an open
        // transaction the PostgreSQL switch is skipped for this call and not tried again here.
        if (TipoBanco() == 1) {
            // The session's statement log; a failure inside an open transaction would abort
            // it, so the switch waits for a session without one.
            if (!db.InTransaction())
                db.ExecuteDirect(QStringLiteral("SET log_statement = 'all'"));
        } else {
            db.ExecuteDirect(QStringLiteral("ALTER SESSION SET SQL_TRACE = TRUE"));
        }
    } catch (const Exception &) {
        // the trace is a support aid: without it the program works the same
    }
}

// ---- table rights and record copies ----

bool PermiteOperacaoTabela(Connection *conexao, const QString &tabela, int operacao)
{
    // Both missing arguments are gathered so that the user reads them in one message, and the
    // answer is then false.
    QString erros;
    if (!conexao)
        erros += QStringLiteral("Conexão não Informada!") + kCrLf;
    if (tabela.trimmed().isEmpty())
        erros += QStringLiteral("Tabela não Informada!") + kCrLf;
    if (!erros.isEmpty()) {
        ExibeMensagem(erros, QStringLiteral("Erro"), TipoMensagem::Erro);
        return false;
    }

    Query q(conexao, nullptr, AccessLayer::UniDAC);
    TSqlAdd sql = TSqlAdd::CreateUni(q, false);
    sql.Add(QStringLiteral("SELECT IED.TABELA, IED.IMPORT, IED.EXPORT, IED.INCLUI, IED.EXCLUI, IED.ALTERA, IED.MANTEM "));
    sql.Add(QStringLiteral("  FROM TT_IED IED "));
    sql.Add(QStringLiteral("  WHERE IED.TABELA = :TABELA "));
    q.ParamByName(QStringLiteral("TABELA")).SetAsString(tabela.toUpper());
    q.Open();
    // A table without a row in TT_IED has no restriction: every operation is allowed, even a
    // number outside 0 to 5.
    if (q.IsEmpty())
        return true;
    // operacao is the index into this list: 0 IMPORT, 1 EXPORT, 2 INCLUI, 3 ALTERA, 4 EXCLUI, 5
    // MANTEM. The order differs from that of the SELECT above, so callers' numbers depend on this
    // array.
    static const char *const kFlags[6] = {"IMPORT", "EXPORT", "INCLUI", "ALTERA", "EXCLUI", "MANTEM"};
    if (operacao < 0 || operacao > 5)
        return false;
    return q.FieldByName(QLatin1String(kFlags[operacao])).AsBoolean();
}

// Builds the text that copies a record within its own table. With columns A, B, C, key A and new
// field B, it selects ':NEW_A', ':NEW_B', C where A = ':OLD_A'. The marks stand inside quotes,
// where SQL sees plain text and not parameters, so they have to be replaced in the text before the
// statement runs.
QString MontaInsertSelect(const QString &tabela, const QStringList &camposNovos, const QStringList &camposChave,
                          const QList<QStringList> &catalogo, bool clausulaEspecial)
{
    QStringList colunas;
    // Each catalogue entry holds the table name first and its columns after it; the first entry
    // with the exact name is taken.
    for (const QStringList &entrada : catalogo)
        if (!entrada.isEmpty() && entrada.first() == tabela) {
            colunas = entrada.mid(1);
            break;
        }
    const QString novos = camposNovos.join(QString());
    const QString chaves = camposChave.join(QString());

    QString sql = QStringLiteral("INSERT INTO ") + tabela + kCrLf + QLatin1Char('(');
    sql += colunas.join(QStringLiteral(", "));
    sql += QLatin1Char(')') + kCrLf + QLatin1Char('(') + kCrLf + QStringLiteral("SELECT ");
    QStringList valores;
    for (const QString &coluna : colunas) {
        // Key columns get a new value like the new fields, since the copy needs its own key; the
        // remaining columns are carried over from the old record.
        if (novos.contains(coluna) || chaves.contains(coluna))
            valores << QStringLiteral("':NEW_") + coluna + QLatin1Char('\'');
        else
            valores << coluna;
    }
    sql += valores.join(QStringLiteral(", "));
    sql += kCrLf + QStringLiteral("  FROM ") + tabela + kCrLf + QStringLiteral(" WHERE ") + kCrLf;
    QStringList condicoes;
    for (const QString &chave : camposChave)
        condicoes << chave + QStringLiteral(" = ") + QStringLiteral("':OLD_") + chave + QLatin1Char('\'');
    sql += condicoes.join(kCrLf + QStringLiteral("   AND "));
    // Unlike the other marks this one is unquoted, because it stands for a piece of SQL after the
    // key conditions.
    if (clausulaEspecial)
        sql += kCrLf + QStringLiteral(":CLAUSULA_ESPECIAL");
    sql += kCrLf + QLatin1Char(')');
    return sql;
}

// True unless the table is on the exclusion list of the type: the short one for "PRO", the long
// one for any other type. A table on neither list may be copied.
bool TabelaCopiavel(const QString &tipo, const QString &tabela)
{
    static const QStringList kProduto = {QStringLiteral("TT_CFG"), QStringLiteral("TT_CXG"), QStringLiteral("TT_GRA"),
                                         QStringLiteral("TT_NCM")};
    static const QStringList kOutros = {
        QStringLiteral("TD_LIB"), QStringLiteral("TD_TAN"), QStringLiteral("TR_CXG"), QStringLiteral("TT_AUT"),
        QStringLiteral("TT_CCC"), QStringLiteral("TT_CTT"), QStringLiteral("TT_DESXCLI"), QStringLiteral("TT_EAN"),
        QStringLiteral("TT_EDI"), QStringLiteral("TT_ETI"), QStringLiteral("TT_ICO"), QStringLiteral("TT_INN"),
        QStringLiteral("TT_ICT"), QStringLiteral("TT_IDI"), QStringLiteral("TT_IOR"), QStringLiteral("TT_IPE"),
        QStringLiteral("TT_IRC"), QStringLiteral("TT_IVE"), QStringLiteral("TT_LAN"), QStringLiteral("TT_LMC"),
        QStringLiteral("TT_MON"), QStringLiteral("TT_PREXDIF"), QStringLiteral("TT_PROXNOM"), QStringLiteral("TT_SAL"),
        QStringLiteral("TT_TEC"), QStringLiteral("TT_TRA"), QStringLiteral("TT_VPE"), QStringLiteral("TT_IIN"),
        QStringLiteral("TT_CXG"), QStringLiteral("TT_SIM"), QStringLiteral("TT_KIT"), QStringLiteral("TR_MOV"),
        QStringLiteral("TT_IVEXIPE"), QStringLiteral("TL_IOR_PAF"), QStringLiteral("TT_LOT"), QStringLiteral("TT_GRAXSC"),
        QStringLiteral("TT_BSC"), QStringLiteral("TT_CSC")};
    // The listed names pass through AjustaNomeBanco before the comparison but tabela does not, so
    // the caller must give the name already in that form.
    for (const QString &excluida : tipo == QLatin1String("PRO") ? kProduto : kOutros)
        if (tabela == AjustaNomeBanco(excluida))
            return false;
    return true;
}
