// The classification lookup "Localização de <name of classifications>": finds a product
// classification by description or external code and returns its branch and sequence.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class Tdmlccla;

class Tfrmlccla : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit Tfrmlccla(QWidget *parent = nullptr);
    ~Tfrmlccla() override;

    // codfil and sequen (ten characters, right-aligned) are always rewritten: the same pair
    // when it exists (no window), else the pair chosen in the dialog, empty when none was.
    // The result tells only whether the typed pair existed.
    bool LocalizaClassificacao(QString &codfil, QString &sequen);

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override;
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhuma Classificação foi selecionada"); }
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

public Q_SLOTS:
    // Any close runs the OK step: the current row's pair stays the choice.
    void reject() override;
    void done(int resultado) override;

private:
    void PreparaDialogo();
    // Esc: a result open is closed and the dialog stays; true when it did.
    bool FechaResultado();

    Tdmlccla *dm_;
    QString codfilEscolhido_, sequenEscolhido_;
    QLineEdit *ed_descla_, *ed_codext_;
    QComboBox *cb_codfil_;
};
extern Tfrmlccla *frmlccla;
