// "Lançamentos Financeiros": the double-entry financial postings of a document, brought up to
// date by the database first, each with its account and counter-account, where both sit in the
// chart of accounts, the document's observation, the balance per account with its totals, and
// the mark of an inconsistent document. Everything is read-only. Created once at start-up.
#pragma once
#include <QDialog>
#include <QString>
#include <QWidget>

namespace Ui {
class TfrmVisualisaLctosFinanceiros;
}
class TdmVisualisaLctosFinanceiros;

class TfrmVisualisaLctosFinanceiros : public QDialog {
    Q_OBJECT
public:
    // On the program's data module (one is created when none exists).
    explicit TfrmVisualisaLctosFinanceiros(QWidget *parent = nullptr);
    ~TfrmVisualisaLctosFinanceiros() override;

    // Updates the document's postings (when the cheque-change accounts are set), reads them
    // and shows them modally; a document without postings only shows "Atenção".
    void ExibeLancamentos(const QString &origem, const QString &filial, const QString &sequencia,
                          const QString &parcela, const QString &subParcela);

    TdmVisualisaLctosFinanceiros &Dados() const { return *dm_; }

protected:
    void done(int resultado) override;

private:
    Ui::TfrmVisualisaLctosFinanceiros *ui;
    TdmVisualisaLctosFinanceiros *dm_;
};

// The program's instance (created at start-up), or null.
extern TfrmVisualisaLctosFinanceiros *frmVisualisaLctosFinanceiros;
