// The NCM dialog: picks a product's NCM code, either a two-digit chapter or a complete code
// under a heading, and lets staff with the right register codes, correct their external code
// and switch them on and off; OK saves those changes before choosing.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace Ui {
class TfrmNCM;
}
class DBGrid;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class TdmNCM;

class TfrmNCM : public QDialog {
    Q_OBJECT
public:
    // dm: the data module to work on; none takes the start-up's dmNCM, or one of its own.
    explicit TfrmNCM(QWidget *parent = nullptr, TdmNCM *dm = nullptr);
    ~TfrmNCM() override;

    // Opens the dialog in chapter mode for a code of 1 or 2 characters, in complete mode
    // otherwise, and returns the code chosen with OK (empty when none).
    QString SelecionaNCM(const QString &codigo, QWidget *chamador = nullptr);

    // The dialog before it shows: the choice cleared, both lists filled, the grid read-only
    // without permission 383.
    void Prepara();
    // Chapter mode (true) or complete mode.
    void DefineModo(bool genero);
    bool ModoGenero() const;

    void btIncluiClick();
    void btAtivaDesativaClick();
    void btOkClick();
    void Pesquisa();
    void cbGeneroCloseUp();

    const QString &CodigoSelecionado() const { return codigo_; }
    const QString &NomeSelecionado() const { return nome_; }
    TdmNCM *Dados() const { return dm_; }

    QRadioButton *rbGenero() const;
    QRadioButton *rbCompleto() const;
    QComboBox *cbGenero() const;
    QComboBox *cbPosicao() const;
    QCheckBox *ckDesativados() const;
    QToolButton *btInclui() const;
    QToolButton *btAtivaDesativa() const;
    QPushButton *btOk() const;
    DBGrid *grNCM() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void linhaAtual();
    void termina();

    Ui::TfrmNCM *ui;
    TdmNCM *dm_ = nullptr;
    QString codigo_, nome_;
    bool ativo_ = false;
    bool protocolo_ = false;
};
