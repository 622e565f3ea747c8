// The program's form factory: each subsystem registers the screens the form opener creates by
// name, so the shell never includes a business screen. Names compare without regard to case.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

using CriadorFormulario = std::function<QWidget *(QWidget *parent)>;

// Registers the creator of a screen under its form name ("frmEtiquetasProd"); a second
// registration of the same name replaces the first.
void RegistraFormulario(const QString &nome, CriadorFormulario criador);
bool FormularioRegistrado(const QString &nome);
// Creates the screen registered under the name; null when none is.
QWidget *CriaFormulario(const QString &nome, QWidget *parent = nullptr);
QStringList FormulariosRegistrados();
