// Grid helpers shared by every screen: the corner button of the grids (export to HTML, a
// spreadsheet or text, or the one-record editor), column layouts kept in the local settings
// file (ArquivoIni) in sections per user, columns added and removed at run time, the column
// menu, and shared pictures.
#pragma once
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class DBGrid;
class Query;
class QAction;
class QMenu;
class QWidget;
class QLabel;
class QAbstractButton;
class QDialog;

// ---- corner button, export and record editor

// Gives every grid of the form whose Tag is not negative its corner button (once).
void InsereBotaoGrids(QWidget *form);
// What a click on the corner button does, the mouse being x pixels right of its left edge:
// up to 11 the record editor, farther the export menu. Nothing without an open dataset.
void AcaoBotaoGrade(DBGrid *grade, int x);
// The export menu of a grid ("HTML", "Excel", "Txt"), created on first use.
QMenu *MenuExportacao(DBGrid *grade);
// The record editor of a grid ("RecView_" + grid name), created on first use.
QDialog *EditorRegistroGrade(DBGrid *grade);

enum class TipoExportacao { Html, Excel, Txt };
// Asks for the file, refuses an existing one with a warning, writes and opens the file.
void ExportaGradeInterativo(DBGrid *grade, TipoExportacao tipo);
// Writes the grid's shown columns and rows to the file in the format.
void ExportaGrade(DBGrid *grade, TipoExportacao tipo, const QString &arquivo);
// The prefix of the proposed export file names ("Exporta", restored after every export).
QString &PrefixoExportacao();
// How the file is asked for (filter and proposed name; empty answer: cancelled) and how the
// written file is opened; tests replace both. Empty functions restore the defaults.
using EscolhaArquivo = std::function<QString(const QString &filtro, const QString &proposto)>;
void DefineEscolhaArquivoExportacao(EscolhaArquivo escolha);
void DefineAberturaArquivo(std::function<void(const QString &arquivo)> abre);

// ---- layouts in the settings file

using EventoColunaGrade = std::function<void(DBGrid *grade, const QString &campo)>;
// Switches settings-file layouts on for the form's grids that allow resizing and whose Tag
// does not start with "1", section "_" + form + grid + suffix, and loads them.
void ConfiguraGridsIni(QWidget *form, const QString &sufixo, EventoColunaGrade larguraAlterada,
                       EventoColunaGrade colunaMovida);
// Loads the grid's layout (saving it first when asked); the program's visibility, editability
// and titles stay as they were.
void CarregaLayoutGrid(DBGrid *grade, bool salvaAntes);
// Saves the grid's layout to its section of the settings file.
void SalvaLayoutGrid(DBGrid *grade);

// ---- columns at run time

void IncluiColunaGrid(DBGrid *grade, const QString &campo, const QString &textoColuna, int posicao);
void RemoveColunaGrid(DBGrid *grade, const QString &campo);

// ---- column menu

using CliqueMenuColuna = std::function<void(QAction *item)>;
void MontaMenuColunas(QMenu *menu, DBGrid *grade, const QStringList &excluidos, CliqueMenuColuna clique);
void AlternaColunaGrid(QAction *item, DBGrid *grade);
void GravaMenuColunas(QMenu *menu, DBGrid *grade, const QString &prefixo);
void CarregaMenuColunas(QMenu *menu, DBGrid *grade, const QStringList &excluidos, const QString &prefixo);

// ---- fields and pictures

// One text per field: name ";" value ";" "T"/"F" (read-only) ";".
QStringList ListaCamposDataSet(const Query &dataSet);
void CarregaImagemForm(QLabel *imagem, int indice, int tamanho);
void CarregaGlyphBotao(QAbstractButton *botao, int indice, int tamanho);
