// Form helpers shared by the screens: enabling and colouring of controls by their "Tag" and
// "HelpContext" properties, date boxes that may be blank, the digit limiter of numeric edits,
// splitters, the Close command, and the values one screen hands to the next screen it opens.
#pragma once
#include <QColor>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QObject>
#include <QString>
#include <QWidget>

class QDateEdit;
class QObject;
class QWidget;
class QGroupBox;

// Colours of the conventions: required and enabled, enabled, disabled.
QColor CorObrigatorio();   // the info-tip background
QColor CorHabilitado();    // the window background
QColor CorDesabilitado();  // the button face
// The background colour a control was painted with.
QColor CorControle(const QWidget *controle);
// Paints only the control's background (the Base colour of its palette).
void PintaFundo(QWidget *controle, const QColor &cor);
// A box's background: the window colour when it takes typing (true), the button face when not.
void PintaCampo(QWidget *controle, bool habilitado);
// A box switched on, enabled and painted in the colour given (the window colour unless said
// otherwise), or off, disabled and painted in the button face.
void HabilitaCampo(QWidget *controle, bool habilita, const QColor &corHabilitado = CorHabilitado());

// The "Tag" and "HelpContext" properties of a control (0 when not set).
int TagControle(const QObject *controle);
int HelpContextControle(const QObject *controle);

// Enables or disables every child control of the container except labels, recursively;
// when enabling, then runs the click handler of every direct child check box.
void HabilitaControles(QWidget *container, bool habilita);
// Paints the tagged controls of the container (recursively) by the conventions.
void ColoreControles(QWidget *container);
// Enables (painting by the conventions) or disables (button face) the direct children of the
// group box whose Tag is the given non-zero value; check boxes are left alone.
void HabilitaFiltro(QGroupBox *grupo, int tag, bool habilita);

// Date boxes that may be left blank: the blank is a day before any date a user picks
// (30/12/1899), shown as nothing.
QDate DiaEmBranco();
// Makes the box blankable (the blank day its minimum, shown as nothing) and blank.
void PreparaDataEmBranco(QDateEdit *data);
// The box holds the blank day (or no valid date).
bool DataEmBranco(const QDateEdit *data);

// For a key typed into a numeric control: the key, or QChar(0) / QChar(7) when the digit
// goes beyond what the control's format shows. Controls: an edit bound to a numeric field
// (its display format), a grid whose current field is numeric (its display format and the
// text being edited), a line edit with an input mask (the mask before its first ";"). In a
// numeric field only the integer digits are stopped, at what its format shows and its bounds
// hold; its decimals go through to the field's check, which refuses one too many. The selected
// text, which the key replaces, does not count.
void LimitaDigitosNumericos(QChar &tecla, QObject *sender);
// Installs the limiter on a control: digits the limiter refuses are not inserted.
void InstalaLimiteDigitos(QWidget *controle);

// Every splitter owned by the component stops collapsing and keeps the minimum size.
void AjustaSplitters(QObject *dono, int tamanhoMinimo);
// Enables or greys the Close command of the form's window.
void HabilitaBotaoFechar(QWidget *form, bool habilita);
// True when the form is one of the main window's MDI children (restored when minimized).
bool FormMDIAberto(QWidget *form);

// Values handed to the next screen. The caller sets them, opens the screen and sets them
// back to empty texts.
void DefineReferenciaHistorico(const QString &referencia);
QString ReferenciaHistorico();
void DefineNotaConsulta(const QString &filial, const QString &serie, const QString &ecf, const QString &numero);
QString NotaConsultaFilial();
QString NotaConsultaSerie();
QString NotaConsultaECF();
QString NotaConsultaNumero();
