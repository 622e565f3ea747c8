// "Dados do Coletor": the readings of a collector's file as they were staged, unknown codes
// first, for the user to confirm before they become the inventory's last counts; and the
// import of a collector's file into the inventory loaded on the inventory screen.
#pragma once
#include <QDialog>

class Connection;
class DBGrid;
class Query;
class TfrmInventario;

class TfrmColetor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmColetor(Connection &db, QWidget *parent = nullptr);

    Query *qrColetor;   // the staged readings (read before the staging was rolled back)
    DBGrid *gdColetor;

    // Shows the readings modally; true when the user confirmed.
    bool ConfirmaDados();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
};

// "Importa" of the inventory screen: the layout, the question, the file, the review, then the
// staged readings summed into the last count of every item, in one transaction that never
// replaces a count another station saved since the screen loaded.
void ImportaColetor(TfrmInventario &tela);
