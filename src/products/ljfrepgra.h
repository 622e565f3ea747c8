// The grade replication dialog: the user finds products of the source's grade type with the
// filters on the left, ticks them in the grid, chooses how prices arrive and confirms; the
// chosen grade items of the source, with every row below them, are copied to each ticked
// product in one unit of work, or nothing is when one of them already holds such an item.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>

class DBGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TdmReplicaGrade;

class TfrmReplicaGrade : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReplicaGrade(QWidget *parent = nullptr);
    ~TfrmReplicaGrade() override;

    // Opens the dialog for the grade type and the chosen items, one line each holding
    // FILMAT, CODMAT, CODCOR and CODTAM, each followed by ";". True when the replication was
    // committed.
    bool Replica(const QString &codgra, const QStringList &itens);

    TdmReplicaGrade *Dados() const { return dm_; }
    QString Tupla() const { return tupla_; }
    QString Pares() const { return pares_; }
    bool EstadoResultado() const;

    void Pesquisa();
    bool Confirma();
    void CancelaResultado();
    void InverteSelecao();
    void MarcaTodas();
    void DesmarcaTodas();

    QTabWidget *pcFiltros = nullptr;
    QWidget *tsGeral = nullptr;
    QWidget *tsOutros = nullptr;
    QGroupBox *gbNome = nullptr;
    QLineEdit *edNomeInicia = nullptr;
    QLineEdit *edNomeContem = nullptr;
    QGroupBox *gbReferencia = nullptr;
    QCheckBox *ckBasica = nullptr;
    QLineEdit *edReferencia = nullptr;
    QGroupBox *gbMarca = nullptr;
    QLineEdit *edMarcaInicia = nullptr;
    QLineEdit *edMarcaContem = nullptr;
    QGroupBox *gbSituacao = nullptr;
    QRadioButton *rbTodos = nullptr;
    QRadioButton *rbAtivos = nullptr;
    QRadioButton *rbDesativados = nullptr;
    QGroupBox *gbOutros = nullptr;
    QCheckBox *ckProdutor = nullptr;
    QComboBox *cbFilProdutor = nullptr;
    QLineEdit *edProdutor = nullptr;
    QCheckBox *ckClasse = nullptr;
    QComboBox *cbFilClasse = nullptr;
    QLineEdit *edClasse = nullptr;
    QCheckBox *ckDepartamento = nullptr;
    QComboBox *cbDepartamento = nullptr;
    QCheckBox *ckClasses[4] = {};
    QComboBox *cbClasses[4] = {};
    QPushButton *btPesquisar = nullptr;
    DBGrid *grPro = nullptr;
    QToolButton *btInverter = nullptr;
    QToolButton *btMarcar = nullptr;
    QToolButton *btDesmarcar = nullptr;
    QLabel *lbPreco = nullptr;
    QComboBox *cbPreco = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancelar = nullptr;
    QPlainTextEdit *mmLog = nullptr;   // hidden: the statements of the last replication

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool prepara();
    void defineEstado(bool resultado);
    void defineSelecao(const std::function<QString(const QString &)> &novoValor);
    void modoReferencia(bool ligado);
    bool aviso(const QString &texto, QWidget *foco);

    TdmReplicaGrade *dm_ = nullptr;
    QString codgra_, tupla_, pares_;
    bool resultado_ = false;
};

// Registers the replication's dialog and data module in the form factory.
void RegistraFormulariosReplicacao();
