// The product duplication dialog (its layout in ljfdupro.ui): a new basic reference, description and technical details (ESPMAT), and
// the grade items to take along, each with its new reference. OK copies the product and
// everything below it in one unit of work; Duplica returns the new code, or 0.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>

class DBGrid;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TdmDuplicaProduto;
namespace Ui {
class TfrmDuplicaProduto;
}

class TfrmDuplicaProduto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDuplicaProduto(QWidget *parent = nullptr);
    ~TfrmDuplicaProduto() override;

    // Opens the dialog on the source product (key padded to 5) and returns the new product
    // code once the copy was committed, else 0. The code is drawn before the dialog shows,
    // so a cancelled dialog still consumes it.
    int Duplica(const QString &filmat, const QString &codmat);

    TdmDuplicaProduto *Dados() const { return dm_; }
    double NovoCodigo() const { return novoCodigo_; }

    // The confirmation: the checks, then the copy; true when it was committed.
    bool Confirma();
    void InverteSelecao();
    void MarcaTodas();
    void DesmarcaTodas();

    QLineEdit *edNovRef = nullptr;
    QLineEdit *edDesMat = nullptr;
    QLineEdit *edEspMat = nullptr;
    DBGrid *grGrade = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancelar = nullptr;
    QToolButton *btInverter = nullptr;
    QToolButton *btMarcar = nullptr;
    QToolButton *btDesmarcar = nullptr;
    QPlainTextEdit *mmLog = nullptr;   // hidden: the statements of the last copy

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ativa();
    void defineSelecao(const std::function<QString(const QString &)> &novoValor);
    bool aviso(const QString &texto, QWidget *foco);

    Ui::TfrmDuplicaProduto *ui;
    TdmDuplicaProduto *dm_ = nullptr;
    double novoCodigo_ = 0;
    int patipoRef_ = 0;
    QString filmatOrigem_, codmatOrigem_, filialNova_;
};

// Registers the duplication's dialog and data module in the form factory.
void RegistraFormulariosDuplicacao();
