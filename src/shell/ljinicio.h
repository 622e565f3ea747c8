// The program's start-up: one instance per user (a second start brings the first window to the
// front and ends), the wait form, the printer check, the creation of the start-up objects in
// their fixed order (main window first, lookups last through the main window), the routing of
// their datasets' errors to the database-error form, and the handler of every exception that
// reaches the event loop.
#pragma once
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// ---- single instance

// One instance per user: a lock file in the user's temporary folder and a local server, both
// named after the program and the user. The first start takes the lock and answers the later
// ones; a later start asks the first to come to the front and ends.
class TInstanciaUnica {
public:
    enum Resultado {
        Primeira,          // this is the only instance
        OutraAtivada,      // another instance runs and came to the front
        OutraNaoResponde,  // another instance holds the lock but does not answer
    };

    // nome: the key of the instance (NomeSistema and the user id by default); pasta: where the
    // lock file lives (the user's temporary folder by default).
    explicit TInstanciaUnica(const QString &nome = NomePadrao(), const QString &pasta = QString());
    ~TInstanciaUnica();

    // Takes the lock, or asks the instance holding it to come to the front.
    Resultado Inicia();
    // Starts answering later starts (once the main window exists); until then a later start
    // finds no answer.
    void Atende();
    // What the first instance does when a later start asks (bring the main window forward).
    void DefineAtivacao(std::function<void()> ativa) { ativa_ = std::move(ativa); }
    // The key name: NomeSistema + "-" + the user id.
    static QString NomePadrao();
    const QString &Nome() const { return nome_; }

private:
    void atende();

    QString nome_;
    QString pasta_;
    std::unique_ptr<QLockFile> trava_;
    QLocalServer *servidor_ = nullptr;
    std::function<void()> ativa_;
};

// The message of a start while another instance does not answer (error icon, caption TituloSistema).
QString MensagemInstanciaSemResposta();
// Shows that message through the answerer.
void MostraErroInstancia();

// ---- start-up table

struct EntradaInicio {
    int numero;          // 1..96
    QString classe;      // "TfrmMenu"
    int subsistema;
    bool lookup;         // created through TfrmMenu::CriaFormGrid
};
// The 77 forms and data modules, then the 19 lookups, in creation order.
const QList<EntradaInicio> &TabelaInicio();
// The global instance name of a class: the class name without its leading "T".
QString InstanciaDaClasse(const QString &classe);

// The objects the start-up created (forms, dialogs and data modules), in creation order. They
// live until the end of the program.
const QList<QPointer<QObject>> &ObjetosAplicacao();
// The start-up object of that instance name (compared without case), null when none.
QObject *LocalizaObjetoAplicacao(const QString &nome);
// Frees the start-up objects, the last created first.
void LiberaObjetosAplicacao();

// Creates the start-up table's objects in order: registered classes for real, the rest as
// stand-ins; TrelHisMov only when existeImpressora. aoCriar sees each object as it is created.
void CriaObjetosInicio(bool existeImpressora, const std::function<void(const EntradaInicio &, QObject *)> &aoCriar = {});
// Routes the errors of every dataset of the start-up objects to frmMsgDBError: post and delete
// errors to ErroDataSet, update errors to ErroAtualizacao. Edits never reach the server in the
// data layer (no row is locked), so an edit cannot fail with a database error.
void LigaErrosObjetosInicio();
// For a screen opened later by the form opener: only the update errors of its datasets.
void LigaErrosTelaAberta(QObject *tela);

// Registers the shell's own classes in the form factory (the main window, the session
// connection, the image holder, the domain lists, the database-error form, the about box).
void RegistraFormulariosShell();

// Reads the record-signing pass phrases from the program's configuration.
void CarregaFrasesAssinatura();

// Reads the table that turns folders stored the Windows way into folders of this machine from
// the program's configuration (group "Caminhos").
void CarregaMapeamentoPastas();

// Runs an event handler; an exception that escapes it goes to TfrmMsgDBError::TrataExcecaoAplicacao.
bool ExecutaProtegido(const std::function<bool()> &tratamento);

// The application: every exception that reaches the event loop goes to the error form.
class TAplicacao : public QApplication {
public:
    TAplicacao(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The main block after the application exists and the subsystems registered their classes:
// single instance, wait form, printer check, start-up objects, error routing, event loop.
// Returns the exit code.
int ExecutaPrograma();
