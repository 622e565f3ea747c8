// Stand-ins for the screens, dialogs and data modules of the parts of the program not built
// yet: each has the class name, component name and caption its real class will have, so the
// start-up, the form opener and the menus work end to end. A screen says in Portuguese that it
// is not available yet and records the hand-over values it found when shown.
#pragma once
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>

class QLabel;

// The class an object stands for: its "Classe" property (stand-ins and objects whose C++ class
// is a helper), else its own class name.
QString NomeClasseObjeto(const QObject *objeto);
// True when the object is a stand-in.
bool EhSubstituto(const QObject *objeto);

// The hand-over values (DefineReferenciaHistorico, DefineNotaConsulta) a screen found when shown.
struct ValoresRecebidos {
    bool exibida = false;
    QString referencia;
    QString notaFilial;
    QString notaSerie;
    QString notaECF;
    QString notaNumero;
};

inline const QString kTextoNaoDisponivel = QStringLiteral("Esta tela ainda não está disponível nesta versão.");

// A data module not built yet.
class TModuloSubstituto : public QObject {
    Q_OBJECT
public:
    TModuloSubstituto(const QString &classe, QObject *parent = nullptr);
};

// A screen opened by name, not built yet.
class TTelaSubstituta : public QWidget {
    Q_OBJECT
public:
    TTelaSubstituta(const QString &classe, const QString &componente, const QString &titulo,
                    QWidget *parent = nullptr);
    const ValoresRecebidos &Recebidos() const { return recebidos_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ValoresRecebidos recebidos_;
};

// A stand-in of the picking screen frmSeparacaoMer for the main window's own tests, which cannot
// open the real one. The main window calls DefineModo(int) through the meta-object (0 picking,
// 1 goods checking) right after opening it; the stand-in keeps every mode it was given, in order.
class TSeparacaoMerSubstituta : public TTelaSubstituta {
    Q_OBJECT
public:
    explicit TSeparacaoMerSubstituta(QWidget *parent = nullptr);
    Q_INVOKABLE void DefineModo(int modo) { modos_.append(modo); }
    const QList<int> &ModosDefinidos() const { return modos_; }

private:
    QList<int> modos_;
};

// A dialog created at start-up (lookups included), not built yet.
class TDialogoSubstituto : public QDialog {
    Q_OBJECT
public:
    TDialogoSubstituto(const QString &classe, const QString &componente, const QString &titulo,
                       QWidget *parent = nullptr);
    const ValoresRecebidos &Recebidos() const { return recebidos_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ValoresRecebidos recebidos_;
};

// A stand-in for the class: a data module for "Tdm..."/"TDm..."/"TDM..." classes, else a dialog.
QObject *CriaSubstituto(const QString &classe, QObject *owner = nullptr);
// The caption of a class's stand-in.
QString TituloSubstituto(const QString &classe);

// Registers stand-ins for the screens opened by name that no subsystem registered.
void RegistraTelasSubstitutas();
// The screens opened by name: class, component name, caption.
struct TelaPorNome {
    const char *classe;
    const char *componente;
    const char *titulo;
};
const QList<TelaPorNome> &TelasPorNome();
