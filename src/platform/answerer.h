// Every message box and every modal dialog of the program goes through here, so a test can
// read what was shown and answer in place of the user. The desktop answers with real
// windows. Flags are a button set plus an icon, answers the button pressed (the codes below).
#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QDialog;

namespace mb {
// buttons
constexpr int OK = 0, OKCANCEL = 1, ABORTRETRYIGNORE = 2, YESNOCANCEL = 3, YESNO = 4, RETRYCANCEL = 5;
// icons
constexpr int ICONERROR = 16, ICONQUESTION = 32, ICONWARNING = 48, ICONINFORMATION = 64;
// answers
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
} // namespace mb

struct MessageRequest {
    QString text;
    QString caption;
    int flags = 0;   // buttons + icon
};

class Answerer {
public:
    virtual ~Answerer() = default;
    // Shows the message and returns the answer (mb::IDOK, mb::IDYES, ...).
    virtual int Answer(const MessageRequest &request) = 0;
};

// Real message boxes (QMessageBox), parented to the active window.
class DesktopAnswerer : public Answerer {
public:
    int Answer(const MessageRequest &request) override;
};

// The answerer in use; by default the desktop one.
Answerer &CurrentAnswerer();
// Replaces the answerer (null restores the desktop one); the caller keeps ownership.
void SetAnswerer(Answerer *answerer);

// A message box through the current answerer.
int ShowMessageBox(const QString &text, const QString &caption, int flags);

// Runs a modal dialog and returns its result (QDialog::Accepted / Rejected or the value
// given to done()). Tests replace the runner to answer without an event loop.
using ModalRunner = std::function<int(QDialog &)>;
int ExecModal(QDialog &dialog);
void SetModalRunner(ModalRunner runner);   // an empty runner restores exec()

// Asks for one line of text in a modal input box (objectName "InputQuery", its line edit
// "edValor") run through ExecModal; true with the text in value after OK, false after a
// cancel (value unchanged).
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
