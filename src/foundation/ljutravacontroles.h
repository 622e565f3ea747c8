// Makes a container read-only while a screen works and later restores exactly the controls
// it disabled: controls that were already disabled when the container was locked stay so.
#pragma once
#include <QString>
#include <QWidget>

class QWidget;

namespace TravaModo {
constexpr int Trava = 0;     // lock
constexpr int Destrava = 1;  // unlock
} // namespace TravaModo

// Locks (modo 0) or unlocks (modo 1) the data-entry controls of `container`. `recursao` is 0
// when called by a screen (1 only for the function's own calls). Returns false when a lock is
// refused because every one of the 15 lock slots belongs to a living container.
bool TravaControles(QWidget *container, int modo, int recursao = 0);

// Controls of these classes (and their subclasses) count as one control even though they
// have child widgets: combo boxes, spin and date edits, grids, lists, text editors...
// Further classes (a navigator bar, for example) are added here at start-up.
void RegistraControleComposto(const char *className);

// How many lock slots are in use (at most 15).
int SlotsTravaEmUso();
