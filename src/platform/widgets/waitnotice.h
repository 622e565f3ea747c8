// What the window shows while one of its statements waits for the database past a second: the
// wait cursor and, on the status line of the main window, how long it has waited; both go when
// the statement ends. The program installs it once at start (SetDatabaseWaitNotice).
#pragma once
#include <QString>

// Called with the seconds waited so far (from 1), and with 0 when the wait is over.
void ShowDatabaseWait(int seconds);
// The text of the status line after that many seconds.
QString DatabaseWaitText(int seconds);
