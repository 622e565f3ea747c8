// The record-detail dialog: every column of one row of a dataset shown as labelled read-only
// fields, laid out as the user chooses ("Apresentação:"), with an optional navigator over the
// dataset's rows. Any screen shows a detail row through ExibeDetalheRegistro.
#pragma once
#include <QButtonGroup>
#include <QDialog>
#include <QString>
#include <QToolButton>
#include <QWidget>

class Query;
class QButtonGroup;
class QToolButton;
class QWidget;
class RecordViewPanel;

class TfrmDetalheRegistro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDetalheRegistro(QWidget *parent = nullptr);

    // Shows every field of the dataset (the list cleared first), the caption when the title is
    // not blank ("Detalhe" otherwise) and the navigator only when asked.
    void Prepara(Query *dados, const QString &titulo, bool mostraNavegador);

    RecordViewPanel *Painel() const { return rvpDetalhe_; }
    QButtonGroup *Apresentacao() const { return apresentacao_; }
    QWidget *Navegador() const { return navegador_; }
    QToolButton *BotaoNavegador(int indice) const;   // 0 first .. 5 last

private:
    void Move(int passo);

    RecordViewPanel *rvpDetalhe_;
    QButtonGroup *apresentacao_;
    QWidget *navegador_;
    Query *dados_ = nullptr;
};

// Creates the dialog, prepares it for the dataset's current row and shows it modally.
void ExibeDetalheRegistro(Query *dados, const QString &titulo, bool mostraNavegador, QWidget *parent = nullptr);
