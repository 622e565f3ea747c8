// The folder chooser "Localiza Diretório": a drive list, the folders of the chosen one and
// the label that follows the choice. Used by the report viewer's picture exports.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

class TfrmDir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDir(QWidget *parent = nullptr);

    // The folder the list shows; false (and nothing changed) when it does not exist.
    bool DefineDiretorio(const QString &pasta);
    QString Diretorio() const { return diretorio_; }
    // Sets the drive list to the drive whose name starts with the character (a blank: none).
    void DefineDrive(const QString &letra);

    QComboBox *ComboDrive() const { return ComboDrive_; }
    QListWidget *ListaDir() const { return ListaDir_; }
    QLabel *Label1() const { return Label1_; }
    QToolButton *btnOK() const { return btnOK_; }
    QToolButton *btnSai() const { return btnSai_; }

private:
    void AbreItem(QListWidgetItem *item);
    QComboBox *ComboDrive_;
    QListWidget *ListaDir_;
    QLabel *Label1_;
    QToolButton *btnOK_;
    QToolButton *btnSai_;
    QString diretorio_;
};

// Lets the user choose a folder starting at the given one; on OK the folder takes the choice
// and the result is true. The dialog runs through ExecModal.
bool SelecionaDiretorio(QString &pasta);
