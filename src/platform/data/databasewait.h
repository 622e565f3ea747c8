// What the window shows while one of its statements waits for the database server.
#pragma once
#include <functional>

// Called on the window thread with the seconds a statement of the window has waited for its
// answer, once a second has passed and again as each further second passes, and with 0 when
// that wait is over (only when it was called before). Null: nothing shown. The statement's
// limits are those of its session; the program installs the notice once at start.
void SetDatabaseWaitNotice(std::function<void(int seconds)> notice);
