// Text, number and system helpers of the general functions: amounts in words, barcode and
// plate checks, the plain text of rich text, the hatched placeholder picture, the user and
// computer names, opening a file with its program, the SQL-trace switch, the table rights
// of data import and export, and the INSERT ... SELECT generator of the record copies.
#pragma once
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class Connection;
class QWidget;

// The number text (digits and at most one decimal separator of the workstation, no
// thousands separators; every "-" is dropped) in Portuguese words, without accents. With the
// currency flag the currency names of TT_CFG follow the integer and the decimal words.
QString ValorPorExtenso(const QString &numero, bool moeda, bool masculino);
// The digits in words, as the amounts use them: groups of three joined by " e ", each
// group followed by a blank and its scale word ("mil ", "milhao,", "milhoes,", ...).
QString NumeroPorExtenso(const QString &digitos, bool masculino);

// An EAN-8 or EAN-13 code whose check digit, computed by the server, is right.
bool EANValido(const QString &codigo);
// Three letters A-Z followed by four digits (upper-cased first; further characters ignored).
bool PlacaValida(const QString &placa);

// A stored rich text as a plain text box shows it: the lines ConverteRTFTexto (below) reads,
// joined by line feeds, without a break after the last; TextoParaRTF of it gives them back.
QString RTFParaTextoEdicao(const QString &rtf);
// The plain text of a rich text, one line per paragraph, each line ended by CR LF; a text
// that does not start with "{\rtf" is only split into such lines, and a blank text comes
// back as it is. The form parameter is not used.
QString ConverteRTFTexto(const QString &rtf, QWidget *form = nullptr);
// Plain text as the smallest rich text ConverteRTFTexto reads back: one paragraph a line (LF,
// CR LF or CR), the characters "\\", "{" and "}" escaped, the others beyond ASCII as Unicode
// escapes. What a user edits in a rich-text column is stored so.
QString TextoParaRTF(const QString &texto);
// A JPEG (quality 100) of the rectangle's size, filled with the fill colour and hatched at
// 45 degrees every 8 pixels with the line colour.
QByteArray GeraImagemHachurada(const QRect &retangulo, const QColor &corLinha, const QColor &corFundo);

QString NomeUsuarioWindows();
QString NomeComputador();
// Opens the file, document or address with the program the desktop associates with it.
// Failures are not reported.
void ExecutaArquivo(const QString &caminho);
// When the file "ALTERSYS.TXT" is in the program's folder, switches on the statement trace
// of the shared database's session. Failures are ignored.
void AtivaTraceSQL();

// Operations of PermiteOperacaoTabela.
namespace OperacaoTabela {
constexpr int Importar = 0, Exportar = 1, Incluir = 2, Alterar = 3, Excluir = 4, Manter = 5;
}
// Whether TT_IED allows the operation on the table (no row: allowed). Without a connection or
// a table name the error box says so and the answer is false.
bool PermiteOperacaoTabela(Connection *conexao, const QString &tabela, int operacao);

// The INSERT ... SELECT that copies the rows of a table: columns named in the new-value or
// key columns take "':NEW_<column>'", the others are copied; the key columns are compared
// with "':OLD_<column>'"; ":CLAUSULA_ESPECIAL" closes the conditions when asked. The
// catalogue holds one entry per table: its name followed by its column names.
QString MontaInsertSelect(const QString &tabela, const QStringList &camposNovos, const QStringList &camposChave,
                          const QList<QStringList> &catalogo, bool clausulaEspecial);
// False for the tables that a copy of the kind leaves out ("PRO" or any other kind).
bool TabelaCopiavel(const QString &tipo, const QString &tabela);
