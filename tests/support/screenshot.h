// Saves what a screen shows as build/screenshots/<name>.png, so a person can look at it after
// the run. An artifact only: nothing asserts on its pixels.
#pragma once
#include <QString>
#include <QWidget>

class QWidget;

// Lays the widget out at its current size, renders it and writes the picture; returns the file.
QString SalvaTela(QWidget *widget, const QString &nome);
