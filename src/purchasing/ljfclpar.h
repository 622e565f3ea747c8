// "Parcelamento": a total split into equal instalments with the decimals chosen, rounded or
// truncated, the remainder placed on the first or the last instalment (or left out), due
// monthly on a fixed day or every so many days. The arithmetic is exact: with the remainder
// placed, the instalments add up to the total to the last decimal. The count, the interval and
// the total are edits bound to a one-row record of the dialog's own, so what is typed into them
// is read as their fields read a typed text, or refused naming the edit with its limits.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class DBEdit;
class Query;

namespace parcelas {

enum class Resto { Primeira = 0, Ultima = 1, Ignora = 2 };

struct Parcelamento {
    QDate inicio;             // due date of the first instalment
    int quantidade = 1;       // number of instalments
    int intervalo = 30;       // days between due dates (without a fixed day)
    bool diaFixo = false;     // monthly on the start's day, the month's last day when shorter
    QString total;            // the total as a decimal text ("1234.56"), up to 4 decimals
    int decimais = 2;         // decimals of each share, 0 to 4
    bool arredonda = true;    // the share rounded half to even, else truncated
    Resto resto = Resto::Primeira;
};

struct Parcela {
    QDate vencimento;
    qint64 valor = 0;         // in ten-thousandths
};

// Ten-thousandths of a decimal text ("1.234,5" not accepted: "1234.5"); false when it is not
// a number or has more than 4 decimals.
bool ParaDecimosMilesimos(const QString &texto, qint64 &valor);
// A value in ten-thousandths as a decimal text with the separator given, trailing zeros and a
// bare separator dropped ("33.34", "34", "123456.78").
QString TextoDecimal(qint64 valor, QChar separador = u'.');

// The instalments; empty when the input is not valid (checked by the dialog).
QList<Parcela> Calcula(const Parcelamento &p);
// The due date of instalment k (0 the first).
QDate Vencimento(const QDate &inicio, int k, bool diaFixo, int intervalo);

} // namespace parcelas

class TfrmParcela : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParcela(QWidget *parent = nullptr);
    ~TfrmParcela() override;

    // The dialog filled from the arguments (the days to the first instalment added to the
    // start when given) and shown; one line per instalment, "dd/mm/yyyy;value" (the value with
    // the decimal comma), or nothing when cancelled.
    std::optional<QStringList> GeraParcelas(const QString &quantidade, const QString &primeira,
                                            const QString &intervalo, double total, const QDate &inicio);
    // The checks' failures in their order, empty when the input may be split.
    QStringList Verifica() const;
    // The record behind the count, the interval and the total (QTDPAR, INTDIA, VLRTOT).
    Query &Campos() const { return *campos_; }
    // "O&K": the checks in one error box, or the lines made and the dialog closed.
    void btOkClick();
    // The lines of the last confirmation.
    QStringList Resultado() const { return resultado_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void diaFixoMudou(bool marcado);
    parcelas::Parcelamento leCampos() const;

    QDateEdit *DATPAR;
    Query *campos_;   // QTDPAR, INTDIA, VLRTOT
    DBEdit *QTDPAR;
    DBEdit *INTDIA;
    DBEdit *VLRTOT;
    QComboBox *PREPAR;
    QComboBox *RESPAR;
    QComboBox *TIPCLC;
    QCheckBox *ckDiaFixo;
    QPushButton *btCancelar;
    QPushButton *btOk;
    QStringList resultado_;
};

// The program's instance (registered as "frmParcela"; null while there is none).
extern TfrmParcela *frmParcela;
