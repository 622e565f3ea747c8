// General functions of the program: padding and searching texts, rounding and truncation
// to N decimals, integer conversions, the day-range SQL condition, folders, the dated log
// and the display format of numeric fields.
#pragma once
#include <QDate>
#include <QObject>
#include <QString>

class Field;
class QObject;

// ---- rounding (money is rounded to 2 decimals and quantities to 4 at each step) ----

// Round(double(10^N x (Frac(value) + 1e-11))) / 10^N + Int(value), computed in extended
// precision, the product rounded to double and then to the nearest integer with ties to
// even. The 1e-11 makes a positive half round up (2.345 -> 2.35) and pulls a negative half
// toward zero (-2.345 -> -2.34).
double ArredondaDecimais(double valor, int decimais);
// Int(double(10^N x Frac(value))) / 10^N + Int(value): cuts toward zero, without margin.
double TruncaDecimais(double valor, int decimais);

// ---- texts ----

// The trimmed text preceded (followed) by the fill character up to the width; a trimmed
// text at or beyond the width comes back trimmed and uncut.
QString PreencheEsquerda(const QString &texto, QChar preenchimento, int largura);
QString PreencheDireita(const QString &texto, QChar preenchimento, int largura);
// The decimal text of the number with "0" put in front up to the width (-5 at 4: "00-5").
QString ZerosEsquerda(qint64 numero, int largura);
// Every occurrence of the pattern replaced; a replacement is never searched again.
QString SubstituiTexto(const QString &texto, const QString &padrao, const QString &substituto,
                       bool ignoraCaixa);
// Only 0-9, A-Z and a-z, in order.
QString SomenteAlfanumericos(const QString &texto);
// The characters 0-9, A-Z, a-z of the text when the mask holds "9", "A" or "a"; else empty.
QString FiltraPorMascara(const QString &texto, const QString &mascara);
// 1-based position of the first occurrence; 0 when none.
int Posicao(const QString &texto, const QString &subtexto);
// inicio > 0: first occurrence at or after inicio. inicio <= 0: searching backward, the last
// occurrence that begins at or before Length(texto) - Length(subtexto) + 1 + inicio.
int PosicaoAPartir(const QString &texto, const QString &subtexto, int inicio);
// The N-th occurrence (overlapping ones count) from the same starting point as
// PosicaoAPartir, forward or backward; 0 when there are fewer than N or N <= 0.
int PosicaoOcorrencia(const QString &texto, const QString &subtexto, int inicio, int ocorrencia);
QString EscolheTexto(bool condicao, const QString &seVerdadeiro, const QString &seFalso);
QString SeTexto(bool condicao, const QString &seVerdadeiro, const QString &seFalso);
int SeInteiro(bool condicao, int seVerdadeiro, int seFalso);
double SeReal(bool condicao, double seVerdadeiro, double seFalso);

// ---- conversions and dates ----

// The default for an empty text, else the text as an integer (EConvertError when it is not one).
int ConverteInteiroPadrao(const QString &texto, int padrao);
int ConverteInteiro(const QString &texto);
qint64 ConverteInteiro64(const QString &texto);
int DiaDaData(const QDate &data);
// coluna BETWEEN TO_DATE('<inicio> 00:00:00',...) AND TO_DATE('<fim> 23:59:59',...): the
// whole of both days, dates in the short date format.
QString PeriodoSQL(const QString &coluna, const QDate &inicio, const QDate &fim);

// ---- folders and files (paths with "/" separators) ----

// The path with "/" added when its last character is not a separator ("" gives "/").
QString IncluiBarraFinal(const QString &caminho);
QString IncluiBarraDiretorio(const QString &caminho);
// The folder of the running program file, with its trailing "/".
QString PastaExecutavel();
// The program folder, the sub folder and a trailing "/"; "//" then becomes "/" (one pass).
QString PastaAplicacao(const QString &subPasta);
// The user's private temporary folder with its trailing "/"; empty when unavailable.
QString PastaTemporaria();
// Creates every missing folder of the path; true when the last creation attempted
// succeeded or none was needed. False for an empty path.
bool CriaCaminhoDiretorios(const QString &caminho);
// The first object owned by the owner (for the application object also its top-level
// windows) whose object name equals the name without regard to case; null when none.
QObject *LocalizaComponente(QObject *aplicacao, const QString &nome);
// Prepares the private folder of local tables: temporary folder + "Paradox/" + program
// name, created when missing, with its stale lock, log and temporary files removed.
bool PreparaDiretorioPrivadoBDE();

// The folder of the dated logs: the "Logs" folder of the user's data folder, an optional
// sub folder and the date as year, month and day folders (created when missing). Empty
// when it cannot be created.
QString PastaLogDatada(const QString &subPasta, const QDate &data);
// Appends an empty line, the date and time and the text to the dated log of today.
// Nothing happens when disabled; every failure is ignored.
void GravaLog(const QString &texto, bool habilitado);

// ---- numeric field format ----

// Display format and bounds of a numeric field from its column's precision (P digits, S of
// them decimals), with optional further decimals up to maximoDecimais. Nothing when P is 0.
void FormataCampoNumerico(Field *campo, quint8 digitos, quint8 decimais, bool negativos,
                          quint8 maximoDecimais);

// ---- release and build ----

int NumeroRelease();
// "r" + the release number; the number alone when semPrefixo.
QString TextoRelease(bool semPrefixo = false);
// "build " + the build number.
QString TextoBuild();
