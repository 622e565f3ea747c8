// The program's form factory: each subsystem registers the screens, dialogs and data modules
// the start-up and the form opener create by name, so the shell never includes a business
// header. Names compare without regard to case.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QObject;
class QWidget;

using CriadorFormulario = std::function<QWidget *(QWidget *parent)>;
using CriadorObjeto = std::function<QObject *(QObject *owner)>;

// Registers the creator of a screen or dialog under its form name ("frmEtiquetasProd"); a
// second registration of the same name replaces the first.
void RegistraFormulario(const QString &nome, CriadorFormulario criador);
bool FormularioRegistrado(const QString &nome);
// Creates the screen registered under the name; null when none is.
QWidget *CriaFormulario(const QString &nome, QWidget *parent = nullptr);
QStringList FormulariosRegistrados();

// Registers the creator of a data module (a plain QObject) under its instance name
// ("dmEtiquetasProd"); a second registration of the same name replaces the first.
void RegistraObjeto(const QString &nome, CriadorObjeto criador);
// True when a screen, dialog or data module is registered under the name.
bool ObjetoRegistrado(const QString &nome);
// Creates what is registered under the name: a data module (owned by owner), else a screen or
// dialog (a top-level widget when owner is not a widget); null when nothing is.
QObject *CriaObjeto(const QString &nome, QObject *owner = nullptr);
// The names of the data modules, screens and dialogs registered with RegistraObjeto (in lower case).
QStringList ObjetosRegistrados();
