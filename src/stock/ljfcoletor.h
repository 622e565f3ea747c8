// "Dados do Coletor": the readings of a collector's file as they were staged, unknown codes
// first, for the user to confirm before they become the inventory's last counts; and the
// import of a collector's file into the inventory loaded on the inventory screen.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QWidget>

class Connection;
class DBGrid;
class Query;
class TfrmInventario;

class TfrmColetor : public QDialog {
    Q_OBJECT
public:
    // On the shared database (the instance created at start-up), or on the connection given.
    explicit TfrmColetor(QWidget *parent = nullptr);
    explicit TfrmColetor(Connection &db, QWidget *parent = nullptr);
    ~TfrmColetor() override;

    Query *qrColetor;   // the staged readings (read before the staging was rolled back)
    DBGrid *gdColetor;

    // Shows the readings modally; true when the user confirmed.
    bool ConfirmaDados();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
};
// The instance created at start-up; the import reviews its readings in it.
extern TfrmColetor *frmColetor;

// "Importa" of the inventory screen: the layout, the question, the file, the review, then the
// staged readings summed into the last count of every item, in one transaction that never
// replaces a count another station saved since the screen loaded; then the header and the items
// loaded again as an import shows them (SqlItensImportacao).
void ImportaColetor(TfrmInventario &tela);

// Registers frmColetor in the form factory, for the start-up.
void RegistraFormularioColetor();
