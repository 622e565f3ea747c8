// "Seleção de Impressora": the printer the next prints of the session go to, chosen before a
// product label is printed. The choice becomes the session's current printer, which every
// later print of the program uses; the system's default printer is not changed.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QListWidgetItem>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace Ui {
class TfrmSelecaoImp;
}
class QListWidgetItem;

// The names of the installed printers; tests put their own list in place (an empty function
// gives back the system's list).
QStringList ImpressorasInstaladas();
void DefineFonteImpressoras(std::function<QStringList()> fonte);

// The name of the printer the session prints to, or "Nenhuma impressora Padrão foi detectada".
QString ImpressoraPadrao();
// Makes the installed printer of that name the session's current printer; a name that matches
// no installed printer changes nothing.
void DefineImpressoraPadrao(const QString &nome);

class TfrmSelecaoImp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelecaoImp(QWidget *parent = nullptr);
    ~TfrmSelecaoImp() override;

    // One item per installed printer, "n - name"; the current printer's is selected and ticked,
    // else the first.
    void FormActivate();
    // A click ticks the item and unticks all others.
    void lbImpressorasClick(QListWidgetItem *item);
    // Closing passes the selected item's text after its first "-", trimmed, to
    // DefineImpressoraPadrao.
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::TfrmSelecaoImp *ui;
    bool ativado_ = false;
};

// Shows the printer choice (created for this use and freed after it).
void EscolheImpressora(QWidget *dono);
