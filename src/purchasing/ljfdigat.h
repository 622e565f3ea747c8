// "Digitação Para Atacado": the quantities of one product typed by colour (rows) and size
// (columns); the combinations the product lacks are grey and cannot be typed into.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TdmDigitacaoAtacado;

class TfrmDigitacaoAtacado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDigitacaoAtacado(QWidget *parent = nullptr);

    // A cell with a quantity: its grade item and the quantity.
    struct TGrade {
        QString referencia;
        double quantidade = 0;
        double preco = 0;
    };

    // The wholesale entry of a typed code for the supplier: false when nothing was found (told
    // to the user), cancelled or confirmed without a quantity; true with one empty line when
    // the code named a single grade item (codigo then holds its grade reference), else the
    // lines "REFPRO;quantity;" in colour, then size order.
    static bool DigitaQuantidades(QString &codigo, const QString &filfor, const QString &codfor,
                                  const QString &tipfor, QStringList &linhas, QWidget *parent = nullptr);

    // The product's colours and sizes from the data module (its product opened).
    void MontaGrade(TdmDigitacaoAtacado &dados);
    // The entries of the cells above 0, in colour then size order.
    const QList<TGrade> &Grades() const { return grades_; }

    void btOKClick();

private:
    void celulaAlterada(QTableWidgetItem *item);

    QLineEdit *edDescricao_ = nullptr;
    QLineEdit *edEspecificacao_ = nullptr;
    QTableWidget *grade_ = nullptr;
    QPushButton *btOK_ = nullptr;
    QPushButton *btCancelar_ = nullptr;
    QStringList tamanhos_;                       // size codes in column order
    QList<int> cores_;                           // colour codes in row order
    QList<QList<QString>> referencias_;          // [row][column]: the grade reference, empty when none
    QList<QList<double>> precos_;
    QList<TGrade> grades_;
    bool ajustando_ = false;
};
