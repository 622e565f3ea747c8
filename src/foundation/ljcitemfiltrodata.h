// One bound of a date filter row: a check box (the bound is in use) and a date picker.
#pragma once
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFrame>
#include <QResizeEvent>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

class TljItemFiltroData : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Expressao READ Expressao WRITE SetExpressao)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(bool AceitaNulo READ AceitaNulo WRITE SetAceitaNulo)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    // The check box and the picker are named "ck" and "dt" followed by `name`.
    explicit TljItemFiltroData(QWidget *parent = nullptr, const QString &name = QString());

    // The SQL expression compared, as "INV.DATCRI".
    QString Expressao() const { return expressao_; }
    void SetExpressao(const QString &value) { expressao_ = value; }
    // Format of the picker and of the row summary ("DD/MM/YYYY HH:NN:SS" style).
    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString &value);
    // A ticked bound without a date is summarised as "Igual a Nulo".
    bool AceitaNulo() const { return aceitaNulo_; }
    void SetAceitaNulo(bool value) { aceitaNulo_ = value; }
    bool Checked() const;
    void SetChecked(bool value);

    // The picker's date and time; null when the picker is empty.
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime &value);   // a null value empties the picker
    bool HasDate() const { return DateTime().isValid(); }
    // The picker's date in DisplayFormat.
    QString FormattedDate() const;

    QCheckBox *CheckBox() const { return check_; }
    QDateTimeEdit *Picker() const { return picker_; }

    // "DD/MM/YYYY HH:NN:SS" -> "dd/MM/yyyy HH:mm:ss".
    static QString QtDateFormat(const QString &format);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Changed(bool fromCheckBox);

    QString expressao_;
    QString displayFormat_;
    bool aceitaNulo_ = true;
    QCheckBox *check_ = nullptr;
    QDateTimeEdit *picker_ = nullptr;
};
